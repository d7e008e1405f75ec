#include "EngineTest.h"

#include "lumora/engine/Dictionary.h"
#include "lumora/engine/Paths.h"
#include "lumora/engine/StoreIO.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStringList>

#include <cstring>
#include <random>

using namespace lumora;

namespace {

QByteArray link(qsizetype offset) {
    QByteArray b(3, '\0');
    b[0] = char(offset & 0xFF);
    b[1] = char((offset >> 8) & 0xFF);
    b[2] = char((offset >> 16) & 0xFF);
    return b;
}

qsizetype bucketOf(char c0, char c1) {
    QByteArray w;
    w.append(c0).append(c1);
    return Dictionary_Bucket(w);
}

// A Dictionary whose main store holds these words in this order.
std::unique_ptr<Dictionary> withMain(const QList<QByteArray>& words) {
    auto d = std::make_unique<Dictionary>();
    d->mainStore = Dictionary_BuildStore(words);
    return d;
}

QList<QByteArray> texts(const Suggestions& s) {
    QList<QByteArray> out;
    for (const QByteArray& t : s.texts)
        out.append(t);
    return out;
}

// Records what the spelling code writes to the log.
class LogCapture {
public:
    LogCapture() {
        lines().clear();
        m_old = qInstallMessageHandler([](QtMsgType, const QMessageLogContext& context, const QString& text) {
            if (context.category && std::strcmp(context.category, "orvel.lumora.spelling") == 0)
                lines().append(text);
        });
    }
    ~LogCapture() { qInstallMessageHandler(m_old); }
    static QStringList& lines() {
        static QStringList l;
        return l;
    }

private:
    QtMessageHandler m_old;
};

} // namespace

class DictionaryTest : public AccountStoreTest {
protected:
    QString userFile() const { return accountFile(kUserDictionaryFile); }
};

TEST_F(DictionaryTest, BucketsFollowTheClassesOfTheFirstTwoCharacters) {
    const struct {
        QByteArray word;
        qsizetype offset;
    } cases[] = {
        {"AA", 0},
        {"Ab", 3 * (0 + 54 * 27)},
        {"hello", 3 * (33 + 54 * 30)},
        {"O'Brien", 3 * (14 + 54 * 52)},
        {"I", 3 * (8 + 54 * 53)},
        {"", 3 * (53 + 54 * 53)},
        {"\xe9t\xe9", 3 * (53 + 54 * 45)}, // an accented letter has the class of every other character
        {"a-b", 3 * (26 + 54 * 53)},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Dictionary_Bucket(c.word), c.offset) << c.word.toStdString();
}

TEST_F(DictionaryTest, AddedWordsAreAppendedToTheEndOfTheirChainByteForByte) {
    Dictionary d;
    UserDictionary_Load(d, program, "Main");
    EXPECT_EQ(d.userUsed(), 8748);
    EXPECT_EQ(d.userCapacity, 9748);
    EXPECT_EQ(d.userStore, QByteArray(8748, '\0'));

    for (const QByteArray& w : {QByteArray("Hello"), QByteArray("I"), QByteArray("Help"), QByteArray("ok")})
        EXPECT_EQ(UserDictionary_AddWord(d, w), 1);

    QByteArray expected(8748, '\0');
    expected.replace(bucketOf('H', 'e'), 3, link(8748));
    expected.replace(bucketOf('I', '\0'), 3, link(8755));
    expected.replace(bucketOf('o', 'k'), 3, link(8765));
    expected += link(8759) + "llo" + '\0'; // Hello at 8748, followed in its chain by Help
    expected += link(0) + '\0';            // I at 8755: a one-character word stores only the zero byte
    expected += link(0) + "lp" + '\0';     // Help at 8759
    expected += link(0) + '\0';            // ok at 8765
    EXPECT_EQ(d.userStore, expected);

    ASSERT_EQ(UserDictionary_Save(d, program, "Main"), 1);
    EXPECT_EQ(readFile(userFile()), expected);
    Dictionary again;
    UserDictionary_Load(again, program, "Main");
    EXPECT_EQ(again.userStore, expected);
    EXPECT_EQ(again.userCapacity, expected.size() + 1000);
    EXPECT_TRUE(boxes.isEmpty());
}

TEST_F(DictionaryTest, TheUserStoreGrowsInStepsOfTenThousandBytes) {
    Dictionary d;
    UserDictionary_Load(d, program, "Main");
    // Adds distinct 6-letter words until the capacity changes: it grows on the first word for which
    // used + 6 + 103 reaches the capacity, and not before.
    qsizetype usedBefore = 0;
    for (char a = 'a'; d.userCapacity == 9748 && a <= 'z'; ++a) {
        for (char b = 'a'; d.userCapacity == 9748 && b <= 'z'; ++b) {
            usedBefore = d.userUsed();
            ASSERT_EQ(UserDictionary_AddWord(d, QByteArray("word") + a + b), 1);
        }
    }
    EXPECT_EQ(d.userCapacity, 19748);
    EXPECT_GE(usedBefore + 6 + 103, 9748);
    EXPECT_LT(usedBefore - 8 + 6 + 103, 9748);
}

