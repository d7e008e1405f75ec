/*
 * Tests reading, changing and writing resources, both in compiled resource files and in blocks
 * appended to a program. The input is put together byte by byte with small helpers, so expected
 * sizes and contents can be worked out independently of the code under test. A typical test writes
 * such bytes to a temporary file, lets a module load it through SetFileName, compares the listed
 * resources and events, then saves and reads the file again. Event handlers must be set before
 * SetFileName, because that call does the loading.
 */
#include "kit/designer/ResourceModule.h"
#include "kit/designer/ResourceGraphics.h"
#include "kit/designer/ResourceMessages.h"
#include "kit/designer/ResourceVersion.h"

#include "kit/core/KitUtils.h"
#include "tests/support/OrvelTest.h"

#include <QBuffer>
#include <QFile>
#include <QProcess>
#include <QtEndian>

namespace {

using namespace kit;
using orvel::test::OrvelTest;

// Little-endian bytes written by hand, so that the reader is checked against bytes it did not make.
struct Bytes {
    // The buffer is public and each method returns the object, so a record is written as one chain
    // that ends in .b.
    QByteArray b;
    Bytes& u8(int v) {
        b.append(char(quint8(v)));
        return *this;
    }
    // The low byte goes first: 0x0409 becomes 09 04.
    Bytes& u16(int v) {
        u8(v & 0xFF);
        return u8((v >> 8) & 0xFF);
    }
    // Built from two 16-bit halves, low half first, so 0xABCD becomes CD AB 00 00.
    Bytes& u32(quint32 v) {
        u16(v & 0xFFFF);
        return u16(v >> 16);
    }
    Bytes& text(const QString& s) { // zero-terminated UTF-16
        for (QChar c : s)
            u16(c.unicode());
        return u16(0);
    }
    // A numeric type or name is the marker 0xFFFF followed by the number, so id(14) gives FF FF 0E
    // 00. A field that starts with another value is read as text.
    Bytes& id(int n) { return u16(0xFFFF).u16(n); }
    Bytes& raw(const QByteArray& bytes) {
        b.append(bytes);
        return *this;
    }
    // Pads to a multiple of 4 counted from the start of this buffer, which fits the file as long
    // as the buffer itself is placed at such a multiple.
    Bytes& pad() {
        while (b.size() % 4)
            b.append('\0');
        return *this;
    }
};

// One entry: `typeAndName` are the already written type and name fields.
QByteArray entry(const QByteArray& typeAndName, const QByteArray& data, int language, int memoryFlags = 0x1030,
                 quint32 characteristics = 0) {
    Bytes h;
    h.raw(typeAndName);
    // The 8 stands for the two size fields that come before these bytes in the file. For number 14
    // and the text MAINICON the fields take 4 + 18 = 22 bytes, so 8 + 22 = 30 needs two zero
    // bytes.
    while ((8 + h.b.size()) % 4)
        h.u8(0);
    // These are the 16 fixed bytes of the header. With numeric type and name the whole header is 8
    // + 8 + 16 = 32 bytes.
    h.u32(0).u16(memoryFlags).u16(language).u32(0).u32(characteristics);
    Bytes e;
    // The first number is the data size without padding and the second is the header size
    // including both size fields. The closing pad keeps the next entry aligned when entries are
    // joined.
    e.u32(quint32(data.size())).u32(quint32(8 + h.b.size())).raw(h.b).raw(data).pad();
    return e.b;
}

QByteArray ids(int type, int name) {
    return Bytes().id(type).id(name).b;
}

// A raw 8-bit icon image of 32 x 32 filled with colour index `index`.
QByteArray iconImage(int index, int width = 32) {
    Bytes b;
    // The header takes 40 bytes. Its height is 64 for an icon of 32 rows, because the colour rows
    // and the mask rows are counted together.
    b.u32(40).u32(width).u32(64).u16(1).u16(8).u32(0).u32(0).u32(0).u32(0).u32(0).u32(0);
    // A grey ramp of 256 colours at 4 bytes each: index 5 becomes 0x050505.
    for (int i = 0; i < 256; ++i)
        b.u32(quint32(i * 0x010101));
    // Rows get no padding here, so the width has to be a multiple of 4.
    b.raw(QByteArray(width * 32, char(index)));
    // Mask rows use one bit per pixel and are rounded up to 4 bytes: (32 + 31) / 32 * 4 * 32 =
    // 128. The whole image is 40 + 1024 + 1024 + 128 = 2216 bytes, the size the tests expect.
    b.raw(QByteArray(((width + 31) / 32) * 4 * 32, '\0'));
    return b.b;
}

// An icon group listing the images `imageIds`.
QByteArray iconGroup(const QList<int>& imageIds) {
    Bytes b;
    b.u16(0).u16(1).u16(int(imageIds.size()));
    for (int id : imageIds)
        b.u8(32).u8(32).u8(0).u8(0).u16(1).u16(8).u32(quint32(iconImage(0).size())).u16(id);
    return b.b;
}

// String block 2 (IDs 16 to 31): "Hello" at 16, "Wörld" at 18, the rest empty.
QByteArray stringBlock() {
    Bytes b;
    // A block has 16 slots, and an empty string still takes its length field. That makes 16 * 2 +
    // 5 * 2 + 8 * 2 = 58 bytes.
    for (int i = 0; i < 16; ++i) {
        const QString s = i == 0   ? QStringLiteral("Hello")
                          : i == 2 ? QStringLiteral("W\u00f6rld \u20ac\u4e2d")
                                   : QString();
        b.u16(int(s.size()));
        for (QChar c : s)
            b.u16(c.unicode());
    }
    return b.b;
}

QByteArray versionData() {
    // The length is not a multiple of 4, so the entry made from it needs three bytes of padding
    // that must not be counted as data.
    return QByteArray("VS_VERSION_INFO-ish bytes", 25);
}

// The fixture compiled resource file: the empty opening entry, then resources of several kinds, some
// with text types or names and non-neutral languages.
QByteArray fixtureRes() {
    QByteArray f = entry(ids(0, 0), {}, 0, 0);
    f += entry(Bytes().id(14).text("MAINICON").b, iconGroup({1}), 0x0409);
    f += entry(ids(3, 1), iconImage(7), 0x0409, 0x1010);
    f += entry(ids(6, 2), stringBlock(), 0x0407);
    // The explicit length keeps the final zero byte as part of the data, hence 8 in the expected
    // list.
    f += entry(Bytes().id(10).text("DESCRIPTION").b, QByteArray("Browser\0", 8), 0);
    f += entry(Bytes().text("MYTYPE").id(7).b, QByteArray("xyz"), 0x0409, 0x0030, 0xABCD);
    f += entry(ids(16, 1), versionData(), 0);
    return f;
}

// Puts the values of a resource in one line, so that a failed comparison shows the whole list at
// once. Language and memory flags are four hexadecimal digits, and the data size is decimal.
QString row(const TResource* r) {
    return QStringLiteral("%1|%2|%3|%4|%5")
        .arg(r->TypeName(), r->ResourceName())
        .arg(r->Language, 4, 16, QLatin1Char('0'))
        .arg(r->Data().size())
        .arg(r->MemoryFlags, 4, 16, QLatin1Char('0'));
}

QStringList rows(const TResourceModule& m) {
    QStringList out;
    for (int i = 0; i < m.ResourceCount(); ++i)
        out << row(m.Resources(i));
    return out;
}

QByteArray programBytes() {
    return QByteArray("#!/bin/sh\necho started\n");
}

class ResourceModuleTest : public OrvelTest {
protected:
    // A small executable program with `block` appended as its resources.
    QString program(const QByteArray& block) {
        // The file name has no .res ending, so the module treats the file as a program.
        const QString path = writeFile("Browser", programBytes());
        if (!block.isEmpty())
            WriteProgramResourceBlock(path, block);
        // The file must be executable or run() could not start it. The rights are added to those
        // the file already has.
        QFile::setPermissions(path, QFile::permissions(path) | QFile::ExeOwner | QFile::ExeUser);
        return path;
    }

