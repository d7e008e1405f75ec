/*
 * Turns the page creator's key=value text into a collection of page records and back, and builds
 * page file names from page names. Loading is one pass over the decoded lines: a "Name=" line
 * closes the record before it and opens the next, and the other keys fill the open one. Refused
 * records and the lines before the first name are gathered beside the pages, so a caller has to
 * hand both parts of a load to the save. The naming functions build on one another, with an empty
 * string as the sign of refusal.
 */
#include "vl/tools/PageCreatorFile.h"

#include "platform/Conversion.h"
#include "platform/RuntimeError.h"
#include "platform/Text.h"
#include "platform/TextFile.h"
#include "vl/foundation/modCommon.h"

#include <QFileInfo>

namespace vl {

namespace {

const QString kLogPrefix = QStringLiteral("frmPageCreater_LoadPageCreaterFile error: ");
const QString kBreak = QStringLiteral("<br>");

// Line breaks of a multi-line field as the file stores them. Lone CR or LF would end the line in the
// file, so they go the same way as CR LF.
QString encodeBreaks(QString text) {
    // The pair goes first: were lone CRs replaced before it, "a\r\nb" would become "a<br><br>b"
    // and be read back as two breaks.
    text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    text.replace(u'\r', u'\n');
    text.replace(u'\n', kBreak);
    return text;
}

QString decodeBreaks(QString text) {
    // A break comes back as CR LF whichever form it had before saving, and "<BR>" counts as well.
    return text.replace(kBreak, QStringLiteral("\r\n"), Qt::CaseInsensitive);
}

bool is(const QString& key, const char* name) {
    return key.compare(QLatin1String(name), Qt::CaseInsensitive) == 0;
}

} // namespace

PageCreatorLoad LoadPageCreaterFile(const QString& path) {
    PageCreatorLoad load;
    const QFileInfo info(path);
    // A missing file leaves `complete` true: there are no records to lose, so a save may create
    // it.
    if (path.isEmpty() || !info.exists())
        return load;
    // The size is tested before the read, so an oversized file is not loaded into memory. A folder
    // passes the exists() test above and ends here.
    if (!info.isFile() || info.size() > kMaxPageCreatorFileBytes) {
        load.complete = false;
        load.failure =
            info.isFile()
                ? QStringLiteral("the file is larger than %1 MB").arg(kMaxPageCreatorFileBytes / (1024 * 1024))
                : QStringLiteral("it is not a file");
        load.problems
            << kLogPrefix +
                   QStringLiteral("the file is larger than %1 bytes or not a file - ").arg(kMaxPageCreatorFileBytes) +
                   path;
        return load;
    }
    QString error;
    const std::optional<QByteArray> bytes = platform::readFileBytes(path, &error);
    if (!bytes) {
        load.complete = false;
        load.failure = error;
        load.problems << kLogPrefix + error + QStringLiteral(" - ") + path;
        return load;
    }
    std::optional<clsPageCreater> record;
    bool skipping = false; // inside a record that was refused
    bool named = false;    // past the first "Name=" line
    // A kept record's lines without the empty lines that separated it from the next.
    auto closeKept = [&] {
        if (!skipping)
            return;
        // Without this trimming every load and save would add one more empty line, since
        // PageCreatorText puts its own after each kept record.
        QStringList& lines = load.kept.records.last();
        while (!lines.isEmpty() && platform::Trim(lines.last()).isEmpty())
            lines.removeLast();
    };
    auto close = [&] {
        if (record)
            load.pages.add(*record, record->Name());
        record.reset();
        closeKept();
    };
    int lineNumber = 0;
    for (const QString& raw : platform::splitLines(platform::text::decodeFile(*bytes))) {
        ++lineNumber;
        const QString line = platform::Trim(raw);
        const qsizetype equals = line.indexOf(u'=');
        // The key itself is not trimmed: "Name =x" gives the key "Name " and starts no record.
        const bool nameLine = equals >= 0 && is(line.left(equals), "Name");
        // Lines are kept raw, and ahead of the tests below, so that empty lines and lines without
        // "=" survive too.
        if (!nameLine) {
            if (skipping)
                load.kept.records.last() << raw;
            else if (!named)
                load.kept.leading << raw;
        }
        if (line.isEmpty() || equals < 0)
            continue;
        // The first "=" splits the line, so "Title=a=b" gives the value "a=b".
        const QString key = line.left(equals);
        const QString value = platform::Trim(QStringView(line).mid(equals + 1));
        if (is(key, "Name")) {
            // This must come first: closeKept needs the old `skipping`, and the name test below
            // sees only records already added, so a name repeated in the very next record would
            // otherwise be missed.
            close();
            skipping = false;
            if (!named) {
                named = true;
                while (!load.kept.leading.isEmpty() && platform::Trim(load.kept.leading.last()).isEmpty())
                    load.kept.leading.removeLast();
            }
            if (value.isEmpty() || load.pages.contains(value)) {
                skipping = true;
                load.kept.records.append(QStringList{raw});
                load.problems << kLogPrefix +
                                     (value.isEmpty() ? QStringLiteral("a page without a name")
                                                      : QStringLiteral("a second page named '") + value + u'\'') +
                                     QStringLiteral(" at line %1 is skipped").arg(lineNumber);
                continue;
            }
            record.emplace();
            record->setName(value);
            record->setPath(path);
            continue;
        }
        // Tested before the missing record: a refused record leaves `record` empty too, and its
        // lines would be reported as coming before the first name.
        if (skipping)
            continue;
        if (!record) {
            load.problems << kLogPrefix + QStringLiteral("line %1 comes before the first page name and is skipped")
                                              .arg(lineNumber);
            continue;
        }
        if (is(key, "AddToFTP")) {
            try {
                // A number that cannot be converted costs only this field; the record stays open
                // and its other keys are still read.
                record->setAddToFTP(platform::CInt(platform::Val(value)));
            } catch (const std::exception& e) {
                load.problems << kLogPrefix + platform::describe(e) + QStringLiteral(" at line %1").arg(lineNumber);
            }
        } else if (is(key, "Body")) {
            record->setBody(decodeBreaks(value));
        } else if (is(key, "Description")) {
            record->setDescription(decodeBreaks(value));
        } else if (is(key, "FileLocation")) {
            record->setFileLocation(value);
        } else if (is(key, "Header")) {
            record->setHeader(value);
        } else if (is(key, "Keyword")) {
            record->setKeyword(value);
        } else if (is(key, "LinkedURL")) {
            record->setLinkedURL(value);
        } else if (is(key, "Title")) {
            record->setTitle(value);
        }
    }
    // The last record has no "Name=" line after it to close it.
    close();
    // Needed for a file without any "Name=" line; otherwise the leading lines were trimmed at the
    // first one.
    while (!load.kept.leading.isEmpty() && platform::Trim(load.kept.leading.last()).isEmpty())
        load.kept.leading.removeLast();
    return load;
}

QString PageCreatorText(const PageCollection& pages, const PageCreatorKeptLines& kept) {
    QStringList lines = kept.leading;
    for (const clsPageCreater& page : pages) {
        lines << QStringLiteral("Name=") + page.Name() << QStringLiteral("AddToFTP=") + QString::number(page.AddToFTP())
              << QStringLiteral("Body=") + encodeBreaks(page.Body())
              << QStringLiteral("Description=") + encodeBreaks(page.Description())
              << QStringLiteral("FileLocation=") + page.FileLocation() << QStringLiteral("Header=") + page.Header()
              << QStringLiteral("Keyword=") + page.Keyword() << QStringLiteral("LinkedURL=") + page.LinkedURL()
              << QStringLiteral("Title=") + page.Title() << QString();
    }
    // Kept records follow the pages, so a duplicate still comes second to the page of its name and
    // is skipped again at the next load.
    for (const QStringList& record : kept.records)
        lines << record << QString();
    return platform::joinLines(lines);
}

// `PageCreatorLoad::complete` is not tested here; the caller must do so before saving over a
// loaded file.
bool SavePageCreaterFile(const QString& path, const PageCollection& pages, const PageCreatorKeptLines& kept,
                         QString* error) {
    return platform::writeTextFile(path, PageCreatorText(pages, kept), error);
}

// Two dots are refused anywhere in the name, so "a..b" fails as well as "..".
bool IsValidPageName(const QString& name) {
    return !name.isEmpty() && IsValidFileName(name) && !name.contains(QLatin1String(".."));
}

// "index" gives "index.html", "a.HTM" stays as it is and "notes.txt" gives "notes.txt.html".
QString PageFileName(const QString& name) {
    if (!IsValidPageName(name))
        return {};
    if (name.endsWith(QLatin1String(".htm"), Qt::CaseInsensitive) ||
        name.endsWith(QLatin1String(".html"), Qt::CaseInsensitive))
        return name;
    return name + QStringLiteral(".html");
}

QString PageFilePath(const QString& folder, const QString& name) {
    const QString file = PageFileName(name);
    // Tested before joining, so that a refused name does not yield a path made of the folder
    // alone.
    if (folder.isEmpty() || file.isEmpty())
        return {};
    return AppendPath(folder, file);
}

} // namespace vl