TEST_F(DictionaryTest, AddingAWordTwiceShowsTheBoxAndRemovingLeavesItsBytes) {
    Dictionary d;
    UserDictionary_Load(d, program, "Main");
    ASSERT_EQ(UserDictionary_AddWord(d, "Lumora"), 1);
    const qsizetype used = d.userUsed();
    EXPECT_EQ(UserDictionary_AddWord(d, "Lumora"), 0);
    ASSERT_EQ(boxes.size(), 1);
    EXPECT_EQ(boxes[0].title, "Lumora Email");
    EXPECT_EQ(boxes[0].text, "But that word was already in the dictionary!?");
    EXPECT_EQ(boxes[0].icon, MessageIcon::Warning);
    EXPECT_EQ(d.userUsed(), used);
    boxes.clear();

    EXPECT_EQ(UserDictionary_AddWord(d, "lumora"), 1); // case matters
    UserDictionary_RemoveWord(d, "Lumora");
    EXPECT_EQ(Spelling_IsWordKnown(&d, "Lumora"), 1); // through its lower-case form
    UserDictionary_RemoveWord(d, "lumora");
    EXPECT_EQ(Spelling_IsWordKnown(&d, "Lumora"), 0);
    UserDictionary_RemoveWord(d, "absent"); // changes nothing
    const qsizetype afterRemoval = d.userUsed();
    EXPECT_EQ(UserDictionary_AddWord(d, "Lumora"), 1);
    EXPECT_EQ(d.userUsed(), afterRemoval + 8); // a new entry; the old bytes stay
    EXPECT_EQ(d.userStore.count("mora"), 3);
    EXPECT_TRUE(boxes.isEmpty());

    // The main dictionary is not consulted when adding.
    d.mainStore = Dictionary_BuildStore({"spelling"});
    EXPECT_EQ(UserDictionary_AddWord(d, "spelling"), 1);
}

TEST_F(DictionaryTest, RemovingUnlinksTheEntryWhereverItStandsInItsChain) {
    const QList<QByteArray> words = {"tea", "ten", "tel", "tex"};
    for (const QByteArray& removed : words) {
        Dictionary d;
        UserDictionary_Load(d, program, "Main");
        for (const QByteArray& w : words)
            UserDictionary_AddWord(d, w);
        UserDictionary_RemoveWord(d, removed);
        QStringList list;
        UserDictionary_FillList(list, d);
        QStringList expected;
        for (const QByteArray& w : words) {
            if (w != removed)
                expected.append(QString::fromLatin1(w));
        }
        EXPECT_EQ(list, expected) << removed.toStdString();
    }
}

TEST_F(DictionaryTest, TheListStandsInBucketOrderWithCapitalsFirst) {
    Dictionary d;
    UserDictionary_Load(d, program, "Main");
    for (const QByteArray& w :
         {QByteArray("beta"), QByteArray("Alpha"), QByteArray("bar"), QByteArray("a"), QByteArray("Ab"),
          QByteArray("O'Neill"), QByteArray("b\xe9ton"), QByteArray("\xe9t\xe9"), QByteArray("AA")})
        UserDictionary_AddWord(d, w);
    QStringList list{"stale"};
    UserDictionary_FillList(list, d);
    // c0 is the inner step of the bucket number, so the first character varies slowest; a character of
    // the other class ends the item there.
    EXPECT_EQ(list, (QStringList{"AA", "Ab", "Alpha", "O'Neill", "a", "bar", "beta", "b", ""}));
}

TEST_F(DictionaryTest, WordCheckCases) {
    const QByteArray longWord(256, 'q');
    const struct {
        QList<QByteArray> stored;
        QByteArray word;
        int known;
    } cases[] = {
        {{"Hello"}, "Hello", 1},
        {{"Hello"}, "HELLO", 1}, // its capitalised form is stored
        {{"Hello"}, "hello", 0}, // a word beginning in lower case must be stored as typed
        {{"Hello"}, "hELLO", 0},
        {{"hello"}, "hello", 1},
        {{"hello"}, "Hello", 1},
        {{"hello"}, "HELLO", 1},
        {{"hello"}, "HeLLo", 1},
        {{"John"}, "John's", 1},
        {{"John"}, "JOHN'S", 1},
        {{"John"}, "john's", 0},
        {{"dogs"}, "dogs'", 1},
        {{"dogs"}, "'dogs'", 1},
        {{"o'clock"}, "o'clock", 1},
        {{"o'clock"}, "oclock", 0},
        {{}, "I", 1}, // a single capital is accepted without a lookup
        {{}, "A", 1},
        {{}, "a", 0},
        {{"a"}, "a", 1},
        {{}, "X9000", 1}, // a model number
        {{}, longWord, 1},
        {{}, "'s", 1},
        {{}, "'", 1},
        {{"caf\xe9"}, "caf\xe9", 1},
        {{"caf\xe9"}, "Caf\xe9", 1},
        {{}, "caf\xe9", 0},
        {{"well"}, "well-known", 0}, // a hyphen is no word character
        {{"abc"}, "ab\x85", 0},
        {{"tea"}, "teas", 0},
        {{"teas"}, "tea", 0},
    };
    for (const auto& c : cases) {
        const auto d = withMain(c.stored);
        EXPECT_EQ(Spelling_IsWordKnown(d.get(), c.word), c.known) << c.word.toStdString();
        // The user store is looked in the same way.
        Dictionary user;
        UserDictionary_Load(user, program, "Main");
        for (const QByteArray& w : c.stored)
            UserDictionary_AddWord(user, w);
        EXPECT_EQ(Spelling_IsWordKnown(&user, c.word), c.known) << "user: " << c.word.toStdString();
        EXPECT_EQ(d->holdsWord(c.word), c.known == 1);
    }
    EXPECT_EQ(Spelling_IsWordKnown(nullptr, "zzxq"), 1); // no Dictionary accepts everything
}

