/*
 * Tests the word-counting junk filter from single word ratings up to its saved file. Learning adds
 * good and junk counts for words and suspicion bits, scoring turns those counts into values from 0
 * to 100, and loading and saving carry the same store to disk and back. The store is one byte
 * array, a table of bucket links followed by chained entries, and several tests read it directly
 * so that its layout is checked independently of the engine's lookups. Words rate only while both
 * email totals are above 0, so tests that score set the totals or learn mail of both kinds first.
 */
#include "EngineTest.h"
#include "JunkCorpus.h"
#include "TextMarkHelpers.h"

#include "lumora/engine/Brain.h"
#include "lumora/engine/Email.h"
#include "lumora/engine/EmailText.h"
#include "lumora/engine/Mailbox.h"
#include "lumora/engine/MailboxOps.h"
#include "lumora/engine/Settings.h"
#include "lumora/engine/StoreIO.h"

#include <QDir>
#include <QFile>
#include <QSet>
#include <QtEndian>

#include <cmath>
#include <functional>
#include <limits>

using namespace lumora;

namespace {

// A Brain that has seen one good and one junk email, so that words rate.
std::unique_ptr<Brain> trainedBrain() {
    // Loading from a folder that doesn't exist gives an empty store with its table already in
    // place, where Brain_Create would leave it without one. Both totals are then set to 1 because
    // a total of 0 makes every word rate 0.
    std::unique_ptr<Brain> brain;
    Brain_LoadFile(brain, "/nonexistent");
    brain->goodEmails = 1;
    brain->junkEmails = 1;
    return brain;
}

void learnTimes(Brain& brain, const QString& word, int good, int junk) {
    for (int i = 0; i < good; ++i)
        Brain_LearnWord(brain, word, 1, 0);
    for (int i = 0; i < junk; ++i)
        Brain_LearnWord(brain, word, 0, 1);
}

// The entry of a stored word, found by walking the store's entries.
std::int32_t entryOf(const Brain& brain, const QString& word) {
    // Entries follow the table back to back. Each has a 3-byte link to the next entry of its
    // chain, 3 bytes of good count, 3 of junk count, then the word from its fourth character on
    // with a closing zero, so an entry takes 10 bytes plus the length of that tail.
    const std::uint8_t* s = brain.store.data();
    for (std::int32_t e = kBrainTableBytes; e < brain.storeUsed;) {
        const char* tail = reinterpret_cast<const char*>(s + e + 9);
        const std::int32_t length = std::int32_t(std::strlen(tail));
        if (word.mid(3) == QString::fromLatin1(tail) && word.size() >= 3) {
            // The first three characters pick the bucket and are not stored in the entry. For
            // "free" that is 5 + 28 * 17 + 784 * 4 = 3617, whose link lies at byte 10851. The word
            // has to be lower case with letters in the first two places; only the third may be an
            // apostrophe here.
            const std::int32_t bucket = (word[0].unicode() - 'a') + 28 * (word[1].unicode() - 'a') +
                                        784 * (word[2].unicode() == '\'' ? 26 : word[2].unicode() - 'a');
            // Only an entry on the word's own chain is the word.
            for (std::int32_t l = s[3 * bucket] | s[3 * bucket + 1] << 8 | s[3 * bucket + 2] << 16; l;
                 l = s[l] | s[l + 1] << 8 | s[l + 2] << 16)
                if (l == e)
                    return e;
        }
        e += 10 + length;
    }
    // Offset 0 lies inside the table, so it can never be an entry and serves as "not found".
    return 0;
}

// The -1 defaults keep a word without an entry distinct from one whose counts have fallen back to
// 0, which `countsOf` returns as {0, 0}.
struct Counts {
    std::int32_t good = -1, junk = -1;
    bool operator==(const Counts&) const = default;
};
Counts countsOf(const Brain& brain, const QString& word) {
    const std::int32_t e = entryOf(brain, word);
    if (!e)
        return {};
    Counts c;
    Brain_RateWord(brain, e, c.good, c.junk);
    return c;
}

} // namespace

// The scores fit 55 * (1 - 0.8f / sqrt(count)), cut to a whole number. As a float, 0.8f is
// slightly above 0.8, so one sighting gives just under 11 and scores 10, four give just under 33
// and score 32, and 16 give just under 44 and score 43. More sightings only approach 55.
TEST(BrainScoring, JunkOnlyWordsRateByTheirCount) {
    auto brain = trainedBrain();
    const struct {
        int junk;
        int score;
    } cases[] = {{1, 10}, {4, 32}, {16, 43}, {10000, 54}};
    for (const auto& c : cases) {
        // Each count gets a word of its own, since the counts of a shared word would add up from
        // case to case.
        const QString word = QString("junkword%1").arg(c.junk);
        learnTimes(*brain, word, 0, c.junk);
        EXPECT_EQ(Brain_ScoreWord(*brain, word), c.score) << c.junk;
    }
}

TEST(BrainScoring, WordsAlsoSeenInGoodMailNeedThirteenTimesTheJunkFrequency) {
    auto brain = trainedBrain();
    // Equal totals make the ratio of frequencies the same as the ratio of counts, so 1 good
    // against 13 junk is exactly the limit. At 26 junk half of the rating is left: 55 * (1 - 0.8 /
    // sqrt(27)) * 0.5 is about 23.3, which scores 23.
    brain->goodEmails = 10;
    brain->junkEmails = 10;
    learnTimes(*brain, "even", 1, 13);   // e = 1: rates 0
    learnTimes(*brain, "skewed", 1, 26); // e = 0.5
    learnTimes(*brain, "goodonly", 5, 0);
    EXPECT_EQ(Brain_ScoreWord(*brain, "even"), 0);
    EXPECT_EQ(Brain_ScoreWord(*brain, "skewed"), int(55 * (1 - double(0.8f) / std::sqrt(27.0)) * 0.5));
    EXPECT_EQ(Brain_ScoreWord(*brain, "goodonly"), 0);
    EXPECT_EQ(Brain_ScoreWord(*brain, "unknown"), 0);
    // Words of fewer than three characters have no bucket and rate 0.
    EXPECT_EQ(Brain_ScoreWord(*brain, "ev"), 0);

    // A Brain that has seen no good or no junk email rates every word 0.
    brain->goodEmails = 0;
    EXPECT_EQ(Brain_ScoreWord(*brain, "skewed"), 0);
}

