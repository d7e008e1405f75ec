#include "platform/ByteReader.h"

#include <gtest/gtest.h>

#include <functional>
#include <limits>

using platform::ByteReader;

TEST(ByteReader, ReadsLittleEndianFieldsInOrderAndAtPlaces) {
    const QByteArray data("\x01\x34\x12\x78\x56\x34\x12\xFE\xFF\xFF\xFFxyz", 14);
    ByteReader r(data);
    EXPECT_EQ(r.u8(), 0x01);
    EXPECT_EQ(r.u16(), 0x1234);
    EXPECT_EQ(r.u32(), 0x12345678u);
    EXPECT_EQ(r.i32(), -2);
    EXPECT_EQ(r.bytes(3), QByteArray("xyz"));
    EXPECT_TRUE(r.atEnd());
    EXPECT_TRUE(r.ok());
    EXPECT_EQ(r.u16At(1), 0x1234);
    EXPECT_EQ(r.u32At(3), 0x12345678u);
    EXPECT_EQ(r.i32At(7), -2);
    EXPECT_EQ(r.u8At(13), 'z');
    EXPECT_EQ(r.position(), 14);
    EXPECT_TRUE(r.ok());

    QByteArray written;
    platform::appendLe16(written, 0x1234);
    platform::appendLe32(written, 0x12345678u);
    EXPECT_EQ(written, data.mid(1, 6));
}

// A read that would reach past either end gives nothing, keeps the position and leaves the reader failed:
// every field width at every place around the end, and lengths that would overflow a position.
TEST(ByteReader, AReadPastTheEndFailsCleanly) {
    const QByteArray data("abcdefg");
    struct Case {
        const char* what;
        qsizetype start; // where the cursor stands first
        std::function<qint64(ByteReader&)> read;
    };
    const qsizetype huge = std::numeric_limits<qsizetype>::max();
    const Case cases[] = {
        {"u8 at the end", 7, [](ByteReader& r) { return r.u8(); }},
        {"u16 over the end", 6, [](ByteReader& r) { return r.u16(); }},
        {"u32 over the end", 4, [](ByteReader& r) { return r.u32(); }},
        {"i32 over the end", 5, [](ByteReader& r) { return r.i32(); }},
        {"bytes over the end", 2, [](ByteReader& r) { return r.bytes(6).size(); }},
        {"a negative length", 2, [](ByteReader& r) { return r.bytes(-1).size(); }},
        {"a length that overflows", 2, [huge](ByteReader& r) { return r.bytes(huge).size(); }},
        {"u32 at the last bytes", 0, [](ByteReader& r) { return r.u32At(4); }},
        {"u16 before the start", 0, [](ByteReader& r) { return r.u16At(-1); }},
        {"u32 at an overflowing place", 0, [huge](ByteReader& r) { return r.u32At(huge - 1); }},
        {"u8 far past the end", 0, [](ByteReader& r) { return r.u8At(100); }},
    };
    for (const Case& c : cases) {
        ByteReader r(data);
        r.seek(c.start);
        ASSERT_TRUE(r.ok()) << c.what;
        EXPECT_EQ(c.read(r), 0) << c.what;
        EXPECT_FALSE(r.ok()) << c.what;
        EXPECT_EQ(r.position(), c.start) << c.what;
    }

    // A failed reader stays failed, though later reads inside the data give their values.
    ByteReader r(data);
    r.u8At(7);
    EXPECT_EQ(r.u8(), 'a');
    EXPECT_FALSE(r.ok());
}

TEST(ByteReader, SeekAndSkipStayInsideTheData) {
    const QByteArray data("abcd");
    ByteReader r(data);
    r.seek(4); // the end itself is a place
    EXPECT_TRUE(r.ok());
    EXPECT_TRUE(r.atEnd());
    r.seek(5);
    EXPECT_FALSE(r.ok());
    EXPECT_EQ(r.position(), 4);

    ByteReader s(data);
    s.skip(3);
    EXPECT_EQ(s.u8(), 'd');
    s.skip(1);
    EXPECT_FALSE(s.ok());
    ByteReader t(data);
    t.skip(std::numeric_limits<qsizetype>::max());
    EXPECT_FALSE(t.ok());
    EXPECT_EQ(t.position(), 0);
    ByteReader u(data);
    u.skip(-1);
    EXPECT_FALSE(u.ok());

    // Raw memory read in place.
    const char raw[] = {'\x10', '\x20'};
    ByteReader m(QByteArray::fromRawData(raw, 2));
    EXPECT_EQ(m.u16(), 0x2010);
    EXPECT_EQ(m.u8(), 0);
    EXPECT_FALSE(m.ok());
}