TEST_F(DictionaryTest, SuggestionsKeepTheBestSixInOrderOfScore) {
    const struct {
        QList<QPair<QByteArray, int>> inserted;
        QList<QByteArray> texts;
        QList<int> scores;
    } cases[] = {
        {{{"a", -1}, {"b", -1}, {"c", 0}},
         {"c", "a", "b", "", "", ""},
         {0, -1, -1, kNoSuggestion, kNoSuggestion, kNoSuggestion}},
        {{{"a", -3}, {"b", -2}, {"c", -1}, {"d", -4}, {"e", -5}, {"f", -6}, {"g", -7}},
         {"c", "b", "a", "d", "e", "f"},
         {-1, -2, -3, -4, -5, -6}},
        {{{"a", -1}, {"a", -1}},
         {"a", "a", "", "", "", ""},
         {-1, -1, kNoSuggestion, kNoSuggestion, kNoSuggestion, kNoSuggestion}},
        // Equal to the sixth score: ignored.
        {{{"a", 1}, {"b", 1}, {"c", 1}, {"d", 1}, {"e", 1}, {"f", 1}, {"g", 1}, {"h", 2}},
         {"h", "a", "b", "c", "d", "e"},
         {2, 1, 1, 1, 1, 1}},
        {{{"a", kNoSuggestion}},
         {"", "", "", "", "", ""},
         {kNoSuggestion, kNoSuggestion, kNoSuggestion, kNoSuggestion, kNoSuggestion, kNoSuggestion}},
    };
    for (const auto& c : cases) {
        Suggestions s;
        for (const auto& [text, score] : c.inserted)
            Spelling_InsertSuggestion(text, score, s);
        EXPECT_EQ(texts(s), c.texts);
        EXPECT_EQ(QList<int>(s.scores.begin(), s.scores.end()), c.scores);
    }
    Suggestions s;
    Spelling_InsertSuggestion(QByteArray(300, 'x'), 0, s);
    EXPECT_EQ(s.texts[0].size(), 255);
}

TEST_F(DictionaryTest, SuggestionCases) {
    const QList<QByteArray> words = {"the", "cat", "then", "bat",  "hat",   "at",     "tea",
                                     "ten", "The", "a",    "thee", "Ethel", "caf\xe9"};
    const struct {
        QByteArray word;
        QList<QByteArray> first; // the leading suggestions, in order
    } cases[] = {
        {"teh", {"the", "The"}},        // the same letters (score 0) stand before everything of score -1
        {"TEH", {"THE", "THE"}},        // a word without small letters gets capitals
        {"Teh", {"The", "The"}},        // a capital first letter is given to every suggestion
        {"thecat", {"the cat"}},        // two known words joined by a blank
        {"xat", {"bat", "cat", "hat"}}, // the first letter replaced, in letter order
        {"aht", {"hat", "at", "a"}},    // the swap, then the scan: "at" (-1) and "a" alone (-2)
        {"CAEF", {"CAF\xc9"}},          // capitals of the code page's accented letters too
    };
    const auto d = withMain(words);
    for (const auto& c : cases) {
        Suggestions s;
        Spelling_GetSuggestions(d.get(), c.word, s);
        EXPECT_EQ(texts(s).mid(0, c.first.size()), c.first)
            << c.word.toStdString() << ": " << QByteArrayList(texts(s)).join(",").toStdString();
    }
}