    // Returns standard output alone, so anything the shell reports on its error stream about the
    // appended bytes is left out. A program that does not start gives an empty string.
    static QString run(const QString& path) {
        QProcess p;
        p.start(path, {});
        p.waitForFinished(10000);
        return QString::fromLatin1(p.readAllStandardOutput());
    }
};

TEST_F(ResourceModuleTest, CompiledResourceFileIsListedAndWrittenBackByteForByte) {
    const QByteArray res = fixtureRes();
    const QString path = writeFile("fixture.res", res);
    TResourceModule m;
    QStringList added;
    m.OnAddResource = [&](TResourceModule* sender, TResource* r) {
        EXPECT_EQ(sender, &m);
        added << r->ResourceName();
    };
    m.SetFileName(path); // lower-case ".res" is still a compiled resource file
    EXPECT_TRUE(m.IsResourceFile());
    EXPECT_TRUE(m.Is32Bit());
    EXPECT_EQ(rows(m), QStringList({"Icons|MAINICON|0409|20|1030", "Icon|001|0409|2216|1010", "Strings|16|0407|58|1030",
                                    "RC Data|DESCRIPTION|0000|8|1030",
                                    "Unknown resource type - 00000000|007|0409|3|0030", "Version|001|0000|25|1030"}));
    // Resources are reported in the order of the file. The empty opening entry is not among them:
    // seven entries were written and six are reported.
    EXPECT_EQ(added, QStringList({"MAINICON", "001", "16", "DESCRIPTION", "007", "001"}));
    EXPECT_NE(dynamic_cast<TIconGroupResource*>(m.Resources(0)), nullptr);
    EXPECT_NE(dynamic_cast<TDescriptionResource*>(m.Resources(3)), nullptr);
    EXPECT_NE(dynamic_cast<TVersionInfoResource*>(m.Resources(5)), nullptr);
    EXPECT_EQ(m.Resources(4)->Type(), TResourceId::fromText("MYTYPE"));
    EXPECT_EQ(m.Resources(4)->Characteristics, 0xABCDu);
    // The group holds number 1, and the lookup finds the icon with that name in the same module.
    EXPECT_EQ(static_cast<TGroupResource*>(m.Resources(0))->ImageResource(0), m.Resources(1));

    // Every header value survives a save.
    m.SaveResources();
    EXPECT_EQ(readFile(path), res);
    bool is32 = false;
    // The same round trip without a module: the written bytes include the empty opening entry
    // again.
    EXPECT_EQ(WriteResFile(ReadResFile(res, "fixture", &is32)), res);
    EXPECT_TRUE(is32);
}

TEST_F(ResourceModuleTest, StringBlockListsItsStringsAndExportsResourceScript) {
    TResourceModule m;
    m.SetFileName(writeFile("strings.RES", fixtureRes()));
    auto* strings = dynamic_cast<TStringsResource*>(m.Resources(2));
    ASSERT_NE(strings, nullptr);
    // Every character is kept; the script is written in UTF-8.
    const QList<TStringsResource::TString> expected = {{16, "Hello"}, {18, QStringLiteral("W\u00f6rld \u20ac\u4e2d")}};
    EXPECT_EQ(strings->GetStrings(), expected);
    QBuffer out;
    out.open(QIODevice::WriteOnly);
    strings->ExportToStream(out);
    // Empty slots are left out of the script, and the numbers are full string IDs: block 2 starts
    // at (2 - 1) * 16 = 16, and slot 2 of it is 18.
    EXPECT_EQ(out.data(),
              QByteArray("STRINGTABLE FIXED IMPURE\r\nBEGIN\r\n    16\tHello\r\n    18\tW\xc3\xb6rld \xe2\x82\xac"
                         "\xe4\xb8\xad\r\nEND\r\n"));

    // A text name is refused, since the string IDs are worked out from the block's number.
    EXPECT_THROW(TStringsResource::CreateNew(&m, TResourceId::fromText("S")), KitError);
    TStringsResource* fresh = TStringsResource::CreateNew(&m, 1);
    fresh->InitNew();
    // Sixteen empty strings are sixteen length fields of 2 bytes. Block 1 starts at ID 0, which is
    // the name expected next.
    EXPECT_EQ(fresh->Data(), QByteArray(32, '\0'));
    EXPECT_EQ(fresh->ResourceName(), "0");
    EXPECT_TRUE(fresh->GetStrings().isEmpty());
    EXPECT_EQ(m.Resources(m.ResourceCount() - 1), fresh);
}

// A program with two icon groups: the first icon the load reports gets the new image; everything
// else comes back unchanged and neutral, the program's own bytes stay and it still runs.
TEST_F(ResourceModuleTest, ReplacingTheFirstIconKeepsTheOtherResourcesAndThePermissions) {
    QByteArray block = entry(ids(0, 0), {}, 0, 0);
    // Stored out of order: the load lists types and names as the system does (texts first, then numbers).
    block += entry(ids(3, 3), iconImage(3), 0x0409);
    block += entry(Bytes().id(14).text("SECOND").b, iconGroup({3}), 0x0409);
    block += entry(ids(14, 5), iconGroup({1, 2}), 0x0409);
    block += entry(ids(3, 1), iconImage(1), 0x0409);
    block += entry(ids(3, 2), iconImage(2), 0x0409);
    block += entry(ids(6, 2), stringBlock(), 0x0407);
    const QString path = program(block);
    const QFile::Permissions permissions = QFile::permissions(path);
    ASSERT_EQ(run(path), "started\n");

    TResourceModule m;
    TIconResource* first = nullptr;
    QList<TResource*> changed;
    // The cast gives null for anything that is not an icon, so the search goes on until the first
    // icon is reported and then stays with it.
    m.OnAddResource = [&](TResourceModule*, TResource* r) {
        if (!first)
            first = dynamic_cast<TIconResource*>(r);
    };
    m.OnChangeResource = [&](TResourceModule*, TResource* group) { changed << group; };
    m.SetFileName(path);
    EXPECT_FALSE(m.IsResourceFile());
    // Compared with the stored entries, language and memory flags have become 0. Types come in the
    // order 3, 6, 14, and within the groups the text name stands before number 5.
    EXPECT_EQ(rows(m), QStringList({"Icon|001|0000|2216|0000", "Icon|002|0000|2216|0000", "Icon|003|0000|2216|0000",
                                    "Strings|16|0000|58|0000", "Icons|SECOND|0000|20|0000", "Icons|005|0000|34|0000"}));
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->ResourceName(), "001");
    EXPECT_EQ(first->Width(), 32);
    // The height is half of the 64 in the image header.
    EXPECT_EQ(first->Height(), 32);
    EXPECT_EQ(first->BitsPerPixel(), 8);
    EXPECT_TRUE(changed.isEmpty()); // the images came before their groups
    // These copies are the reference for the comparison after the save.
    QList<QByteArray> before;
    for (int i = 0; i < m.ResourceCount(); ++i)
        before << m.Resources(i)->Data();

