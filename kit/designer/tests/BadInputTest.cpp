/*
 * Feeds damaged, absurd and oversized design files to TXFBrowser::LoadFromFile and checks that
 * each load either succeeds or ends in the expected KitError. The load helper writes the bytes to
 * a temporary file, reads them into a fresh browser and turns the outcome into a string, empty on
 * success, so tests compare plain text. The two tests on limits call LoadFromFile themselves,
 * because they also check what the browser still holds after a refusal.
 */
#include "kit/designer/XFBrowser.h"

#include "DesignFixtures.h"
#include "kit/core/KitUtils.h"
#include "tests/support/OrvelTest.h"

#include <QFile>
#include <QRandomGenerator>

namespace {

using designtest::ModelPictures;
using kit::KitError;
using kit::TXFBrowser;
using orvel::test::OrvelTest;

// A missing file records a failure and yields no bytes; ASSERT cannot be used here because the
// function returns a value.
QByteArray fixture(const char* name) {
    QFile file(QStringLiteral(ORVEL_TEST_DATA_DIR "/") + QLatin1String(name));
    EXPECT_TRUE(file.open(QIODevice::ReadOnly));
    return file.readAll();
}

class BadInputTest : public OrvelTest {
protected:
    // Loads the bytes as a design; "" when they load, else the error. Anything but KitError fails.
    QString load(const QByteArray& bytes) {
        // The name is fixed because the expected text of a case in AbsurdValuesAndSizes contains
        // this path.
        const QString path = writeFile("bad.XF", bytes);
        TXFBrowser p(ModelPictures());
        try {
            p.LoadFromFile(path);
        } catch (const KitError& e) {
            EXPECT_TRUE(p.LoadFailed());
            return e.message();
        }
        EXPECT_FALSE(p.LoadFailed());
        QStringList lines;
        p.CopyObject(lines); // what was read can be written again
        return {};
    }
};

TEST_F(BadInputTest, DamagedDesignsGiveTheReadersErrors) {
    // The fixed seed repeats the same damage in every run, so a failure can be reproduced.
    QRandomGenerator random(2718);
    int failures = 0;
    int runs = 0;
    const QList<QByteArray> sources = {fixture("full.XF"), fixture("export.FEL"), fixture("raw.FEL")};
    for (const QByteArray& source : sources) {
        // Cut at every line end: either a whole design or the index error.
        for (qsizetype at = source.indexOf('\n'); at >= 0; at = source.indexOf('\n', at + 1)) {
            // The test is on the byte offset, not the line number: past offset 2000, a line end at
            // 2001 is used and one at 2002 is skipped.
            if (at % 3 != 0 && at > 2000)
                continue; // every line of the head, then a third of the rest
            const QString error = load(source.left(at + 1));
            // Only the start is compared, as the index in brackets depends on where the cut fell.
            EXPECT_TRUE(error.isEmpty() || error.startsWith("List index out of bounds")) << error.toStdString();
            ++runs;
        }
        // Random damage: flipped bytes, dropped and doubled stretches, up to eight in each of fifty.
        for (int round = 0; round < 50; ++round) {
            QByteArray bytes = source;
            const int edits = 1 + int(random.bounded(8));
            // A removal can leave nothing, and then there would be no valid index for the next
            // edit.
            for (int e = 0; e < edits && !bytes.isEmpty(); ++e) {
                const int at = int(random.bounded(int(bytes.size())));
                switch (random.bounded(3)) {
                case 0:
                    bytes[at] = char(random.bounded(256));
                    break;
                case 1:
                    bytes.remove(at, int(random.bounded(200)));
                    break;
                default:
                    bytes.insert(at, bytes.mid(at, int(random.bounded(400))));
                    break;
                }
            }
            const QString error = load(bytes);
            // Damage may leave a readable design, so either outcome is accepted here; load has
            // already checked the flag and the writing back.
            failures += error.isEmpty() ? 0 : 1;
            ++runs;
        }
    }
    // Binary noise is no design: refused, never read as an empty one.
    for (int round = 0; round < 10; ++round) {
        QByteArray bytes(int(random.bounded(70000)), Qt::Uninitialized);
        for (char& c : bytes)
            c = char(random.bounded(256));
        EXPECT_TRUE(load(bytes).startsWith("Not a design: ")) << round;
        ++runs;
    }
    // With no failure among the 150 damaged copies, the damage would not have reached the reader's
    // checks at all.
    EXPECT_GT(failures, 0);
    // Random damage and noise give 160 runs, so at least 341 must come from the cuts.
    EXPECT_GT(runs, 500);
}

TEST_F(BadInputTest, AbsurdValuesAndSizes) {
    struct Case {
        QByteArray text;
        // Empty when the design must load, as for the line of 100000 equals signs. The first two
        // numbers lie outside the 32-bit range, the second by just one.
        QString error;
    } cases[] = {
        {"Ostrafel=V2.0\r\nObject=Button\r\nName=B\r\nLeft=99999999999\r\nend\r\n",
         "'99999999999' is not a valid integer value"},
        {"Ostrafel=V2.0\r\nObject=Label\r\nName=L\r\nWidth=-2147483649\r\nend\r\n",
         "'-2147483649' is not a valid integer value"},
        {"Ostrafel=V2.0\r\nObject=Edit\r\nName=E\r\nFontheight= 12\r\nend\r\n", "' 12' is not a valid integer value"},
        {"Ostrafel=V2.0\r\nObject=Toolweb\r\nName=W\r\nReload=\r\nend\r\n", "'' is not a valid integer value"},
        {"Ostrafel=V2.0\r\nObject=State\r\nName=Main State\r\nObject=Button\r\nName=B\r\nTop=1\r\nendState\r\n"
         "Object=Button\r\nName=B\r\nend\r\n",
         "List index out of bounds (3)"}, // in the snapshot, when the state is applied
        {QByteArray(1000, '\0'), "Not a design: " + tempPath("bad.XF")},
        {"Ostrafel=V2.0\r\nObject=Panel\r\nName=P\r\n" + QByteArray(100000, '=') + "\r\nend\r\n", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(load(c.text), c.error) << c.text.left(80).toStdString();
}

TEST_F(BadInputTest, FilesPastTheCapAreRefusedUnread) {
    QFile file(tempPath("huge.XF"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    const QByteArray line = "Object=Button\r\nName=B\r\nTop=1\r\nend\r\n";
    QByteArray chunk;
    // The line has 35 bytes, so the chunk ends at 29960 copies or 1048600 bytes; fifty chunks make
    // 52430000 bytes, well over the cap.
    while (chunk.size() < 1024 * 1024)
        chunk += line;
    for (int i = 0; i < 50; ++i)
        file.write(chunk);
    file.close();
    TXFBrowser p(ModelPictures());
    try {
        p.LoadFromFile(tempPath("huge.XF"));
        ADD_FAILURE() << "a 50 MB design was read";
    } catch (const KitError& e) {
        EXPECT_TRUE(e.message().contains("larger than 32 MB")) << e.message().toStdString();
    }
    EXPECT_EQ(p.Objects().size(), 2);
    EXPECT_TRUE(p.States().empty());
}

TEST_F(BadInputTest, ADesignOfMoreObjectsThanThePlayerPlaysIsRefusedBeforeAnyIsMade) {
    // A design as a generator makes it: each object named, one state naming every object again.
    auto design = [](int objects) {
        QByteArray text = "Ostrafel=V2.0\r\n";
        QByteArray state = "Object=State\r\nName=Main State\r\n";
        for (int i = 0; i < objects; ++i) {
            const QByteArray name = "Name=B" + QByteArray::number(i) + "\r\n";
            text += "Object=Button\r\n" + name + "Parent=Main Dialog\r\nend\r\n";
            state += "Object=Button\r\n" + name + "Top=1\r\nend\r\n";
        }
        return text + state + "endState\r\n";
    };
    // One object over the limit. The state names all of them again, yet the message counts 20001,
    // so entries inside a state are not counted as objects.
    const QString path = writeFile("big.XF", design(20001));
    TXFBrowser p(ModelPictures());
    try {
        p.LoadFromFile(path);
        ADD_FAILURE() << "the design was opened";
    } catch (const KitError& e) {
        EXPECT_EQ(e.message(),
                  "The design \"" + path + "\" makes 20001 objects, more than 20000: it cannot be opened.");
    }
    EXPECT_EQ(p.Objects().size(), 2); // the main window and the main web, nothing of the file
    EXPECT_TRUE(p.States().empty());
    EXPECT_FALSE(p.LoadFailed()) << "nothing was read: the refusal is no damage";
}

} // namespace