TEST_F(DictionaryTest, SuggestionsStepByStep) {
    // Splits (score -1) come first, then first letters replaced, letters in front and the swap, all at -1,
    // and the scan's candidates by letter counts.
    const auto d = withMain({"cat", "at", "scat", "act", "tac"});
    Suggestions s;
    Spelling_GetSuggestions(d.get(), "atcat", s);
    EXPECT_EQ(texts(s)[0], "at cat");
    EXPECT_EQ(s.scores[0], -1);

    Suggestions scan;
    Spelling_GetSuggestions(d.get(), "cta", scan);
    // Only the scan of the c buckets finds something: "cat" with the same letters.
    EXPECT_EQ(texts(scan), (QList<QByteArray>{"cat", "", "", "", "", ""}));
    EXPECT_EQ(scan.scores[0], 0);

    Suggestions swap;
    Spelling_GetSuggestions(d.get(), "tca", swap);
    // The swap gives "cta": unknown. The scan is of t and T: "tac" scores 0.
    EXPECT_EQ(texts(swap)[0], "tac");

    // The first letter replaced by itself, a letter in front and the swap, then the scan; a word can stand
    // twice.
    Suggestions all;
    Spelling_GetSuggestions(d.get(), "cat", all);
    EXPECT_EQ(texts(all), (QList<QByteArray>{"cat", "cat", "scat", "act", "", ""}));
    EXPECT_EQ(QList<int>(all.scores.begin(), all.scores.end()),
              (QList<int>{0, -1, -1, -1, kNoSuggestion, kNoSuggestion}));
}

TEST_F(DictionaryTest, AWordNotBeginningWithALetterGetsOnlyTheCheapSuggestions) {
    const auto d = withMain({"eclair", "clair", "eclairs"});
    Suggestions s;
    Spelling_GetSuggestions(d.get(),
                            "\xc9"
                            "clair",
                            s);
    // The first letter replaced gives "eclair"; no scan and no case fitting even though the word has small
    // letters after a capital accented letter.
    EXPECT_EQ(texts(s), (QList<QByteArray>{"eclair", "", "", "", "", ""}));
    EXPECT_EQ(s.scores[0], -1);

    Suggestions untouched;
    untouched.texts[0] = "kept";
    Spelling_GetSuggestions(d.get(), "", untouched);
    Spelling_GetSuggestions(d.get(), QByteArray(256, 'a'), untouched);
    Spelling_GetSuggestions(nullptr, "teh", untouched);
    EXPECT_EQ(untouched.texts[0], "kept");
}

TEST_F(DictionaryTest, WithoutAMainStoreOnlyTheUserWordsAreSuggested) {
    Dictionary d;
    UserDictionary_Load(d, program, "Main");
    UserDictionary_AddWord(d, "the");
    Suggestions s;
    Spelling_GetSuggestions(&d, "teh", s);
    // The scan reads the main store only; the other steps look in both.
    EXPECT_EQ(texts(s), (QList<QByteArray>{"", "", "", "", "", ""}));
    Spelling_GetSuggestions(&d, "hte", s);
    EXPECT_EQ(texts(s)[0], "the");
}

TEST_F(DictionaryTest, TheBritishWordListChecksAndSuggests) {
    const QString folder = programFolder();
    ASSERT_TRUE(QFileInfo::exists(folder + "/Dictionary.dat")) << "the build makes it from the word list";
    std::unique_ptr<Dictionary> d;
    Dictionary_Load(d, folder);
    ASSERT_TRUE(d && d->mainStore);
    EXPECT_EQ(Dictionary_CheckStore(*d->mainStore), "");
    UserDictionary_Load(*d, folder, "Main");

    const struct {
        QByteArray word;
        int known;
    } checks[] = {
        {"Hello", 1},   {"HELLO", 1},   {"hello", 1},       {"John's", 1}, {"JOHN'S", 1},  {"dogs'", 1},
        {"colour", 1},  {"Paris", 1},   {"paris", 0},       {"teh", 0},    {"recieve", 0}, {"receive", 1},
        {"o'clock", 1}, {"Caf\xe9", 1}, {"Asunci\xf3n", 1}, {"X11", 1},    {"zzxq", 0},    {"Zzxq", 0},
    };
    for (const auto& c : checks)
        EXPECT_EQ(Spelling_IsWordKnown(d.get(), c.word), c.known) << c.word.toStdString();

    const struct {
        QByteArray word;
        QByteArray first;
    } suggestions[] = {
        {"teh", "the"},
        {"TEH", "THE"},
        {"Teh", "The"},
        {"recieve", "receive"},
    };
    for (const auto& c : suggestions) {
        Suggestions s;
        Spelling_GetSuggestions(d.get(), c.word, s);
        EXPECT_EQ(s.texts[0], c.first) << c.word.toStdString() << ": "
                                       << QByteArrayList(texts(s)).join(",").toStdString();
        EXPECT_EQ(s.scores[0], 0);
    }

    // A user word joins the main dictionary's.
    EXPECT_EQ(Spelling_IsWordKnown(d.get(), "Lumora"), 0);
    UserDictionary_AddWord(*d, "Lumora");
    EXPECT_EQ(Spelling_IsWordKnown(d.get(), "Lumora"), 1);
    EXPECT_EQ(Spelling_IsWordKnown(d.get(), "LUMORA"), 1);

    Dictionary_Destroy(d);
    EXPECT_EQ(d, nullptr);
}