    // The chosen picture: 8 bits, red where it is not transparent white.
    QImage bitmap(32, 32, QImage::Format_Indexed8);
    QList<QRgb> colours(256, qRgb(0, 0, 0));
    colours[1] = qRgb(255, 0, 0);
    colours[2] = qRgb(255, 255, 255);
    bitmap.setColorTable(colours);
    bitmap.fill(1);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 32; ++x)
            bitmap.setPixel(x, y, 2);
    TExIcon chosen;
    // White is named as the transparent colour, so the eight top rows become transparent and the
    // rest stays red.
    chosen.AssignFromBitmap(bitmap, qRgb(255, 255, 255));
    first->SetPicture(chosen);
    EXPECT_TRUE(first->Modified);
    const QByteArray picture = chosen.SaveToBytes();
    EXPECT_EQ(first->Data(), picture);
    EXPECT_EQ(m.Resources(5)->Data(), before.at(5)); // the group entry stays as it was
    m.SaveResources();
    EXPECT_FALSE(first->Modified);

    const QByteArray saved = readFile(path);
    // The resources follow the program, so its own bytes must still open the file unchanged.
    EXPECT_TRUE(saved.startsWith(programBytes()));
    EXPECT_EQ(QFile::permissions(path), permissions);
    EXPECT_EQ(run(path), "started\n");

    TResourceModule again;
    again.SetFileName(path);
    ASSERT_EQ(again.ResourceCount(), 6);
    EXPECT_EQ(again.Resources(0)->Data(), picture);
    // Starts at 1 because entry 0 is the replaced icon. The list order is the same as before, so
    // the positions can be compared directly.
    for (int i = 1; i < 6; ++i) {
        EXPECT_EQ(again.Resources(i)->Data(), before.at(i)) << i;
        EXPECT_EQ(again.Resources(i)->Language, 0) << i;
    }
    EXPECT_EQ(again.Resources(5)->Name(), TResourceId(5));
    EXPECT_EQ(again.Resources(4)->Name(), TResourceId::fromText("SECOND"));

    TExIcon shown;
    static_cast<TIconResource*>(again.Resources(0))->GetPicture(shown);
    EXPECT_EQ(shown.GetWidth(), 32);
    EXPECT_EQ(shown.PixelFormat(), TPixelFormat::pf8bit);
    // Row 20 lies in the red part. The next check takes row 2, inside the eight transparent rows.
    EXPECT_EQ(shown.Handle().pixel(5, 20), qRgb(255, 0, 0));
    EXPECT_EQ(qAlpha(shown.Handle().pixel(5, 2)), 0);
    // A resource without data clears the icon it is asked to fill, so the earlier picture does not
    // remain in `shown`. It is declared after its module and therefore destroyed before it.
    TIconResource blank(&again, {}, {}, 40);
    blank.GetPicture(shown);
    EXPECT_TRUE(shown.GetEmpty());

    // Saving again replaces the block instead of stacking another one.
    again.SaveResources();
    EXPECT_EQ(readFile(path), saved);
}