TEST(BrainScoring, SuspicionScores) {
    auto brain = trainedBrain();
    const struct {
        std::int32_t good, junk, score;
    } cases[] = {{0, 1, 9}, {0, 10, 90}, {0, 100, 98}, {1, 10, 25}, {5, 5, 0}, {0, 0, 0}, {0, 100000, 98}};
    // Each case overwrites the same pair of counters. Junk sightings alone level off at 98, equal
    // counts score 0, and a single good sighting pulls ten junk ones down from 90 to 25.
    for (const auto& c : cases) {
        brain->suspicionGood[4] = c.good;
        brain->suspicionJunk[4] = c.junk;
        EXPECT_EQ(Brain_ScoreSuspicions(*brain, 4), c.score) << c.good << "/" << c.junk;
    }
    // Bits above 16 use the pair one below.
    brain->suspicionJunk[20] = 10;
    EXPECT_EQ(Brain_ScoreSuspicions(*brain, 21), 90);
}

// Uses the fixture that records boxes, because an unknown bit is reported to the user as well as
// scored 0.
class BrainBoxTest : public EngineStoreTest {};

TEST_F(BrainBoxTest, BitsThatAreNoSuspicionShowABoxAndScoreNothing) {
    auto brain = trainedBrain();
    // Every pair gets a high junk count, so a bit that wrongly reached some pair would show up as
    // a score above 0.
    brain->suspicionJunk.fill(100);
    for (int bit : {16, 26, 31, -1}) {
        EXPECT_EQ(Brain_ScoreSuspicions(*brain, bit), 0);
        ASSERT_EQ(boxes.size(), 1);
        EXPECT_EQ(boxes[0].title, "Brain_ScoreSuspicions()");
        EXPECT_EQ(boxes[0].text, "Unknown suspicion");
        EXPECT_EQ(boxes[0].icon, MessageIcon::Information);
        // Without this the next bit would find two boxes and stop at the count check.
        boxes.clear();
    }
    // The email score never asks about bit 16.
    EXPECT_EQ(Brain_ScoreEmail(*brain, 1 << 16, "", ""), 0);
    EXPECT_TRUE(boxes.isEmpty());
}

TEST(BrainScoring, LongTextsAreDiscounted) {
    auto brain = trainedBrain();
    learnTimes(*brain, "viagra", 0, 16); // rates 43
    // A word such as "ok" is too short to rate but still lengthens the text. The discount is 4 at
    // two words, 15 at ten and 30 at a hundred. At a thousand it is larger than the 43 to be had,
    // and the score stops at 0.
    const struct { int words, score; } cases[] = {{1, 43}, {2, 39}, {10, 28}, {100, 13}, {1000, 0}};
    for (const auto& c : cases) {
        QString text = "viagra";
        for (int i = 1; i < c.words; ++i)
            text += " ok";
        EXPECT_EQ(Brain_ScoreText(*brain, text), c.score) << c.words;
    }
    // Two 43s: 43 + (57 * 43 + 50) / 100 = 68, less 4 for two words.
    EXPECT_EQ(Brain_ScoreText(*brain, "Viagra,VIAGRA"), 64);
}

TEST(BrainScoring, CombinedScores) {
    auto brain = trainedBrain();
    learnTimes(*brain, "viagra", 0, 16);
    learnTimes(*brain, "cash", 0, 4);
    EXPECT_EQ(Brain_ScoreSubjectAndBody(*brain, "", ""), 0);
    EXPECT_EQ(Brain_ScoreEmail(*brain, 0, "", ""), 0);
    // a = 43, b = 32: 43 + (32 * 57 + 50) / 100 = 61.
    EXPECT_EQ(Brain_ScoreSubjectAndBody(*brain, "viagra", "cash"), 61);
    brain->suspicionJunk[4] = 10; // 90
    // 61 + (39 * 90 + 50) / 100 = 96.
    EXPECT_EQ(Brain_ScoreEmail(*brain, 1 << 4, "viagra", "cash"), 96);

    // Adding a score takes that share of what is still missing to 100, rounded: 98 + (2 * 99 + 50)
    // / 100 = 100. Once at 100 nothing is missing, so the second call changes nothing and the sum
    // can't pass 100.
    std::int32_t s = 98;
    Brain_AddToScore(s, 99);
    EXPECT_EQ(s, 100);
    Brain_AddToScore(s, 99);
    EXPECT_EQ(s, 100);

    // With no emails learnt only the suspicions score.
    brain->goodEmails = 0;
    EXPECT_EQ(Brain_ScoreEmail(*brain, 1 << 4, "viagra", "cash"), 90);
}

TEST(BrainLearning, WordsAreSplitAtEveryCharacterButLettersAndApostrophes) {
    auto brain = trainedBrain();
    // A new entry takes 7 bytes more than its word has letters, 10 for the fixed part less the 3
    // letters held by the bucket. Comparing `storeUsed` before and after therefore shows exactly
    // which words were stored.
    const std::int32_t before = brain->storeUsed;
    Brain_LearnText(*brain, "Free FREE don't e-mail  a ab" + QString(255, 'x') + " " + QString(254, 'y') + "\r\nend", 0,
                    1);
    // Case is folded, so "Free" and "FREE" raise one entry to 2.
    EXPECT_EQ(countsOf(*brain, "free"), (Counts{0, 2}));
    EXPECT_EQ(countsOf(*brain, "don't"), (Counts{0, 1}));
    EXPECT_EQ(countsOf(*brain, "mail"), (Counts{0, 1}));
    EXPECT_EQ(countsOf(*brain, "end"), (Counts{0, 1}));
    EXPECT_EQ(countsOf(*brain, QString(254, 'y')), (Counts{0, 1}));
    // free, don't, mail, end and the 254 letters; nothing for e, a, ab and the 255 letters.
    EXPECT_EQ(brain->storeUsed - before, 11 + 12 + 11 + 10 + 261);
    // The 255 letters are not counted either: one word of 1 and one rated word.
    learnTimes(*brain, "viagra", 0, 16);
    EXPECT_EQ(Brain_ScoreText(*brain, "viagra " + QString(300, 'z')), 43);
    // A single letter is never stored but does count towards the length of the text, which costs
    // the 4 points for two words.
    EXPECT_EQ(Brain_ScoreText(*brain, "viagra a"), 39);
}

