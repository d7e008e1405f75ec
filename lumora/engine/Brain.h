#pragma once

#include "lumora/engine/WordIndex.h"

#include <QString>

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

// The learning junk predictor. It counts, for every word met in the subject or body of an email, how
// often the word occurred in good and in junk emails, and for each suspicion how often it was present on
// good and on junk emails; from these it scores an email from 0 to 100. One Brain serves every account:
// "Brain.dat" in the program folder, read at start-up and written at shutdown.
//
// "Brain.dat": int32 version 1000, goodEmails, junkEmails, the 35 good and then the 35 junk suspicion
// counters, the store's used size, then the word store. The store is a table of 21952 three-byte bucket
// links (one per class of the first three characters), then the word entries back to back: next link,
// good count and junk count (each unsigned 24-bit little-endian), the word from its fourth character
// on in lower case and a zero byte.
namespace lumora {

class SpellingLookup;
struct UserSettings;
struct Email;

inline constexpr std::int32_t kBrainVersion = 1000;
inline constexpr int kBrainSuspicionPairs = 35;
inline constexpr std::int32_t kBrainBucketCount = 28 * 28 * 28;
inline constexpr std::int32_t kBrainTableBytes = kBrainBucketCount * 3;
inline constexpr qsizetype kBrainHeaderBytes = 296;
// Links are 24-bit: no entry may start or end past this offset, so the store never grows beyond it.
inline constexpr std::int32_t kBrainMaxOffset = 0xFFFFFF;
inline constexpr std::int32_t kBrainMaxCount = 0xFFFFFF;
inline constexpr std::int32_t kBrainGrowBytes = 10000;
inline constexpr std::int32_t kBrainNewCapacity = 100000;
inline constexpr int kBrainMaxWordLength = 254;
inline constexpr int kTopJunkWordCount = 100;
// The suspicion bit that is no suspicion, and the highest one.
inline constexpr int kNotASuspicionBit = 16;
inline constexpr int kLastSuspicionBit = 25;

// The word store's in-memory index (never written): each word's entry by a hash of the whole word, and
// where each bucket's chain ends, where a new word joins it. It covers the store up to `indexedUsed`; a
// store set otherwise than by reading or learning is indexed again at its next lookup.
struct BrainIndex {
    WordIndex words{9};
    std::vector<std::int32_t> chainEnds; // per bucket, the zero link that ends its chain
    std::int32_t indexedUsed = -1;
};

struct Brain {
    std::int32_t goodEmails = 0;
    std::int32_t junkEmails = 0;
    std::array<std::int32_t, kBrainSuspicionPairs> suspicionGood{};
    std::array<std::int32_t, kBrainSuspicionPairs> suspicionJunk{};
    std::int32_t storeUsed = 0;
    std::int32_t storeCapacity = 0;
    std::vector<std::uint8_t> store; // storeCapacity bytes; empty for a Brain without a word store
    // The store reached the 24-bit limit: new words are no longer added (said once in the log).
    bool storeFull = false;
    mutable BrainIndex index;
    // Changes with every change of the counters or the store, to a value no Brain had before: a copy made at one
    // revision reads as the Brain while the Brain is still at it.
    std::uint64_t revision = 0;
    // Changes only when the store is made anew (a word's entry then may lie elsewhere or nowhere), to a value no
    // Brain had before: an entry found at one generation is the same word's while the store is still at it.
    std::uint64_t storeGeneration = 0;
};

// Where each word of an email's subject and body was found in a Brain's store, word by word in the order the
// scoring and the learning meet them (0: not found, or not a word the store keeps), and the store's generation
// then: learning the email later goes to those entries straight, without looking them up again.
struct BrainWordPlaces {
    std::uint64_t storeGeneration = 0;
    std::vector<std::int32_t> subject;
    std::vector<std::int32_t> body;
    QString subjectScored; // the texts they are of
    QString bodyScored;
};

// Gives the Brain a new revision; every change made through the functions below does.
void Brain_Touch(Brain& brain);

struct TopJunkWord {
    QString text;
    double rating = 0;
    std::int32_t goodCount = 0;
    std::int32_t junkCount = 0;
};

std::unique_ptr<Brain> Brain_Create();
// A copy with its index made, which other threads may read side by side (nothing of it changes on a lookup).
std::shared_ptr<const Brain> Brain_CopyForThreads(const Brain& brain);
void Brain_Destroy(std::unique_ptr<Brain>& holder);

enum class BrainLoad { Read, Missing, Damaged };

// Replaces the Brain by a new one and reads "Brain.dat" of the program folder. A missing file leaves the
// new Brain with an empty word store. A damaged file (too short or too long for its used size, a link
// that points outside the entries or backwards, an entry that runs past the store) is reported in the
// log and with the corruption box, and leaves the Brain empty as for a missing file; the file is kept
// until the next save replaces it. Negative counters in the file read as 0.
BrainLoad Brain_LoadFile(std::unique_ptr<Brain>& holder, const QString& programFolder);
// True when the file was read; false when it is missing or damaged (the rebuild question follows).
bool Brain_Load(std::unique_ptr<Brain>& holder, const QString& programFolder);
// Writes "Brain.dat" anew (atomically); false, with the "Couldn't save" box like every store's, when it cannot be
// written.
bool Brain_Save(const Brain& brain, const QString& programFolder);
// The file's bytes.
QByteArray Brain_Serialize(const Brain& brain);

// Scores 0 to 100 (word scores 0 to 55, suspicion scores 0 to 99).
std::int32_t Brain_ScoreEmail(const Brain& brain, std::int32_t suspicions, const QString& subject, const QString& body);
// The same, noting where each word was found.
std::int32_t Brain_ScoreEmail(const Brain& brain, std::int32_t suspicions, const QString& subject, const QString& body,
                              BrainWordPlaces& places);
std::int32_t Brain_ScoreSubjectAndBody(const Brain& brain, const QString& subject, const QString& body);
std::int32_t Brain_ScoreText(const Brain& brain, const QString& text);
// 0 for words shorter than 3 characters, not stored, or longer than 254; the word is taken as given
// (the text scorer lowers its case first).
std::int32_t Brain_ScoreWord(const Brain& brain, const QString& word);
// The rating of the entry at `entryOffset` and its two counts.
double Brain_RateWord(const Brain& brain, std::int32_t entryOffset, std::int32_t& goodCount, std::int32_t& junkCount);
// A bit that is no suspicion shows the "Unknown suspicion" box and scores 0.
std::int32_t Brain_ScoreSuspicions(const Brain& brain, int bit);
void Brain_AddToScore(std::int32_t& score, std::int32_t partial);

// Adds delta to the side's (0 good, 1 junk) counter of every set suspicion; counters stay within 0 and
// the int32 range.
void Brain_Learn(Brain& brain, std::int32_t suspicions, int side, std::int32_t delta);
void Brain_LearnText(Brain& brain, const QString& text, std::int32_t goodDelta, std::int32_t junkDelta);
void Brain_LearnWord(Brain& brain, const QString& lowerWord, std::int32_t goodDelta, std::int32_t junkDelta);
// +1 and -1 change a 24-bit count; it stays within 0 and 16,777,215. Other deltas leave it alone.
void Brain_AdjustWordCounts(Brain& brain, std::int32_t countsOffset, std::int32_t goodDelta, std::int32_t junkDelta);

// Learning one email: one more email on its side, its suspicions on the side, then the words of its subject and
// body.
void Brain_LearnEmail(Brain& brain, const Email& email, bool junk);
// The same, with where its words were found when it was scored (against this Brain or a copy of it): a word found
// then, in a store of the same generation, is counted in place; every other word is looked up as usual.
void Brain_LearnEmail(Brain& brain, const Email& email, bool junk, const BrainWordPlaces& places);
// A message moved into (true) or out of (false) Junk: learnt on the new side, unlearnt on the old; one email moves
// from the old side's total to the new side's.
void Brain_LearnMove(Brain& brain, const Email& email, bool intoJunk);

// The 100 best-rated junk words, best first; with a dictionary only the words it holds.
std::vector<TopJunkWord> Brain_GetTopJunkWords(const Brain& brain, const SpellingLookup* dictionary);
void Brain_InsertTopJunkWord(const QString& word, double rating, std::vector<TopJunkWord>& list, std::int32_t goodCount,
                             std::int32_t junkCount);

// Asks whether to base the new Brain on the current account's In and Junk folders and, on Yes, learns
// them. True when it learnt them.
bool Brain_Rebuild(Brain& brain, const QString& programFolder, const UserSettings& user);

} // namespace lumora
