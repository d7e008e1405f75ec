/*
 * Groups engines by type into an HTML page, saves it and opens it. The section table fixes the
 * order and titles, and its indexes tie the steps together: sectionOf picks an index for each
 * engine, and BuildEngineListPage collects list items under that index before writing the sections
 * out in table order. ExportEngineList runs the whole sequence and reports a failed save.
 */
#include "vl/projects/modEngineList.h"

#include "platform/BusyPointer.h"
#include "platform/TextFile.h"
#include "vl/foundation/clsRegister.h"
#include "vl/foundation/modCommon.h"
#include "vl/foundation/modGlobals.h"

#include <array>

namespace vl {

namespace {

struct Section {
    const char* title;
    const char* type; // nullptr: every type the sections before do not take
    bool alwaysShown;
};

// The entry with the null type must stay last: sectionOf leaves it out of the comparison and
// returns its index when nothing else matches. A new type goes in front of it.
constexpr std::array<Section, 4> kSections = {{
    {"General Engines", "Eng", true},
    {"Directories", "DIR", true},
    {"Free For All Links", "FFA", true},
    {"Miscellenous", nullptr, false},
}};

// "dir" gives 1; "PPC" or an empty type matches nothing and gives 3.
std::size_t sectionOf(const QString& type) {
    for (std::size_t i = 0; i + 1 < kSections.size(); ++i) {
        if (type.compare(QLatin1String(kSections[i].type), Qt::CaseInsensitive) == 0)
            return i;
    }
    return kSections.size() - 1;
}

QString rightsNotice() {
    const QString url = QString::fromLatin1(clsRegister::kDefaultDealerURL);
    // The three texts go in through one arg() call, so a percent sign followed by a digit in one
    // of them is not taken as a place marker.
    return QStringLiteral("Copyright &copy; %1. All rights reserved. <a href=\"%2\">%3</a>")
        .arg(QString::fromLatin1(clsRegister::kDefaultDealerName), url,
             QString::fromLatin1(clsRegister::kDefaultDealerWebSite));
}

} // namespace

QString EngineListPath() {
    return AppendPath(ProgramFolder(), QString::fromLatin1(kEngineListFileName));
}

QString BuildEngineListPage(const std::optional<EngineCollection>& engines) {
    // Both arrays run parallel to kSections.
    std::array<QString, kSections.size()> items;
    std::array<bool, kSections.size()> filled{};
    if (engines) {
        for (const clsEngines& engine : *engines) {
            const std::size_t at = sectionOf(engine.EngineType);
            // Engine names come from downloaded data: they must not become markup.
            items[at] += QStringLiteral("<li>") + engine.Name.toHtmlEscaped() + QStringLiteral("</li>\r\n");
            filled[at] = true;
        }
    }

    QString page = QStringLiteral("<html><body>\r\n"
                                  "<h3><font face=arial color=#FF0000>Orvel Submission Web Promoter Engine "
                                  "List</font></h3>\r\n"
                                  "<br><table border = 0 width=580 cellspacing=0>\r\n");
    for (std::size_t i = 0; i < kSections.size(); ++i) {
        // Only the last section can be dropped; the others appear with an empty list when they
        // have no engines.
        if (!kSections[i].alwaysShown && !filled[i])
            continue;
        page += QStringLiteral("<tr><td bgcolor=#0080C0><font face=arial color=#FFFFFF><b>") +
                QLatin1String(kSections[i].title) + QStringLiteral("</b></font></td></tr>\r\n");
        page += QStringLiteral("<tr><td><font face=arial size=2><ol>") + items[i] +
                QStringLiteral("</ol></font></td></tr>");
    }
    page += QStringLiteral("</table><br>\r\n<hr align=left width=500 size=1>\r\n");
    page += QStringLiteral("<font face=arial size=1>") + rightsNotice() + QStringLiteral("</font>");
    page += QStringLiteral("\r\n");
    return page;
}

bool ExportEngineList(QString* error) {
    const platform::BusyPointer busy;
    const QString path = EngineListPath();
    // Each step goes on when the one before failed: an old page is still worth opening.
    QString reason;
    bool written = false;
    try {
        written = platform::writeTextFile(path, BuildEngineListPage(colEngines()), &reason);
    } catch (const std::exception& e) {
        reason = QString::fromUtf8(e.what());
    }
    ShellOpen(path, 10);
    // On success `error` is left untouched, so callers must go by the return value.
    if (!written && error)
        *error = QStringLiteral("Cannot save %1: %2").arg(path, reason);
    return written;
}

} // namespace vl