TEST(BrainLearning, UnlearningKeepsEntriesAndNeverGoesBelowZero) {
    auto brain = trainedBrain();
    const std::int32_t empty = brain->storeUsed;
    // A negative change to a word the store doesn't hold is dropped whole, including the junk
    // count of 1 that comes with it.
    Brain_LearnWord(*brain, "never", -1, 1);
    EXPECT_EQ(brain->storeUsed, empty) << "an unlearnt word makes no entry";

    Email email;
    Email_SetSubject(email, "Lunch", 0);
    Email_SetText(email, "lunch tomorrow");
    // Bit 4 has the counters at index 4, while bit 17 has those at index 16, because bit 16 has
    // none and the higher bits move down by one.
    email.suspicions = 1 << 4 | 1 << 17;
    Brain_LearnEmail(*brain, email, false);
    // Moving an email takes its counts off one side and adds them to the other. "lunch" is in both
    // subject and body, so it goes from 2 good to 2 junk.
    Brain_LearnMove(*brain, email, true);
    EXPECT_EQ(countsOf(*brain, "lunch"), (Counts{0, 2}));
    EXPECT_EQ(countsOf(*brain, "tomorrow"), (Counts{0, 1}));
    EXPECT_EQ(brain->suspicionGood[4], 0);
    EXPECT_EQ(brain->suspicionJunk[4], 1);
    EXPECT_EQ(brain->suspicionJunk[16], 1);

    // Moving twice out of Junk: the counts stop at 0.
    Brain_LearnMove(*brain, email, false);
    // The second move finds the junk count at 0 already. It stays there while the good count still
    // rises, which gives 2 good and 0 junk for "tomorrow".
    Brain_LearnMove(*brain, email, false);
    EXPECT_EQ(countsOf(*brain, "tomorrow"), (Counts{2, 0}));
    EXPECT_EQ(brain->suspicionJunk[4], 0);
    EXPECT_EQ(brain->suspicionGood[4], 2);
    // The count stands at 2 here, so taking off 5 has to stop at 0 instead of going to -3.
    Brain_Learn(*brain, 1 << 4, 0, -5);
    EXPECT_EQ(brain->suspicionGood[4], 0);
    const auto goodBefore = brain->suspicionGood;
    Brain_Learn(*brain, 1 << 16 | 1 << 26, 0, 1);
    EXPECT_EQ(brain->suspicionGood, goodBefore) << "bit 16 is never learnt";

    // A count at the 24-bit top stays there.
    const std::int32_t e = entryOf(*brain, "tomorrow");
    // Bytes 3 to 5 of an entry are its good count, lowest byte first, and are set to the largest
    // value by hand. Brain_AdjustWordCounts is given the offset of the counts, past the link, and
    // not that of the entry.
    brain->store[std::size_t(e + 3)] = brain->store[std::size_t(e + 4)] = brain->store[std::size_t(e + 5)] = 0xFF;
    Brain_AdjustWordCounts(*brain, e + 3, 1, 1);
    EXPECT_EQ(countsOf(*brain, "tomorrow"), (Counts{kBrainMaxCount, 1}));
    Brain_AdjustWordCounts(*brain, e + 3, 2, -2);
    EXPECT_EQ(countsOf(*brain, "tomorrow"), (Counts{kBrainMaxCount, 1})) << "other deltas change nothing";
}

// A new user's Brain starts with no emails counted; what is filed and dismissed counts, so the words learnt rate.
TEST(BrainLearning, TheTotalsFollowWhatIsLearntAndMoved) {
    auto brain = Brain_Create();
    Brain_LoadFile(brain, "/nonexistent");
    ASSERT_EQ(brain->goodEmails, 0);
    ASSERT_EQ(brain->junkEmails, 0);
    auto email = [](const QString& subject, const QString& body) {
        Email e;
        Email_SetSubject(e, subject, 0);
        Email_SetText(e, body);
        return e;
    };
    const Email lunch = email("Lunch", "lunch tomorrow with the family");
    const Email pills = email("Cheap pills", "viagra pills cheap pills");
    const Email agenda = email("Agenda", "meeting agenda attached");

    struct Step {
        const char* what;
        std::function<void()> act;
        std::int32_t good, junk;
    };
    // The steps act on one Brain in this order, so the totals of a row include the rows before it.
    // Filing adds 1 to one side, while a move takes 1 from one side and adds it to the other: 3
    // good and 0 junk become 2 and 1.
    const std::vector<Step> steps = {
        {"filed as good", [&] { Brain_LearnEmail(*brain, lunch, false); }, 1, 0},
        {"junk filed as good", [&] { Brain_LearnEmail(*brain, pills, false); }, 2, 0},
        {"another good", [&] { Brain_LearnEmail(*brain, agenda, false); }, 3, 0},
        {"junk dismissed to Junk", [&] { Brain_LearnMove(*brain, pills, true); }, 2, 1},
        {"junk filed as junk, at its places", [&] { Brain_LearnEmail(*brain, pills, true, BrainWordPlaces{}); }, 2, 2},
        {"moved out of Junk", [&] { Brain_LearnMove(*brain, pills, false); }, 3, 1},
        {"moved back", [&] { Brain_LearnMove(*brain, pills, true); }, 2, 2},
    };
    for (const Step& step : steps) {
        step.act();
        EXPECT_EQ(brain->goodEmails, step.good) << step.what;
        EXPECT_EQ(brain->junkEmails, step.junk) << step.what;
    }
    // "pills" occurs three times in its email. Its good and junk counts go 3/0, 0/3, 0/6, 3/3 and
    // end at 0/6, so no good sighting is left to lower the rating.
    EXPECT_GT(Brain_ScoreWord(*brain, "pills"), 0) << "a word learnt only as junk rates";
    EXPECT_GT(Brain_ScoreEmail(*brain, 0, "More pills", "viagra pills"), Brain_ScoreEmail(*brain, 0, "Lunch", "lunch"));

    // A move out of a side that counts nothing leaves it at 0; the totals never pass the int32 range.
    auto fresh = Brain_Create();
    Brain_LoadFile(fresh, "/nonexistent");
    Brain_LearnMove(*fresh, lunch, false);
    EXPECT_EQ(fresh->junkEmails, 0);
    EXPECT_EQ(fresh->goodEmails, 1);
    // Starts at the largest value so that the next email would overflow the total if it were
    // simply added.
    fresh->goodEmails = std::numeric_limits<std::int32_t>::max();
    Brain_LearnEmail(*fresh, lunch, false);
    EXPECT_EQ(fresh->goodEmails, std::numeric_limits<std::int32_t>::max());
}

