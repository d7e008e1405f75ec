#include "vl/tools/HeadScanner.h"

#include <algorithm>
#include <cstring>
#include <initializer_list>

namespace vl {

namespace {

bool isSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\f' || c == '\r';
}

bool isAlpha(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

char lower(char c) {
    return c >= 'A' && c <= 'Z' ? char(c + ('a' - 'A')) : c;
}

// A tag or attribute name in lower case, as far as names that mean something here go: a longer one is
// none of them.
class Name {
public:
    void clear() {
        m_length = 0;
        m_longer = false;
    }
    void append(char c) {
        if (m_length < int(sizeof m_text))
            m_text[m_length++] = lower(c);
        else
            m_longer = true;
    }
    bool is(const char* name) const {
        return !m_longer && std::strlen(name) == std::size_t(m_length) && std::memcmp(m_text, name, m_length) == 0;
    }
    bool isOneOf(std::initializer_list<const char*> names) const {
        for (const char* name : names)
            if (is(name))
                return true;
        return false;
    }
    bool operator==(const Name& other) const {
        return !m_longer && !other.m_longer && m_length == other.m_length &&
               std::memcmp(m_text, other.m_text, m_length) == 0;
    }

private:
    char m_text[16] = {};
    int m_length = 0;
    bool m_longer = false;
};

// The attributes that the head reader or the tree's rules look at; others are passed over.
const std::initializer_list<const char*> kKeptAttributes{"name",     "content", "http-equiv", "charset",
                                                         "encoding", "color",   "face",       "size"};

struct Attribute {
    Name name;
    qsizetype begin = 0; // the name's first byte
    qsizetype end = 0;   // past the value (its closing quote included), or past the name without a value
    qsizetype valueBegin = -1;
    bool last = false; // kept only as the tag's last attribute, after which a written value goes
};

enum class TokenType { End, StartTag, EndTag, Text, Other };

struct Token {
    TokenType type = TokenType::End;
    qsizetype begin = 0;
    qsizetype end = 0;
    // Tags: the end of "<name" (or "</name"), and where the closing "/>" or ">" begins.
    qsizetype nameEnd = 0;
    qsizetype closeBegin = 0;
    Name name;
    bool selfClosing = false;
    std::vector<Attribute> attributes; // the kept ones, the first of each name
    // Text: the first byte that is not white space, or -1.
    qsizetype firstNonSpace = -1;

    const Attribute* attribute(const char* name) const {
        for (const Attribute& a : attributes)
            if (a.name.is(name))
                return &a;
        return nullptr;
    }
};

// The HTML5 tokenizer's states, as far as they decide where each token begins and ends. What a token holds
// (character references, a doctype's identifiers) is the parser's business.
class Tokenizer {
public:
    enum class Content { Data, RcData, RawText, Script, PlainText };

    Tokenizer(QByteArrayView text, qsizetype at) : m_s(text.data()), m_n(text.size()), m_pos(at) {}

    qsizetype position() const { return m_pos; }
    void seek(qsizetype at) {
        m_pos = at;
        m_content = Content::Data;
    }
    // What follows a start tag the tree builder reads that way: up to the end tag of `name`.
    void enter(Content content, const Name& name) {
        m_content = content;
        m_endName = name;
    }
    // A CDATA section is one only in foreign content; elsewhere "<![CDATA[" opens a bogus comment.
    void allowCdata(bool allowed) { m_cdata = allowed; }

    void next(Token& t) {
        t.attributes.clear();
        t.selfClosing = false;
        t.firstNonSpace = -1;
        for (;;) {
            if (m_pos >= m_n) {
                t.type = TokenType::End;
                t.begin = t.end = m_n;
                return;
            }
            switch (m_content) {
            case Content::PlainText:
                text(t, m_n);
                return;
            case Content::RcData:
            case Content::RawText:
            case Content::Script: {
                const qsizetype end = m_content == Content::Script ? scriptEnd() : endTagAt(m_pos);
                if (end > m_pos) {
                    text(t, end);
                    return;
                }
                m_content = Content::Data; // the end tag follows
                break;
            }
            case Content::Data:
                break;
            }
            if (m_s[m_pos] != '<') {
                const void* lt = std::memchr(m_s + m_pos, '<', std::size_t(m_n - m_pos));
                text(t, lt ? static_cast<const char*>(lt) - m_s : m_n);
                return;
            }
            if (markup(t))
                return;
        }
    }

private:
    void text(Token& t, qsizetype end) {
        t.type = TokenType::Text;
        t.begin = m_pos;
        t.end = end;
        for (qsizetype i = m_pos; i < end; ++i)
            if (!isSpace(m_s[i])) {
                t.firstNonSpace = i;
                break;
            }
        m_pos = end;
    }
    void other(Token& t, qsizetype end) {
        t.type = TokenType::Other;
        t.begin = m_pos;
        t.end = end;
        m_pos = end;
    }
    // Past the first `c` at or after `from`, or the end.
    qsizetype past(qsizetype from, char c) const {
        if (from >= m_n)
            return m_n;
        const void* at = std::memchr(m_s + from, c, std::size_t(m_n - from));
        return at ? static_cast<const char*>(at) - m_s + 1 : m_n;
    }
    bool startsWith(qsizetype at, const char* what, bool anyCase = false) const {
        const qsizetype length = qsizetype(std::strlen(what));
        if (m_n - at < length)
            return false;
        for (qsizetype i = 0; i < length; ++i)
            if ((anyCase ? lower(m_s[at + i]) : m_s[at + i]) != what[i])
                return false;
        return true;
    }
    // Whether an end tag of the element whose content is read stands at `at` ("</title" and a blank, "/"
    // or ">": without one it is text, also at the end of the page).
    bool endTagHere(qsizetype at) const {
        if (at + 2 >= m_n || m_s[at] != '<' || m_s[at + 1] != '/')
            return false;
        Name name;
        qsizetype i = at + 2;
        while (i < m_n && isAlpha(m_s[i]))
            name.append(m_s[i++]);
        return i < m_n && (isSpace(m_s[i]) || m_s[i] == '/' || m_s[i] == '>') && name == m_endName;
    }
    // The first end tag of the element read in RCDATA or RAWTEXT, or the end.
    qsizetype endTagAt(qsizetype from) const {
        for (qsizetype i = from; i < m_n;) {
            const void* lt = std::memchr(m_s + i, '<', std::size_t(m_n - i));
            if (!lt)
                return m_n;
            i = static_cast<const char*>(lt) - m_s;
            if (endTagHere(i))
                return i;
            ++i;
        }
        return m_n;
    }
    // The end tag of a script: "</script>" does not end one inside "<!--" that holds a "<script" of its own
    // (the script data states, escaped and double escaped).
    qsizetype scriptEnd() const {
        enum State {
            Data,
            LessThan,
            EscapeStart,
            EscapeStartDash,
            Escaped,
            EscapedDash,
            EscapedDashDash,
            EscapedLessThan,
            DoubleEscapeStart,
            DoubleEscaped,
            DoubleEscapedDash,
            DoubleEscapedDashDash,
            DoubleEscapedLessThan,
            DoubleEscapeEnd,
        };
        State state = Data;
        Name buffer;
        for (qsizetype i = m_pos; i < m_n;) {
            const char c = m_s[i];
            switch (state) {
            case Data:
                if (c == '<')
                    state = LessThan;
                ++i;
                continue;
            case LessThan:
                if (c == '/') {
                    if (endTagHere(i - 1))
                        return i - 1;
                    state = Data;
                    ++i;
                } else if (c == '!') {
                    state = EscapeStart;
                    ++i;
                } else {
                    state = Data;
                }
                continue;
            case EscapeStart:
                if (c == '-') {
                    state = EscapeStartDash;
                    ++i;
                } else {
                    state = Data;
                }
                continue;
            case EscapeStartDash:
                if (c == '-') {
                    state = EscapedDashDash;
                    ++i;
                } else {
                    state = Data;
                }
                continue;
            case Escaped:
            case EscapedDash:
            case EscapedDashDash:
                if (c == '-')
                    state = state == Escaped ? EscapedDash : EscapedDashDash;
                else if (c == '<')
                    state = EscapedLessThan;
                else if (c == '>' && state == EscapedDashDash)
                    state = Data;
                else
                    state = Escaped;
                ++i;
                continue;
            case EscapedLessThan:
                if (c == '/') {
                    if (endTagHere(i - 1))
                        return i - 1;
                    state = Escaped;
                    ++i;
                } else if (isAlpha(c)) {
                    buffer.clear();
                    state = DoubleEscapeStart;
                } else {
                    state = Escaped;
                }
                continue;
            case DoubleEscapeStart:
            case DoubleEscapeEnd:
                if (isSpace(c) || c == '/' || c == '>') {
                    const bool script = buffer.is("script");
                    state = (state == DoubleEscapeStart) == script ? DoubleEscaped : Escaped;
                    ++i;
                } else if (isAlpha(c)) {
                    buffer.append(c);
                    ++i;
                } else {
                    state = state == DoubleEscapeStart ? Escaped : DoubleEscaped;
                }
                continue;
            case DoubleEscaped:
            case DoubleEscapedDash:
            case DoubleEscapedDashDash:
                if (c == '-')
                    state = state == DoubleEscaped ? DoubleEscapedDash : DoubleEscapedDashDash;
                else if (c == '<')
                    state = DoubleEscapedLessThan;
                else if (c == '>' && state == DoubleEscapedDashDash)
                    state = Data;
                else
                    state = DoubleEscaped;
                ++i;
                continue;
            case DoubleEscapedLessThan:
                if (c == '/') {
                    buffer.clear();
                    state = DoubleEscapeEnd;
                    ++i;
                } else {
                    state = DoubleEscaped;
                }
                continue;
            }
        }
        return m_n;
    }
    // A comment from "<!--" at m_pos: it ends at "-->" or "--!>", or at "<!-->" and "<!--->" at once.
    qsizetype commentEnd() const {
        enum State { Start, StartDash, Comment, EndDash, End, EndBang };
        State state = Start;
        for (qsizetype i = m_pos + 4; i < m_n;) {
            const char c = m_s[i];
            switch (state) {
            case Start:
            case StartDash:
                if (c == '>')
                    return i + 1;
                if (c == '-') {
                    state = state == Start ? StartDash : End;
                    ++i;
                } else {
                    state = Comment;
                }
                continue;
            case Comment:
                if (c == '-')
                    state = EndDash;
                ++i;
                continue;
            case EndDash:
                if (c == '-') {
                    state = End;
                    ++i;
                } else {
                    state = Comment;
                }
                continue;
            case End:
                if (c == '>')
                    return i + 1;
                if (c == '!') {
                    state = EndBang;
                    ++i;
                } else if (c == '-') {
                    ++i;
                } else {
                    state = Comment;
                }
                continue;
            case EndBang:
                if (c == '>')
                    return i + 1;
                if (c == '-') {
                    state = EndDash;
                    ++i;
                } else {
                    state = Comment;
                }
                continue;
            }
        }
        return m_n;
    }
    // The markup at m_pos ("<"): false when it gives no token and the next one is to be read.
    bool markup(Token& t) {
        const qsizetype at = m_pos;
        if (at + 1 >= m_n) {
            text(t, m_n); // a "<" at the end is text
            return true;
        }
        const char c = m_s[at + 1];
        if (c == '!') {
            if (startsWith(at, "<!--"))
                other(t, commentEnd());
            else if (startsWith(at + 2, "doctype", true))
                other(t, past(at + 2, '>'));
            else if (m_cdata && startsWith(at, "<![CDATA[")) {
                qsizetype end = m_n;
                for (qsizetype i = at + 9; i + 2 < m_n; ++i)
                    if (m_s[i] == ']' && m_s[i + 1] == ']' && m_s[i + 2] == '>') {
                        end = i + 3;
                        break;
                    }
                other(t, end);
            } else {
                other(t, past(at + 2, '>')); // a bogus comment
            }
            return true;
        }
        if (c == '/') {
            if (at + 2 >= m_n) {
                text(t, m_n); // "</" at the end is text
                return true;
            }
            const char d = m_s[at + 2];
            if (isAlpha(d))
                return tag(t, true);
            if (d == '>') {
                m_pos = at + 3; // "</>" is nothing
                return false;
            }
            other(t, past(at + 2, '>'));
            return true;
        }
        if (c == '?') {
            other(t, past(at + 1, '>'));
            return true;
        }
        if (isAlpha(c))
            return tag(t, false);
        text(t, at + 1); // a "<" that opens nothing is text
        return true;
    }
    // A start or end tag from m_pos; one that the page's end cuts off is no token (nor anything after it).
    bool tag(Token& t, bool endTag) {
        const qsizetype at = m_pos;
        qsizetype i = at + (endTag ? 2 : 1);
        t.name.clear();
        while (i < m_n && !isSpace(m_s[i]) && m_s[i] != '/' && m_s[i] != '>')
            t.name.append(m_s[i++]);
        t.nameEnd = i;
        enum State { BeforeName, AttrName, AfterName, BeforeValue, Quoted, Unquoted, AfterQuoted, SelfClosing };
        State state = BeforeName;
        Attribute current;
        bool keep = false;
        const auto finishName = [&] {
            keep = current.name.isOneOf(kKeptAttributes);
            for (const Attribute& a : t.attributes)
                if (a.name == current.name)
                    keep = false; // a second one of a name is dropped, as the parser drops it
        };
        Attribute last;
        bool anyAttribute = false;
        bool open = false; // an attribute is being read
        const auto finishAttribute = [&](qsizetype end) {
            if (!open)
                return;
            open = false;
            current.end = end;
            last = current;
            anyAttribute = true;
            if (keep)
                t.attributes.push_back(current);
            keep = false;
        };
        const auto startAttribute = [&](qsizetype begin) {
            current = Attribute();
            current.begin = begin;
            open = true;
        };
        const auto closed = [&](qsizetype gt) {
            if (anyAttribute && (t.attributes.empty() || t.attributes.back().begin != last.begin)) {
                last.last = true;
                t.attributes.push_back(last);
            }
            return close(t, at, gt);
        };
        char quote = 0;
        while (i < m_n) {
            const char c = m_s[i];
            switch (state) {
            case BeforeName:
                if (isSpace(c)) {
                    ++i;
                } else if (c == '/' || c == '>') {
                    state = AfterName;
                } else {
                    startAttribute(i);
                    current.name.append(c); // "=" too begins a name here
                    ++i;
                    state = AttrName;
                }
                continue;
            case AttrName:
                if (isSpace(c) || c == '/' || c == '>') {
                    finishName();
                    current.end = i;
                    state = AfterName;
                } else if (c == '=') {
                    finishName();
                    ++i;
                    state = BeforeValue;
                } else {
                    current.name.append(c);
                    ++i;
                }
                continue;
            case AfterName:
                if (isSpace(c)) {
                    ++i;
                } else if (c == '/') {
                    finishAttribute(current.end);
                    ++i;
                    state = SelfClosing;
                } else if (c == '=') {
                    ++i;
                    state = BeforeValue;
                } else if (c == '>') {
                    finishAttribute(current.end);
                    return closed(i);
                } else {
                    finishAttribute(current.end);
                    startAttribute(i);
                    state = AttrName;
                }
                continue;
            case BeforeValue:
                if (isSpace(c)) {
                    ++i;
                } else if (c == '"' || c == '\'') {
                    current.valueBegin = i;
                    quote = c;
                    ++i;
                    state = Quoted;
                } else if (c == '>') {
                    finishAttribute(i);
                    return closed(i);
                } else {
                    current.valueBegin = i;
                    state = Unquoted;
                }
                continue;
            case Quoted: {
                const void* q = std::memchr(m_s + i, quote, std::size_t(m_n - i));
                if (!q) {
                    i = m_n;
                    continue;
                }
                i = static_cast<const char*>(q) - m_s + 1;
                finishAttribute(i);
                state = AfterQuoted;
                continue;
            }
            case Unquoted:
                if (isSpace(c)) {
                    finishAttribute(i);
                    state = BeforeName;
                } else if (c == '>') {
                    finishAttribute(i);
                    return closed(i);
                } else {
                    ++i;
                }
                continue;
            case AfterQuoted:
                if (isSpace(c)) {
                    ++i;
                    state = BeforeName;
                } else if (c == '/') {
                    ++i;
                    state = SelfClosing;
                } else if (c == '>') {
                    return closed(i);
                } else {
                    state = BeforeName;
                }
                continue;
            case SelfClosing:
                if (c == '>') {
                    t.selfClosing = true;
                    return closed(i);
                }
                state = BeforeName;
                continue;
            }
        }
        // The end of the page inside the tag: the tokenizer drops it.
        m_pos = m_n;
        t.type = TokenType::End;
        t.begin = t.end = m_n;
        return true;
    }
    bool close(Token& t, qsizetype at, qsizetype gt) {
        t.type = m_s[at + 1] == '/' ? TokenType::EndTag : TokenType::StartTag;
        t.begin = at;
        t.end = gt + 1;
        t.closeBegin = t.selfClosing ? gt - 1 : gt;
        m_pos = gt + 1;
        return true;
    }

    const char* m_s;
    qsizetype m_n;
    qsizetype m_pos;
    Content m_content = Content::Data;
    Name m_endName;
    bool m_cdata = false;
};

// The elements whose content the tokenizer reads as text, and how.
bool textContent(const Name& name, Tokenizer::Content* content) {
    if (name.isOneOf({"title", "textarea"}))
        *content = Tokenizer::Content::RcData;
    else if (name.isOneOf({"style", "xmp", "iframe", "noembed", "noframes"}))
        *content = Tokenizer::Content::RawText;
    else if (name.is("script"))
        *content = Tokenizer::Content::Script;
    else if (name.is("plaintext"))
        *content = Tokenizer::Content::PlainText;
    else
        return false;
    return true;
}

// What the tree builder's body and template modes do to the tokenizer: the elements read as text, the
// foreign content of SVG and MathML (where "<title>" is markup and CDATA sections exist) and the templates
// open. Foreign elements are followed to a depth of kMaxDepth (browsers bound a tree's depth too).
class BodyTokens {
public:
    static constexpr std::size_t kMaxDepth = 512;

    explicit BodyTokens(QByteArrayView page, int templatesOpen = 0) : m_page(page), m_templates(templatesOpen) {}

    int templates() const { return m_templates; }
    // Whether the start tag just taken was read in HTML content (not as an SVG or MathML element).
    bool html() const { return m_html; }

    void take(const Token& t, Tokenizer& tokenizer) {
        if (t.type == TokenType::StartTag)
            startTag(t, tokenizer);
        else if (t.type == TokenType::EndTag)
            endTag(t);
        tokenizer.allowCdata(!m_frames.empty() && !m_frames.back().htmlInside);
    }

private:
    struct Frame {
        Name name;
        bool svg = false;
        bool htmlInside = false; // an integration point: its content is HTML
        int templates = 0;       // the templates open when it opened
    };

    bool foreign() const { return !m_frames.empty() && !m_frames.back().htmlInside; }

    static bool breaksOut(const Token& t) {
        if (t.name.is("font"))
            return t.attribute("color") || t.attribute("face") || t.attribute("size");
        return t.name.isOneOf({"b",      "big",  "blockquote", "body",  "br",   "center", "code",    "dd",   "div",
                               "dl",     "dt",   "em",         "embed", "h1",   "h2",     "h3",      "h4",   "h5",
                               "h6",     "head", "hr",         "i",     "img",  "li",     "listing", "menu", "meta",
                               "nobr",   "ol",   "p",          "pre",   "ruby", "s",      "small",   "span", "strong",
                               "strike", "sub",  "sup",        "table", "tt",   "u",      "ul",      "var"});
    }

    void push(const Token& t, bool svg, bool htmlInside) {
        if (t.selfClosing || m_frames.size() >= kMaxDepth)
            return;
        Frame frame;
        frame.name = t.name;
        frame.svg = svg;
        frame.htmlInside = htmlInside;
        frame.templates = m_templates;
        m_frames.push_back(frame);
    }

    void startTag(const Token& t, Tokenizer& tokenizer) {
        m_html = false;
        if (foreign()) {
            if (!breaksOut(t)) {
                const bool svg = t.name.is("svg") || (!t.name.is("math") && m_frames.back().svg);
                bool point = false;
                if (svg)
                    point = t.name.isOneOf({"foreignobject", "desc", "title"});
                else if (t.name.isOneOf({"mi", "mo", "mn", "ms", "mtext"}))
                    point = true;
                else if (t.name.is("annotation-xml"))
                    point = htmlEncoding(t);
                push(t, svg, point);
                return;
            }
            while (foreign())
                m_frames.pop_back();
        }
        m_html = true;
        if (t.name.is("svg") || t.name.is("math")) {
            push(t, t.name.is("svg"), false);
            return;
        }
        if (t.name.is("template")) {
            ++m_templates;
            return;
        }
        Tokenizer::Content content;
        if (textContent(t.name, &content))
            tokenizer.enter(content, t.name);
    }

    void endTag(const Token& t) {
        // In foreign content an end tag closes the nearest open element of its name; one that none has
        // goes on to the HTML content around it.
        for (std::size_t i = m_frames.size(); i > 0; --i) {
            const Frame& frame = m_frames[i - 1];
            if (frame.name == t.name) {
                m_frames.resize(i - 1);
                return;
            }
            if (frame.htmlInside)
                break;
        }
        if (t.name.is("template") && m_templates > 0) {
            --m_templates;
            // What the template holds closes with it.
            while (!m_frames.empty() && m_frames.back().templates > m_templates)
                m_frames.pop_back();
        }
    }

    // MathML's annotation-xml holds HTML when its encoding says so.
    bool htmlEncoding(const Token& t) const {
        const Attribute* encoding = t.attribute("encoding");
        if (!encoding || encoding->valueBegin < 0)
            return false;
        QByteArrayView value = m_page.sliced(encoding->valueBegin, encoding->end - encoding->valueBegin);
        if (!value.isEmpty() && (value.front() == '"' || value.front() == '\''))
            value = value.sliced(1, value.size() - (value.size() > 1 && value.back() == value.front() ? 2 : 1));
        const QByteArray lowered = value.toByteArray().toLower();
        return lowered == "text/html" || lowered == "application/xhtml+xml";
    }

    QByteArrayView m_page;
    std::vector<Frame> m_frames;
    int m_templates;
    bool m_html = false;
};

// The tree builder's insertion modes up to the body.
enum class Mode { Initial, BeforeHtml, BeforeHead, InHead, InHeadNoscript, AfterHead };

class Scanner {
public:
    Scanner(QByteArrayView page, qsizetype from, qsizetype maxHeadTags, bool utf8)
        : m_page(page), m_tokenizer(page, from), m_maxHeadTags(maxHeadTags), m_utf8(utf8) {
        m_out.anchor = from;
    }

    HeadScan run() {
        Token t;
        for (;;) {
            m_tokenizer.next(t);
            if (!head(t))
                break;
            if (m_out.headTags > m_maxHeadTags)
                return std::move(m_out);
        }
        if (!m_out.headTitle)
            bodyTitle();
        return std::move(m_out);
    }

private:
    void keep(qsizetype begin, qsizetype end) {
        if (end <= begin)
            return;
        // Pieces next to each other are one piece.
        if (!m_out.pieces.empty() && !m_out.pieces.back().blank() && m_out.pieces.back().end == begin)
            m_out.pieces.back().end = end;
        else
            m_out.pieces.push_back({begin, end});
    }
    void keepBlank(qsizetype at) { m_out.pieces.push_back({at, at}); }
    // A tag with what of it the parser is to see: its name (the first bytes of a long one), the attributes
    // kept for `attributes`, and its closing "/>" or ">".
    // With `last`, the tag's last attribute too, whatever its name (a value written into the tag goes after
    // it).
    void keepTag(const Token& t, std::initializer_list<const char*> attributes = {}, bool last = false) {
        keep(t.begin, std::min(t.nameEnd, t.begin + 2 + 32));
        bool kept = false;
        for (const Attribute& a : t.attributes) {
            if (a.last ? !last : !a.name.isOneOf(attributes))
                continue;
            keepBlank(a.begin);
            kept = true;
            if (a.valueBegin < 0 || a.end - a.valueBegin <= 2) {
                keep(a.begin, a.end);
                continue;
            }
            // The value is read from the page: the parser is given its quotes, or the first and last
            // characters of one without quotes, so that its place in the page is known.
            keep(a.begin, a.valueBegin);
            const char quote = m_page[a.valueBegin];
            if (quote == '"' || quote == '\'') {
                keep(a.valueBegin, a.valueBegin + 1);
                keep(a.end - 1, a.end);
            } else {
                const qsizetype first = characterEnd(a.valueBegin);
                keep(a.valueBegin, first);
                keep(std::max(first, lastCharacter(a.end)), a.end);
            }
        }
        // An unquoted value would take a "/" after it as its own.
        if (kept)
            keepBlank(t.closeBegin);
        keep(t.closeBegin, t.end);
    }
    // Where the character beginning at `at` ends.
    qsizetype characterEnd(qsizetype at) const {
        qsizetype end = at + 1;
        if (m_utf8)
            while (end < m_page.size() && (static_cast<unsigned char>(m_page[end]) & 0xC0) == 0x80)
                ++end;
        return end;
    }
    // The first character of a text, as one that stands for all of it.
    void keepCharacter(qsizetype at) { keep(at, characterEnd(at)); }
    // Where the character ending at `end` begins.
    qsizetype lastCharacter(qsizetype end) const {
        qsizetype at = end - 1;
        if (m_utf8)
            while (at > 0 && (static_cast<unsigned char>(m_page[at]) & 0xC0) == 0x80)
                --at;
        return at;
    }

    // Reads what a start tag holds as text, up to its end tag. The text is not kept: a title's is read from
    // the page (CharacterReferences.h).
    void readText(const Token& start, Tokenizer::Content content) {
        m_tokenizer.enter(content, start.name);
        Token t;
        m_tokenizer.next(t);
        if (t.type == TokenType::Text)
            m_tokenizer.next(t);
        if (t.type == TokenType::EndTag)
            keepTag(t);
    }

    // A template's contents are no part of the head: they are passed over to its end tag.
    void skipTemplate() {
        BodyTokens body(m_page, 1);
        Token t;
        for (;;) {
            m_tokenizer.next(t);
            if (t.type == TokenType::End)
                return;
            body.take(t, m_tokenizer);
            if (body.templates() == 0) {
                keepTag(t);
                return;
            }
        }
    }

    // The rules of "in head" for the start tags of head elements; false for any other token.
    bool headElement(const Token& t) {
        if (t.type != TokenType::StartTag)
            return false;
        if (t.name.isOneOf({"base", "basefont", "bgsound", "link"})) {
            keepTag(t);
        } else if (t.name.is("meta")) {
            keepTag(t, {"name", "content", "http-equiv", "charset"}, true);
        } else if (t.name.is("title")) {
            keepTag(t);
            m_out.headTitle = true;
            readText(t, Tokenizer::Content::RcData);
        } else if (t.name.isOneOf({"noframes", "style"})) {
            keepTag(t);
            readText(t, Tokenizer::Content::RawText);
        } else if (t.name.is("script")) {
            keepTag(t);
            readText(t, Tokenizer::Content::Script);
        } else if (t.name.is("template")) {
            keepTag(t);
            skipTemplate();
        } else {
            return false;
        }
        ++m_out.headTags;
        m_headElements = true;
        return true;
    }

    static bool whiteSpace(const Token& t) { return t.type == TokenType::Text && t.firstNonSpace < 0; }
    static bool ignorable(const Token& t) { return t.type == TokenType::Other || whiteSpace(t); }
    static bool endTagOf(const Token& t, std::initializer_list<const char*> names) {
        return t.type == TokenType::EndTag && t.name.isOneOf(names);
    }

    // One token of the head: false once the body begins (or the page ends).
    bool head(const Token& t) {
        if (t.type == TokenType::End) {
            m_out.bodyStart = t.begin;
            return false;
        }
        for (;;) {
            switch (m_mode) {
            case Mode::Initial:
                if (ignorable(t))
                    return true;
                m_mode = Mode::BeforeHtml;
                continue;
            case Mode::BeforeHtml:
                if (ignorable(t))
                    return true;
                if (t.type == TokenType::StartTag && t.name.is("html")) {
                    keepTag(t);
                    m_sawHtml = true;
                    m_htmlPieces = m_out.pieces.size();
                    m_mode = Mode::BeforeHead;
                    return true;
                }
                if (t.type == TokenType::EndTag && !endTagOf(t, {"head", "body", "html", "br"}))
                    return true;
                m_mode = Mode::BeforeHead;
                continue;
            case Mode::BeforeHead:
                if (ignorable(t) || (t.type == TokenType::StartTag && t.name.is("html")))
                    return true;
                if (t.type == TokenType::StartTag && t.name.is("head")) {
                    keepTag(t);
                    m_sawHead = true;
                    m_mode = Mode::InHead;
                    return true;
                }
                if (t.type == TokenType::EndTag && !endTagOf(t, {"head", "body", "html", "br"}))
                    return true;
                m_mode = Mode::InHead;
                continue;
            case Mode::InHead:
                if (ignorable(t) || (t.type == TokenType::StartTag && t.name.isOneOf({"html", "head"})))
                    return true;
                if (headElement(t))
                    return true;
                if (t.type == TokenType::StartTag && t.name.is("noscript")) {
                    keepTag(t);
                    ++m_out.headTags;
                    m_headElements = true;
                    m_mode = Mode::InHeadNoscript;
                    return true;
                }
                if (endTagOf(t, {"head"})) {
                    keepTag(t);
                    m_mode = Mode::AfterHead;
                    return true;
                }
                if (t.type == TokenType::EndTag && !endTagOf(t, {"body", "html", "br"}))
                    return true;
                m_mode = Mode::AfterHead;
                continue;
            case Mode::InHeadNoscript:
                if (ignorable(t) || (t.type == TokenType::StartTag && t.name.isOneOf({"html", "head", "noscript"})))
                    return true;
                if (endTagOf(t, {"noscript"})) {
                    keepTag(t);
                    m_mode = Mode::InHead;
                    return true;
                }
                if (t.type == TokenType::StartTag &&
                    t.name.isOneOf({"basefont", "bgsound", "link", "meta", "noframes", "style"})) {
                    headElement(t);
                    return true;
                }
                if (t.type == TokenType::EndTag && !endTagOf(t, {"br"}))
                    return true;
                m_mode = Mode::InHead; // the noscript element ends before the token
                continue;
            case Mode::AfterHead:
                if (ignorable(t) || (t.type == TokenType::StartTag && t.name.isOneOf({"html", "head"})))
                    return true;
                if (t.type == TokenType::StartTag && t.name.isOneOf({"body", "frameset"})) {
                    m_out.bodyStart = t.begin;
                    return false;
                }
                if (t.type == TokenType::StartTag &&
                    t.name.isOneOf({"base", "basefont", "bgsound", "link", "meta", "noframes", "script", "style",
                                    "template", "title"})) {
                    headElement(t);
                    return true;
                }
                if (t.type == TokenType::EndTag && !endTagOf(t, {"body", "html", "br"}))
                    return true;
                if (!m_headElements && !m_sawHead && reanchor(t))
                    return true;
                m_out.bodyStart = t.type == TokenType::Text ? t.firstNonSpace : t.begin;
                if (t.type == TokenType::Text)
                    keepCharacter(t.firstNonSpace); // the body begins with text, not with the next tag
                return false;
            }
        }
    }

    // Text or a tag that would begin the body before the page's own <html> or <head> tag (a PHP warning, a
    // stray character) stands outside the page the author wrote: the head is read from that tag. True when
    // such a tag follows; the tokens up to it are no part of what the parser is given.
    bool reanchor(const Token& t) {
        if (m_reanchored || (t.type == TokenType::StartTag && t.name.isOneOf({"body", "frameset"})))
            return false;
        m_reanchored = true;
        const qsizetype stray = t.type == TokenType::Text ? t.firstNonSpace : t.begin;
        Tokenizer ahead(m_page, stray);
        BodyTokens body(m_page);
        Token u;
        for (;;) {
            ahead.next(u);
            if (u.type == TokenType::End)
                return false;
            body.take(u, ahead);
            if (u.type == TokenType::StartTag && body.html() && body.templates() == 0 &&
                ((!m_sawHtml && u.name.is("html")) || u.name.is("head"))) {
                // Read again from there, as if the page began with it (after its <html> tag when that
                // came first).
                m_out.anchor = u.begin;
                m_out.pieces.resize(m_sawHtml ? m_htmlPieces : 0);
                m_mode = m_sawHtml ? Mode::BeforeHead : Mode::Initial;
                m_tokenizer.seek(u.begin);
                return true;
            }
        }
    }

    // Without a title in the head, the body's first one is the page's title: the parser is given the body
    // up to its end (a tag for each tag, the first character of each text), or up to kBodyTitleTags tags.
    void bodyTitle() {
        const qsizetype start = m_out.bodyStart;
        if (start >= m_page.size())
            return;
        m_tokenizer.seek(start);
        BodyTokens body(m_page);
        Token t;
        int tags = 0;
        bool first = true;
        for (;;) {
            m_tokenizer.next(t);
            if (t.type == TokenType::End)
                return;
            if (t.type == TokenType::Text) {
                if (!first && t.firstNonSpace >= 0)
                    keepCharacter(t.firstNonSpace);
                first = false;
                continue;
            }
            first = false;
            if (t.type == TokenType::Other)
                continue;
            if (++tags > kBodyTitleTags)
                return;
            body.take(t, m_tokenizer);
            keepTag(t, {"color", "face", "size", "encoding"});
            if (t.type == TokenType::StartTag && body.html() && body.templates() == 0 && t.name.is("title")) {
                readText(t, Tokenizer::Content::RcData);
                return;
            }
            Tokenizer::Content content;
            if (t.type == TokenType::StartTag && body.html() && textContent(t.name, &content)) {
                // Its text is no title; its end tag is one of the tags.
                Token text;
                m_tokenizer.next(text);
                if (text.type == TokenType::End)
                    return;
                if (text.type != TokenType::Text) {
                    body.take(text, m_tokenizer);
                    keepTag(text);
                }
            }
        }
    }

    QByteArrayView m_page;
    Tokenizer m_tokenizer;
    qsizetype m_maxHeadTags;
    bool m_utf8;
    HeadScan m_out;
    Mode m_mode = Mode::Initial;
    bool m_sawHtml = false;
    bool m_sawHead = false;
    bool m_headElements = false;
    bool m_reanchored = false;
    std::size_t m_htmlPieces = 0; // the pieces up to the end of the <html> tag
};

} // namespace

HeadScan ScanPageHead(QByteArrayView page, qsizetype from, qsizetype maxHeadTags, bool utf8) {
    return Scanner(page, from, maxHeadTags, utf8).run();
}

} // namespace vl