TEST_F(ResourceModuleTest, FileNameLoadsOnceAndEventsFollowTheList) {
    const QString path = writeFile("fixture.Res", fixtureRes());
    TResourceModule m;
    int added = 0, deleted = 0;
    m.OnAddResource = [&](TResourceModule*, TResource*) { ++added; };
    m.OnDeleteResource = [&](TResourceModule*, TResource*) { ++deleted; };
    m.SetFileName(path);
    // Setting the same name again must not load a second time, or `added` would be 12 already.
    m.SetFileName(path);
    EXPECT_EQ(added, 6);
    EXPECT_EQ(deleted, 0);
    // An explicit load does read the file again: the six old resources are reported as deleted and
    // six new ones as added.
    m.LoadResources();
    EXPECT_EQ(added, 12);
    EXPECT_EQ(deleted, 6);
    // A resource that is deleted takes itself out of its module and is reported, so pointers to it
    // must not be used after this.
    delete m.Resources(1);
    EXPECT_EQ(deleted, 7);
    EXPECT_EQ(m.ResourceCount(), 5);
    // The smallest free number is returned. Names count across all types, and text names take up
    // no number.
    EXPECT_EQ(m.GetUniqueResourceId(), 0);
    m.CreateResource(TResourceId(99), TResourceId(0), 0, "x");
    EXPECT_EQ(m.GetUniqueResourceId(), 3); // 0 is taken now, 1 by the version, 2 by the strings
    // An image loaded after the group that lists it changes that group.
    QList<TResource*> changed;
    m.OnChangeResource = [&](TResourceModule*, TResource* group) { changed << group; };
    m.CreateResource(TResourceId(3), TResourceId(1), 0, iconImage(1));
    EXPECT_EQ(changed, QList<TResource*>({m.Resources(0)}));
    // A group given other data lists other images from then on.
    m.Resources(0)->SetData(iconGroup({50}));
    changed.clear();
    // Number 1 is no longer listed, so this image reports nothing; the next one, number 50,
    // accounts for the single change expected.
    m.CreateResource(TResourceId(3), TResourceId(1), 0, iconImage(1));
    m.CreateResource(TResourceId(3), TResourceId(50), 0, iconImage(1));
    EXPECT_EQ(changed, QList<TResource*>({m.Resources(0)}));
    {
        TResourceModule gone;
        gone.OnDeleteResource = [&](TResourceModule*, TResource*) { ++deleted; };
        gone.SetFileName(path);
    }
    EXPECT_EQ(deleted, 7); // nothing is reported while a module is destroyed
}