TEST(BrainLearning, NewWordsJoinTheEndOfTheirBucketChain) {
    auto brain = trainedBrain();
    Brain_LearnText(*brain, "Hello helloworld hellish", 1, 0);
    const std::uint8_t* s = brain->store.data();
    // For "hel" this is 7 + 28 * 4 + 784 * 11 = 8743. All three words begin with these letters and
    // so share one chain.
    const int bucket = ('h' - 'a') + 28 * ('e' - 'a') + 784 * ('l' - 'a');
    auto link = [&](std::int32_t at) { return s[at] | s[at + 1] << 8 | s[at + 2] << 16; };
    const std::int32_t first = link(3 * bucket);
    EXPECT_EQ(first, kBrainTableBytes);
    EXPECT_EQ(QByteArray(reinterpret_cast<const char*>(s + first + 9)), "lo");
    // A link is the first field of an entry, so the entry's own offset is also where its link is
    // read. "hello" takes 10 + 2 bytes, which puts the second entry 12 bytes after the first.
    const std::int32_t second = link(first);
    EXPECT_EQ(QByteArray(reinterpret_cast<const char*>(s + second + 9)), "loworld");
    const std::int32_t third = link(second);
    EXPECT_EQ(QByteArray(reinterpret_cast<const char*>(s + third + 9)), "lish");
    EXPECT_EQ(link(third), 0);
}

