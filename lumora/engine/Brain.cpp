/*
 * Scores how likely an email is to be junk, from its words and its suspicion bits, and learns from
 * emails filed as good or junk. Text is split into lower-case words; each is looked up through an
 * index over one byte store of linked entries, rated by its counts and folded into a score of 0 to
 * 100. Learning takes the same path, changing counts or appending an entry. Entries never move
 * within a store, so offsets noted while scoring serve for learning until the store is replaced,
 * which its generation stamp reveals. The store is saved as it stands, behind a fixed header.
 */
#include "lumora/engine/Brain.h"

#include "lumora/engine/Email.h"
#include "lumora/engine/EmailText.h"
#include "lumora/engine/Mailbox.h"
#include "lumora/engine/MessageSink.h"
#include "lumora/engine/Settings.h"
#include "lumora/engine/StoreIO.h"

#include <QByteArray>
#include <QLoggingCategory>
#include <QtEndian>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <utility>

Q_LOGGING_CATEGORY(lcBrain, "lumora.brain")

namespace lumora {

namespace {

const QString kBrainFile = QStringLiteral("Brain.dat");
// The header holds the version at 0, the good and junk email totals at 4 and 8, then the two
// suspicion tables and the store's used size. The store's bytes follow directly. Moving any of
// these offsets changes the file format.
constexpr qsizetype kSuspicionGoodAt = 12;
constexpr qsizetype kSuspicionJunkAt = kSuspicionGoodAt + 4 * kBrainSuspicionPairs;
constexpr qsizetype kStoreUsedAt = kSuspicionJunkAt + 4 * kBrainSuspicionPairs;
static_assert(kStoreUsedAt + 4 == kBrainHeaderBytes);
// An entry: next link, good count, junk count, then the tail and its zero byte.
constexpr std::int32_t kEntryFixedBytes = 9;
// A word's first three characters are not stored, because its bucket already tells them.
constexpr int kMaxTailBytes = kBrainMaxWordLength - 3;

// Links and counts are three bytes, lowest first: 45 23 01 in hex reads as 0x012345. The store
// keeps them at any offset, so they are put together byte by byte.
std::int32_t get24(const std::uint8_t* p) {
    return std::int32_t(p[0]) | std::int32_t(p[1]) << 8 | std::int32_t(p[2]) << 16;
}

// Keeps only the low 24 bits; callers must hold links to kBrainMaxOffset and counts to
// kBrainMaxCount, or the value is cut silently.
void put24(std::uint8_t* p, std::int32_t v) {
    p[0] = std::uint8_t(v);
    p[1] = std::uint8_t(v >> 8);
    p[2] = std::uint8_t(v >> 16);
}

int charClass(char c) {
    if (c >= 'a' && c <= 'z')
        return c - 'a';
    if (c >= 'A' && c <= 'Z')
        return c - 'A';
    return c == '\'' ? 26 : 27;
}

// Needs at least three characters in `word`. "cat" has the classes 2, 0 and 19, so its bucket is 2
// + 28 * 0 + 784 * 19 = 14898. Brain_GetTopJunkWords reverses this sum, so the two must change
// together.
std::int32_t bucketOf(const char* word) {
    return charClass(word[0]) + 28 * charClass(word[1]) + 784 * charClass(word[2]);
}

// ASCII only: an accented letter ends the word, so "café" yields "caf".
bool isWordChar(char16_t c) {
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || c == u'\'';
}

char lower(char c) {
    return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c;
}

std::uint64_t nextStamp();

// The empty word store: the bucket table alone.
void makeEmptyStore(Brain& brain) {
    // The new generation makes word places noted against the former store unusable. The index is
    // marked stale by hand as well, since an earlier store may have had the very same used size,
    // which is all that findWord compares.
    Brain_Touch(brain);
    brain.storeGeneration = nextStamp();
    brain.store.assign(std::size_t(kBrainNewCapacity), 0);
    brain.storeCapacity = kBrainNewCapacity;
    brain.storeUsed = kBrainTableBytes;
    brain.storeFull = false;
    brain.index.indexedUsed = -1;
}

// `linkPos` is where a new entry's offset must be written: the bucket's slot in the table, or the
// last entry of the chain, whose link is its first field. When findWord turns a word down at once,
// both fields stay 0.
struct Found {
    std::int32_t entry = 0;   // 0: not found
    std::int32_t linkPos = 0; // where the search met a zero link
};

// Indexes every word of the store, chain by chain. Every link in the store points forward to an entry
// inside the used bytes (checked when the file is read, kept by every write), so each walk ends and stays
// inside.
void indexStore(const Brain& brain) {
    // Written through a const Brain, so a mere lookup may rebuild the index. Threads that share a
    // Brain need it built beforehand, as Brain_CopyForThreads does.
    BrainIndex& index = brain.index;
    index.words.clear();
    index.chainEnds.assign(std::size_t(kBrainBucketCount), 0);
    const std::uint8_t* s = brain.store.data();
    for (std::int32_t b = 0; b < kBrainBucketCount; ++b) {
        // Bucket b's slot is at 3 * b. An empty bucket keeps that slot as its chain end, so its
        // first word is linked from the table.
        std::int32_t linkPos = 3 * b;
        for (std::int32_t e = get24(s + linkPos); e != 0; e = get24(s + linkPos)) {
            index.words.add(s, b, e);
            linkPos = e;
        }
        index.chainEnds[std::size_t(b)] = linkPos;
    }
    index.indexedUsed = brain.storeUsed;
}

// The word's entry through the index, or where its chain ends.
Found findWord(const Brain& brain, const char* word, int length) {
    Found f;
    if (length < 3 || length > kBrainMaxWordLength || brain.storeUsed < kBrainTableBytes)
        return f;
    // The store only grows by appending, so an equal used size means that the index covers every
    // entry.
    if (brain.index.indexedUsed != brain.storeUsed)
        indexStore(brain);
    const std::int32_t bucket = bucketOf(word);
    // Only the part after the third character is passed on; the bucket stands for the rest.
    f.entry = brain.index.words.find(brain.store.data(), bucket, word + 3, length - 3);
    if (f.entry == 0)
        f.linkPos = brain.index.chainEnds[std::size_t(bucket)];
    return f;
}

// The lower-cased bytes of a word given as text; false when it cannot be a stored word.
bool wordBytes(const QString& word, char* out, int& length) {
    // Copies the characters without changing their case and adds no closing zero. Zero and
    // characters above 255 become '?', which falls into class 27; a word that is too long is
    // refused, not cut.
    length = int(word.size());
    if (length > kBrainMaxWordLength)
        return false;
    for (int i = 0; i < length; ++i) {
        const char16_t c = word[i].unicode();
        out[i] = c < 256 && c != 0 ? char(c) : '?';
    }
    return true;
}

// Calls `onWord` for each run of letters and apostrophes, lower-cased: "Don't PAY" gives "don't"
// and "pay". One- and two-letter words are handed on too, though the store holds none. The bytes
// have no closing zero and last only for the call.
template <class F> void forEachWord(const QString& text, F&& onWord) {
    char word[kBrainMaxWordLength + 1];
    int length = 0;
    bool tooLong = false;
    const char16_t* p = reinterpret_cast<const char16_t*>(text.constData());
    const qsizetype n = text.size();
    // Runs one step past the end, so that a word at the very end of the text is handed on as well.
    for (qsizetype i = 0; i <= n; ++i) {
        if (i < n && isWordChar(p[i])) {
            if (length < kBrainMaxWordLength)
                word[length++] = lower(char(p[i]));
            else
                tooLong = true;
            continue;
        }
        // A word over the limit is dropped whole; cut short, it would be counted as some other
        // word.
        if (length > 0 && !tooLong)
            onWord(word, length);
        length = 0;
        tooLong = false;
    }
}

// Hands on the text's words as forEachWord does, each one's index slot asked for a few words ahead: the
// lookups of a long text then wait for memory side by side rather than one after another.
template <class F> void forEachWordAhead(const Brain& brain, const QString& text, F&& onWord) {
    constexpr std::size_t kAhead = 8;
    std::string bytes;
    // Holds offsets rather than pointers, because `bytes` may move while it grows.
    std::vector<std::pair<std::size_t, int>> words;
    forEachWord(text, [&](const char* word, int length) {
        words.emplace_back(bytes.size(), length);
        bytes.append(word, std::size_t(length));
    });
    for (std::size_t i = 0; i < words.size(); ++i) {
        if (i + kAhead < words.size() && words[i + kAhead].second >= 3) {
            const char* ahead = bytes.data() + words[i + kAhead].first;
            brain.index.words.prefetch(bucketOf(ahead), ahead + 3, words[i + kAhead].second - 3);
        }
        onWord(bytes.data() + words[i].first, words[i].second);
    }
}

// Closes the gap left by kNotASuspicionBit: bits below it keep their number and bits above it move
// down by one, so the counters have no unused pair. -1 means that the bit has no counters.
int pairOfBit(int bit) {
    if (bit >= 0 && bit < kNotASuspicionBit)
        return bit;
    if (bit > kNotASuspicionBit && bit <= kLastSuspicionBit)
        return bit - 1;
    return -1;
}

// Acts on steps of 1 and -1 only; any other delta leaves the count as it is. A full count stays at
// the maximum, and 0 never goes negative.
std::int32_t adjustCount(std::int32_t count, std::int32_t delta, std::int32_t max) {
    if (delta == 1)
        return count < max ? count + 1 : max;
    if (delta == -1)
        return count > 0 ? count - 1 : 0;
    return count;
}

// Adds in 64 bits, so the sum can't overflow before it is clamped.
std::int32_t addClamped(std::int32_t counter, std::int32_t delta) {
    const std::int64_t v = std::int64_t(counter) + delta;
    return std::int32_t(std::clamp<std::int64_t>(v, 0, std::numeric_limits<std::int32_t>::max()));
}

// Checks a store read from a file: entries back to back up to the used size, each with its zero byte
// within the longest tail, and every link 0 or the start of a later entry.
bool storeIsSound(const std::uint8_t* s, std::int32_t used) {
    // Marks where entries start, so that the link checks below can reject a link into the bucket
    // table or the middle of an entry.
    std::vector<bool> isEntry(std::size_t(used), false);
    std::int32_t e = kBrainTableBytes;
    while (e < used) {
        if (used - e < kEntryFixedBytes + 1)
            return false;
        const std::uint8_t* tail = s + e + kEntryFixedBytes;
        // The search for the zero byte stops at the used bytes or the longest tail, whichever
        // comes first, so it never reads past the store and never accepts a word that is too long.
        const std::int32_t room = std::min<std::int32_t>(used - e - kEntryFixedBytes, kMaxTailBytes + 1);
        const void* zero = std::memchr(tail, 0, std::size_t(room));
        if (!zero)
            return false;
        isEntry[std::size_t(e)] = true;
        e += kEntryFixedBytes + std::int32_t(static_cast<const std::uint8_t*>(zero) - tail) + 1;
    }
    for (std::int32_t b = 0; b < kBrainBucketCount; ++b) {
        const std::int32_t link = get24(s + 3 * b);
        if (link != 0 && (link >= used || !isEntry[std::size_t(link)]))
            return false;
    }
    for (std::int32_t at = kBrainTableBytes; at < used; ++at) {
        if (!isEntry[std::size_t(at)])
            continue;
        const std::int32_t next = get24(s + at);
        // A next link must point forward. That rules out loops, and the chain walks, which have no
        // other guard, rely on it.
        if (next != 0 && (next <= at || next >= used || !isEntry[std::size_t(next)]))
            return false;
    }
    return true;
}

} // namespace

namespace {

// Stamps start at 1 and are not repeated among all Brains of the process; the atomic counter lets
// several threads draw them.
std::uint64_t nextStamp() {
    static std::atomic<std::uint64_t> last{0};
    return ++last;
}

} // namespace

void Brain_Touch(Brain& brain) {
    brain.revision = nextStamp();
}

// Makes no word store; that happens on loading or with the first word learnt.
std::unique_ptr<Brain> Brain_Create() {
    auto brain = std::make_unique<Brain>();
    Brain_Touch(*brain);
    brain->storeGeneration = nextStamp();
    return brain;
}

// The index is built before the copy is shared, since lookups in a Brain with a current index
// write nothing. The copy keeps the original's store generation, so places noted while scoring
// with it also fit the original.
std::shared_ptr<const Brain> Brain_CopyForThreads(const Brain& brain) {
    auto copy = std::make_shared<Brain>(brain);
    if (copy->storeUsed >= kBrainTableBytes && copy->index.indexedUsed != copy->storeUsed)
        indexStore(*copy);
    return copy;
}

void Brain_Destroy(std::unique_ptr<Brain>& holder) {
    holder.reset();
}

// Whatever the result, `holder` ends up with a new, usable Brain. A missing file gives an empty
// store silently, a damaged one gives it after a warning and a box.
BrainLoad Brain_LoadFile(std::unique_ptr<Brain>& holder, const QString& programFolder) {
    holder = Brain_Create();
    Brain& brain = *holder;
    const QString path = programFolder + u'/' + kBrainFile;
    QByteArray bytes;
    const StoreLoad read = loadStoreBounded(path, bytes, kBrainHeaderBytes + kBrainMaxOffset + 1);
    if (read == StoreLoad::Missing) {
        makeEmptyStore(brain);
        return BrainLoad::Missing;
    }
    platform::ByteReader reader(bytes);
    const std::int32_t used = reader.i32At(kStoreUsedAt);
    bool sound = read == StoreLoad::Read && bytes.size() >= kBrainHeaderBytes;
    if (sound) {
        // The order matters: storeIsSound reads `used` bytes after the header, so the size in the
        // file must first be shown to match the bytes really read.
        sound = reader.ok() && used >= kBrainTableBytes && used <= kBrainMaxOffset + 1 &&
                bytes.size() == kBrainHeaderBytes + used &&
                storeIsSound(reinterpret_cast<const std::uint8_t*>(bytes.constData()) + kBrainHeaderBytes, used);
    }
    if (!sound) {
        qCWarning(lcBrain).noquote() << "The junk predictor's store" << path
                                     << "is damaged; an empty one takes its place until the next save.";
        showOutOfDateOrCorrupt(kBrainFile);
        makeEmptyStore(brain);
        return BrainLoad::Damaged;
    }
    // Counters written by older versions could go below 0; they count as 0 here.
    brain.goodEmails = std::max(0, reader.i32At(4));
    brain.junkEmails = std::max(0, reader.i32At(8));
    for (int k = 0; k < kBrainSuspicionPairs; ++k) {
        brain.suspicionGood[std::size_t(k)] = std::max(0, reader.i32At(kSuspicionGoodAt + 4 * k));
        brain.suspicionJunk[std::size_t(k)] = std::max(0, reader.i32At(kSuspicionJunkAt + 4 * k));
    }
    brain.storeUsed = used;
    // Leaves some room, so that the first new words need no reallocation.
    brain.storeCapacity = used + 1000;
    brain.store.assign(std::size_t(brain.storeCapacity), 0);
    reader.copyAt(kBrainHeaderBytes, reinterpret_cast<char*>(brain.store.data()), used);
    indexStore(brain);
    return BrainLoad::Read;
}

// False does not mean there is no Brain: after a missing or damaged file the holder has an empty
// one.
bool Brain_Load(std::unique_ptr<Brain>& holder, const QString& programFolder) {
    return Brain_LoadFile(holder, programFolder) == BrainLoad::Read;
}

QByteArray Brain_Serialize(const Brain& brain) {
    // A Brain that never had a store is written with an empty one, so that the file reads back.
    const bool hasStore = brain.storeUsed >= kBrainTableBytes;
    const std::int32_t used = hasStore ? brain.storeUsed : kBrainTableBytes;
    QByteArray out(kBrainHeaderBytes, 0);
    char* p = out.data();
    qToLittleEndian<std::int32_t>(kBrainVersion, p);
    qToLittleEndian<std::int32_t>(brain.goodEmails, p + 4);
    qToLittleEndian<std::int32_t>(brain.junkEmails, p + 8);
    for (int k = 0; k < kBrainSuspicionPairs; ++k) {
        qToLittleEndian<std::int32_t>(brain.suspicionGood[std::size_t(k)], p + kSuspicionGoodAt + 4 * k);
        qToLittleEndian<std::int32_t>(brain.suspicionJunk[std::size_t(k)], p + kSuspicionJunkAt + 4 * k);
    }
    // Written before the store is appended, because the append may move the bytes and leave `p`
    // pointing at freed memory.
    qToLittleEndian<std::int32_t>(used, p + kStoreUsedAt);
    if (hasStore)
        out.append(reinterpret_cast<const char*>(brain.store.data()), used);
    else
        out.append(QByteArray(used, 0));
    return out;
}

bool Brain_Save(const Brain& brain, const QString& programFolder) {
    const QString path = programFolder + u'/' + kBrainFile;
    // Cleared first, so that a failure which sets no error code is not reported with an older one.
    errno = 0;
    if (saveStore(path, Brain_Serialize(brain)))
        return true;
    showCouldntSave(path, errno);
    return false;
}

// Rates a word from 0 to just under 55. The counts are occurrences, not emails, so a word used
// twice in one email counts twice. Without both good and junk emails learnt there is nothing to
// compare, and the rating is 0.
double Brain_RateWord(const Brain& brain, std::int32_t entryOffset, std::int32_t& goodCount, std::int32_t& junkCount) {
    goodCount = get24(brain.store.data() + entryOffset + 3);
    junkCount = get24(brain.store.data() + entryOffset + 6);
    const double G = brain.goodEmails;
    const double J = brain.junkEmails;
    const std::int32_t n = goodCount + junkCount;
    if (G == 0 || J == 0 || n == 0)
        return 0;
    // Trust grows with the number of sightings n: a word met once, in junk, rates just under 11,
    // which scoring cuts to 10; after 64 sightings the factor is about 0.9.
    const double d = 1.0 - double(0.8f) / std::sqrt(double(n));
    if (goodCount == 0)
        return 55.0 * d;
    if (junkCount == 0)
        return 0;
    // A word met on both sides counts only when its junk rate is more than 13 times its good rate.
    // With 520 good and 300 junk emails, counts of 4 and 60 give e = 0.1 / 0.2 = 0.5 and a rating
    // of about 55 * 0.9 * 0.5 = 24.75.
    const double e = (goodCount / G * 13.0) / (junkCount / J);
    return e > 1.0 ? 0.0 : 55.0 * d * (1.0 - e);
}

namespace {

std::int32_t scoreWordBytes(const Brain& brain, const char* word, int length) {
    const Found f = findWord(brain, word, length);
    if (f.entry == 0)
        return 0;
    std::int32_t g = 0;
    std::int32_t j = 0;
    return std::int32_t(Brain_RateWord(brain, f.entry, g, j));
}

// `countsOffset` is the entry's offset plus 3, past the link; the good count comes first, then the
// junk count. The offset is not checked.
void adjustCounts(Brain& brain, std::int32_t countsOffset, std::int32_t goodDelta, std::int32_t junkDelta) {
    std::uint8_t* p = brain.store.data() + countsOffset;
    put24(p, adjustCount(get24(p), goodDelta, kBrainMaxCount));
    put24(p + 3, adjustCount(get24(p + 3), junkDelta, kBrainMaxCount));
}

// The callers give the Brain its new revision, once for all the words they learn.
void learnWordBytes(Brain& brain, const char* word, int length, std::int32_t goodDelta, std::int32_t junkDelta) {
    if (length < 3 || length > kBrainMaxWordLength)
        return;
    if (brain.storeUsed < kBrainTableBytes)
        makeEmptyStore(brain);
    const Found f = findWord(brain, word, length);
    if (f.entry != 0) {
        adjustCounts(brain, f.entry + 3, goodDelta, junkDelta);
        return;
    }
    // Must come before `s` is taken below, since growing can move the store. Offsets such as
    // `f.linkPos` stay valid.
    if (length + brain.storeUsed + 109 >= brain.storeCapacity) {
        brain.storeCapacity += kBrainGrowBytes;
        brain.store.resize(std::size_t(brain.storeCapacity), 0);
    }
    // Nothing is made for a word being unlearnt.
    if (goodDelta < 0 || junkDelta < 0)
        return;
    // Nine fixed bytes, the word less its first three characters, and the zero byte: "hello" takes
    // 9 + 2 + 1 = 12.
    const std::int32_t entryBytes = length + 7;
    // The entry's last byte must still lie within reach of a 24-bit link. A full store goes on
    // counting the words it already has, and the flag keeps the warning from repeating for every
    // new word.
    if (std::int64_t(brain.storeUsed) + entryBytes - 1 > kBrainMaxOffset) {
        if (!brain.storeFull)
            qCWarning(lcBrain) << "The junk predictor's word store is full (its links reach 16 MB): new words are "
                                  "no longer learnt.";
        brain.storeFull = true;
        return;
    }
    std::uint8_t* s = brain.store.data();
    const std::int32_t e = brain.storeUsed;
    // New entries go at the end of the store and of their chain, so every link points forward, as
    // storeIsSound demands on the next load.
    put24(s + f.linkPos, e);
    put24(s + e, 0);
    put24(s + e + 3, goodDelta > 0 ? 1 : 0);
    put24(s + e + 6, junkDelta > 0 ? 1 : 0);
    for (int i = 3; i < length; ++i)
        s[e + kEntryFixedBytes + i - 3] = std::uint8_t(lower(word[i]));
    s[e + kEntryFixedBytes + length - 3] = 0;
    brain.storeUsed += entryBytes;
    // Adds just this word to an index that was current before it; leaving the index stale would
    // make the next lookup rebuild it whole.
    if (brain.index.indexedUsed == e) {
        const std::int32_t bucket = bucketOf(word);
        brain.index.words.add(s, bucket, e);
        brain.index.chainEnds[std::size_t(bucket)] = e;
        brain.index.indexedUsed = brain.storeUsed;
    }
}

} // namespace

std::int32_t Brain_ScoreWord(const Brain& brain, const QString& word) {
    char bytes[kBrainMaxWordLength + 1];
    int length = 0;
    if (!wordBytes(word, bytes, length))
        return 0;
    return scoreWordBytes(brain, bytes, length);
}

namespace {

std::int32_t scoreText(const Brain& brain, const QString& text, std::vector<std::int32_t>* places) {
    std::int32_t s = 0;
    std::int64_t words = 0;
    forEachWordAhead(brain, text, [&](const char* word, int length) {
        ++words;
        const Found f = findWord(brain, word, length);
        // Every word gets a place, 0 for unknown or too short ones, so that the list stays in step
        // with forEachWord when learnTextAt walks the text again.
        if (places)
            places->push_back(f.entry);
        if (f.entry == 0)
            return;
        std::int32_t g = 0;
        std::int32_t j = 0;
        const auto w = std::int32_t(Brain_RateWord(brain, f.entry, g, j));
        if (w > 0)
            Brain_AddToScore(s, w);
    });
    if (words > 0) {
        // Long texts collect junk words by chance, so the score drops with the count of all words,
        // known or not: nothing for 1 word, 25 for 50, 30 for 100. It stops at 0.
        s += std::int32_t(-15.0 * std::log10(double(words)));
        if (s < 0)
            s = 0;
    }
    return s;
}

std::int32_t scoreSubjectAndBody(const Brain& brain, const QString& subject, const QString& body,
                                 BrainWordPlaces* places) {
    // The texts are kept with the places, so that Brain_LearnEmail can tell whether they still
    // belong to the email.
    if (places) {
        places->storeGeneration = brain.storeGeneration;
        places->subject.clear();
        places->body.clear();
        places->subjectScored = subject;
        places->bodyScored = body;
    }
    const std::int32_t a = scoreText(brain, subject, places ? &places->subject : nullptr);
    const std::int32_t b = scoreText(brain, body, places ? &places->body : nullptr);
    // The body fills part of what the subject left below 100: 30 and 50 give 30 + (50 * 70 + 50) /
    // 100 = 65.
    return a + (b * (100 - a) + 50) / 100;
}

std::int32_t scoreEmail(const Brain& brain, std::int32_t suspicions, const QString& subject, const QString& body,
                        BrainWordPlaces* places) {
    std::int32_t s = scoreSubjectAndBody(brain, subject, body, places);
    for (int bit = 0; bit <= kLastSuspicionBit; ++bit) {
        // Leaves out the bit without counters; Brain_ScoreSuspicions would show a message box for
        // it.
        if (bit != kNotASuspicionBit && (suspicions & (1 << bit)))
            Brain_AddToScore(s, Brain_ScoreSuspicions(brain, bit));
    }
    return s;
}

// Learns the text's words, going straight to the entries where they were found when `places` holds one for each
// word (the store is of their generation then); otherwise as Brain_LearnText.
void learnTextAt(Brain& brain, const QString& text, std::int32_t goodDelta, std::int32_t junkDelta,
                 const std::vector<std::int32_t>& places) {
    Brain_Touch(brain);
    std::size_t i = 0;
    constexpr std::size_t kAhead = 8;
    forEachWord(text, [&](const char* word, int length) {
        if (i + kAhead < places.size() && places[i + kAhead] != 0)
            __builtin_prefetch(brain.store.data() + places[i + kAhead] + 3, 1);
        // A word without a place goes through the normal lookup, which finds it if it was added
        // since the scoring, or earlier in this text, and so makes no second entry.
        const std::int32_t entry = i < places.size() ? places[i] : 0;
        ++i;
        if (entry != 0)
            adjustCounts(brain, entry + 3, goodDelta, junkDelta);
        else
            learnWordBytes(brain, word, length, goodDelta, junkDelta);
    });
}

} // namespace

std::int32_t Brain_ScoreText(const Brain& brain, const QString& text) {
    return scoreText(brain, text, nullptr);
}

std::int32_t Brain_ScoreSubjectAndBody(const Brain& brain, const QString& subject, const QString& body) {
    return scoreSubjectAndBody(brain, subject, body, nullptr);
}

std::int32_t Brain_ScoreSuspicions(const Brain& brain, int bit) {
    const int pair = pairOfBit(bit);
    if (pair < 0) {
        showMessage(QStringLiteral("Brain_ScoreSuspicions()"), QStringLiteral("Unknown suspicion"),
                    MessageIcon::Information);
        return 0;
    }
    // Few sightings weigh little: one in junk alone gives 100 - 90 = 10 and a score of 9, ten give
    // 91 and a score of 90. A single good email among those ten lowers r to 0.9 - 0.1 = 0.8, and
    // the sixth power brings the score down to 23.
    const double g = brain.suspicionGood[std::size_t(pair)];
    const double j = brain.suspicionJunk[std::size_t(pair)];
    const double t = g + j;
    if (t <= 0)
        return 0;
    const double w = 100.0 - 90.0 / t;
    double r = j / t;
    // Without junk sightings r becomes -0.1; the even power makes that a tiny positive number,
    // which is cut to 0.
    if (g > 0)
        r -= 0.1;
    const double score = std::pow(r, 6) * 0.99 * w;
    return std::min<std::int32_t>(std::int32_t(score), 99);
}

// Moves the score part of the way to 100: 40 and 50 give 40 + (60 * 50 + 50) / 100 = 70. Near the
// top small parts round away: 95 and 9 stay 95.
void Brain_AddToScore(std::int32_t& score, std::int32_t partial) {
    score += ((100 - score) * partial + 50) / 100;
    if (score > 100)
        score = 100;
}

std::int32_t Brain_ScoreEmail(const Brain& brain, std::int32_t suspicions, const QString& subject,
                              const QString& body) {
    return scoreEmail(brain, suspicions, subject, body, nullptr);
}

std::int32_t Brain_ScoreEmail(const Brain& brain, std::int32_t suspicions, const QString& subject, const QString& body,
                              BrainWordPlaces& places) {
    return scoreEmail(brain, suspicions, subject, body, &places);
}

// Side 0 changes the good counters and any other value the junk ones. Bits without a pair are
// passed over, and counters stop at 0 and at the int32 maximum.
void Brain_Learn(Brain& brain, std::int32_t suspicions, int side, std::int32_t delta) {
    Brain_Touch(brain);
    auto& counters = side == 0 ? brain.suspicionGood : brain.suspicionJunk;
    for (int bit = 0; bit <= kLastSuspicionBit; ++bit) {
        const int pair = pairOfBit(bit);
        if (pair >= 0 && (suspicions & (1 << bit)))
            counters[std::size_t(pair)] = addClamped(counters[std::size_t(pair)], delta);
    }
}

void Brain_LearnText(Brain& brain, const QString& text, std::int32_t goodDelta, std::int32_t junkDelta) {
    Brain_Touch(brain);
    forEachWordAhead(brain, text,
                     [&](const char* word, int length) { learnWordBytes(brain, word, length, goodDelta, junkDelta); });
}

// Takes the word as given, so it should already be in lower case. A word that is too long changes
// nothing, not even the revision.
void Brain_LearnWord(Brain& brain, const QString& lowerWord, std::int32_t goodDelta, std::int32_t junkDelta) {
    char bytes[kBrainMaxWordLength + 1];
    int length = 0;
    if (wordBytes(lowerWord, bytes, length)) {
        Brain_Touch(brain);
        learnWordBytes(brain, bytes, length, goodDelta, junkDelta);
    }
}

// Expects the offset of the counts, three bytes into the entry, and not that of the entry itself.
void Brain_AdjustWordCounts(Brain& brain, std::int32_t countsOffset, std::int32_t goodDelta, std::int32_t junkDelta) {
    Brain_Touch(brain);
    adjustCounts(brain, countsOffset, goodDelta, junkDelta);
}

namespace {

// The two totals follow every email learnt and every move into or out of Junk, so that words rate from the
// first emails a new user files and dismisses (a Brain started empty would otherwise never rate a word). They stay
// within 0 and the int32 range, as the suspicion counters do.
void countEmails(Brain& brain, std::int32_t goodDelta, std::int32_t junkDelta) {
    const auto adjust = [](std::int32_t& total, std::int32_t delta) {
        const std::int64_t next = std::int64_t(total) + delta;
        total = std::int32_t(std::clamp<std::int64_t>(next, 0, std::numeric_limits<std::int32_t>::max()));
    };
    adjust(brain.goodEmails, goodDelta);
    adjust(brain.junkEmails, junkDelta);
}

} // namespace

// Adds one to the side chosen, for the totals, the suspicions and each word. Nothing remembers
// which emails were learnt, so a second call counts the email again.
void Brain_LearnEmail(Brain& brain, const Email& email, bool junk) {
    const std::int32_t good = junk ? 0 : 1;
    countEmails(brain, good, 1 - good);
    Brain_Learn(brain, email.suspicions, junk ? 1 : 0, 1);
    Brain_LearnText(brain, email.subject, good, 1 - good);
    Brain_LearnText(brain, email.body, good, 1 - good);
}

// Saves the lookups when the email was just scored. Emails learnt in between do no harm, since
// they change counts and append entries but leave the noted offsets right.
void Brain_LearnEmail(Brain& brain, const Email& email, bool junk, const BrainWordPlaces& places) {
    // Places from another store, or of other texts, are not used.
    if (places.storeGeneration != brain.storeGeneration || brain.storeUsed < kBrainTableBytes ||
        places.subjectScored != email.subject || places.bodyScored != email.body) {
        Brain_LearnEmail(brain, email, junk);
        return;
    }
    const std::int32_t good = junk ? 0 : 1;
    countEmails(brain, good, 1 - good);
    Brain_Learn(brain, email.suspicions, junk ? 1 : 0, 1);
    learnTextAt(brain, email.subject, good, 1 - good, places.subject);
    learnTextAt(brain, email.body, good, 1 - good, places.body);
}

// Takes the email off one side and puts it on the other, so it should have been learnt on the side
// it leaves. One delta is negative for every word, so words that are not in the store are not
// added by a move.
void Brain_LearnMove(Brain& brain, const Email& email, bool intoJunk) {
    const std::int32_t toJunk = intoJunk ? 1 : -1;
    countEmails(brain, -toJunk, toJunk);
    Brain_Learn(brain, email.suspicions, 1, toJunk);
    Brain_Learn(brain, email.suspicions, 0, -toJunk);
    Brain_LearnText(brain, email.subject, -toJunk, toJunk);
    Brain_LearnText(brain, email.body, -toJunk, toJunk);
}

void Brain_InsertTopJunkWord(const QString& word, double rating, std::vector<TopJunkWord>& list, std::int32_t goodCount,
                             std::int32_t junkCount) {
    if (list.size() != std::size_t(kTopJunkWordCount))
        list.resize(std::size_t(kTopJunkWordCount));
    // A tie with the last word is turned away, and among equal ratings the word that came first
    // stays in front.
    if (!(rating > list.back().rating))
        return;
    std::size_t place = list.size() - 1;
    while (place > 0 && list[place - 1].rating < rating)
        --place;
    // Shifts from the bottom up, so that no word is overwritten before it has moved; the last one
    // falls off the list.
    for (std::size_t i = list.size() - 1; i > place; --i)
        list[i] = std::move(list[i - 1]);
    list[place] = TopJunkWord{word, rating, goodCount, junkCount};
}

// Returns a list of kTopJunkWordCount places, best first, with the unused ones at the end left as
// they were made. Without a dictionary every word may enter.
std::vector<TopJunkWord> Brain_GetTopJunkWords(const Brain& brain, const SpellingLookup* dictionary) {
    std::vector<TopJunkWord> list(static_cast<std::size_t>(kTopJunkWordCount));
    if (brain.storeUsed < kBrainTableBytes)
        return list;
    const std::uint8_t* s = brain.store.data();
    for (int c0 = 0; c0 < 28; ++c0) {
        for (int c1 = 0; c1 < 28; ++c1) {
            for (int c2 = 0; c2 < 28; ++c2) {
                const int classes[3] = {c0, c1, c2};
                QByteArray prefix;
                for (int c : classes) {
                    // Class 27 stands for many different bytes, so the character can't be
                    // recovered and the prefix ends there.
                    if (c == 27)
                        break;
                    prefix.append(c == 26 ? '\'' : char('a' + c));
                }
                // Goes along the stored links rather than the index, rebuilding each word from its
                // bucket's letters and its tail: bucket 14898 gives back "cat".
                for (std::int32_t e = get24(s + 3 * (c0 + 28 * c1 + 784 * c2)); e != 0; e = get24(s + e)) {
                    const QByteArray word = prefix + reinterpret_cast<const char*>(s + e + kEntryFixedBytes);
                    if (dictionary && !dictionary->holdsWord(word))
                        continue;
                    std::int32_t g = 0;
                    std::int32_t j = 0;
                    const double r = Brain_RateWord(brain, e, g, j);
                    if (r > 0)
                        Brain_InsertTopJunkWord(QString::fromLatin1(word), r, list, g, j);
                }
            }
        }
    }
    return list;
}

namespace {

void learnFolder(Brain& brain, const QString& programFolder, const UserSettings& user, const QString& stem, bool junk) {
    Mailbox index;
    const QString path = Emails_BoxPath(programFolder, user.accountFolder, stem);
    // A folder whose index can't be read adds nothing and raises no error here, so a rebuild
    // carries on with the other folder.
    if (path.isEmpty() || Mailbox_ReadIndex(index, path, user.ownerId) != IndexRead::Read)
        return;
    Email email;
    for (const MailboxIcon& icon : index.icons) {
        if (icon.deleted)
            continue;
        // One unreadable email is passed over, and the rest of the folder is still learnt.
        if (!Emails_Load(email, programFolder, user.accountFolder, stem, icon.recordOffset))
            continue;
        Brain_LearnEmail(brain, email, junk);
    }
}

} // namespace

// Unless the question is answered with 6, it returns false and leaves the Brain as it was. The
// result stays in memory; the caller has to save it.
bool Brain_Rebuild(Brain& brain, const QString& programFolder, const UserSettings& user) {
    const QString text = QStringLiteral("Couldn't find the Brain file:\n\n    ") + programFolder +
                         QStringLiteral("/brain.dat\n\nThis file is used to predict whether an email is junk or "
                                        "not.\n\nI will create a new one, but would you like it to be based on "
                                        "the\nemails currently contained in your In and Junk folders?");
    if (showMessage(QStringLiteral("Lumora Email"), text, MessageIcon::Question, 4) != 6)
        return false;
    if (brain.storeUsed < kBrainTableBytes)
        makeEmptyStore(brain);
    // The totals are those of the two folders: learning each email counts it.
    brain.goodEmails = 0;
    brain.junkEmails = 0;
    learnFolder(brain, programFolder, user, QStringLiteral("In"), false);
    learnFolder(brain, programFolder, user, QStringLiteral("Junk"), true);
    Brain_Touch(brain);
    return true;
}

} // namespace lumora
