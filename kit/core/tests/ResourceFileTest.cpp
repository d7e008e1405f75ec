#include "kit/core/ResourceFile.h"

#include "kit/core/KitError.h"
#include "tests/support/OrvelTest.h"

#include <QFile>
#include <QFileInfo>

using namespace kit;

namespace {

class ResourceFileTest : public orvel::test::OrvelTest {};

QList<TResEntry> resourceFileSample() {
    TResEntry icon;
    icon.Type = TResourceId(3);
    icon.Name = TResourceId(1);
    icon.Data = QByteArray("\x28\0\0\0icon", 8);
    icon.Language = 0x0409;
    icon.MemoryFlags = 0x1010;
    TResEntry group;
    group.Type = TResourceId(14);
    group.Name = TResourceId::fromText("MAINICON");
    group.Data = "abc"; // an odd size: the next entry starts on a 4-byte boundary
    group.Version = 7;
    return {icon, group};
}

} // namespace

// What the writer makes the reader gives back, entry for entry; every cut of the bytes is refused with the
// reader's error, never read past.
TEST_F(ResourceFileTest, EntriesRoundTripAndEveryCutIsRefused) {
    const QList<TResEntry> entries = resourceFileSample();
    const QByteArray bytes = WriteResFile(entries);
    bool is32Bit = false;
    const QList<TResEntry> read = ReadResFile(bytes, "sample", &is32Bit);
    EXPECT_TRUE(is32Bit);
    ASSERT_EQ(read.size(), 2);
    for (qsizetype i = 0; i < 2; ++i) {
        EXPECT_TRUE(read[i].Type == entries[i].Type);
        EXPECT_TRUE(read[i].Name == entries[i].Name);
        EXPECT_EQ(read[i].Data, entries[i].Data);
        EXPECT_EQ(read[i].Language, entries[i].Language);
        EXPECT_EQ(read[i].MemoryFlags, entries[i].MemoryFlags);
        EXPECT_EQ(read[i].Version, entries[i].Version);
    }
    EXPECT_EQ(WriteResFile(read), bytes);

    // A cut anywhere inside the last entry past its two sizes (8 bytes) or inside its data: its sizes no
    // longer fit the bytes. The entry's header starts 12 bytes before its name (two sizes, a numbered type).
    const qsizetype lastEntry = bytes.lastIndexOf(QByteArray("M\0A\0I\0N", 7)) - 12;
    const qsizetype dataEnd = bytes.lastIndexOf("abc") + 3;
    ASSERT_GT(lastEntry, 0);
    for (qsizetype size = lastEntry + 9; size < dataEnd; ++size) {
        try {
            ReadResFile(bytes.left(size), "sample");
            ADD_FAILURE() << "a cut at " << size << " was read";
        } catch (const KitError& error) {
            EXPECT_EQ(error.message(), QStringLiteral("Invalid resource data in sample"));
        }
    }
}

// A program's block goes after its own bytes and comes back; replacing it keeps the program's bytes and
// its permissions, and an empty block removes it.
TEST_F(ResourceFileTest, AProgramKeepsItsBytesAndPermissionsUnderItsBlock) {
    const QString program = writeFile("Builder", "\x7F"
                                                 "ELF program bytes");
    ASSERT_TRUE(QFile::setPermissions(program, QFile::permissions(program) | QFile::ExeOwner));
    EXPECT_TRUE(ReadProgramResourceBlock(program).isEmpty());

    const QByteArray block = WriteResFile(resourceFileSample());
    WriteProgramResourceBlock(program, block);
    EXPECT_EQ(ReadProgramResourceBlock(program), block);
    EXPECT_TRUE(readFile(program).startsWith("\x7F"
                                             "ELF program bytes"));
    EXPECT_TRUE(QFileInfo(program).isExecutable());

    WriteProgramResourceBlock(program, QByteArray("x"));
    EXPECT_EQ(ReadProgramResourceBlock(program), "x");
    WriteProgramResourceBlock(program, {});
    EXPECT_EQ(readFile(program), "\x7F"
                                 "ELF program bytes");

    // A trailer that claims more than the file holds.
    QByteArray lying = "program";
    lying += QByteArray(kResourceTrailerMagic, 8) + QByteArray("\xFF\0\0\0\0\0\0\0", 8);
    const QString damaged = writeFile("Damaged", lying);
    EXPECT_THROW(ReadProgramResourceBlock(damaged), KitError);
}