// Learning an email at the entries its scoring found leaves the store as looking each word up again does: found
// by this Brain or by a copy made before it learnt other mail, and not used when its store was made anew since or
// the text is not the one scored.
TEST(BrainLearning, LearningAtTheEntriesFoundWhenScoredMatchesLookingUp) {
    Email email;
    Email_SetSubject(email, "Cheap cheap offer", 0);
    Email_SetText(email, "a cheap offer for you, new words: zonk zonk plonk; an it's");
    email.suspicions = 1 << 4;
    // Both texts have 3 words in the subject and 12 in the body, so comparing the number of words
    // can't tell that the places belong to another email.
    Email other;
    // As many words as the email has, in its subject and in its body.
    Email_SetSubject(other, "Zonk offer plonk", 0);
    Email_SetText(other, "offer plonk and more new words to learn at the end now");
    const struct Case {
        const char* what;
        bool fromCopy;        // scored by a copy, which the Brain then outgrew
        bool storeMadeAnew;   // the Brain's store was made anew after the scoring
        bool otherTextLearnt; // the places are learnt with another email's text
    } cases[] = {
        {"this Brain", false, false, false},
        {"a copy, then other mail learnt", true, false, false},
        {"a store made anew since", false, true, false},
        {"another text", false, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto brain = trainedBrain();
        learnTimes(*brain, "cheap", 2, 3);
        learnTimes(*brain, "offer", 1, 0);
        const Brain copy = *brain;
        BrainWordPlaces places;
        // Scoring fills `places` with the entry of each word it finds, so that learning can go
        // straight to those entries instead of looking the words up again.
        Brain_ScoreEmail(c.fromCopy ? copy : *brain, email.suspicions, email.subject, email.body, places);
        EXPECT_NE(places.subject.front(), 0) << "a known word's entry is noted";
        if (c.fromCopy)
            Brain_LearnEmail(*brain, other, true);
        // After this the noted offsets belong to a store that is gone. Used in the new one they
        // would change the counts of other words or write outside any entry.
        if (c.storeMadeAnew) {
            brain->store.clear();
            brain->storeUsed = 0;
            Brain_LearnWord(*brain, "plonk", 1, 0); // a store of another layout
        }
        // The twin is copied only after all preparation, so both Brains start out equal and differ
        // only in whether they are given the places.
        auto twin = std::make_unique<Brain>(*brain);
        const Email& learnt = c.otherTextLearnt ? other : email;
        Brain_LearnEmail(*brain, learnt, true, places);
        Brain_LearnEmail(*twin, learnt, true);
        EXPECT_EQ(Brain_Serialize(*brain), Brain_Serialize(*twin));
        // Equal bytes cover only what is saved. Scoring goes through the lookups, so this also
        // compares whatever is kept in memory to find words.
        EXPECT_EQ(Brain_ScoreText(*brain, "cheap zonk plonk offer"), Brain_ScoreText(*twin, "cheap zonk plonk offer"));
    }
}

TEST(BrainLearning, TheStoreStopsAtTheLinkLimit) {
    // A million distinct words: the store fills to the 24-bit limit, says so once in the log, and goes on
    // counting the words it holds and scoring every text.
    static QStringList logged;
    // The list is static because a message handler is a plain function pointer, so the lambda
    // can't capture a local. It is emptied in case the test runs more than once in a process.
    logged.clear();
    const QtMessageHandler old = qInstallMessageHandler([](QtMsgType, const QMessageLogContext& ctx, const QString& m) {
        if (QByteArray(ctx.category) == "lumora.brain")
            logged << m;
    });
    auto brain = trainedBrain();
    QString text;
    text.reserve(16 * 1000000);
    for (int i = 0; i < 1000000; ++i) {
        // The first six letters are the number in base 26, lowest digit first, which has room for
        // far more than a million words. Number 0 gives twelve times "a", and 27 gives "bb"
        // followed by ten times "a".
        QString word(12, 'a');
        for (int k = 0, v = i; k < 6; ++k, v /= 26)
            word[k] = QChar('a' + v % 26);
        text += word;
        text += u' ';
    }
    Brain_LearnText(*brain, text, 0, 1);
    qInstallMessageHandler(old);
    EXPECT_TRUE(brain->storeFull);
    EXPECT_LE(brain->storeUsed, kBrainMaxOffset + 1);
    // An entry for a 12-letter word takes 10 + 9 = 19 bytes. The lower bound therefore shows that
    // the store stopped only when another such entry no longer fitted.
    EXPECT_GT(brain->storeUsed, kBrainMaxOffset - 19);
    ASSERT_EQ(logged.size(), 1);
    EXPECT_TRUE(logged[0].contains("full"));
    EXPECT_EQ(countsOf(*brain, "aaaaaaaaaaaa"), (Counts{0, 1}));
    // The very first word has an entry, so a full store still raises its count; only new words are
    // turned away.
    Brain_LearnWord(*brain, "aaaaaaaaaaaa", 0, 1);
    EXPECT_EQ(countsOf(*brain, "aaaaaaaaaaaa"), (Counts{0, 2}));
    const std::int32_t score = Brain_ScoreText(*brain, text);
    EXPECT_GE(score, 0);
    EXPECT_LE(score, 100);

    // What it holds still saves and reads back whole.
    const QByteArray bytes = Brain_Serialize(*brain);
    EXPECT_EQ(bytes.size(), kBrainHeaderBytes + brain->storeUsed);
}

TEST(BrainTopWords, TheBestRatedJunkWordsFirst) {
    auto brain = trainedBrain();
    // The list has 100 places even when nothing rates, and unused places have an empty text and a
    // rating of 0.
    EXPECT_EQ(Brain_GetTopJunkWords(*brain, nullptr).size(), 100u);
    for (const TopJunkWord& w : Brain_GetTopJunkWords(*brain, nullptr))
        EXPECT_TRUE(w.text.isEmpty() && w.rating == 0);

    // "zebra" is learnt before "apple" with the same counts, so finding "apple" first below shows
    // that ties don't follow the order of learning. "kitten" has only good sightings and must not
    // appear.
    learnTimes(*brain, "zebra", 0, 4);
    learnTimes(*brain, "apple", 0, 4);
    learnTimes(*brain, "viagra", 0, 16);
    learnTimes(*brain, "kitten", 3, 0);
    learnTimes(*brain, "o'clock", 0, 1);
    std::vector<TopJunkWord> list = Brain_GetTopJunkWords(*brain, nullptr);
    ASSERT_EQ(list.size(), 100u);
    EXPECT_EQ(list[0].text, "viagra");
    EXPECT_EQ(list[0].junkCount, 16);
    EXPECT_EQ(list[1].text, "apple") << "equal ratings keep the bucket order";
    EXPECT_EQ(list[2].text, "zebra");
    EXPECT_EQ(list[3].text, "o'clock");
    EXPECT_TRUE(list[4].text.isEmpty());

    // With a word set given, only words in it are listed. "viagra" drops out in spite of its
    // better rating, and "kitten" is in the set but rates 0.
    const WordSet dictionary({"zebra", "kitten"});
    list = Brain_GetTopJunkWords(*brain, &dictionary);
    EXPECT_EQ(list[0].text, "zebra");
    EXPECT_TRUE(list[1].text.isEmpty());

    // A full list takes only a better rating, and drops its last entry.
    std::vector<TopJunkWord> full(100);
    for (int i = 0; i < 100; ++i)
        full[std::size_t(i)] = {QString::number(i), 100.0 - i, 0, 1};
    // The ratings run from 100 down to 1, so "worse" only equals the last one and is not taken.
    Brain_InsertTopJunkWord("worse", 1.0, full, 0, 1);
    EXPECT_EQ(full[99].text, "99");
    // Place 50 holds the rating 50 already. An equal newcomer goes in after it at 51, which pushes
    // "99" off the end and leaves "98" last.
    Brain_InsertTopJunkWord("tie", 50.0, full, 0, 1);
    EXPECT_EQ(full[50].text, "50");
    EXPECT_EQ(full[51].text, "tie");
    EXPECT_EQ(full[99].text, "98");
}

class BrainFileTest : public AccountStoreTest {
protected:
    QString brainFile() const { return program + "/Brain.dat"; }
    // Writes the low 24 bits, lowest byte first, as the store keeps its links. The three bytes
    // must already exist in `b`.
    static void put24(QByteArray& b, qsizetype at, std::int32_t v) {
        b[at] = char(v);
        b[at + 1] = char(v >> 8);
        b[at + 2] = char(v >> 16);
    }
};

TEST_F(BrainFileTest, AMissingFileGivesAnEmptyStore) {
    std::unique_ptr<Brain> brain;
    // False means only that nothing was read. The Brain is still created and can be used, and a
    // missing file brings up no box.
    EXPECT_FALSE(Brain_Load(brain, program));
    ASSERT_TRUE(brain);
    EXPECT_EQ(brain->storeUsed, kBrainTableBytes);
    EXPECT_EQ(brain->storeCapacity, 100000);
    EXPECT_TRUE(boxes.isEmpty());
    EXPECT_EQ(Brain_ScoreEmail(*brain, 0, "Free", "cash"), 0);

    // A new Brain has no store at all until it learns; saved as it is, it reads back.
    auto fresh = Brain_Create();
    // Saving a Brain without a store writes an empty table, which is why the one read back reports
    // kBrainTableBytes in use. Scoring and listing have to cope with the absent store as well.
    ASSERT_TRUE(Brain_Save(*fresh, program));
    std::unique_ptr<Brain> reread;
    EXPECT_TRUE(Brain_Load(reread, program));
    EXPECT_EQ(reread->storeUsed, kBrainTableBytes);
    EXPECT_EQ(Brain_ScoreText(*fresh, "free cash"), 0);
    EXPECT_EQ(Brain_GetTopJunkWords(*fresh, nullptr).size(), 100u);
    Brain_LearnText(*fresh, "free cash", 0, 1);
    EXPECT_EQ(fresh->storeUsed, kBrainTableBytes + 11 + 11);
    Brain_Destroy(fresh);
    EXPECT_FALSE(fresh);
}

TEST_F(BrainFileTest, AFailedSaveShowsTheCouldntSaveBox) {
    auto brain = Brain_Create();
    Brain_LearnText(*brain, "free cash", 0, 1);
    // A folder where the file should be: the save cannot put its file there.
    ASSERT_TRUE(QDir().mkpath(brainFile()));
    EXPECT_FALSE(Brain_Save(*brain, program));
    // Taking the box also clears the record, so the check at the end sees only what the second
    // save shows.
    EXPECT_TRUE(takeCouldntSaveBox(brainFile()));
    ASSERT_TRUE(QDir().rmdir(brainFile()));
    ASSERT_TRUE(Brain_Save(*brain, program));
    EXPECT_TRUE(boxes.isEmpty());
}

TEST_F(BrainFileTest, TheFileLayout) {
    auto brain = trainedBrain();
    brain->goodEmails = 7;
    brain->junkEmails = 9;
    brain->suspicionGood[0] = 3;
    brain->suspicionJunk[34] = 5;
    Brain_LearnText(*brain, "Cat catalogue", 1, 0);
    ASSERT_TRUE(Brain_Save(*brain, program));
    QFile f(brainFile());
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray b = f.readAll();
    // "cat" has an empty tail and takes 10 bytes. "catalogue" shares its bucket and keeps the 6
    // letters "alogue", which makes 16.
    const std::int32_t used = kBrainTableBytes + 10 + 16;
    ASSERT_EQ(b.size(), 296 + used);
    // Reads the header as little-endian 32-bit numbers. The 35 good suspicion counters start at 12
    // and the 35 junk ones at 152, since 12 + 4 * 35 = 152. They end at 292, where the used size
    // stands, and the store begins at 296.
    auto at = [&](qsizetype o) { return qFromLittleEndian<std::int32_t>(b.constData() + o); };
    EXPECT_EQ(at(0), 1000);
    EXPECT_EQ(at(4), 7);
    EXPECT_EQ(at(8), 9);
    EXPECT_EQ(at(12), 3);
    EXPECT_EQ(at(152 + 4 * 34), 5);
    EXPECT_EQ(at(292), used);
    const int bucket = 2 + 28 * 0 + 784 * ('t' - 'a');
    const QByteArray store = b.mid(296);
    EXPECT_EQ(store.mid(3 * bucket, 3), QByteArray("\x40\x01\x01", 3)); // 65856
    // cat: next = catalogue, good 1, junk 0, "" ; catalogue: next 0, good 1, junk 0, "alogue".
    EXPECT_EQ(store.mid(kBrainTableBytes, 10), QByteArray("\x4a\x01\x01\x01\x00\x00\x00\x00\x00\x00", 10));
    EXPECT_EQ(store.mid(kBrainTableBytes + 10), QByteArray("\x00\x00\x00\x01\x00\x00\x00\x00\x00"
                                                           "alogue\x00",
                                                           16));
}

TEST_F(BrainFileTest, ATrainedBrainPredictsHeldOutJunkAndReadsBackByteForByte) {
    // The fixed seed gives the same messages on each run, so the exact totals and catch counts
    // below can be expected.
    junkcorpus::Generator generator(20261215);
    const std::vector<junkcorpus::Message> training = generator.corpus(400);
    std::unique_ptr<Brain> brain;
    Brain_Load(brain, program);
    for (const junkcorpus::Message& m : training) {
        Email e;
        Email_SetSubject(e, m.subject, 0);
        e.body = m.body;
        e.suspicions = m.suspicions;
        Brain_LearnEmail(*brain, e, m.junk);
    }
    EXPECT_EQ(brain->goodEmails, 200);
    EXPECT_EQ(brain->junkEmails, 200);
    ASSERT_TRUE(Brain_Save(*brain, program));
    const QByteArray saved = Brain_Serialize(*brain);

    std::unique_ptr<Brain> loaded;
    ASSERT_TRUE(Brain_Load(loaded, program));
    // A loaded store gets 1000 bytes of spare room, so a few new words can be learnt before it has
    // to grow.
    EXPECT_EQ(loaded->storeCapacity, loaded->storeUsed + 1000);
    EXPECT_EQ(Brain_Serialize(*loaded), saved);
    ASSERT_TRUE(Brain_Save(*loaded, program));
    QFile f(brainFile());
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), saved);

    const UserSettings defaults;
    int junkCaught = 0, goodKept = 0;
    // The same generator goes on from where the training set ended, so these messages are drawn
    // after it and are never learnt.
    const std::vector<junkcorpus::Message> heldOut = generator.corpus(200);
    for (const junkcorpus::Message& m : heldOut) {
        const std::int32_t score = Brain_ScoreEmail(*loaded, m.suspicions, m.subject, m.body);
        if (m.junk) {
            EXPECT_GT(score, defaults.junkThreshold) << m.subject.toStdString();
            junkCaught += score > defaults.junkThreshold;
        } else {
            // A score equal to the threshold counts neither as caught nor as kept. A few good
            // messages may score too high, but every junk one has to be caught.
            goodKept += score < defaults.junkThreshold;
        }
    }
    EXPECT_EQ(junkCaught, 100);
    EXPECT_GE(goodKept, 95);
}