TEST_F(ResourceModuleTest, NewGroupsMakeTheirFirstImage) {
    TResourceModule m;
    QList<TResource*> changed;
    m.OnChangeResource = [&](TResourceModule*, TResource* group) { changed << group; };
    // The module takes over resources made with new, so the test does not delete them. The pixel
    // format must be set before InitNew, which makes the first image from it.
    auto* icons = new TIconGroupResource(&m, {}, {}, TResourceId(0));
    icons->PixelFormat = TPixelFormat::pf1bit;
    icons->InitNew();
    ASSERT_EQ(m.ResourceCount(), 2);
    auto* icon = dynamic_cast<TIconResource*>(m.Resources(1));
    ASSERT_NE(icon, nullptr);
    // The group itself has the name 0, so the image gets the next free number, 1.
    EXPECT_EQ(icon->ResourceName(), "001");
    // Header, black and white, 32 rows of 4 zero bytes, 32 rows of 4 mask bytes 255.
    QByteArray expected =
        Bytes().u32(40).u32(32).u32(64).u16(1).u16(1).raw(QByteArray(24, '\0')).u32(0).u32(0xFFFFFF).b;
    expected += QByteArray(128, '\0') + QByteArray(128, char(0xFF));
    EXPECT_EQ(icon->Data(), expected);
    // The image size is 40 + 8 + 128 + 128 = 304 bytes, and the colour count is 2 for one bit per
    // pixel. The last field is the number of the new icon.
    EXPECT_EQ(icons->Data(), Bytes().u16(0).u16(1).u16(1).u8(32).u8(32).u8(2).u8(0).u16(1).u16(1).u32(304).u16(1).b);
    EXPECT_EQ(icons->ImageResource(0), icon);
    EXPECT_EQ(changed, QList<TResource*>({icons}));
    // Size and format are also written in the group's entry, and a change on the image alone is
    // refused.
    EXPECT_THROW(icon->SetWidth(16), KitError);
    EXPECT_THROW(icon->SetPixelFormat(TPixelFormat::pf8bit), KitError);

    auto* cursors = new TCursorGroupResource(&m, {}, {}, TResourceId(7));
    cursors->InitNew();
    auto* cursor = dynamic_cast<TCursorResource*>(m.Resources(3));
    ASSERT_NE(cursor, nullptr);
    // A cursor image has 4 bytes for its hot spot before the same 304 bytes. Its number is 2
    // because the group is 7 and the icon already has 1.
    EXPECT_EQ(cursor->Data().size(), 308);
    EXPECT_EQ(cursor->Name(), TResourceId(2));
    // Cursor entries differ from icon entries: width and height are 16-bit fields, and the height
    // is the doubled 64.
    EXPECT_EQ(cursors->Data(), Bytes().u16(0).u16(2).u16(1).u16(32).u16(64).u16(1).u16(1).u32(308).u16(2).b);

    auto* messages = new TMessagesResource(&m, {}, {}, TResourceId(1));
    messages->InitNew();
    EXPECT_EQ(messages->Data(), QByteArray(4, '\0'));
    QBuffer out;
    out.open(QIODevice::WriteOnly);
    EXPECT_THROW(messages->ExportToStream(out), KitError);

    // A 24-bit icon has no bits per pixel for the group.
    TIconResource deep(&m, {}, Bytes().u32(40).u32(32).u32(64).u16(1).u16(24).raw(QByteArray(24, '\0')).b, 9);
    EXPECT_EQ(deep.PixelFormat(), TPixelFormat::pf24bit);
    EXPECT_THROW(deep.BitsPerPixel(), KitError);
}

