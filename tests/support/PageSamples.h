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

} // namespace orvel::test