TEST_F(BrainFileTest, ADamagedFileIsReportedAndLeftForAnEmptyBrain) {
    auto brain = trainedBrain();
    brain->goodEmails = 2;
    Brain_LearnText(*brain, "alpha alphabet beta", 1, 0);
    const QByteArray good = Brain_Serialize(*brain);
    const qsizetype store = kBrainHeaderBytes;
    // For "alp" the bucket is 28 * 11 + 784 * 15 = 12068, so its link lies 36204 bytes into the
    // store. "alpha" is learnt first and is therefore the first entry after the table.
    const qsizetype alpha = store + 3 * (0 + 28 * ('l' - 'a') + 784 * ('p' - 'a'));
    const qsizetype firstEntry = store + kBrainTableBytes;

    struct Case {
        const char* what;
        QByteArray bytes;
    };
    QList<Case> cases;
    cases.append({"shorter than its header", good.left(100)});
    cases.append({"cut inside the store", good.left(good.size() - 3)});
    cases.append({"longer than its store", good + QByteArray(4, 0)});
    QByteArray b = good;
    qToLittleEndian<std::int32_t>(-1, b.data() + 292);
    cases.append({"negative used size", b});
    b = good;
    qToLittleEndian<std::int32_t>(100, b.data() + 292);
    // The bytes are cut to match the claimed size of 100, so a comparison of lengths alone would
    // accept the file. It has to be refused because the table itself wouldn't fit.
    cases.append({"used size inside the table", b.left(296 + 100)});
    b = good;
    put24(b, alpha, 0xFFFFFF);
    cases.append({"bucket link past the store", b});
    b = good;
    put24(b, alpha, kBrainTableBytes + 1);
    cases.append({"bucket link inside an entry", b});
    b = good;
    // A link that leads back to its own entry would keep a walk along the chain from ever ending.
    put24(b, firstEntry, kBrainTableBytes);
    cases.append({"link to itself", b});
    b = good;
    // The last byte closes the tail of "beta". Without it, reading that word would run on past the
    // end of the store.
    b[good.size() - 1] = 'x';
    cases.append({"last entry without its zero", b});
    b = good;
    qToLittleEndian<std::int32_t>(kBrainMaxOffset + 2, b.data() + 292);
    cases.append({"used size past the link range", b});

    for (const Case& c : cases) {
        writeBytes(brainFile(), c.bytes);
        std::unique_ptr<Brain> loaded;
        EXPECT_EQ(Brain_LoadFile(loaded, program), BrainLoad::Damaged) << c.what;
        EXPECT_TRUE(takeCorruptBox("Brain.dat")) << c.what;
        EXPECT_EQ(loaded->storeUsed, kBrainTableBytes) << c.what;
        EXPECT_EQ(loaded->goodEmails, 0) << c.what;
        EXPECT_EQ(Brain_ScoreText(*loaded, "alpha alphabet beta"), 0) << c.what;
        // The Brain that replaces a damaged file has to be fully usable, so it learns a word and
        // must find it again.
        Brain_LearnText(*loaded, "alpha", 1, 0);
        EXPECT_EQ(countsOf(*loaded, "alpha"), (Counts{1, 0})) << c.what;
    }

    // Counters that went below 0 in an older program read as 0.
    b = good;
    // The good counters start at byte 12 with 4 bytes each, so the one at index 5 is at byte 32.
    // The rest of the file is intact and has to be read as usual.
    qToLittleEndian<std::int32_t>(-3, b.data() + 12 + 4 * 5);
    writeBytes(brainFile(), b);
    std::unique_ptr<Brain> loaded;
    EXPECT_TRUE(Brain_Load(loaded, program));
    EXPECT_EQ(loaded->suspicionGood[5], 0);
    EXPECT_EQ(loaded->goodEmails, 2);
    EXPECT_EQ(countsOf(*loaded, "alphabet"), (Counts{1, 0}));
}