TEST_F(ResourceModuleTest, BitmapResourceIsABitmapWithoutItsFileHeader) {
    // 2 x 2 at 24 bits: rows bottom-up, each padded to 4 bytes.
    const QByteArray dib = Bytes()
                               .u32(40)
                               .u32(2)
                               .u32(2)
                               .u16(1)
                               .u16(24)
                               .raw(QByteArray(24, '\0'))
                               .raw(QByteArray("\x00\x00\xff\x00\xff\x00\x00\x00", 8)) // red, green
                               .raw(QByteArray("\xff\x00\x00\xff\xff\xff\x00\x00", 8)) // blue, white
                               .b;
    TResourceModule m;
    auto* bitmap = static_cast<TBitmapResource*>(m.CreateResource(2, 1, 0, dib));
    const QImage picture = bitmap->GetPicture();
    ASSERT_EQ(picture.size(), QSize(2, 2));
    // The top left pixel comes from the second stored row, since the bottom row is stored first.
    // Colour bytes are in the order blue, green, red, so FF 00 00 is blue.
    EXPECT_EQ(picture.pixel(0, 0), qRgb(0, 0, 255));
    EXPECT_EQ(picture.pixel(1, 1), qRgb(0, 255, 0));
    QBuffer out;
    out.open(QIODevice::WriteOnly);
    // The export has to put the missing file header in front; without it the bytes could not be
    // read as a BMP file.
    bitmap->ExportToStream(out);
    EXPECT_EQ(QImage::fromData(out.data(), "BMP"), picture);
    // Data that is no bitmap gives a null picture here rather than an error.
    EXPECT_TRUE(static_cast<TBitmapResource*>(m.CreateResource(2, 2, 0, "junk"))->GetPicture().isNull());
}

