#include "vl/projects/EventFile.h"

#include "platform/Conversion.h"
#include "platform/DateTime.h"
#include "platform/PrivateProfile.h"
#include "platform/ProfileDocument.h"
#include "platform/RuntimeError.h"
#include "platform/Text.h"
#include "platform/TextFile.h"
#include "vl/foundation/modGlobals.h"
#include "vl/foundation/modIni.h"
#include "vl/foundation/modLog.h"
#include "vl/foundation/modTextFile.h"

#include <QFileInfo>
#include <QLocale>
#include <QSet>

#include <limits>

namespace scheduler {

namespace {

constexpr auto kIndex = "Events";

// The file's section names as hasSection looks them up: one pass over the file, then each lookup in
// constant time (an event file may hold hundreds of thousands of sections).
QSet<QString> sectionSet(const platform::ProfileDocument& file) {
    QSet<QString> names;
    for (const QString& name : file.sectionNames(std::numeric_limits<int>::max()))
        names.insert(name.trimmed().toCaseFolded());
    return names;
}

bool hasSection(const QSet<QString>& sections, const QString& name) {
    return sections.contains(name.trimmed().toCaseFolded());
}

// The value as the file holds it, however long, without trailing blanks.
QString wholeValue(const platform::ProfileDocument& file, const QString& section, const QString& key) {
    QString value = file.value(section, key, QString(), std::numeric_limits<int>::max());
    while (value.endsWith(u' '))
        value.chop(1);
    return value;
}

// A name as a message shows it: a long one by its beginning, as a name without blanks does not wrap and
// would run off the edge of the box.
QString shownName(const QString& name) {
    constexpr int kShownChars = 32;
    const QString start = platform::text::leftChars(name, kShownChars);
    return start.size() == name.size() ? name : start + QChar(0x2026);
}

// Why the index's `i`th name, read as `name`, finds no section, in words: the file cannot hold every name
// written into it by hand.
QString missingSection(const platform::ProfileDocument& file, const QSet<QString>& sections, int i, const QString& name,
                       const QString& path) {
    const QString whole = wholeValue(file, QString::fromLatin1(kIndex), QString::number(i));
    if (platform::text::leftChars(whole, platform::kProfileValueBuffer - 1).size() != whole.size())
        return QStringLiteral("%1 holds an event name longer than the %2 characters the event file reads back "
                              "(%3 characters, beginning %4)")
            .arg(path)
            .arg(platform::kProfileValueBuffer - 1)
            .arg(whole.toUcs4().size())
            .arg(shownName(whole));
    for (const QChar quote : {u'\'', u'"'}) {
        if (hasSection(sections, quote + name + quote))
            return QStringLiteral("%1 holds the event name %2 in quotation marks, which the event file cannot hold: "
                                  "it reads the name back without them")
                .arg(path, shownName(quote + name + quote));
    }
    return path + QStringLiteral(" has no section for the event ") + shownName(name);
}

QDate dateOr(const QString& text, const QDate& fallback) {
    const std::optional<QDate> date = ReadDate(text);
    return date ? *date : fallback;
}

} // namespace

QString EventFilePath() {
    return vl::ProgramFolder() + QStringLiteral("Event.dat");
}

QString FormatEventDate(const QDate& date) {
    return platform::formatDate(QDateTime(date, QTime(0, 0)), u"dd/mmm/yyyy");
}

std::optional<QDate> ReadDate(const QString& text) {
    if (const std::optional<QDateTime> value = platform::CDate(text))
        return value->date();
    // Written by an older copy in the user's own month names.
    for (const QString& format : {QStringLiteral("dd/MMM/yyyy"), QStringLiteral("dd/MMMM/yyyy")}) {
        const QDate date = QLocale::system().toDate(text.trimmed(), format);
        if (date.isValid())
            return date;
    }
    return std::nullopt;
}

namespace {

// OpenEventFile, with the file's section names (as sectionSet gives them) for a caller that reads on.
std::optional<platform::ProfileDocument> openEventFile(const QString& path, QString* problem, QSet<QString>& sections) {
    problem->clear();
    const auto tooLarge = [&] {
        *problem = QStringLiteral("%1 is larger than %2 bytes").arg(path).arg(kMaxEventFileBytes);
        return std::nullopt;
    };
    const QFileInfo info(path);
    if (!info.exists())
        return std::nullopt;
    if (info.size() > kMaxEventFileBytes)
        return tooLarge();
    // One read: the bytes checked here are the bytes parsed, even when the file changes meanwhile.
    QString error;
    platform::ProfileDocument file;
    if (!file.load(path, &error)) {
        *problem = path + QStringLiteral(" cannot be read: ") + error;
        return std::nullopt;
    }
    if (file.bytes().size() > kMaxEventFileBytes)
        return tooLarge();
    if (file.bytes().contains('\0')) {
        *problem = path + QStringLiteral(" holds binary data");
        return std::nullopt;
    }
    sections = sectionSet(file);
    if (!hasSection(sections, QString::fromLatin1(kIndex))) {
        // A blank file holds no events; anything else without the index is no event file.
        if (!file.bytes().trimmed().isEmpty())
            *problem = path + QStringLiteral(" has no [Events] section");
        return std::nullopt;
    }
    return file;
}

} // namespace

std::optional<platform::ProfileDocument> OpenEventFile(const QString& path, QString* problem) {
    QSet<QString> sections;
    return openEventFile(path, problem, sections);
}

QString EventNameRefusal(const QString& typed) {
    // The name as the reader sees it: blanks around it dropped, sections compared without case.
    const QString name = typed.trimmed();
    if (name.compare(QLatin1String(kIndex), Qt::CaseInsensitive) == 0)
        return QStringLiteral("An event cannot be named %1: the event file keeps its list of events under that name.")
            .arg(name);
    if (name.size() >= 2 && (name.front() == u'"' || name.front() == u'\'') && name.back() == name.front())
        return QStringLiteral("An event name cannot begin and end with the same quotation mark: the event file "
                              "would read it back without them.");
    if (platform::text::leftChars(name, platform::kProfileValueBuffer - 1).size() != name.size())
        return QStringLiteral("An event name can be at most %1 characters long.")
            .arg(platform::kProfileValueBuffer - 1);
    return {};
}

QStringList ReadEventUrls(const platform::ProfileDocument& file, const QString& name) {
    QStringList urls;
    const int count = platform::CInt(platform::Val(vl::ReadIniValue(file, name, QStringLiteral("NumURL"))));
    for (int j = 1; j <= count; ++j) {
        // A key joins a profile's name to one of its URLs, each of which may fill the value buffer: read
        // whole, or the key would name nothing the tree holds.
        const QString key = wholeValue(file, name, QString::number(j));
        // The URL keys form a collection keyed by themselves: a repeat is dropped.
        if (!key.isEmpty() && !urls.contains(key, Qt::CaseInsensitive))
            urls << key;
    }
    return urls;
}

QStringList EventsNamingUrls(const QString& path, const QStringList& urlKeys) {
    QStringList events;
    if (urlKeys.isEmpty())
        return events;
    QString problem;
    const std::optional<platform::ProfileDocument> file = OpenEventFile(path, &problem);
    if (!file)
        return events;
    QSet<QString> wanted;
    for (const QString& key : urlKeys)
        wanted.insert(key.toCaseFolded());
    int count = 0;
    try {
        count = platform::CInt(platform::Val(vl::ReadIniValue(*file, kIndex, QStringLiteral("NumEvent"))));
    } catch (const std::exception&) {
        return events;
    }
    for (int i = 1; i <= count; ++i) {
        const QString name = vl::ReadIniValue(*file, kIndex, QString::number(i));
        if (name.isEmpty() || name.compare(QLatin1String(kIndex), Qt::CaseInsensitive) == 0 ||
            events.contains(name, Qt::CaseInsensitive))
            continue;
        try {
            for (const QString& key : ReadEventUrls(*file, name)) {
                if (wanted.contains(key.toCaseFolded())) {
                    events << name;
                    break;
                }
            }
        } catch (const std::exception&) {
            // Its scheduled run reads no URL of it either.
        }
    }
    return events;
}

namespace {

// The events named one to a line, each problem a sentence; past the first few, how many more there are
// (every one is in the error log): a box of thousands of lines would run off the screen.
QString problemsSaid(const QStringList& problems) {
    constexpr int kNamed = 10;
    QString said = problems.mid(0, kNamed).join(QStringLiteral(".\r\n"));
    if (problems.size() > kNamed)
        said += QStringLiteral(".\r\n... and %1 more, each named in the error log").arg(problems.size() - kNamed);
    return said;
}

} // namespace

EventFileState LoadEvent(EventCollection& events, const QString& path, const QDate& today) {
    EventFileState state;
    QStringList problems;
    const auto damaged = [&](const QString& problem) {
        state.readWhole = false;
        problems << problem;
        state.problem = problemsSaid(problems);
        vl::WriteErrorLog(QStringLiteral("frmScheduler_LoadEvent error: ") + problem);
        return state;
    };
    QString problem;
    QSet<QString> sections;
    const std::optional<platform::ProfileDocument> file = openEventFile(path, &problem, sections);
    if (!file)
        return problem.isEmpty() ? state : damaged(problem);

    int count = 0;
    try {
        count = platform::CInt(platform::Val(vl::ReadIniValue(*file, kIndex, QStringLiteral("NumEvent"))));
    } catch (const std::exception& e) {
        return damaged(path + QStringLiteral(": NumEvent: ") + platform::describe(e));
    }
    for (int i = 1; i <= count; ++i) {
        const QString name = vl::ReadIniValue(*file, kIndex, QString::number(i));
        if (name.isEmpty())
            continue;
        // Its section would be the index's own, read as the event's: the event cannot be read.
        if (name.compare(QLatin1String(kIndex), Qt::CaseInsensitive) == 0) {
            damaged(path + QStringLiteral(" holds an event named ") + name +
                    QStringLiteral(", the name of its own [Events] section"));
            continue;
        }
        if (!hasSection(sections, name)) {
            damaged(missingSection(*file, sections, i, name, path));
            continue;
        }
        auto event = std::make_shared<clsEvent>();
        event->Name = name;
        event->LastLookup = dateOr(vl::ReadIniValue(*file, name, QStringLiteral("LastLookUp")), today);
        event->StartDate = dateOr(vl::ReadIniValue(*file, name, QStringLiteral("StartDate")), today);
        // Read whole: a value the scheduler does not know is saved back as the file held it.
        event->Frequency = wholeValue(*file, name, QStringLiteral("Frequency"));
        event->Action = wholeValue(*file, name, QStringLiteral("Action"));
        try {
            event->URL = ReadEventUrls(*file, name);
        } catch (const std::exception& e) {
            vl::WriteErrorLog(QStringLiteral("clsEvent_getSetting error: ") + platform::describe(e));
            state.readWhole = false;
            problems << path + QStringLiteral(": NumURL of ") + shownName(name) + QStringLiteral(": ") +
                            platform::describe(e);
            state.problem = problemsSaid(problems);
        }
        // Two names that differ only in case: the first one stays.
        if (!events.contains(name))
            events.add(event, name);
    }
    return state;
}

QByteArray EventFileBytes(const EventCollection& events) {
    QString text = QStringLiteral("[Events]\r\n");
    int i = 0;
    for (const EventPtr& event : events)
        text += QString::number(++i) + u'=' + event->Name + QStringLiteral("\r\n");
    text += QStringLiteral("NumEvent=") + QString::number(events.count()) + QStringLiteral("\r\n");
    for (const EventPtr& event : events) {
        text += u'[' + event->Name + QStringLiteral("]\r\n");
        text += QStringLiteral("LastLookup=") + FormatEventDate(event->LastLookup) + QStringLiteral("\r\n");
        text += QStringLiteral("StartDate=") + FormatEventDate(event->StartDate) + QStringLiteral("\r\n");
        text += QStringLiteral("Frequency=") + event->Frequency + QStringLiteral("\r\n");
        text += QStringLiteral("Action=") + event->Action + QStringLiteral("\r\n");
        text += QStringLiteral("NumURL=") + QString::number(event->URL.size()) + QStringLiteral("\r\n");
        for (int j = 0; j < event->URL.size(); ++j)
            text += QString::number(j + 1) + u'=' + event->URL[j] + QStringLiteral("\r\n");
    }
    return platform::text::encode(text);
}

bool SaveEvents(const EventCollection& events, const QString& path, const EventFileState& state, QString* error) {
    if (!state.readWhole) {
        if (error)
            *error =
                state.problem + QStringLiteral(".\r\nThe events are not saved over it, so that none of them is lost. "
                                               "Mend or remove the file and start the scheduler again.");
        return false;
    }
    QString why;
    if (platform::writeFileAtomic(path, EventFileBytes(events), &why))
        return true;
    if (error)
        *error = QStringLiteral("cannot write %1: %2").arg(path, why);
    return false;
}

QString SaveEventsFailureText(const QString& path, const EventFileState& state, const QString& error) {
    return state.readWhole ? vl::SaveFailureText(path, error) : error;
}

} // namespace scheduler