TEST_F(BrainFileTest, RebuildLearnsTheInAndJunkFoldersOnYes) {
    UserSettings user;
    user.ownerId = 123456789;
    user.accountFolder = "Main";
    // Files one received email in the given folder. Bit 25 has its counters at index 24, which the
    // last two checks read.
    auto store = [&](const QString& stem, const QString& subject, const QString& body) {
        Email e;
        Email_Clear(e);
        e.received = 1;
        Email_SetSubject(e, subject, 0);
        Email_SetText(e, body);
        e.suspicions = 1 << 25;
        MailboxIcon icon;
        icon.setSubject(subject);
        ASSERT_TRUE(Mailbox_StoreEmail(program, user, e, icon, stem, 1));
    };
    store("In", "Lunch", "lunch tomorrow");
    store("In", "Agenda", "meeting tomorrow");
    store("Junk", "Cash", "free cash");

    auto brain = Brain_Create();
    EXPECT_FALSE(Brain_Rebuild(*brain, program, user)); // the recorder answers 1, not Yes
    ASSERT_EQ(boxes.size(), 1);
    EXPECT_EQ(boxes[0].title, "Lumora Email");
    EXPECT_EQ(boxes[0].text, "Couldn't find the Brain file:\n\n    " + program +
                                 "/brain.dat\n\nThis file is used to predict whether an email is junk or not.\n\n"
                                 "I will create a new one, but would you like it to be based on the\nemails "
                                 "currently contained in your In and Junk folders?");
    EXPECT_EQ(boxes[0].icon, MessageIcon::Question);
    EXPECT_EQ(brain->goodEmails, 0);

    // Answers Yes, 6, to a Yes/No question and 1 to any other box.
    class Yes : public MessageSink {
    public:
        int show(const QString&, const QString&, MessageIcon, int buttons) override { return buttons == 4 ? 6 : 1; }
    } yes;
    MessageSink* old = setMessageSink(&yes);
    EXPECT_TRUE(Brain_Rebuild(*brain, program, user));
    // `yes` is a local of this test, so the fixture has to be the sink again before it goes out of
    // scope. The call above uses EXPECT and not ASSERT, so a failure doesn't skip this line.
    setMessageSink(old);
    EXPECT_EQ(brain->goodEmails, 2);
    EXPECT_EQ(brain->junkEmails, 1);
    EXPECT_EQ(countsOf(*brain, "tomorrow"), (Counts{2, 0}));
    // "cash" stands in the subject and the body of the one junk email and so counts twice.
    EXPECT_EQ(countsOf(*brain, "cash"), (Counts{0, 2}));
    EXPECT_EQ(brain->suspicionGood[24], 2);
    EXPECT_EQ(brain->suspicionJunk[24], 1);
}

