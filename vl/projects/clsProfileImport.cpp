#include "platform/Conversion.h"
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
} // namespace

void clsProfile::ConvertPreviousProfile(const QString& path) {
    if (!QFileInfo(path).isFile())
        return;
    try {
        const platform::ProfileDocument file = openFile(path);
        const QString section = QStringLiteral("Web Site Info");
        Title = ReadIniValue(file, section, "Title");
        Keywords = ReadIniValue(file, section, "Keyword");
        Description = ReadIniValue(file, section, "Description");
        WebType = ReadIniValue(file, section, "WebType");
        Language = ReadIniValue(file, section, "Language");
        MainCategory = ReadIniValue(file, section, "MainCategory");
        Category = ReadIniValue(file, section, "Category");
        ContactName = ReadIniValue(file, section, "YourName");
        Email = ReadIniValue(file, section, "Email");
        Company = ReadIniValue(file, section, "Company");
        Address = ReadIniValue(file, section, "Address");
        City = ReadIniValue(file, section, "City");
        Postcode = ReadIniValue(file, section, "postcode");
        State = ReadIniValue(file, section, "State");
        Country = ReadIniValue(file, section, "Country");
        Phone = ReadIniValue(file, section, "Phone");
        Fax = ReadIniValue(file, section, "Fax");
        Password = ReadIniValue(file, section, "Password");
        BlockFFA = readNumber(file, section, "BlockFFA");
        const int count = readNumber(file, section, "LastURL");
        if (count <= 0)
            return;
        URL.emplace();
        for (int i = 1; i <= count; ++i) {
            const QString url = ReadIniValue(file, "URL", "URL" + QString::number(i));
            // The previous version wrote one value per URL; an empty one would only be dropped on the next load.
            if (url.isEmpty())
                continue;
            clsURL record;
            record.setURL(url);
            URL->add(record, url);
        }
    } catch (const platform::RuntimeError& e) {
        WriteErrorLog("clsProfile_ConvertPreviousProfile: " + e.description());
    }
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
        if (!longURLs.isEmpty())
            platform::messageBox(LongURLsNotAdded(longURLs), platform::vbOKOnly | platform::vbExclamation,
                                 "Import Web Form Data");
    } catch (const platform::RuntimeError& e) {
        const QString text = "SetWebFormProfile_Error: " + e.description();
        platform::messageBox(text, platform::vbOKOnly | platform::vbCritical, "Import Web Form Data");
        WriteErrorLog(text);
    }
}

} // namespace vl
