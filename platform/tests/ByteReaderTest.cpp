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

TEST(ByteReader, Reads64BitFieldsAndCopiesFixedFields) {
    const QByteArray data("\x08\x07\x06\x05\x04\x03\x02\x81\xFE\xFF\xFF\xFF\xFF\xFF\xFF\xFFname", 20);
    ByteReader r(data);
    EXPECT_EQ(r.u64(), 0x8102030405060708ull);
    EXPECT_EQ(r.i64(), -2);
    EXPECT_EQ(r.position(), 16);
    EXPECT_EQ(r.i64At(0), qint64(0x8102030405060708ull));
    EXPECT_EQ(r.u64At(8), std::numeric_limits<quint64>::max() - 1);
    char field[4];
    r.copyAt(16, field, 4);
    EXPECT_EQ(QByteArray(field, 4), QByteArray("name"));
    EXPECT_TRUE(r.ok());

    // A record of its own, read at its own offsets; past the data it is empty and fails its reader.
    ByteReader record = r.readerAt(8, 12);
    EXPECT_EQ(record.size(), 12);
    EXPECT_EQ(record.i64At(0), -2);
    EXPECT_EQ(record.u32At(8), 0x656D616Eu);
    EXPECT_EQ(record.u8At(12), 0);
    EXPECT_FALSE(record.ok());
    EXPECT_TRUE(r.ok());
    ByteReader past = r.readerAt(9, 12);
    EXPECT_EQ(past.size(), 0);
    EXPECT_EQ(past.u8(), 0);
    EXPECT_FALSE(r.ok());

    // Past the end, nothing of the file reaches the field: it is zeroed.
    char spoilt[5] = {'x', 'x', 'x', 'x', 'x'};
    ByteReader s(data);
    s.copyAt(16, spoilt, 5);
    EXPECT_FALSE(s.ok());
    EXPECT_EQ(QByteArray(spoilt, 5), QByteArray(5, '\0'));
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
        {"u64 over the end", 3, [](ByteReader& r) { return qint64(r.u64()); }},
        {"i64 one byte short", 0, [](ByteReader& r) { return r.i64(); }},
        {"u64 at the last bytes", 0, [](ByteReader& r) { return qint64(r.u64At(1)); }},
        {"i64 before the start", 0, [](ByteReader& r) { return r.i64At(-1); }},
        {"i64 at an overflowing place", 0, [huge](ByteReader& r) { return r.i64At(huge - 3); }},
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