TEST_F(ResourceModuleTest, IconExportIsAnIconFile) {
    TResourceModule m;
    TIconResource* icon = static_cast<TIconResource*>(m.CreateResource(3, 4, 0, iconImage(5)));
    QBuffer out;
    out.open(QIODevice::WriteOnly);
    icon->ExportToStream(out);
    // A 6-byte file header and one 16-byte entry come first, so the image starts at offset 22. The
    // group format ends in a resource number where this one has the offset.
    const QByteArray header = Bytes().u16(0).u16(1).u16(1).u8(32).u8(32).u8(0).u8(0).u16(1).u16(8).u32(2216).u32(22).b;
    EXPECT_EQ(out.data(), header + iconImage(5));
}

// Damaged or hostile bytes give a clear error, never a crash or an allocation from their numbers.
TEST_F(ResourceModuleTest, DamagedBlocksAreRefused) {
    const QByteArray good = fixtureRes();
    QByteArray hugeData = good;
    // The opening entry is 32 bytes long, so the second entry has its data size at offset 32 and
    // its header size at 36.
    qToLittleEndian<quint32>(0x7FFFFFF0, hugeData.data() + 32); // the second entry's data size
    QByteArray hugeHeader = good;
    // Added to the entry's offset of 32 in 32 bits, this wraps round to 16, so a bounds check done
    // in that width would let it pass.
    qToLittleEndian<quint32>(0xFFFFFFF0, hugeHeader.data() + 36);
    QByteArray tinyHeader = good;
    // Eight bytes cover the two size fields alone and leave no room for a type or a name.
    qToLittleEndian<quint32>(8, tinyHeader.data() + 36);
    // The second entry claims a header of 40 bytes, and no zero character follows within its 48
    // bytes, so the search for the end of the text must stop at a limit.
    const QByteArray unterminated =
        entry(ids(0, 0), {}, 0) + Bytes().u32(0).u32(40).u16('A').u16('B').u16('C').raw(QByteArray(34, 'x')).b;
    const struct {
        const char* what;
        QByteArray bytes;
    } cases[] = {
        {"truncated", good.left(good.size() - 20)},
        {"data size", hugeData},
        {"header size", hugeHeader},
        {"header too small", tinyHeader},
        {"name without end", unterminated},
        {"too large", QByteArray(kMaxResourceBlockSize + 1, '\0')},
    };
    for (const auto& c : cases) {
        EXPECT_THROW(ReadResFile(c.bytes, "x"), KitError) << c.what;
        const QString path = writeFile("bad.res", c.bytes);
        TResourceModule m;
        try {
            m.SetFileName(path);
            // Reached when loading did not throw, which counts as a failure for this case. The
            // loop then goes on with the next one.
            ADD_FAILURE() << c.what;
        } catch (const KitError& e) {
            // The message has to name the file, so that a user can tell which one was refused.
            EXPECT_TRUE(e.message().contains(path)) << c.what << e.message().toStdString();
        }
    }

    // Trailers that claim more than the bound or than the file.
    const struct {
        const char* what;
        // The file has 23 bytes of script and 16 of trailer, so even the smaller claim of 1000
        // bytes reaches back before its start.
        quint32 size;
    } trailers[] = {{"beyond the file", 1000}, {"beyond the bound", 0xFFFFFFFF}};
    for (const auto& t : trailers) {
        const QString path =
            writeFile("prog", programBytes() + QByteArray(kResourceTrailerMagic, 8) + Bytes().u32(t.size).u32(0).b);
        EXPECT_THROW(ReadProgramResourceBlock(path), KitError) << t.what;
        // Writing has to read the old trailer to find where the program ends, so a wrong trailer
        // stops it too, before the program's bytes are touched.
        EXPECT_THROW(WriteProgramResourceBlock(path, good), KitError) << t.what;
        EXPECT_EQ(readFile(path).left(programBytes().size()), programBytes());
    }
    // A program without a trailer simply has no resources, while a file that cannot be opened is
    // an error.
    EXPECT_TRUE(ReadProgramResourceBlock(writeFile("plain", programBytes())).isEmpty());
    EXPECT_THROW(ReadProgramResourceBlock(tempPath("missing")), KitError);

    // Counts inside resources are bounded by their data.
    TResourceModule m;
    // The count claims 60000 images, but no entry follows the 6-byte header. The group then counts
    // as empty instead of failing.
    auto* group = static_cast<TGroupResource*>(m.CreateResource(14, 1, 0, Bytes().u16(0).u16(1).u16(60000).b));
    EXPECT_EQ(group->EntryCount(), 0);
    EXPECT_EQ(group->ImageResource(0), nullptr);
    // Package data is read as soon as the resource is created, so the error comes from
    // CreateResource itself. The string block below is created without complaint and fails when
    // its strings are asked for.
    EXPECT_THROW(m.CreateResource(10, TResourceId::fromText("PACKAGEINFO"), 0, Bytes().u32(0).u32(0xFFFFFFFF).u8(1).b),
                 KitError);
    // The length says three characters and one follows.
    auto* strings = static_cast<TStringsResource*>(m.CreateResource(6, 1, 0, Bytes().u16(3).u16('a').b));
    EXPECT_THROW(strings->GetStrings(), KitError);
    // Ten bytes are less than the 40-byte image header.
    auto* icon = static_cast<TIconResource*>(m.CreateResource(3, 2, 0, QByteArray(10, '\0')));
    EXPECT_THROW(icon->Width(), KitError);
}

