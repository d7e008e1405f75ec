#pragma once

#include <QByteArrayView>
#include <QtGlobal>

#include <vector>

// The part of a page that its head needs, found by the HTML5 tokenizer's rules, so that the parser is given
// that part alone: a body of thousands of unclosed elements, a tag of thousands of attributes or a template
// of such markup cost the parser time out of all proportion (its scope and duplicate checks grow with what
// is open), and none of it is head. The scanner follows the tokenizer's states (comments, scripts and their
// escapes, RCDATA and RAWTEXT elements, quoted attribute values, foreign content) and the tree builder's
// insertion modes up to the body; it never builds a tree, and it takes linear time.
//
// What the parser is handed is a list of pieces of the page, in page order: the tags of the head with the
// attributes the head reader uses (a META tag's name, content, http-equiv and charset: their values by their
// quotes alone) and nothing else (text, comments, doctypes, a title's text, scripts' and styles' text, a
// template's contents). Each piece keeps its first and last bytes, so the parser's places in a tag are the
// page's; the reader takes the values and a title's text from the page itself.
namespace vl {

// A piece of the page handed to the parser: the bytes [begin, end), or one blank standing between two
// pieces of one tag (begin == end, the place it stands at).
struct ScanPiece {
    qsizetype begin = 0;
    qsizetype end = 0;
    bool blank() const { return begin == end; }
};

struct HeadScan {
    std::vector<ScanPiece> pieces;
    // Where the body begins: the first token that a browser puts into the body (or a frameset), or the end
    // of the page.
    qsizetype bodyStart = 0;
    // Start tags of the head handed to the parser.
    qsizetype headTags = 0;
    // Whether the head holds a title: when not, the pieces go on into the body up to the end of its first
    // title (browsers take that one as the page's title), within the body's first kBodyTitleTags tags.
    bool headTitle = false;
    // The place the head was read from: past text (a PHP warning, a second byte-order mark) that stands
    // before the page's own <html> or <head> tag and would make a browser begin the body there.
    qsizetype anchor = 0;
};

// The most tags of the body looked through for a title when the head has none.
inline constexpr int kBodyTitleTags = 2000;

// Scans `page` (in UTF-8 when `utf8`, else in an 8-bit code page: only ASCII bytes are markup) from `from`,
// where its text begins (after a byte-order mark). Stops past `maxHeadTags` tags of the head: the caller
// refuses such a head, and the pieces are then incomplete.
HeadScan ScanPageHead(QByteArrayView page, qsizetype from, qsizetype maxHeadTags, bool utf8);

} // namespace vl