namespace {

// The entry a walk of the word's bucket chain meets (the store's layout read directly), or 0; `end` gets the
// zero link that ends the chain.
std::int32_t chainWalk(const Brain& brain, const QByteArray& word, std::int32_t& end) {
    // Letters of either case give 0 to 25, the apostrophe 26 and everything else 27, which makes
    // the 28 classes per position. The word needs at least three bytes, since three are read
    // without a check.
    auto cls = [](char c) {
        const char l = c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c;
        return l >= 'a' && l <= 'z' ? l - 'a' : l == '\'' ? 26 : 27;
    };
    const std::uint8_t* s = brain.store.data();
    auto link = [&](std::int32_t at) { return s[at] | s[at + 1] << 8 | s[at + 2] << 16; };
    end = 3 * (cls(word[0]) + 28 * cls(word[1]) + 784 * cls(word[2]));
    // `end` trails one link behind: first the bucket's place in the table, then the entry just
    // passed. When the word is found, it holds the link leading to that entry. Of two entries with
    // the same tail the earlier one is returned.
    for (std::int32_t e = link(end); e != 0; end = e, e = link(e)) {
        if (QByteArray(reinterpret_cast<const char*>(s + e + 9)) == word.mid(3))
            return e;
    }
    return 0;
}

} // namespace

// "Brain.dat" as the chained store wrote it before lookups went through an in-memory index: duplicate tails
// ("abcDEF" learnt twice), words sharing a class of other characters ("a1xyz", "a2xyz"), a 254-letter word.
TEST_F(BrainFileTest, AStoreWrittenBeforeTheIndexReadsAndWritesBackByteForByte) {
    const QByteArray before = readFile(ORVEL_TEST_DATA_DIR "/chained-stores/Brain.dat");
    ASSERT_GT(before.size(), kBrainHeaderBytes + kBrainTableBytes);
    // Works on a copy in the test's own folder, so that saving below doesn't touch the stored
    // sample.
    ASSERT_TRUE(saveStore(brainFile(), before));
    std::unique_ptr<Brain> brain;
    ASSERT_EQ(Brain_LoadFile(brain, program), BrainLoad::Read);
    // Words it holds only change counts; the file keeps its size and layout.
    Brain_LearnText(*brain, "the meeting", 1, 0);
    // Takes back the counts added just before, so the saved file can only match the sample if
    // neither word made a new entry.
    Brain_LearnText(*brain, "the meeting", -1, 0);
    ASSERT_TRUE(Brain_Save(*brain, program));
    EXPECT_EQ(readFile(brainFile()), before);
}

// Every lookup answers as the walk of the word's chain does: the entry it meets first, or none, in which case
// a word learnt joins the end of that chain. Case counts as the store counts it: the first three characters
// by their class, the rest byte for byte.
TEST_F(BrainFileTest, LookupsAnswerAsTheChainWalkDoes) {
    ASSERT_TRUE(saveStore(brainFile(), readFile(ORVEL_TEST_DATA_DIR "/chained-stores/Brain.dat")));
    // Mixes words that may be held with prefixes, longer forms and other spellings of them.
    // "a9xyz" and "A%xyz" fall into the same bucket, 0 + 28 * 27 + 784 * 23 = 18788, with the same
    // tail "yz", so the store can't tell them apart. "abcdef" and "abcDEF" share a bucket but
    // differ in the tail.
    const QList<QByteArray> words = {
        "the",          "them",  "theme",   "then",    "there",    "theory",   "thermal", "thermometer", "theatre",
        "thermo",       "therm", "th",      "t",       "don't",    "don",      "viagra",  "VIAGRA",      "Viagra",
        "pills",        "pill",  "winner",  "winning", "wine",     "win",      "abcdef",  "abcDEF",      "ABCdef",
        "abcde",        "a1xyz", "a2xyz",   "a9xyz",   "A%xyz",    "a1xy",     "zebra",   "zebras",      "caf\xe9s",
        "caf\xc3\xa9s", "caf",   "meeting", "Meeting", "meetings", "attached", "attach",  "agenda",      "minutes",
        "minute",       "qqq",   "free",    "freedom"};
    QList<QByteArray> all = words;
    all.append(QByteArray(254, 'q'));
    all.append(QByteArray(253, 'q'));
    for (const QByteArray& word : all) {
        // Loaded afresh for each word, so that one learnt earlier can't turn a later miss into a
        // hit.
        std::unique_ptr<Brain> brain;
        ASSERT_EQ(Brain_LoadFile(brain, program), BrainLoad::Read);
        if (word.size() < 3) {
            const QByteArray before = Brain_Serialize(*brain);
            Brain_LearnWord(*brain, QString::fromLatin1(word), 1, 0);
            EXPECT_EQ(Brain_Serialize(*brain), before) << "shorter words are never stored";
            continue;
        }
        std::int32_t end = 0;
        const std::int32_t entry = chainWalk(*brain, word, end);
        const std::int32_t used = brain->storeUsed;
        // Asks for the store's address on each call, since learning a word may enlarge the store
        // and move it.
        auto good = [&] {
            const std::uint8_t* s = brain->store.data();
            return s[entry + 3] | s[entry + 4] << 8 | s[entry + 5] << 16;
        };
        const std::int32_t goodBefore = entry ? good() : 0;
        Brain_LearnWord(*brain, QString::fromLatin1(word), 1, 0);
        const std::uint8_t* s = brain->store.data();
        if (entry != 0) {
            // A hit changes only the good count, and at the very entry the walk met, while the
            // size stays the same.
            EXPECT_EQ(brain->storeUsed, used) << word.left(20).constData();
            EXPECT_EQ(good(), goodBefore + 1) << word.left(20).constData();
        } else {
            // The new entry takes 10 bytes plus the letters after the third, so 7 more than the
            // word's length. It is put at the old end of the store, and the link that was zero now
            // has to point there.
            EXPECT_EQ(brain->storeUsed, used + word.size() + 7) << word.left(20).constData();
            EXPECT_EQ(s[end] | s[end + 1] << 8 | s[end + 2] << 16, used) << word.left(20).constData();
        }
    }
}
