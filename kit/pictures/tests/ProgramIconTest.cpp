#include "kit/pictures/ProgramIcon.h"

#include "kit/core/ResourceFile.h"
#include "kit/pictures/ExGraphics.h"
#include "tests/support/OrvelTest.h"

#include <QFile>
#include <QtEndian>

namespace {

using kit::TResEntry;
using kit::TResourceId;
using orvel::test::OrvelTest;

class ProgramIconTest : public OrvelTest {
protected:
    // Writes the program to the same path on every call. The literal is split after \x7f because
    // the E that follows is a hex digit and would be read as part of the escape.
    QString program(const QByteArray& tail = {}) const {
        const QString path = writeFile("prog/Builder", QByteArray("\x7f"
                                                                  "ELF program bytes") +
                                                           tail);
        // Made executable so that a test can check that adding a block keeps the permission.
        QFile::setPermissions(path, QFile::permissions(path) | QFile::ExeOwner);
        return path;
    }
    // Builds the 16 bytes that end a block: an 8-byte marker, the block's size in little-endian
    // order and four zero bytes. The size is not checked, so tests can claim any value.
    static QByteArray trailer(quint32 size) {
        QByteArray out("ORVLRSRC");
        char bytes[4];
        qToLittleEndian(size, bytes);
        return out + QByteArray(bytes, 4) + QByteArray(4, '\0');
    }
    static TResEntry entry(quint16 type, const TResourceId& name, const QByteArray& data) {
        TResEntry e;
        e.Type = TResourceId(type);
        e.Name = name;
        e.Data = data;
        return e;
    }
};

TEST_F(ProgramIconTest, DefaultBlockHoldsAGroupListingOneEightBitIcon) {
    const QList<TResEntry> entries = kit::ReadResFile(kit::DefaultProgramResources(), "default");
    ASSERT_EQ(entries.size(), 2);
    const TResEntry& icon = entries[0];
    EXPECT_EQ(icon.Type.Number, 3);
    EXPECT_EQ(icon.Name.Number, 1);
    EXPECT_EQ(icon.Data.size(), 40 + 1024 + 1024 + 128);
    const TResEntry& group = entries[1];
    EXPECT_EQ(group.Type.Number, 14);
    EXPECT_EQ(group.Name, TResourceId::fromText("MAINICON"));
    // A group has a 6-byte header and 14 bytes per image. The last field of an entry is a 2-byte
    // resource ID, which must match the name of the icon resource, here 1.
    ASSERT_EQ(group.Data.size(), 6 + 14);
    const char* g = group.Data.constData();
    EXPECT_EQ(qFromLittleEndian<quint16>(g + 2), 1);  // icons
    EXPECT_EQ(qFromLittleEndian<quint16>(g + 4), 1);  // one image
    EXPECT_EQ(qFromLittleEndian<quint16>(g + 12), 8); // bit count
    EXPECT_EQ(qFromLittleEndian<quint32>(g + 14), quint32(icon.Data.size()));
    EXPECT_EQ(qFromLittleEndian<quint16>(g + 18), 1); // image ID
}

TEST_F(ProgramIconTest, ProgramReadsTheFirstIconOfItsOwnBlock) {
    const QString path = program();
    EXPECT_TRUE(kit::ProgramIconPicture(path).isNull()); // no block: the desktop's default icon

    kit::WriteProgramResourceBlock(path, kit::DefaultProgramResources());
    EXPECT_TRUE(QFile::permissions(path) & QFile::ExeOwner);
    const QImage picture = kit::ProgramIconPicture(path);
    ASSERT_EQ(picture.size(), QSize(32, 32));
    EXPECT_EQ(qAlpha(picture.pixel(0, 0)), 0); // the corner around the drawn window is transparent
    EXPECT_EQ(qAlpha(picture.pixel(16, 16)), 255);

    // With a chosen icon stored first, that one is read.
    QImage chosen(32, 32, QImage::Format_Indexed8);
    // All 256 entries have the same colour, so any index gives it, and black as transparent colour
    // masks nothing.
    chosen.setColorTable(QList<QRgb>(256, qRgb(200, 10, 10)));
    chosen.fill(3);
    kit::TExIcon icon;
    icon.AssignFromBitmap(chosen, qRgb(0, 0, 0));
    QList<TResEntry> entries = kit::ReadResFile(kit::DefaultProgramResources(), "default");
    // Resource 7 is not listed in the icon group. It is found because it comes first in the block.
    entries.prepend(entry(3, TResourceId(7), icon.SaveToBytes()));
    kit::WriteProgramResourceBlock(path, kit::WriteResFile(entries));
    EXPECT_EQ(kit::ProgramIconPicture(path).pixel(16, 16), qRgb(200, 10, 10));
}

// Whatever is appended to the program, it starts with the default icon and never fails.
TEST_F(ProgramIconTest, DamagedBlocksGiveNoIcon) {
    // Valid as a resource entry, but its data claims a header of 40 bytes and a width of
    // 0x7fffffff with only 40 more bytes behind it.
    const QByteArray garbageIcon = kit::WriteResFile(
        {entry(3, TResourceId(1), QByteArray("\x28\0\0\0\xff\xff\xff\x7f", 8) + QByteArray(40, 'x'))});
    const QByteArray noIcon = kit::WriteResFile({entry(6, TResourceId(1), QByteArray(32, '\0'))});
    // The first two cases claim more bytes than the file has; 0xfffffff0 would also turn negative
    // as a signed number. The last one loses its final 4 bytes, so the marker is no longer 16
    // bytes from the end.
    const struct {
        const char* name;
        QByteArray tail;
    } cases[] = {
        {"size beyond the file", QByteArray(32, 'a') + trailer(0xfffffff0u)},
        {"size beyond the bound", trailer(0x7fffffffu)},
        {"not a resource block", QByteArray(64, '\xee') + trailer(64)},
        {"icon that is no image", garbageIcon + trailer(quint32(garbageIcon.size()))},
        {"no icon at all", noIcon + trailer(quint32(noIcon.size()))},
        {"trailer cut short", trailer(8).left(12)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_TRUE(kit::ProgramIconPicture(program(c.tail)).isNull());
    }
    EXPECT_TRUE(kit::ProgramIconPicture(tempPath("missing")).isNull());
}

} // namespace
