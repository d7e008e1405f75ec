#pragma once

#include "tests/support/TextSamples.h"

#include <QByteArray>
#include <QString>
#include <vector>

// The pages a fill from a page (Load Site Info, Import Meta Tag, Load From Website) is tried with, and what its
// title, keywords and description boxes hold after it when they held kOldTitle, kOldKeywords and kOldDescription
// before: UTF-16 in either byte order with its mark, text before <html>, a page lacking keywords, a page of a
// title alone, UTF-16 without its mark (no text a browser can read), values written with character references
// (the boxes hold the text a browser shows) and heads written in the ways sites write them.
namespace orvel::test {

inline const QString kOldTitle = QStringLiteral("Old title");
inline const QString kOldKeywords = QStringLiteral("old keywords");
inline const QString kOldDescription = QStringLiteral("old description");

struct FilledPage {
    const char* name; // a file name too
    QByteArray body;
    QString title, keywords, description; // the boxes afterwards, when the user keeps what a page lacks
    QString lacking;                      // the fields the question before emptying names; "" for none asked
    bool unreadable = false;
};

inline std::vector<FilledPage> filledPages() {
    const QString title = QStringLiteral(u"Café Ж"), keywords = "k1, k2", description = QStringLiteral(u"Déjà vu");
    const QString html = "<html><head><meta charset=\"utf-16\"><title>" + title +
                         "</title><meta name=\"keywords\" content=\"" + keywords +
                         "\"><meta name=\"description\" content=\"" + description + "\"></head><body>x</body></html>";
    return {
        {"utf16le", utf16Bytes(html, false), title, keywords, description, ""},
        {"utf16be", utf16Bytes(html, true), title, keywords, description, ""},
        {"text-before-html", "Warning: headers already sent<br>\r\n" + html.toUtf8(), title, keywords, description, ""},
        {"no-keywords", "<html><head><title>T2</title><meta name=\"description\" content=\"d2\"></head></html>", "T2",
         kOldKeywords, "d2", "Keywords"},
        {"only-a-title", "<title>T3</title>", "T3", kOldKeywords, kOldDescription, "Keywords and Description"},
        {"utf16-without-mark", utf16Bytes(html, false, false), kOldTitle, kOldKeywords, kOldDescription, "", true},
        // A multi-line box gives a no-break space back as a blank, as Qt's plain text has it.
        {"references",
         "<html><head><title>Tom &amp; Jerry &#65;&eacute;&nbsp;x</title><meta name=\"keywords\" content=\"a&amp;b, "
         "&#65;, caf&eacute;\"><meta name=\"description\" content=\"Tom&nbsp;&amp; Jerry\"></head></html>",
         QStringLiteral(u"Tom & Jerry Aé\u00A0x"), QStringLiteral(u"a&b, A, café"), QStringLiteral(u"Tom\u00A0& Jerry"),
         ""},
        // A head as sites write it: "/>" closing, values in single quotes, "content" before "name", a ">" inside
        // a value, a title with attributes after a script that writes one, a field of another name and an old
        // tag in a comment.
        {"written-heads",
         "<html><head><script>document.write('<title>script</title>');</script><title lang=\"en\">T4</title>"
         "<meta content='k4, x' name='keywords' /><meta name=\"description\" content=\"a > b\" />"
         "<meta property=\"og:description\" content=\"social\" /><!-- <meta name=\"keywords\" content=\"old\"> -->"
         "</head><body>x</body></html>",
         "T4", "k4, x", "a > b", ""},
    };
}

// Fetched pages that declare their character set: one declaring a set the text table does not read (Shift_JIS,
// ISO-8859-2) fills nothing, its boxes keeping kOldTitle, kOldKeywords and kOldDescription; a Western or UTF-8 one
// fills its values, and so does one whose only declaration is in a comment, read as a page that declares none.
struct DeclaredCharsetPage {
    const char* name;
    QByteArray body;
    QString title, keywords, description; // the boxes afterwards
    QString refused;                      // the charset the refusal names; "" when the page fills the boxes
};

// What a window says of such a page: `page` as it names it (quoted or not), `charset` as declared, lower case.
inline QString charsetRefusal(const QString& page, const QString& charset) {
    return "The page " + page + " cannot be read: its character set (" + charset +
           ") is neither Western (ISO-8859-1) nor UTF-8. Nothing was filled.";
}

inline std::vector<DeclaredCharsetPage> declaredCharsetPages() {
    const auto page = [](const QByteArray& declaration, const QByteArray& title) {
        return "<html><head>" + declaration + "<title>" + title +
               "</title><meta name=\"keywords\" content=\"k1, k2\"><meta name=\"description\" content=\"d1\">"
               "</head><body>x</body></html>";
    };
    return {
        // 日本 in Shift_JIS: read through the text table it would be garbled.
        {"shift_jis", page("<meta charset=\"shift_jis\">", "\x93\xfa\x96\x7b"), kOldTitle, kOldKeywords,
         kOldDescription, "shift_jis"},
        {"iso-8859-2",
         page("<meta http-equiv=\"Content-Type\" content=\"text/html; charset=ISO-8859-2\">", "Gda\xf1sk \xb1"),
         kOldTitle, kOldKeywords, kOldDescription, "iso-8859-2"},
        {"windows-1252", page("<meta charset=\"windows-1252\">", "Caf\xe9 \x80"), QStringLiteral(u"Café €"), "k1, k2",
         "d1", ""},
        {"utf-8", page("<meta charset=\"utf-8\">", QStringLiteral(u"日本").toUtf8()), QStringLiteral(u"日本"), "k1, k2",
         "d1", ""},
        {"declared-in-a-comment", page("<!-- <meta charset=\"shift_jis\"> -->", "Caf\xe9"), QStringLiteral(u"Café"),
         "k1, k2", "d1", ""},
    };
}

} // namespace orvel::test
