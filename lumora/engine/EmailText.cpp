/*
 * Finds the marks of an email's text, builds quoted bodies and edits the recipient and attachment
 * lists. A layout clears the old marks and finds the links first, since the address pass leaves
 * out what lies in a link and the spelling pass what lies in a link or an address. Those passes
 * walk the body once, left to right, and add their marks in text order, which the cursor over
 * earlier marks relies on. The only state kept between calls is the installed sound player.
 */
#include "lumora/engine/EmailText.h"

#include "lumora/engine/DateTimes.h"

#include "platform/Cp1252.h"

#include <QHash>

namespace lumora {

namespace {

SoundPlayer g_soundPlayer = nullptr;

bool isAsciiAlnum(QChar c) {
    const char16_t u = c.unicode();
    return (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || (u >= '0' && u <= '9');
}

// Whether c is one of the ASCII characters of `set`. The marks are recomputed over the whole text on every
// keystroke, so these tests are table look-ups rather than string searches.
struct AsciiSet {
    bool in[128] = {};
    constexpr explicit AsciiSet(const char* set) {
        for (; *set; ++set)
            in[static_cast<unsigned char>(*set)] = true;
    }
    // The bound is tested first: a character from 128 up would index past the table.
    constexpr bool contains(QChar c) const { return c.unicode() < 128 && in[c.unicode()]; }
};

constexpr AsciiSet kLinkPunctuation("#%&'()+,-./:=?@_~");
constexpr AsciiSet kLinkTrailers("!\"'),.:;?");
constexpr AsciiSet kWordJoiners("'-.?@_");

// The characters a link runs on over.
bool isLinkChar(QChar c) {
    return isAsciiAlnum(c) || kLinkPunctuation.contains(c);
}

// Dropped from the end of a link: a sentence's punctuation rather than the address's.
bool isLinkTrailer(QChar c) {
    return kLinkTrailers.contains(c);
}

bool startsAtNoCase(const QString& text, qsizetype pos, QLatin1StringView prefix) {
    // Near the end of the text mid() gives a shorter view, which compares unequal, so callers need
    // no length check.
    return QStringView(text).mid(pos, prefix.size()).compare(prefix, Qt::CaseInsensitive) == 0;
}

// Ends a token of the address and word count.
bool isWordSeparator(QChar c) {
    return !isAsciiAlnum(c) && !kWordJoiners.contains(c);
}

// Ends a word of the spelling check: letters of every script belong to words.
bool endsSpelledWord(QChar c) {
    if (isAsciiAlnum(c) || c == u'\'')
        return false;
    // Beyond ASCII, combining marks count as well as letters, so an accent stored as its own
    // character does not split a word.
    return c.unicode() < 0x80 || !(c.isLetter() || c.isMark());
}

// Whether positions, asked in increasing order, lie within marks that stand in text order: one pass over
// the marks for the whole text.
class MarkCursor {
public:
    explicit MarkCursor(const QList<TextMark>& marks) : m_marks(marks) {}
    // Positions must not decrease, for the cursor does not go back. A mark's end counts as within,
    // because callers pass the end of a word: a word ending at 18 lies within a link of 0 to 18.
    bool within(int position) {
        while (m_next < m_marks.size() && m_marks[m_next].end < position)
            ++m_next;
        return m_next < m_marks.size() && m_marks[m_next].start <= position;
    }

private:
    const QList<TextMark>& m_marks;
    qsizetype m_next = 0;
};

void findAddresses(Email& marks, const QString& body) {
    MarkCursor links(marks.bodyLinks);
    int tokenStart = 0;
    const int n = int(body.size());
    // The loop runs one step past the last character, so that the end of the text closes the last
    // token as a separator would.
    for (int i = 0; i <= n; ++i) {
        if (i < n && !isWordSeparator(body[i]))
            continue;
        const int length = i - tokenStart;
        if (length >= 6 && length <= 254 && QStringView(body).mid(tokenStart, length).contains(u'@') &&
            !links.within(i))
            marks.bodyAddresses.append({tokenStart, i, body.mid(tokenStart, length)});
        ++marks.wordCount;
        tokenStart = i + 1;
    }
}

void findSearchHits(Email& marks, const QString& body, const QString& searchText, bool caseInsensitive) {
    if (searchText.isEmpty())
        return;
    const Qt::CaseSensitivity cs = caseInsensitive ? Qt::CaseInsensitive : Qt::CaseSensitive;
    // The search resumes one character after each hit, so hits may overlap: "aa" in "aaa" gives 0
    // to 2 and 1 to 3.
    for (qsizetype at = body.indexOf(searchText, 0, cs); at >= 0; at = body.indexOf(searchText, at + 1, cs))
        marks.searchHits.append({int(at), int(at + searchText.size()), QString()});
}

void findMisspeltWords(Email& marks, const QString& body, const SpellingLookup& dictionary, int caret) {
    const int n = int(body.size());
    bool quotedLine = n > 0 && body[0] == u'>';
    MarkCursor links(marks.bodyLinks);
    MarkCursor addresses(marks.bodyAddresses);
    // A word that comes again is looked up once: a text repeats most of its words.
    QHash<QStringView, bool> known;
    const auto holds = [&](QStringView word) {
        const auto found = known.constFind(word);
        if (found != known.cend())
            return *found;
        // The dictionary holds Windows-1252 words: a word it has no bytes for is not judged.
        return *known.insert(word, !platform::cp1252::canEncode(word) ||
                                       dictionary.holdsWord(platform::cp1252::encode(word)));
    };
    int wordStart = 0;
    for (int i = 0; i <= n; ++i) {
        if (i < n && !endsSpelledWord(body[i]))
            continue;
        const int length = i - wordStart;
        // A caret of -1 equals no position, so then no word is spared as the one being typed. The
        // cursors are not asked about words ruled out earlier in the test; they catch up at the
        // next question.
        if (length >= 1 && length <= 254 && !quotedLine && i != caret && !links.within(i) && !addresses.within(i) &&
            !holds(QStringView(body).mid(wordStart, length)))
            marks.misspeltWords.append({wordStart, i, QString()});
        // Set only after the word that ends at this line break was judged, since that word still
        // belongs to the line before.
        if (i < n && body[i] == u'\n')
            quotedLine = i + 1 < n && body[i + 1] == u'>';
        wordStart = i + 1;
    }
}

} // namespace

SoundPlayer setSoundPlayer(SoundPlayer player) {
    SoundPlayer old = g_soundPlayer;
    g_soundPlayer = player;
    return old;
}

QList<TextMark> Text_FindLinks(const QString& text) {
    static constexpr QLatin1StringView kHttps("HTTPS://"), kHttp("HTTP://"), kWww("WWW.");
    QList<TextMark> links;
    const qsizetype n = text.size();
    qsizetype pos = 0;
    while (pos < n) {
        qsizetype start = pos;
        qsizetype prefix = 0;
        for (; start < n; ++start) {
            // Every prefix begins with an H or a W.
            const char16_t first = text[start].unicode() | 0x20;
            // Setting bit 0x20 folds upper case to lower, so one cheap test spares most positions
            // the three prefix comparisons.
            if (first != u'h' && first != u'w')
                continue;
            if (startsAtNoCase(text, start, kHttps))
                prefix = kHttps.size();
            else if (startsAtNoCase(text, start, kHttp))
                prefix = kHttp.size();
            else if (startsAtNoCase(text, start, kWww))
                prefix = kWww.size();
            if (prefix)
                break;
        }
        if (!prefix)
            break;
        if (prefix == kWww.size() && (start + prefix >= n || !isAsciiAlnum(text[start + prefix]))) {
            pos = start + prefix;
            continue;
        }
        qsizetype end = start + prefix;
        while (end < n && isLinkChar(text[end]))
            ++end;
        while (end > start + prefix && isLinkTrailer(text[end - 1]))
            --end;
        links.append({int(start), int(end), text.mid(start, end - start)});
        // Going on from the trimmed end keeps the links in order and apart, as MarkCursor needs.
        pos = end;
    }
    return links;
}

void Email_LayoutText(Email& email, const LayoutOptions& options) {
    // Counted before the clearing, for the warning compares with it: going from 2 misspelt words
    // to 3 plays the sound, going from 3 to 2 does not.
    const qsizetype misspeltBefore = email.misspeltWords.size();
    email.misspeltWords.clear();
    email.bodyAddresses.clear();
    email.searchHits.clear();
    email.wordCount = 0;
    email.subjectLinks = Text_FindLinks(email.subject);
    email.bodyLinks = Text_FindLinks(email.body);
    findAddresses(email, email.body);
    findSearchHits(email, email.body, options.searchText, options.searchCaseInsensitive);
    if (options.checkSpelling && options.dictionary)
        findMisspeltWords(email, email.body, *options.dictionary, options.caretPosition);
    if (options.warnBySound && email.misspeltWords.size() > misspeltBefore && g_soundPlayer)
        g_soundPlayer(options.programFolder + QStringLiteral("/SpellingMistake.wav"));
}

QString Text_Quote(const QString& quotedBody, const QString& senderName, const QString& senderAddress,
                   std::int64_t quotedDate, int kind) {
    static const QString kQuoteBreak = QStringLiteral("\r\n> ");
    QString out;
    if (kind == 1) {
        const SystemTime st = Dates_ToSystemTime(quotedDate);
        out = QStringLiteral("\r\n\r\nOn ") + Dates_FormatListDate(quotedDate, 4) + QStringLiteral(" at ") +
              QString::asprintf("%d:%02d", st.hour, st.minute) + QStringLiteral(", ") + senderName +
              QStringLiteral(" wrote:");
    } else {
        out = QStringLiteral("Forwarded from ") + senderName;
        // A sender whose name is just the address is written once, without the angle brackets.
        if (senderName != senderAddress)
            out += QStringLiteral(" <") + senderAddress + u'>';
        out += QStringLiteral(" who wrote:");
    }
    out.reserve(out.size() + quotedBody.size() * 2 + 8);
    out += kQuoteBreak;

    const QStringView body(quotedBody);
    const qsizetype n = body.size();
    qsizetype pending = 0; // the first character not yet copied
    int count = 0;         // characters on the current quoted line, the word being read included
    for (qsizetype i = 0; i <= n; ++i) {
        // A line break is assumed after the last character; it copies out the remaining text and
        // adds the closing "> ". "Hi\r\nyou" is quoted as "\r\n> Hi\r\n> you\r\n> ".
        const QChar c = i < n ? body[i] : QChar(u'\n');
        // Not counted towards the line's length; it stays in the uncopied span until the line
        // break drops it.
        if (c == u'\r')
            continue;
        if (c == u' ') {
            // The word before this space is still uncopied, so the break can go in front of it. If
            // a word of 5 letters brings the count to 72, it moves to the new line, whose count
            // starts at 6: the word and its space.
            if (count > 70) {
                out += kQuoteBreak;
                count = int(i - pending) + 1;
            } else {
                ++count;
            }
            out += body.mid(pending, i - pending + 1);
            pending = i + 1;
        } else if (c == u'\n') {
            qsizetype end = i;
            // The carriage return is left out because the quote break brings its own.
            if (end > pending && i < n && body[end - 1] == u'\r')
                --end;
            out += body.mid(pending, end - pending);
            out += kQuoteBreak;
            count = 0;
            pending = i + 1;
        } else {
            ++count;
        }
    }
    return out;
}

void Email_QuoteText(Email& newEmail, const QString& quotedBody, const QString& senderName,
                     const QString& senderAddress, std::int64_t quotedDate, int kind) {
    Email_SetText(newEmail, Text_Quote(quotedBody, senderName, senderAddress, quotedDate, kind));
}

void Email_AddRecipient(Email& email, const QString& name, const QString& address) {
    // The first entry wins: adding a known address under another name changes nothing.
    for (const EmailRecipient& r : email.recipients)
        if (r.address.compare(address, Qt::CaseInsensitive) == 0)
            return;
    email.recipients.append({name, address});
}

void Email_RemoveRecipient(Email& email, int index) {
    // An index outside the list is ignored, so a caller may pass -1 for no selection.
    if (index >= 0 && index < email.recipients.size())
        email.recipients.removeAt(index);
}

int Email_CountOtherRecipients(const Email& email, const QString& address) {
    int n = 0;
    for (const EmailRecipient& r : email.recipients)
        if (r.address.compare(address, Qt::CaseInsensitive) != 0)
            ++n;
    return n;
}

void Email_AddAttachment(Email& email, const QString& folder, const QString& fileName, std::int32_t size) {
    // The same file with another size counts as a different attachment and is added beside the
    // first.
    for (const EmailAttachment& a : email.attachments)
        if (a.size == size && a.folder.compare(folder, Qt::CaseInsensitive) == 0 &&
            a.fileName.compare(fileName, Qt::CaseInsensitive) == 0)
            return;
    // The struct takes the file name before the folder, the reverse of this function's parameters;
    // both are strings, so a swap would still compile.
    email.attachments.append({fileName, folder, size});
}

void Email_RemoveAttachment(Email& email, int index) {
    if (index >= 0 && index < email.attachments.size())
        email.attachments.removeAt(index);
}

} // namespace lumora