TEST_F(DictionaryTest, TheProgramFolderIsSeededWithTheBuiltDictionary) {
    const QString folder = programFolder();
    const QString built = builtDataFile(kDictionaryFile);
    ASSERT_FALSE(built.isEmpty());
    EXPECT_EQ(readFile(folder + "/Dictionary.dat"), readFile(built));
    // A present file is never replaced.
    writeBytes(folder + "/Dictionary.dat", QByteArray(8748, '\0'));
    programFolder();
    EXPECT_EQ(readFile(folder + "/Dictionary.dat"), QByteArray(8748, '\0'));
}

TEST_F(DictionaryTest, AMissingMainDictionaryLeavesNoMainStore) {
    std::unique_ptr<Dictionary> d;
    Dictionary_Load(d, tempPath("nowhere"));
    ASSERT_TRUE(d);
    EXPECT_FALSE(d->mainStore);
    EXPECT_EQ(d->mainSize(), 0);
    EXPECT_EQ(d->userUsed(), 0);
    EXPECT_TRUE(boxes.isEmpty());
    EXPECT_EQ(Spelling_IsWordKnown(d.get(), "zzxq"), 0); // the text layout then checks nothing at all
}

TEST_F(DictionaryTest, SavingWritesNothingWithoutAUserStoreAndReportsAFailure) {
    Dictionary d;
    EXPECT_EQ(UserDictionary_Save(d, program, "Main"), 1);
    EXPECT_FALSE(QFileInfo::exists(userFile()));

    UserDictionary_Load(d, program, "Gone");
    UserDictionary_AddWord(d, "kept");
    EXPECT_EQ(UserDictionary_Save(d, program, "Gone"), 0); // the account's folder does not exist
    ASSERT_EQ(boxes.size(), 1);
    EXPECT_EQ(boxes[0].title, "Unable to save");
    EXPECT_EQ(boxes[0].text, accountFile(kUserDictionaryFile, "Gone"));
    EXPECT_EQ(boxes[0].icon, MessageIcon::Warning);
    EXPECT_EQ(Spelling_IsWordKnown(&d, "kept"), 1);
}

