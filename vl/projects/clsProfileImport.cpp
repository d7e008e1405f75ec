#include "platform/Conversion.h"
#include "platform/DataProtection.h"
#include "platform/MessageBox.h"
#include "platform/RuntimeError.h"
#include "platform/Text.h"
#include "platform/TextFile.h"
#include "vl/foundation/modIni.h"
#include "vl/foundation/modLog.h"
#include "vl/projects/clsProfile.h"
#include "vl/projects/clsProfileFiles.h"
#include "vl/projects/clsURL.h"

#include <QFileInfo>

#include <limits>

namespace vl {

using namespace profilefiles;

namespace {

bool isOneOf(const QString& key, std::initializer_list<const char*> names) {
    for (const char* name : names) {
        if (platform::textEquals(key, QString::fromLatin1(name)))
            return true;
    }
    return false;
}

using platform::text::charCount;

// Cuts each imported field longer than the profile holds, and says which, in words for the import's box
// ("" when every field fits). A password is stored protected, which takes more room than the password; one
// whose protected form would read back cut is left out rather than cut: a cut password is a wrong one.
QString fitFields(clsProfile& p) {
    const struct {
        const char* name; // as the profile editor labels it
        QString* value;
        int most;
    } fields[] = {
        {"Title", &p.Title, kMaxProfileValue},
        {"Keywords", &p.Keywords, kMaxProfileKeywords},
        {"Description", &p.Description, kMaxProfileDescription},
        {"Web Type", &p.WebType, kMaxProfileValue},
        {"Language", &p.Language, kMaxProfileValue},
        {"Main Category", &p.MainCategory, kMaxProfileValue},
        {"Category", &p.Category, kMaxProfileValue},
        {"Your Full Name", &p.ContactName, kMaxProfileValue},
        {"Contact Email", &p.Email, kMaxProfileValue},
        {"Company", &p.Company, kMaxProfileValue},
        {"Address", &p.Address, kMaxProfileValue},
        {"City/Town", &p.City, kMaxProfileValue},
        {"State", &p.State, kMaxProfileValue},
        {"Postcode", &p.Postcode, kMaxProfileValue},
        {"Country", &p.Country, kMaxProfileValue},
        {"Phone", &p.Phone, kMaxProfileValue},
        {"Fax", &p.Fax, kMaxProfileValue},
    };
    QStringList said;
    for (const auto& field : fields) {
        const qsizetype length = charCount(*field.value);
        if (length <= field.most)
            continue;
        // A character is kept whole with its combining marks, so a cut may keep less than the most.
        *field.value = platform::text::cutChars(*field.value, field.most);
        said << QStringLiteral("%1: cut to %2 of its %3 characters")
                    .arg(QString::fromLatin1(field.name))
                    .arg(charCount(*field.value))
                    .arg(length);
    }
    if (!p.Password.isEmpty() && !FitsProfileValue(platform::protectText(p.Password))) {
        // A secret's length is not shown.
        said << QStringLiteral("Password: left out, it is longer than the profile holds once protected");
        p.Password.clear();
    }
    if (said.isEmpty())
        return {};
    return (said.size() == 1 ? QStringLiteral("1 value was longer than the profile holds:")
                             : QStringLiteral("%1 values were longer than the profile holds:").arg(said.size())) +
           QStringLiteral("\r\n\r\n") + said.join(QStringLiteral("\r\n"));
}

// The box's words for what did not fit: the URLs left out, then the fields cut or left out.
QString longValuesSaid(const QStringList& longURLs, const QString& fields) {
    QStringList parts;
    if (!longURLs.isEmpty())
        parts << LongURLsNotAdded(longURLs);
    if (!fields.isEmpty())
        parts << fields;
    return parts.join(QStringLiteral("\r\n\r\n"));
}

// A value of an import file read whole: the profile decides what it can hold, not the reader's buffer.
QString readWhole(const platform::ProfileDocument& file, const QString& section, const QString& key) {
    QString value = file.value(section, key, {}, std::numeric_limits<int>::max());
    while (value.endsWith(u' '))
        value.chop(1);
    return value;
}
} // namespace

void clsProfile::ConvertPreviousProfile(const QString& path, QString* notice) {
    if (!QFileInfo(path).isFile())
        return;
    QStringList longURLs;
    try {
        const platform::ProfileDocument file = openFile(path);
        const QString section = QStringLiteral("Web Site Info");
        const auto read = [&](const char* key) { return readWhole(file, section, QString::fromLatin1(key)); };
        Title = read("Title");
        Keywords = read("Keyword");
        Description = read("Description");
        WebType = read("WebType");
        Language = read("Language");
        MainCategory = read("MainCategory");
        Category = read("Category");
        ContactName = read("YourName");
        Email = read("Email");
        Company = read("Company");
        Address = read("Address");
        City = read("City");
        Postcode = read("postcode");
        State = read("State");
        Country = read("Country");
        Phone = read("Phone");
        Fax = read("Fax");
        Password = read("Password");
        BlockFFA = readNumber(file, section, "BlockFFA");
        const int count = readNumber(file, section, "LastURL");
        if (count > 0) {
            URL.emplace();
            for (int i = 1; i <= count; ++i) {
                const QString url = readWhole(file, "URL", "URL" + QString::number(i));
                // The previous version wrote one value per URL; an empty one would only be dropped on the next
                // load.
                if (url.isEmpty())
                    continue;
                // The profile would read it back cut and later save the cut one over it.
                if (!FitsProfileValue(url)) {
                    longURLs << url;
                    continue;
                }
                clsURL record;
                record.setURL(url);
                URL->add(record, url);
            }
        }
    } catch (const platform::RuntimeError& e) {
        WriteErrorLog("clsProfile_ConvertPreviousProfile: " + e.description());
    }
    // Said before the caller saves the profile, whatever stopped the reading.
    const QString said = longValuesSaid(longURLs, fitFields(*this));
    if (said.isEmpty())
        return;
    const QString text = WebSite.isEmpty() ? said : WebSite + QStringLiteral(":\r\n\r\n") + said;
    if (notice)
        *notice = text;
    else
        platform::messageBox(text, platform::vbOKOnly | platform::vbExclamation, kPreviousImportTitle);
}

void clsProfile::SetWebFormProfile(const QString& path) {
    try {
        QString error;
        const std::optional<QByteArray> bytes = platform::readFileBytes(path, &error);
        if (!bytes) {
            if (!QFileInfo::exists(path))
                throw platform::RuntimeError(platform::errors::FileNotFound);
            throw platform::RuntimeError(platform::errors::PathFileAccessError, error, {});
        }
        std::optional<URLCollection> urls;
        QStringList longURLs;
        for (const QString& line : platform::splitLines(platform::text::decodeFile(*bytes))) {
            qsizetype at = line.indexOf(u':');
            if (at < 0)
                at = line.indexOf(u'=');
            if (at < 0)
                continue;
            const QString key = platform::Trim(line.left(at));
            const QString value = platform::Trim(line.mid(at + 1));
            if (isOneOf(key, {"Title"}))
                Title = value;
            else if (isOneOf(key, {"Keyword", "Keywords"}))
                Keywords = value;
            else if (isOneOf(key, {"Description"}))
                Description = value;
            else if (isOneOf(key, {"WebType"}))
                WebType = value;
            else if (isOneOf(key, {"Language"}))
                Language = value;
            else if (isOneOf(key, {"URL", "URL1", "URL2", "URL3", "URL4", "URL5"})) {
                if (value.isEmpty())
                    continue;
                // The profile would read it back cut and later save the cut one over it.
                if (!FitsProfileValue(value)) {
                    longURLs << value;
                    continue;
                }
                if (!urls)
                    urls.emplace();
                clsURL record;
                record.setURL(value);
                urls->add(record, value);
            } else if (isOneOf(key, {"MainCategory", "Category"}))
                MainCategory = value;
            else if (isOneOf(key, {"SubCategory"}))
                Category = value;
            else if (isOneOf(key, {"YourName", "FullName", "Name"}))
                ContactName = value;
            else if (isOneOf(key, {"Email"}))
                Email = value;
            else if (isOneOf(key, {"Company"}))
                Company = value;
            else if (isOneOf(key, {"Address"}))
                Address = value;
            else if (isOneOf(key, {"City"}))
                City = value;
            else if (isOneOf(key, {"Postcode", "Zipcode"}))
                Postcode = value;
            else if (isOneOf(key, {"State"}))
                State = value;
            else if (isOneOf(key, {"Country"}))
                Country = value;
            else if (isOneOf(key, {"Phone", "Telephone"}))
                Phone = value;
            else if (isOneOf(key, {"Fax"}))
                Fax = value;
            else if (isOneOf(key, {"Password"}))
                Password = value;
        }
        URL = urls ? std::move(urls) : std::optional<URLCollection>(URLCollection());
        const QString said = longValuesSaid(longURLs, fitFields(*this));
        if (!said.isEmpty())
            platform::messageBox(said, platform::vbOKOnly | platform::vbExclamation, "Import Web Form Data");
    } catch (const platform::RuntimeError& e) {
        const QString text = "SetWebFormProfile_Error: " + e.description();
        platform::messageBox(text, platform::vbOKOnly | platform::vbCritical, "Import Web Form Data");
        WriteErrorLog(text);
    }
}

} // namespace vl
