/*
 * Checks words against two byte stores of one layout, the program's main one and the account's
 * own, and proposes replacements. A store begins with a table of three-byte links, one per pair of
 * first and second character classes, each leading to a chain of entries that hold a word's
 * characters from the third on. Lookups use an index beside each store that stands for one address
 * and size of the bytes, so a change to a store has to update or void it. Dictionary_Load must
 * come first, as it replaces the object UserDictionary_Load fills.
 */
#include "lumora/engine/Dictionary.h"

#include "lumora/engine/AccountFiles.h"
#include "lumora/engine/MessageSink.h"
#include "lumora/engine/Paths.h"
#include "lumora/engine/StoreIO.h"

#include "platform/Cp1252.h"

#include <QByteArrayView>
#include <QLoggingCategory>
#include <QSet>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <vector>

Q_LOGGING_CATEGORY(lcSpelling, "orvel.lumora.spelling")

namespace lumora {

namespace {

constexpr int kOtherClass = 53;
constexpr int kApostropheClass = 52;
// A new user store keeps this much room to spare; a full one grows by the step.
constexpr qsizetype kUserSpare = 1000;
constexpr qsizetype kUserGrowth = 10000;
// The smallest entry: its link and its zero byte.
constexpr qsizetype kMinEntryBytes = 4;
// The longest stored text of an entry with its zero byte: the word's characters from the third on.
constexpr qsizetype kMaxStoredBytes = kDictionaryMaxWord - 2 + 1;

bool isUpper(unsigned char c) {
    return c >= 'A' && c <= 'Z';
}
bool isLower(unsigned char c) {
    return c >= 'a' && c <= 'z';
}
bool isLetter(unsigned char c) {
    return isUpper(c) || isLower(c);
}

int characterClass(unsigned char c) {
    if (isUpper(c))
        return c - 'A';
    if (isLower(c))
        return c - 'a' + 26;
    if (c == '\'')
        return kApostropheClass;
    return kOtherClass;
}

// The character a class stands for; 0 for the class of every other character, which ends a text.
char classCharacter(int k) {
    if (k < 26)
        return char('A' + k);
    if (k < 52)
        return char('a' + k - 26);
    return k == kApostropheClass ? '\'' : '\0';
}

// Three bytes, lowest first: 10 27 00 in hex reads as 0x2710, that is 10000. The caller must have
// checked that three bytes lie at `at`.
qsizetype readLink(const QByteArray& store, qsizetype at) {
    const auto* b = reinterpret_cast<const unsigned char*>(store.constData() + at);
    return qsizetype(b[0]) | qsizetype(b[1]) << 8 | qsizetype(b[2]) << 16;
}

// Writing through the non-const operator[] detaches a store shared with a thread copy, so that
// copy keeps its old chains.
void writeLink(QByteArray& store, qsizetype at, qsizetype value) {
    store[at] = char(value & 0xFF);
    store[at + 1] = char((value >> 8) & 0xFF);
    store[at + 2] = char((value >> 16) & 0xFF);
}

// One entry met along a chain: where it starts, where the link that led to it lies, and its stored
// characters (the word's from the third on).
struct Entry {
    qsizetype offset;
    // The bucket's own link for the first entry of a chain, else the start of the entry before.
    qsizetype linkOffset;
    QByteArrayView stored;
};

// Ended means the zero link was reached, Stopped that the visitor returned false, even at the last
// entry, and Damaged that a check failed.
enum class Walk { Ended, Stopped, Damaged };

// Follows the chain of the bucket whose link lies at `bucketOffset`, handing each entry to `visit`
// until it returns false. Every link and every entry's text is checked against the store: a link into
// the bucket table or past the end, an entry without its zero byte within the longest word, or more
// entries than the store can hold (a loop) ends the walk as Damaged, so a damaged store never makes a
// lookup read outside it or take longer than one pass over it.
template <class Visit> Walk walkChain(const QByteArray& store, qsizetype bucketOffset, Visit&& visit) {
    const qsizetype size = store.size();
    if (bucketOffset < 0 || bucketOffset + 3 > size)
        return Walk::Damaged;
    // With 40 bytes behind the table at most 10 entries of four bytes can exist, so an eleventh
    // step proves a loop and ends the walk as Damaged.
    qsizetype budget = (size - kDictionaryBucketTableBytes) / kMinEntryBytes;
    qsizetype linkOffset = bucketOffset;
    for (;;) {
        const qsizetype offset = readLink(store, linkOffset);
        if (offset == 0)
            return Walk::Ended;
        if (offset < kDictionaryBucketTableBytes || offset + kMinEntryBytes > size || budget-- <= 0)
            return Walk::Damaged;
        const char* text = store.constData() + offset + 3;
        const void* zero = std::memchr(text, 0, std::size_t(std::min(size - offset - 3, kMaxStoredBytes)));
        if (!zero)
            return Walk::Damaged;
        if (!visit(Entry{offset, linkOffset, QByteArrayView(text, static_cast<const char*>(zero) - text)}))
            return Walk::Stopped;
        linkOffset = offset;
    }
}

QByteArrayView storedPart(const QByteArray& word) {
    return word.size() > 2 ? QByteArrayView(word).sliced(2) : QByteArrayView();
}

QByteArray emptyStore() {
    return QByteArray(kDictionaryBucketTableBytes, '\0');
}

// Appends an entry with these stored characters behind the zero link at `linkOffset`. False (and
// nothing changed) when its offset would not fit a link.
bool appendEntry(QByteArray& store, qsizetype linkOffset, QByteArrayView stored) {
    const qsizetype offset = store.size();
    if (offset > kDictionaryMaxLink)
        return false;
    writeLink(store, linkOffset, offset);
    // The zero link makes this entry the chain's last. For "cat" five bytes are added: three for
    // the link, 't' and the closing zero.
    store.append(3, '\0');
    store.append(stored);
    store.append('\0');
    return true;
}

// The link of the last entry of the chain (where a new entry joins it), or -1 when the word is
// already there or the chain is damaged.
qsizetype chainEndUnless(const QByteArray& store, const QByteArray& word, qsizetype bucketOffset, bool& found) {
    const QByteArrayView stored = storedPart(word);
    // An empty bucket ends at its own link, so the first entry is joined there.
    qsizetype end = bucketOffset;
    found = false;
    const Walk walk = walkChain(store, bucketOffset, [&](const Entry& e) {
        if (e.stored == stored) {
            found = true;
            return false;
        }
        end = e.offset;
        return true;
    });
    return walk == Walk::Ended ? end : -1;
}

// The entries that can still be read from a damaged store, in a new sound store: each bucket's chain
// up to its first bad link, an entry reached twice kept once.
QByteArray salvage(const QByteArray& damaged) {
    QByteArray store = emptyStore();
    std::vector<bool> seen(std::size_t(damaged.size()), false);
    for (qsizetype bucket = 0; bucket < kDictionaryBucketTableBytes; bucket += 3) {
        // `end` follows the chain in the new store, where offsets differ from the damaged one. The
        // bucket stays the same, because it carries the classes of the first two characters.
        qsizetype end = bucket;
        walkChain(damaged, bucket, [&](const Entry& e) {
            if (seen[std::size_t(e.offset)])
                return false;
            seen[std::size_t(e.offset)] = true;
            const qsizetype offset = store.size();
            if (!appendEntry(store, end, e.stored))
                return false;
            end = offset;
            return true;
        });
    }
    return store;
}

// The reserve can move the bytes, so an index made earlier no longer fits afterwards;
// UserDictionary_Load indexes last for this reason.
void fitCapacity(Dictionary& d) {
    d.userCapacity = d.userStore.size() + kUserSpare;
    d.userStore.reserve(d.userCapacity);
}

const std::uint8_t* storeBytes(const QByteArray& store) {
    return reinterpret_cast<const std::uint8_t*>(store.constData());
}

// Compares address and size only, which is cheap but misses a change made in place. Code that
// rewrites a link without growing the store must void the index itself, as Dictionary_UnlinkEntry
// does.
bool indexInStep(const DictionaryIndex& index, const QByteArray& store) {
    return index.indexedData == store.constData() && index.indexedSize == store.size();
}

// Indexes every entry its bucket's chain reaches, as a walk meets them; a damaged chain up to its damage.
void indexStore(DictionaryIndex& index, const QByteArray& store) {
    index.words.clear();
    for (qsizetype bucket = 0; bucket < kDictionaryBucketTableBytes; bucket += 3) {
        walkChain(store, bucket, [&](const Entry& e) {
            // The index takes bucket numbers, not byte offsets: the link at offset 84 belongs to
            // bucket 28.
            index.words.add(storeBytes(store), std::int32_t(bucket / 3), std::int32_t(e.offset));
            return true;
        });
    }
    index.indexedData = store.constData();
    index.indexedSize = store.size();
}

// Dictionary_FindWord through the store's index.
bool findIndexed(DictionaryIndex& index, const QByteArray& store, const QByteArray& word, qsizetype bucketOffset) {
    // A stale index is rebuilt at the next lookup, so even a lookup on a const Dictionary can
    // write to its index.
    if (!indexInStep(index, store))
        indexStore(index, store);
    const QByteArrayView stored = storedPart(word);
    return index.words.find(storeBytes(store), std::int32_t(bucketOffset / 3), stored.data(), int(stored.size())) != 0;
}

bool inEither(const Dictionary& d, const QByteArray& word) {
    const qsizetype bucket = Dictionary_Bucket(word);
    return (d.mainStore && findIndexed(d.mainIndex, *d.mainStore, word, bucket)) ||
           findIndexed(d.userIndex, d.userStore, word, bucket);
}

// 27 bins: one per letter, a capital counted with its small letter, and one for every other character.
using LetterCounts = std::array<int, 27>;

void count(LetterCounts& counts, unsigned char c) {
    if (isUpper(c))
        ++counts[c - 'A'];
    else if (isLower(c))
        ++counts[c - 'a'];
    else
        ++counts[26];
}

// A capital that Cp1252 cannot hold comes back as '?', and then the byte is kept as it was: the
// micro sign's capital is a Greek letter, so the sign stays. A real '?' is its own capital and
// passes through.
unsigned char upperByte(unsigned char c) {
    const QChar upper = platform::cp1252::decodeByte(c).toUpper();
    const char encoded = platform::cp1252::encodeChar(upper);
    return encoded == '?' && upper != u'?' ? c : static_cast<unsigned char>(encoded);
}

} // namespace

bool Dictionary::holdsWord(const QByteArray& word) const {
    return Spelling_IsWordKnown(this, word) == 1;
}

// The copy shares the stores' bytes until one side writes. Both indexes are brought in step before
// it is handed out, so its lookups need not rebuild them while threads use it.
std::shared_ptr<const SpellingLookup> Dictionary::copyForThread() const {
    auto copy = std::make_shared<Dictionary>(*this);
    if (copy->mainStore && !indexInStep(copy->mainIndex, *copy->mainStore))
        indexStore(copy->mainIndex, *copy->mainStore);
    if (!indexInStep(copy->userIndex, copy->userStore))
        indexStore(copy->userIndex, copy->userStore);
    return copy;
}

// Compares where the bytes lie, not what they hold. While the copy shares a buffer, a write here
// detaches to another one, so the same address and size mean the same words; equal words in
// separate buffers give false.
bool Dictionary::readsAs(const SpellingLookup& copy) const {
    const auto* other = dynamic_cast<const Dictionary*>(&copy);
    const auto same = [](const QByteArray& a, const QByteArray& b) {
        return a.constData() == b.constData() && a.size() == b.size();
    };
    return other && mainStore.has_value() == other->mainStore.has_value() &&
           (!mainStore || same(*mainStore, *other->mainStore)) && same(userStore, other->userStore);
}

// For "cat" the classes are 28 and 26, giving 3 * (28 + kDictionaryClasses * 26). A missing
// character counts as kOtherClass, so one-letter and empty words have a bucket too.
qsizetype Dictionary_Bucket(const QByteArray& word) {
    const int c0 = word.size() > 0 ? characterClass(static_cast<unsigned char>(word[0])) : kOtherClass;
    const int c1 = word.size() > 1 ? characterClass(static_cast<unsigned char>(word[1])) : kOtherClass;
    return 3 * (c0 + kDictionaryClasses * c1);
}

int Dictionary_FindWord(const QByteArray* store, const QByteArray& word, qsizetype bucketOffset) {
    if (!store)
        return 0;
    const QByteArrayView stored = storedPart(word);
    bool found = false;
    walkChain(*store, bucketOffset, [&](const Entry& e) {
        found = e.stored == stored;
        return !found;
    });
    return found ? 1 : 0;
}

void Dictionary_UnlinkEntry(Dictionary& d, qsizetype entryOffset, qsizetype linkOffset) {
    QByteArray& store = d.userStore;
    if (entryOffset < 0 || entryOffset + 3 > store.size() || linkOffset < 0 || linkOffset + 3 > store.size())
        return;
    // The link that led to the entry takes over the entry's own link: with A, B and C chained,
    // removing B makes A lead to C. B's bytes stay in the store, which does not shrink.
    writeLink(store, linkOffset, readLink(store, entryOffset));
    // The chains changed where neither the bytes' address nor their size shows it.
    d.userIndex.indexedSize = -1;
}

QString Dictionary_CheckStore(const QByteArray& store) {
    if (store.size() < kDictionaryBucketTableBytes)
        return QStringLiteral("shorter than its bucket table (%1 bytes)").arg(store.size());
    if (store.size() > kDictionaryMaxStoreBytes)
        return QStringLiteral("larger than 24-bit links can reach (%1 bytes)").arg(store.size());
    // Shared by all buckets, so it catches both a chain that loops and two chains that meet.
    // Chains that meet must be refused, because a word joined to one would show up in the other
    // bucket too.
    std::vector<bool> seen(std::size_t(store.size()), false);
    for (qsizetype bucket = 0; bucket < kDictionaryBucketTableBytes; bucket += 3) {
        bool twice = false;
        const Walk walk = walkChain(store, bucket, [&](const Entry& e) {
            twice = seen[std::size_t(e.offset)];
            seen[std::size_t(e.offset)] = true;
            return !twice;
        });
        if (twice)
            return QStringLiteral("two links lead to one entry (bucket %1)").arg(bucket / 3);
        if (walk == Walk::Damaged)
            return QStringLiteral("a link of bucket %1 leads outside the word entries").arg(bucket / 3);
    }
    return {};
}

// An empty result means the words did not fit the links; with no words at all the store still has
// its zeroed table. Only exact repeats are dropped, so "May" and "may" both go in.
QByteArray Dictionary_BuildStore(const QList<QByteArray>& words) {
    QByteArray store = emptyStore();
    // Where each bucket's chain ends, so that building stays linear in the words.
    std::vector<qsizetype> ends(std::size_t(kDictionaryClasses * kDictionaryClasses));
    for (std::size_t i = 0; i < ends.size(); ++i)
        ends[i] = qsizetype(3 * i);
    QSet<QByteArray> added;
    for (const QByteArray& word : words) {
        if (word.isEmpty() || word.size() > kDictionaryMaxWord || added.contains(word))
            continue;
        added.insert(word);
        qsizetype& end = ends[std::size_t(Dictionary_Bucket(word) / 3)];
        const qsizetype offset = store.size();
        if (!appendEntry(store, end, storedPart(word)))
            return {};
        end = offset;
    }
    return store;
}

// Makes a new object whatever happens, so user words loaded before are gone and
// UserDictionary_Load has to follow. A missing file passes without a message. After any failure
// mainStore stays unset, and lookups rest on the user store alone.
void Dictionary_Load(std::unique_ptr<Dictionary>& dictionary, const QString& programFolder) {
    dictionary = std::make_unique<Dictionary>();
    const QString path = programFolder + u'/' + kDictionaryFile;
    QByteArray bytes;
    switch (loadStoreBounded(path, bytes, kDictionaryMaxStoreBytes)) {
    case StoreLoad::Missing:
        return;
    case StoreLoad::TooLarge:
        qCWarning(lcSpelling) << path << "is larger than any dictionary; spelling is not checked";
        showOutOfDateOrCorrupt(kDictionaryFile);
        return;
    case StoreLoad::Unreadable:
        qCWarning(lcSpelling) << path << "cannot be read; spelling is not checked";
        showOutOfDateOrCorrupt(kDictionaryFile);
        return;
    case StoreLoad::Read:
        break;
    }
    const QString damage = Dictionary_CheckStore(bytes);
    if (!damage.isEmpty()) {
        qCWarning(lcSpelling).noquote() << path << "is damaged:" << damage << "- spelling is not checked";
        showOutOfDateOrCorrupt(kDictionaryFile);
        return;
    }
    dictionary->mainStore = std::move(bytes);
    indexStore(dictionary->mainIndex, *dictionary->mainStore);
}

void Dictionary_Destroy(std::unique_ptr<Dictionary>& dictionary) {
    dictionary.reset();
}

void UserDictionary_Load(Dictionary& d, const QString& programFolder, const QString& accountFolder) {
    d.userStore = emptyStore();
    d.userFileRefused = false;
    const QString folder = accountFolderPath(programFolder, accountFolder);
    QByteArray bytes;
    const StoreLoad load = folder.isEmpty()
                               ? StoreLoad::Missing
                               : loadStoreBounded(folder + u'/' + kUserDictionaryFile, bytes, kDictionaryMaxStoreBytes);
    const QString path = accountFilePath(programFolder, accountFolder, kUserDictionaryFile);
    if (load == StoreLoad::Read) {
        const QString damage = Dictionary_CheckStore(bytes);
        if (damage.isEmpty()) {
            d.userStore = std::move(bytes);
        } else {
            // Words behind a bad link are lost here. The flag set below goes to writeAccountStore
            // with the next save.
            d.userStore = salvage(bytes);
            d.userFileRefused = true;
            qCWarning(lcSpelling).noquote() << path << "is damaged:" << damage << "- rebuilt from the words still read";
        }
    } else if (load != StoreLoad::Missing) {
        d.userFileRefused = true;
        qCWarning(lcSpelling).noquote() << path
                                        << (load == StoreLoad::TooLarge ? "is larger than any dictionary"
                                                                        : "cannot be read")
                                        << "- the account starts with an empty user dictionary";
    }
    if (d.userFileRefused)
        showOutOfDateOrCorrupt(kUserDictionaryFile);
    fitCapacity(d);
    // Indexed anew even when the new bytes happen to lie where the old ones did.
    indexStore(d.userIndex, d.userStore);
}

// Returns 1 when the store was written or has no bytes, 0 on failure. A loaded dictionary without
// words still has its table, so it is written.
int UserDictionary_Save(Dictionary& d, const QString& programFolder, const QString& accountFolder) {
    if (d.userStore.isEmpty())
        return 1;
    // Cleared so that collect does not get an error left over from an earlier call.
    errno = 0;
    if (writeAccountStore(programFolder, accountFolder, kUserDictionaryFile, d.userStore, d.userFileRefused))
        return 1;
    const QString path = accountFilePath(programFolder, accountFolder, kUserDictionaryFile);
    // Gathered with the other stores' failures where one box tells them all (the exit).
    if (!StoreFailureScope::collect(path, errno))
        showMessage(QStringLiteral("Unable to save"), path, MessageIcon::Warning);
    return 0;
}

// Returns 1 only when the word went in. The main store is not searched, so a word it holds can be
// added as well. The change stays in memory until UserDictionary_Save.
int UserDictionary_AddWord(Dictionary& d, const QByteArray& word) {
    if (word.isEmpty() || word.size() > kDictionaryMaxWord)
        return 0;
    // Growing the store moves its bytes: whether the index stands for them is seen before.
    const bool indexed = indexInStep(d.userIndex, d.userStore);
    if (d.userStore.isEmpty())
        d.userStore = emptyStore();
    bool found = false;
    const qsizetype end = chainEndUnless(d.userStore, word, Dictionary_Bucket(word), found);
    if (found) {
        showMessage(QStringLiteral("Lumora Email"), QStringLiteral("But that word was already in the dictionary!?"),
                    MessageIcon::Warning);
        return 0;
    }
    if (end < 0) {
        qCWarning(lcSpelling) << "the user dictionary's chain for" << word << "is damaged; the word is not added";
        return 0;
    }
    // appendEntry has the same limit; testing it first lets the refusal be logged and means the
    // append below cannot fail.
    if (d.userStore.size() > kDictionaryMaxLink) {
        qCWarning(lcSpelling) << "the user dictionary is full: an entry at" << d.userStore.size()
                              << "would pass the largest link" << kDictionaryMaxLink << "- not added:" << word;
        return 0;
    }
    // After a load 1000 bytes are spare. A seven-letter word takes 9 of them but asks for 110, so
    // 99 such words go in without growth, and the hundredth (891 + 110) adds 10000.
    if (d.userStore.size() + word.size() + 103 >= d.userCapacity) {
        d.userCapacity += kUserGrowth;
        d.userStore.reserve(d.userCapacity);
    }
    const qsizetype entry = d.userStore.size();
    appendEntry(d.userStore, end, storedPart(word));
    // An index in step gets just the new entry, then the bytes' new address and size. One already
    // stale is left so, and the next lookup rebuilds it.
    if (indexed) {
        d.userIndex.words.add(storeBytes(d.userStore), std::int32_t(Dictionary_Bucket(word) / 3), std::int32_t(entry));
        d.userIndex.indexedData = d.userStore.constData();
        d.userIndex.indexedSize = d.userStore.size();
    }
    return 1;
}

// A word that is not there changes nothing. The unlink waits until the walk is over, because it
// writes to the store whose bytes the walk is reading.
void UserDictionary_RemoveWord(Dictionary& d, const QByteArray& word) {
    const QByteArrayView stored = storedPart(word);
    qsizetype entry = -1;
    qsizetype link = -1;
    walkChain(d.userStore, Dictionary_Bucket(word), [&](const Entry& e) {
        if (e.stored != stored)
            return true;
        entry = e.offset;
        link = e.linkOffset;
        return false;
    });
    if (entry >= 0)
        Dictionary_UnlinkEntry(d, entry, link);
}

// Entries lack the first two characters, so these are taken from the bucket. The list runs by
// first class, then second, then in chain order: capitals come before small letters, and it is not
// sorted from the third character on.
void UserDictionary_FillList(QStringList& list, const Dictionary& d) {
    list.clear();
    for (int c0 = 0; c0 < kDictionaryClasses; ++c0) {
        for (int c1 = 0; c1 < kDictionaryClasses; ++c1) {
            walkChain(d.userStore, 3 * (c0 + kDictionaryClasses * c1), [&](const Entry& e) {
                QByteArray item;
                if (c0 != kOtherClass) {
                    item.append(classCharacter(c0));
                    if (c1 != kOtherClass)
                        item.append(classCharacter(c1)).append(e.stored);
                }
                list.append(platform::cp1252::decode(item));
                return true;
            });
        }
    }
}

// Answers 1 also for text it does not judge: no dictionary, nothing left after stripping, an
// overlong word, a word with a digit, or a single capital letter.
int Spelling_IsWordKnown(const Dictionary* d, const QByteArray& text) {
    if (!d)
        return 1;
    QByteArray word = text;
    const auto last = [&word] { return static_cast<unsigned char>(word.back()); };
    // "dog's" is looked up as "dog", and the next step turns "dogs'" into "dogs".
    if (word.size() >= 2 && word[word.size() - 2] == '\'' && (last() == 's' || last() == 'S'))
        word.chop(2);
    if (word.isEmpty())
        return 1;
    if (last() == '\'')
        word.chop(1);
    if (word.isEmpty() || word.size() > kDictionaryMaxWord)
        return 1;
    for (char c : word) {
        if (c >= '0' && c <= '9')
            return 1;
    }
    if (word.size() == 1 && isUpper(static_cast<unsigned char>(word[0])))
        return 1;

    QByteArray copy;
    copy.reserve(word.size());
    // Apostrophes at either end go and inner ones stay: "'tis" becomes "tis", while "don't" is
    // kept whole.
    for (qsizetype i = 0; i < word.size(); ++i) {
        if (word[i] == '\'' && (i == 0 || i == word.size() - 1))
            continue;
        copy.append(word[i]);
    }
    for (char ch : copy) {
        const auto c = static_cast<unsigned char>(ch);
        if (!isLetter(c) && c != '\'' && c < 0xC0)
            return 0;
    }
    // Up to four spellings are tried: "PARIS" is sought as "PARIS", "pARIS", "paris" and "Paris",
    // so a stored name also matches in capitals. A word beginning with a small letter gets only
    // this first trial, so "paris" does not match a stored "Paris".
    if (inEither(*d, copy))
        return 1;
    if (copy.isEmpty() || !isUpper(static_cast<unsigned char>(copy[0])))
        return 0;
    copy[0] = char(copy[0] - 'A' + 'a');
    if (inEither(*d, copy))
        return 1;
    for (char& c : copy) {
        if (isUpper(static_cast<unsigned char>(c)))
            c = char(c - 'A' + 'a');
    }
    if (inEither(*d, copy))
        return 1;
    copy[0] = char(copy[0] - 'a' + 'A');
    return inEither(*d, copy) ? 1 : 0;
}

void Spelling_InsertSuggestion(const QByteArray& candidate, std::int32_t score, Suggestions& s) {
    if (score <= s.scores[kSuggestionSlots - 1])
        return;
    int at = 0;
    // Stops in time, since the last slot's score was just seen to be lower. Passing equal scores
    // keeps earlier finds ahead: a new -1 among 0, -1 and -3 goes before the -3, and the last
    // slot's text drops out.
    while (s.scores[at] >= score)
        ++at;
    for (int i = kSuggestionSlots - 1; i > at; --i) {
        s.scores[i] = s.scores[i - 1];
        s.texts[i] = s.texts[i - 1];
    }
    s.scores[at] = score;
    s.texts[at] = candidate.left(kDictionaryMaxWord);
}

// Tries simple edits through Spelling_IsWordKnown, each scored -1, then scores the main store's
// words that begin with the same letter. A null dictionary or an empty or overlong word returns
// before the reset and leaves `s` as it was.
void Spelling_GetSuggestions(const Dictionary* d, const QByteArray& word, Suggestions& s) {
    const qsizetype n = word.size();
    if (!d || n == 0 || n > kDictionaryMaxWord)
        return;
    s = Suggestions();

    // "ofthe" gives "of the". Each half passes the same loose test as a whole word, so a lone
    // capital counts as one.
    for (qsizetype k = 1; k < n; ++k) {
        const QByteArray head = word.left(k);
        const QByteArray tail = word.mid(k);
        if (Spelling_IsWordKnown(d, head) && Spelling_IsWordKnown(d, tail))
            Spelling_InsertSuggestion(head + ' ' + tail, -1, s);
    }
    // The walk further down meets only words with the same first letter, so a wrong or missing
    // first letter and a swapped first pair are tried here.
    QByteArray changed = word;
    for (char letter = 'a'; letter <= 'z'; ++letter) {
        changed[0] = letter;
        if (Spelling_IsWordKnown(d, changed))
            Spelling_InsertSuggestion(changed, -1, s);
    }
    for (char letter = 'a'; letter <= 'z'; ++letter) {
        const QByteArray longer = letter + word;
        if (Spelling_IsWordKnown(d, longer))
            Spelling_InsertSuggestion(longer, -1, s);
    }
    if (n >= 2) {
        QByteArray swapped = word;
        std::swap(swapped[0], swapped[1]);
        if (Spelling_IsWordKnown(d, swapped))
            Spelling_InsertSuggestion(swapped, -1, s);
    }

    LetterCounts wordCounts{};
    for (char c : word)
        count(wordCounts, static_cast<unsigned char>(c));
    const auto first = static_cast<unsigned char>(word[0]);
    // The walk needs a letter to choose its buckets; with any other first character the edits
    // above are the whole result.
    if (!isLetter(first))
        return;

    if (d->mainStore) {
        const unsigned char lower = isUpper(first) ? first - 'A' + 'a' : first;
        for (const unsigned char c0 : {lower, static_cast<unsigned char>(lower - 'a' + 'A')}) {
            for (int k = 0; k < kDictionaryClasses; ++k) {
                walkChain(*d->mainStore, 3 * (characterClass(c0) + kDictionaryClasses * k), [&](const Entry& e) {
                    LetterCounts counts{};
                    count(counts, c0);
                    if (k != kOtherClass) {
                        count(counts, static_cast<unsigned char>(classCharacter(k)));
                        for (char c : e.stored)
                            count(counts, static_cast<unsigned char>(c));
                    }
                    // Each letter too many or too few costs one, and order does not count: for
                    // "teh", "the" scores 0; for "helo", "hello" scores -1 and "help" -2.
                    std::int32_t score = 0;
                    for (std::size_t i = 0; i < counts.size(); ++i)
                        score -= std::abs(counts[i] - wordCounts[i]);
                    // The same test as in Spelling_InsertSuggestion, made first so that a
                    // candidate's bytes are put together only when it will get a slot.
                    if (score > s.scores[kSuggestionSlots - 1]) {
                        QByteArray candidate(1, char(c0));
                        if (k != kOtherClass)
                            candidate.append(classCharacter(k)).append(e.stored);
                        Spelling_InsertSuggestion(candidate, score, s);
                    }
                    return true;
                });
            }
        }
    }

    // Suggestions take on the word's capitals: "TEH" gives "THE" and "Teh" gives "The", while for
    // "teh" they stay as found. Only a to z count as small letters here.
    const bool hasLower = std::any_of(word.begin(), word.end(), [](char c) { return isLower(c); });
    for (QByteArray& text : s.texts) {
        if (!hasLower) {
            for (char& c : text)
                c = char(upperByte(static_cast<unsigned char>(c)));
        } else if (isUpper(first) && !text.isEmpty()) {
            text[0] = char(upperByte(static_cast<unsigned char>(text[0])));
        }
    }
}

} // namespace lumora
