#pragma once

#include "lumora/engine/EmailText.h"
#include "lumora/engine/WordIndex.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <array>
#include <cstdint>
#include <memory>
#include <optional>

// The spelling dictionaries: the read-only main dictionary "Dictionary.dat" of the program folder and
// the account's user dictionary "UserDictionary.dat". Both are byte images of one store: a table of 2916
// buckets (54 x 54, chosen by the classes of a word's first two characters) of 3-byte links, then word
// entries chained from their bucket. A link is an unsigned 24-bit little-endian offset, 0 for none. An
// entry is a link to the next entry of its bucket followed by the word's characters from the third on
// and one zero byte. Words are Windows-1252 bytes, compared byte for byte: the buckets and the suggestions
// work on bytes, and a store written before reads the same words. A word with a character that
// Windows-1252 has no byte for is not looked up (it is left unmarked).
namespace lumora {

inline const QString kDictionaryFile = QStringLiteral("Dictionary.dat");
inline const QString kUserDictionaryFile = QStringLiteral("UserDictionary.dat");

inline constexpr int kDictionaryClasses = 54;
inline constexpr qsizetype kDictionaryBucketTableBytes = 3 * kDictionaryClasses * kDictionaryClasses; // 8748
// The largest offset a 24-bit link can hold.
inline constexpr qsizetype kDictionaryMaxLink = 0xFFFFFF;
// Words longer than this are accepted unchecked, so no store needs them.
inline constexpr qsizetype kDictionaryMaxWord = 255;
// No store is larger: its last entry starts at a link's largest offset at the latest.
inline constexpr qsizetype kDictionaryMaxStoreBytes = kDictionaryMaxLink + kDictionaryMaxWord + 2;

// A store's in-memory index (never written): each word's entry by a hash of the whole word. It stands for
// the store whose bytes it was built from (their address and size); a store set or changed otherwise than
// by adding a word is indexed again at its next lookup.
struct DictionaryIndex {
    WordIndex words{3};
    const char* indexedData = nullptr;
    qsizetype indexedSize = -1;
};

class Dictionary : public SpellingLookup {
public:
    // The whole of "Dictionary.dat"; none when the file is missing or damaged.
    std::optional<QByteArray> mainStore;
    // The user store; its size is the bytes in use (0 before a user dictionary was read).
    QByteArray userStore;
    // Bytes allocated for the user store: it grows in steps of 10,000 bytes.
    qsizetype userCapacity = 0;
    // The account's file was damaged when it was read: the next save keeps a copy of it first.
    bool userFileRefused = false;
    mutable DictionaryIndex mainIndex;
    mutable DictionaryIndex userIndex;

    qsizetype mainSize() const { return mainStore ? mainStore->size() : 0; }
    qsizetype userUsed() const { return userStore.size(); }

    bool holdsWord(const QByteArray& word) const override;
    // The copy shares the stores' bytes, which a change here copies first (so its address shows the change), and
    // takes a copy of their indexes, made anew where they are not in step (no lookup of the copy changes it).
    std::shared_ptr<const SpellingLookup> copyForThread() const override;
    bool readsAs(const SpellingLookup& copy) const override;
};

// Six suggestions in descending order of score; an empty slot has the score kNoSuggestion and no text.
inline constexpr int kSuggestionSlots = 6;
inline constexpr std::int32_t kNoSuggestion = -99999;
struct Suggestions {
    std::array<QByteArray, kSuggestionSlots> texts; // each at most 255 bytes
    std::array<std::int32_t, kSuggestionSlots> scores;

    Suggestions() { scores.fill(kNoSuggestion); }
};

// Replaces the Dictionary by a new one (no user store yet) and reads the program folder's
// "Dictionary.dat" whole into its main store. A missing file leaves no main store; so does a damaged
// one, which is reported in the log.
void Dictionary_Load(std::unique_ptr<Dictionary>& dictionary, const QString& programFolder);
void Dictionary_Destroy(std::unique_ptr<Dictionary>& dictionary);

// Reads the account's "UserDictionary.dat" into a new user store with 1000 bytes to spare; a missing
// file gives an empty store (the zeroed bucket table). A damaged file is reported in the log and
// rebuilt from the words that can still be read; the next save keeps the damaged file beside it as
// "UserDictionary.dat.damaged".
void UserDictionary_Load(Dictionary& dictionary, const QString& programFolder, const QString& accountFolder);
// Writes the used part of the user store (nothing when there is none): 1, or 0 after the "Unable to
// save" box with the file's path (the store stays in memory).
int UserDictionary_Save(Dictionary& dictionary, const QString& programFolder, const QString& accountFolder);

// Adds the word, its case unchanged, to the end of its bucket's chain in the user store: 1 when added.
// A word the user store already holds shows the box "But that word was already in the dictionary!?"
// and is not added; nor is a word whose entry would start past a link's largest offset (said in the
// log), nor an empty word or one of more than 255 characters (the check accepts those unlooked).
int UserDictionary_AddWord(Dictionary& dictionary, const QByteArray& word);
// Unlinks the word from the user store; its bytes stay. A word that is not there changes nothing.
void UserDictionary_RemoveWord(Dictionary& dictionary, const QByteArray& word);
// Empties the list and adds every user word in bucket order (capitals first), each rebuilt from its
// bucket's two characters and its stored characters.
void UserDictionary_FillList(QStringList& list, const Dictionary& dictionary);

// 1 when the word is accepted, 0 when it is misspelt. No Dictionary accepts every word.
int Spelling_IsWordKnown(const Dictionary* dictionary, const QByteArray& word);
// Fills the six slots with the suggestions for a misspelt word. No Dictionary, an empty word or one of
// more than 255 characters leaves the slots as they are.
void Spelling_GetSuggestions(const Dictionary* dictionary, const QByteArray& word, Suggestions& suggestions);
// Keeps the best six: a candidate goes below every slot whose score is at least its own.
void Spelling_InsertSuggestion(const QByteArray& candidate, std::int32_t score, Suggestions& suggestions);

// 1 when the chain of the bucket at `bucketOffset` holds the word, else 0 (also for no store): a walk of the
// chain, which the word check does through the store's index instead.
int Dictionary_FindWord(const QByteArray* store, const QByteArray& word, qsizetype bucketOffset);
// The byte offset of the word's bucket link in the bucket table.
qsizetype Dictionary_Bucket(const QByteArray& word);
// Copies the 3-byte next link of the user store's entry at `entryOffset` into the link at `linkOffset`.
void Dictionary_UnlinkEntry(Dictionary& dictionary, qsizetype entryOffset, qsizetype linkOffset);

// A store holding the words in the order given, each word once; words of more than 255 characters and
// repeats are left out. Empty when the store would not fit the 24-bit links.
QByteArray Dictionary_BuildStore(const QList<QByteArray>& words);
// Why the store cannot be walked safely (a link outside it or into the bucket table, an entry without
// its zero byte within 254 bytes, two links to one entry); "" for a sound store.
QString Dictionary_CheckStore(const QByteArray& store);

} // namespace lumora
