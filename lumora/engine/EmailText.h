#pragma once

#include "lumora/engine/Email.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <cstdint>
#include <memory>

// The marks of an email's text (links, addresses, search hits, misspelt words) and the quoted text of a
// reply or a forward. Texts are the stores' 8-bit texts decoded to QString, one character per byte, so
// a position is a byte offset of the stored text.
namespace lumora {

// The spelling dictionaries as the layout asks them.
class SpellingLookup {
public:
    virtual ~SpellingLookup() = default;
    // True when a dictionary holds the word (its Windows-1252 bytes).
    virtual bool holdsWord(const QByteArray& word) const = 0;
    // A copy that other threads may read side by side while this one is used and changed here; nullptr when none
    // can be made.
    virtual std::shared_ptr<const SpellingLookup> copyForThread() const { return nullptr; }
    // Whether a copy this made still holds the words this holds.
    virtual bool readsAs(const SpellingLookup& copy) const {
        Q_UNUSED(copy);
        return false;
    }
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

// Rebuilds every mark and the word count of the email's subject and body. Plays "SpellingMistake.wav" of
// the program folder when warnBySound is set and there are more misspelt words than before.
void Email_LayoutText(Email& email, const LayoutOptions& options);

// The links of a text: "HTTPS://", "HTTP://" or "WWW." (any case) and what follows of the link
// characters, trailing punctuation dropped.
QList<TextMark> Text_FindLinks(const QString& text);

// The body of a reply (kind 1) or a forward (kind 0): its header line, then the quoted body, every line
// beginning with "> " and words moved to a new line once a line passes 70 characters; it ends with a
// line break and "> ".
QString Text_Quote(const QString& quotedBody, const QString& senderName, const QString& senderAddress,
                   std::int64_t quotedDate, int kind);
// Makes that text the new email's body.
void Email_QuoteText(Email& newEmail, const QString& quotedBody, const QString& senderName,
                     const QString& senderAddress, std::int64_t quotedDate, int kind);

// Recipients: no two with the same address (compared without regard to case).
void Email_AddRecipient(Email& email, const QString& name, const QString& address);
void Email_RemoveRecipient(Email& email, int index);
// The recipients whose address differs from `address`, without regard to case.
int Email_CountOtherRecipients(const Email& email, const QString& address);

// Attachments: no two with the same folder and file name (without regard to case) and the same size.
void Email_AddAttachment(Email& email, const QString& folder, const QString& fileName, std::int32_t size);
void Email_RemoveAttachment(Email& email, int index);

} // namespace lumora