// Damaged stores: every link and every entry is checked against the store, so a damaged file is read
// without reading outside it or looping, reported, and the words that can still be read are kept.
TEST_F(DictionaryTest, DamagedUserDictionariesAreReportedAndRebuilt) {
    Dictionary sound;
    UserDictionary_Load(sound, program, "Main");
    for (const QByteArray& w : {QByteArray("alpha"), QByteArray("alps"), QByteArray("beta")})
        UserDictionary_AddWord(sound, w);
    const QByteArray good = sound.userStore;
    const qsizetype al = bucketOf('a', 'l');
    const qsizetype alpha = 8748, alps = 8748 + 7, beta = 8748 + 13;

    const auto patched = [&](qsizetype at, const QByteArray& bytes) {
        QByteArray b = good;
        b.replace(at, bytes.size(), bytes);
        return b;
    };
    const struct {
        const char* name;
        QByteArray file;
        QStringList kept;
    } cases[] = {
        {"shorter than the bucket table", good.left(5000), {}},
        {"a bucket's link past the end", patched(al, link(good.size() + 10)), {"beta"}},
        {"a link into the bucket table", patched(alpha, link(100)), {"alpha", "beta"}},
        {"an entry that links to itself", patched(alps, link(alps)), {"alpha", "alps", "beta"}},
        {"a link to an earlier entry", patched(alps, link(alpha)), {"alpha", "alps", "beta"}},
        {"an entry without its zero byte", good.left(good.size() - 1), {"alpha", "alps"}},
        // The bucket of "be" comes first and takes the entry: its bytes then read as "beps".
        {"two buckets lead to one entry", patched(bucketOf('b', 'e'), link(alps)), {"alpha", "beps"}},
        {"a link to the last bytes", patched(alps, link(good.size() - 2)), {"alpha", "alps", "beta"}},
        // No stored text is longer than the longest word: a lookup never reads far for its zero byte.
        {"an entry longer than any word",
         patched(beta, link(good.size())) + link(0) + QByteArray(254, 'x') + '\0',
         {"alpha", "alps", "beta"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        writeBytes(userFile(), c.file);
        LogCapture log;
        Dictionary d;
        UserDictionary_Load(d, program, "Main");
        EXPECT_TRUE(takeCorruptBox(kUserDictionaryFile));
        ASSERT_EQ(log.lines().size(), 1);
        EXPECT_TRUE(log.lines()[0].contains("damaged")) << log.lines()[0].toStdString();
        EXPECT_EQ(Dictionary_CheckStore(d.userStore), "");
        QStringList list;
        UserDictionary_FillList(list, d);
        EXPECT_EQ(list, c.kept);
        // Still usable, and the next save keeps the damaged file beside the rebuilt one.
        EXPECT_EQ(UserDictionary_AddWord(d, "gamma"), 1);
        EXPECT_EQ(Spelling_IsWordKnown(&d, "gamma"), 1);
        ASSERT_EQ(UserDictionary_Save(d, program, "Main"), 1);
        EXPECT_EQ(readFile(userFile() + ".damaged"), c.file);
        EXPECT_EQ(readFile(userFile()), d.userStore);
        QFile::remove(userFile() + ".damaged");
    }
    EXPECT_TRUE(boxes.isEmpty());
}

TEST_F(DictionaryTest, ADamagedMainDictionaryIsReportedAndIgnored) {
    QByteArray good = Dictionary_BuildStore({"the", "then"});
    const struct {
        const char* name;
        QByteArray file;
    } cases[] = {
        {"empty", QByteArray()},
        {"cut inside the bucket table", good.left(8000)},
        {"a loop", good.replace(8748, 3, link(8748))},
        {"larger than links can reach", QByteArray(kDictionaryMaxStoreBytes + 1, '\0')},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        writeBytes(program + "/Dictionary.dat", c.file);
        LogCapture log;
        std::unique_ptr<Dictionary> d;
        Dictionary_Load(d, program);
        ASSERT_TRUE(d);
        EXPECT_FALSE(d->mainStore);
        EXPECT_TRUE(takeCorruptBox(kDictionaryFile));
        EXPECT_EQ(log.lines().size(), 1);
    }
}

TEST_F(DictionaryTest, LookupsOnAnUncheckedStoreStayInsideIt) {
    // A store handed over without the load's check: the walk still stops at a loop or a bad link.
    QByteArray store = Dictionary_BuildStore({"then", "thee", "there"});
    Dictionary d;
    d.mainStore = store;
    (*d.mainStore).replace(8748 + 6, 3, link(8748)); // thee links back to then
    EXPECT_EQ(Dictionary_FindWord(&*d.mainStore, "therm", Dictionary_Bucket("therm")), 0);
    (*d.mainStore).replace(8748 + 6, 3, link(store.size() - 1));
    EXPECT_EQ(Dictionary_FindWord(&*d.mainStore, "therm", Dictionary_Bucket("therm")), 0);
    EXPECT_EQ(Dictionary_FindWord(&*d.mainStore, "then", Dictionary_Bucket("then")), 1);
    EXPECT_EQ(Dictionary_FindWord(nullptr, "then", Dictionary_Bucket("then")), 0);
    Suggestions s;
    Spelling_GetSuggestions(&d, "tehn", s);
    EXPECT_EQ(s.texts[0], "then");
}

TEST_F(DictionaryTest, TheUserDictionaryStopsAddingAtTheLargestLink) {
    // A sound store whose used part ends exactly at the largest link: the unlinked filler stands for
    // removed entries.
    QByteArray store(kDictionaryMaxLink, '\0');
    writeBytes(userFile(), store);
    Dictionary d;
    UserDictionary_Load(d, program, "Main");
    ASSERT_EQ(d.userUsed(), kDictionaryMaxLink);
    EXPECT_TRUE(boxes.isEmpty());

    LogCapture log;
    EXPECT_EQ(UserDictionary_AddWord(d, "last"), 1); // its entry starts at 0xFFFFFF
    EXPECT_EQ(Spelling_IsWordKnown(&d, "last"), 1);
    EXPECT_TRUE(log.lines().isEmpty());
    EXPECT_EQ(UserDictionary_AddWord(d, "lasting"), 0); // it would start past 0xFFFFFF
    EXPECT_EQ(Spelling_IsWordKnown(&d, "lasting"), 0);
    EXPECT_EQ(Spelling_IsWordKnown(&d, "last"), 1); // no link wrapped round
    ASSERT_EQ(log.lines().size(), 1);
    EXPECT_TRUE(log.lines()[0].contains("full")) << log.lines()[0].toStdString();
    EXPECT_EQ(d.userUsed(), kDictionaryMaxLink + 6);

    // Such a store saves and reads back whole.
    ASSERT_EQ(UserDictionary_Save(d, program, "Main"), 1);
    Dictionary again;
    UserDictionary_Load(again, program, "Main");
    EXPECT_EQ(again.userStore, d.userStore);
    EXPECT_EQ(Spelling_IsWordKnown(&again, "last"), 1);
}

TEST_F(DictionaryTest, BuildingAStoreKeepsEachWordOnceInListOrder) {
    const QByteArray store = Dictionary_BuildStore({"then", "the", "then", QByteArray(256, 'x'), "thee"});
    Dictionary d;
    d.userStore = store;
    QStringList list;
    UserDictionary_FillList(list, d);
    EXPECT_EQ(list, (QStringList{"then", "the", "thee"}));
    EXPECT_EQ(store.size(), 8748 + 6 + 5 + 6);
    const QByteArray longest(255, 'y');
    const QByteArray withLongest = Dictionary_BuildStore({longest});
    EXPECT_EQ(Dictionary_CheckStore(withLongest), "");
    EXPECT_EQ(Dictionary_FindWord(&withLongest, longest, Dictionary_Bucket(longest)), 1);

    // Words whose entries would start past the largest link make no store at all.
    QList<QByteArray> many;
    for (int i = 0; i < 70000; ++i)
        many.append(QByteArray::number(i).rightJustified(255, 'w'));
    EXPECT_EQ(Dictionary_BuildStore(many), QByteArray());
    many.resize(60000);
    EXPECT_EQ(Dictionary_BuildStore(many).size(), 8748 + 60000 * 257);
}

TEST_F(DictionaryTest, RandomDamageNeverMakesAnOperationReadOutsideTheStore) {
    QList<QByteArray> words;
    for (const char* w :
         {"the",     "then", "there", "thee",     "Thea",    "a",         "I",       "at",  "cat",  "scat",
          "O'Neill", "tea",  "ten",   "Tennyson", "caf\xe9", "\xe9t\xe9", "o'clock", "zoo", "zoom", "zoology"})
        words.append(w);
    const QByteArray good = Dictionary_BuildStore(words);
    LogCapture log;
    std::mt19937 random(1234);
    for (int round = 0; round < 150; ++round) {
        QByteArray damaged = good;
        const int changes = 1 + int(random() % 4);
        for (int i = 0; i < changes; ++i) {
            // Mostly the links that are in use: the buckets of these words and the entries.
            const qsizetype at = random() % 2 ? Dictionary_Bucket(words[random() % words.size()]) + random() % 3
                                              : 8748 + qsizetype(random() % (good.size() - 8748));
            damaged[at] = char(random() % 2 ? random() % 256 : (random() % 2 ? 0 : 0x22));
        }
        if (round % 7 == 0)
            damaged.truncate(8748 + qsizetype(random() % (good.size() - 8748)));
        SCOPED_TRACE(round);
        writeBytes(program + "/Dictionary.dat", damaged);
        writeBytes(userFile(), damaged);
        std::unique_ptr<Dictionary> d;
        Dictionary_Load(d, program);
        UserDictionary_Load(*d, program, "Main");
        boxes.clear();
        EXPECT_EQ(d->mainStore.has_value(), Dictionary_CheckStore(damaged).isEmpty());
        EXPECT_EQ(Dictionary_CheckStore(d->userStore), "");
        for (const QByteArray& w : words)
            Spelling_IsWordKnown(d.get(), w);
        Suggestions s;
        Spelling_GetSuggestions(d.get(), "teh", s);
        Spelling_GetSuggestions(d.get(), "Zooo", s);
        QStringList list;
        UserDictionary_FillList(list, *d);
        UserDictionary_RemoveWord(*d, "then");
        UserDictionary_AddWord(*d, "then");
        EXPECT_EQ(Spelling_IsWordKnown(d.get(), "then"), 1);
        boxes.clear();
    }
}

TEST_F(DictionaryTest, TheBuildToolKeepsTheWordsTheCheckCanLookUp) {
    // CR LF lines, words the code page cannot hold, possessives (checked as their stem), apostrophes at
    // either end and characters that never belong to a word.
    const QString list =
        writeFile("words.txt", QString("Hello\r\ncaf\u00e9\r\nna\u00efve\n\u0395\u03bb\u03bb\u03ac\u03b4\u03b1\n"
                                       "John\nJohn's\n'tis\nrock'n'roll\nx-ray\n\n  spaced  \nHello\n")
                                   .toUtf8());
    const QString out = program + "/Dictionary.dat";
    QProcess tool;
    tool.start(LUMORA_MAKE_DICTIONARY, {list, out});
    ASSERT_TRUE(tool.waitForFinished(60000));
    ASSERT_EQ(tool.exitCode(), 0) << tool.readAllStandardError().toStdString();
    EXPECT_EQ(tool.readAllStandardOutput(),
              out.toUtf8() + ": 7 words, 4 left out, " + QByteArray::number(readFile(out).size()) + " bytes\n");

    Dictionary d;
    d.userStore = readFile(out);
    QStringList words;
    UserDictionary_FillList(words, d);
    EXPECT_EQ(words, (QStringList{"Hello", "John", "caf\u00e9", "na\u00efve", "rock'n'roll", "spaced"}));

    QProcess missing;
    missing.start(LUMORA_MAKE_DICTIONARY, {tempPath("none.txt"), out});
    ASSERT_TRUE(missing.waitForFinished(60000));
    EXPECT_NE(missing.exitCode(), 0);
    EXPECT_TRUE(QFileInfo::exists(out)); // the old file stays
}

// A main and a user dictionary as the chained store wrote them before lookups went through an in-memory
// index (the user one with an unlinked entry whose bytes stay): both read back as they are, and the user
// one is written back byte for byte.
TEST_F(DictionaryTest, StoresWrittenBeforeTheIndexReadAndWriteBackByteForByte) {
    const QByteArray main = readFile(ORVEL_TEST_DATA_DIR "/chained-stores/Dictionary.dat");
    const QByteArray user = readFile(ORVEL_TEST_DATA_DIR "/chained-stores/UserDictionary.dat");
    ASSERT_GT(main.size(), 8748);
    ASSERT_GT(user.size(), 8748);
    ASSERT_TRUE(saveStore(program + "/" + kDictionaryFile, main));
    ASSERT_TRUE(saveStore(userFile(), user));
    std::unique_ptr<Dictionary> d;
    Dictionary_Load(d, program);
    ASSERT_TRUE(d->mainStore);
    EXPECT_EQ(*d->mainStore, main);
    UserDictionary_Load(*d, program, "Main");
    EXPECT_EQ(d->userStore, user);
    EXPECT_EQ(Spelling_IsWordKnown(d.get(), "theremin"), 1);
    ASSERT_EQ(UserDictionary_Save(*d, program, "Main"), 1);
    EXPECT_EQ(readFile(userFile()), user);
    EXPECT_TRUE(boxes.isEmpty());
}

// Every lookup answers as the walks of the word's chains do, on the stores written before the index, and
// goes on doing so as words are added and removed and another user dictionary is read.
TEST_F(DictionaryTest, LookupsAnswerAsTheChainWalksDo) {
    ASSERT_TRUE(
        saveStore(program + "/" + kDictionaryFile, readFile(ORVEL_TEST_DATA_DIR "/chained-stores/Dictionary.dat")));
    ASSERT_TRUE(saveStore(userFile(), readFile(ORVEL_TEST_DATA_DIR "/chained-stores/UserDictionary.dat")));
    std::unique_ptr<Dictionary> d;
    Dictionary_Load(d, program);
    UserDictionary_Load(*d, program, "Main");
    // Words whose check is one lookup (a small first letter, letters only): known exactly when a walk finds them.
    const QList<QByteArray> words = {"the",     "then",   "there",    "theatre",   "th",    "ther",    "thee",
                                     "a",       "an",     "ant",      "it's",      "its",   "o'clock", "o'cloc",
                                     "caf\xe9", "caf",    "cafe",     "\xe9t\xe9", "\xe9t", "zebra",   "zebr",
                                     "zebras",  "colour", "colours",  "colou",     "x",     "xy",      "lumora",
                                     "thence",  "thenc",  "theremin", "qx",        "q",     "therein", "there's"};
    auto walked = [&](const QByteArray& w) {
        return Dictionary_FindWord(&*d->mainStore, w, Dictionary_Bucket(w)) ||
               Dictionary_FindWord(&d->userStore, w, Dictionary_Bucket(w));
    };
    auto checkAll = [&](const char* when) {
        for (const QByteArray& w : words) {
            if (w.contains('\'') && w.endsWith("'s"))
                continue; // the check drops the "'s" first
            EXPECT_EQ(Spelling_IsWordKnown(d.get(), w), walked(w) ? 1 : 0) << when << ": " << w.constData();
        }
    };
    checkAll("as read");
    EXPECT_EQ(Spelling_IsWordKnown(d.get(), "there's"), 1);
    // Case as the store treats it: a capital first letter also finds the small word, not the other way round.
    const struct {
        QByteArray word;
        int known;
    } cased[] = {{"There", 1},  {"THERE", 1}, {"Zurich", 1},   {"zurich", 0}, {"ZEBRA", 1}, {"Zebra", 1},
                 {"Lumora", 1}, {"Qx", 1},    {"Theremin", 1}, {"An", 1},     {"I", 1},     {"Colour", 1}};
    for (const auto& c : cased)
        EXPECT_EQ(Spelling_IsWordKnown(d.get(), c.word), c.known) << c.word.constData();

    ASSERT_EQ(UserDictionary_AddWord(*d, "thenceforth"), 1);
    ASSERT_EQ(UserDictionary_AddWord(*d, "zebr"), 1);
    checkAll("after adding");
    EXPECT_EQ(Spelling_IsWordKnown(d.get(), "zebr"), 1);
    UserDictionary_RemoveWord(*d, "theremin");
    UserDictionary_RemoveWord(*d, "the"); // a main word: nothing changes
    checkAll("after removing");
    EXPECT_EQ(Spelling_IsWordKnown(d.get(), "theremin"), 0);
    EXPECT_EQ(Spelling_IsWordKnown(d.get(), "the"), 1);
    // Another account's user dictionary of the same size in its place: its own words only.
    QByteArray other = readFile(ORVEL_TEST_DATA_DIR "/chained-stores/UserDictionary.dat");
    other.replace(QByteArray("remin"), QByteArray("rmos\0", 5));
    ASSERT_TRUE(QDir().mkpath(program + "/Accounts/Other"));
    ASSERT_TRUE(saveStore(accountFile(kUserDictionaryFile, "Other"), other));
    UserDictionary_Load(*d, program, "Other");
    checkAll("another user dictionary");
    EXPECT_EQ(Spelling_IsWordKnown(d.get(), "thermos"), 1);
    EXPECT_EQ(Spelling_IsWordKnown(d.get(), "theremin"), 0);
}
