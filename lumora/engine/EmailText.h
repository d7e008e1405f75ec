#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

#include <cstdint>

// The marks of an email's text (links, addresses, search hits, misspelt words) and the quoted text of a
// reply or a forward. Texts are the stores' 8-bit texts decoded to QString, one character per byte, so
// a position is a byte offset of the stored text.
namespace lumora {

// One marked stretch of a text; end = start + length. A position lies within a mark when
// start <= position <= end.
struct TextMark {
    int start = 0;
    int end = 0;
    QString text; // a copy of the marked text for links and addresses; empty for the others

    bool contains(int position) const { return start <= position && position <= end; }
    bool operator==(const TextMark&) const = default;
};

// Rebuilt by every layout and never stored.
struct TextMarks {
    QList<TextMark> subjectLinks;
    QList<TextMark> bodyLinks;
    QList<TextMark> bodyAddresses;
    QList<TextMark> misspeltWords;
    QList<TextMark> searchHits;
    // The separators of the body, its end counted as one.
    std::int32_t wordCount = 0;

    void clear() { *this = TextMarks(); }
};

// The spelling dictionaries as the layout asks them.
class SpellingLookup {
public:
    virtual ~SpellingLookup() = default;
    // True when a dictionary holds the word (its Windows-1252 bytes).
    virtual bool holdsWord(const QByteArray& word) const = 0;
};

struct LayoutOptions {
    const SpellingLookup* dictionary = nullptr; // none: no spelling marks
    bool checkSpelling = false;
    QString programFolder;
    int caretPosition = -1; // -1 none; a word ending here is the one being typed
    QString searchText;     // empty: no search hits
    bool searchCaseInsensitive = false;
    bool warnBySound = false;
};

// Plays a sound file without waiting. The engine has no audio of its own: the program installs the
// player (nullptr: sounds are not played) and gets back the one it replaces.
using SoundPlayer = void (*)(const QString& path);
SoundPlayer setSoundPlayer(SoundPlayer player);

// Rebuilds every mark and the word count of a subject and a body. Plays "SpellingMistake.wav" of the
// program folder when warnBySound is set and there are more misspelt words than before.
void Text_Layout(TextMarks& marks, const QString& subject, const QString& body, const LayoutOptions& options);

// The links of a text: "HTTPS://", "HTTP://" or "WWW." (any case) and what follows of the link
// characters, trailing punctuation dropped.
QList<TextMark> Text_FindLinks(const QString& text);

// The body of a reply (kind 1) or a forward (kind 0): its header line, then the quoted body, every line
// beginning with "> " and words moved to a new line once a line passes 70 characters; it ends with a
// line break and "> ".
QString Text_Quote(const QString& quotedBody, const QString& senderName, const QString& senderAddress,
                   std::int64_t quotedDate, int kind);

} // namespace lumora