TEST_F(ResourceModuleTest, SaveFailureLeavesTheProgramAsItWas) {
    const QString path = program(entry(ids(0, 0), {}, 0) + entry(ids(3, 1), iconImage(1), 0));
    TResourceModule m;
    m.SetFileName(path);
    ASSERT_EQ(m.ResourceCount(), 1);
    m.Resources(0)->SetData(iconImage(2));
    // Set by hand, so that the last check of this test starts from a known value.
    m.Resources(0)->Modified = true;
    // Someone damaged the program's trailer meanwhile.
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::Append));
    // The new trailer is now at the end of the file, where it is looked for, and hides the valid
    // one. It claims far more bytes than the file has.
    file.write(QByteArray(kResourceTrailerMagic, 8) + Bytes().u32(0x10000000).u32(0).b);
    file.close();
    const QByteArray damaged = readFile(path);
    EXPECT_THROW(m.SaveResources(), KitError);
    EXPECT_EQ(readFile(path), damaged);
    // The mark must survive the failed save, or the change would look as if it had been written.
    EXPECT_TRUE(m.Resources(0)->Modified);
}

TEST_F(ResourceModuleTest, PackageInformationIsParsed) {
    TResourceModule m;
    // The layout is flags, a count of required packages, then a count of contained units. A
    // required package has one byte before its zero-terminated name and a unit has two, the first
    // of which is its flags.
    const QByteArray data = Bytes()
                                .u32(0x11)
                                .u32(2)
                                .u8(1)
                                .raw(QByteArray("rtl\0", 4))
                                .u8(2)
                                .raw(QByteArray("vcl\0", 4))
                                .u32(1)
                                .u8(0x10)
                                .u8(3)
                                .raw(QByteArray("Unit\xe9\0", 6))
                                .b;
    auto* package =
        dynamic_cast<TPackageResource*>(m.CreateResource(10, TResourceId::fromText("PACKAGEINFO"), 0, data));
    ASSERT_NE(package, nullptr);
    EXPECT_EQ(package->Flags(), 0x11u);
    EXPECT_EQ(package->Requires(), QStringList({"rtl", "vcl"}));
    ASSERT_EQ(package->Contains().size(), 1);
    // The name is stored with one byte per character, and E9 has to become é.
    EXPECT_EQ(package->Contains().at(0).Name, QStringLiteral("Unit\u00e9"));
    EXPECT_EQ(package->Contains().at(0).Flags, 0x10);
    EXPECT_NE(dynamic_cast<TComponentResource*>(m.CreateResource(10, 3, 0, "TPF0\x01x")), nullptr);
    // The four letters alone are not enough for a component. The resource is still created, but as
    // plain data.
    EXPECT_EQ(dynamic_cast<TComponentResource*>(m.CreateResource(10, 4, 0, "TPF0")), nullptr);
    EXPECT_EQ(m.Resources(m.ResourceCount() - 1)->TypeName(), "RC Data");
}

} // namespace
