/*
 * Checks how an email record is read from and written to a box file, comparing against bytes
 * packed by a Python script instead of the engine's own writer. Most tests build an image, put it
 * at offset 4 of the "In" box of account "Main", load it into an Email and compare fields,
 * rewritten bytes or the file left behind. The fixture's `boxes` collects the message boxes the
 * engine shows, so a test that expects several failures clears it between them. Other tests cover
 * subject prefixes, clearing, and the size cap on saving.
 */
#include "EngineTest.h"

#include "lumora/engine/Email.h"

#include <QBuffer>
#include <QFile>

using namespace lumora;

namespace {

// A full record in Python, so that the layout is checked against an independent writer.
const char* kRecordPy = R"(
def s(t):
    return struct.pack('<i', len(t)) + t + b'\0'
def record(version, hide=None, subject=b'Caf\xc3\xa9 plans'):
    b = struct.pack('<i', version) + s(b'Hello\r\nthere') + s(subject)
    b += struct.pack('<iiii', 0x41, 1, 101, -1)
    b += struct.pack('<qqq', 127000000000000000, 127000000010000000, 0)
    b += struct.pack('<i', 60)
    b += s(b'Ann') + s(b'ann@example.org') + s(b'Ann R') + s(b'reply@example.org')
    b += struct.pack('<i', 2) + s(b'Bob') + s(b'bob@example.org') + s(b'') + s(b'cy@example.org')
    b += struct.pack('<i', 1) + s(b'report.pdf') + s(b'C:\\Mail\\Attachments\\') + struct.pack('<i', 1234)
    b += s(b'Mailer 1') + s(b'From: Ann\r\n')
    if hide is not None:
        b += struct.pack('<i', hide)
    return b
)";

// Holds for images from `record()` with its default subject. Version, hideRecipients and modified
// differ between callers, so they are left to them. A failed ASSERT here ends only this helper;
// the calling test goes on.
void expectFullRecord(const Email& e) {
    EXPECT_EQ(e.body, "Hello\r\nthere");
    EXPECT_EQ(e.subject, QString::fromUtf8("Café plans"));
    EXPECT_EQ(e.suspicions, 0x41);
    EXPECT_EQ(e.received, 1);
    EXPECT_EQ(e.state, 101);
    EXPECT_EQ(e.reserved, -1);
    EXPECT_EQ(e.date, 127000000000000000LL);
    EXPECT_EQ(e.receivedTime, 127000000010000000LL);
    EXPECT_EQ(e.createdTime, 0);
    EXPECT_EQ(e.utcOffset, 60);
    EXPECT_EQ(e.senderName, "Ann");
    EXPECT_EQ(e.senderAddress, "ann@example.org");
    EXPECT_EQ(e.replyToName, "Ann R");
    EXPECT_EQ(e.replyToAddress, "reply@example.org");
    ASSERT_EQ(e.recipients.size(), 2);
    EXPECT_EQ(e.recipients[1].name, "");
    EXPECT_EQ(e.recipients[1].address, "cy@example.org");
    ASSERT_EQ(e.attachments.size(), 1);
    EXPECT_EQ(e.attachments[0].fileName, "report.pdf");
    EXPECT_EQ(e.attachments[0].folder, "C:\\Mail\\Attachments\\");
    EXPECT_EQ(e.attachments[0].size, 1234);
    EXPECT_EQ(e.mailer, "Mailer 1");
    EXPECT_EQ(e.headerText, "From: Ann\r\n");
    // 12 characters of body, CR and LF counted, plus one for the end.
    EXPECT_EQ(e.bodyCapacity, 13);
    EXPECT_EQ(e.bodyLayout.size(), 13u);
    // 10 characters plus one. The count is in characters, not UTF-8 bytes: the é takes two bytes
    // in the file, which would give 12.
    EXPECT_EQ(e.subjectLayout.size(), 11u);
}

} // namespace

class EmailTest : public AccountStoreTest {
protected:
    // The path Emails_Load() and Emails_Save() use for account "Main", so a test can place raw
    // bytes there and read back what a save did.
    QString box(const QString& stem = "In") const { return Emails_BoxPath(program, "Main", stem); }
};

TEST_F(EmailTest, AnEmptyRecordIs100BytesAndAnOldOne96) {
    const auto email = Email_Create();
    EXPECT_EQ(email->state, -1);
    EXPECT_EQ(email->utcOffset, -1);
    // An empty string takes five bytes: a zero length of four and the closing NUL. The sum is 4
    // for the version, 10 for body and subject, 44 for the fixed numbers, 20 for sender and
    // reply-to, 8 for the two counts, 10 for mailer and header text, and 4 for the hide flag: 100.
    const QByteArray expected = pythonBytes("emit(struct.pack('<i', 2000) + b'\\0\\0\\0\\0\\0' * 2 + "
                                            "struct.pack('<iiiiqqqi', 0, 0, -1, -1, 0, 0, 0, -1) + "
                                            "b'\\0\\0\\0\\0\\0' * 4 + struct.pack('<ii', 0, 0) + "
                                            "b'\\0\\0\\0\\0\\0' * 2 + struct.pack('<i', 0))");
    EXPECT_EQ(Email_Serialize(*email), expected);
    EXPECT_EQ(Emails_Save(*email, program, "Main", "In", 4), 100);
    // The old version has no hide flag at its end, hence four bytes fewer.
    email->version = kEmailOldVersion;
    EXPECT_EQ(Email_Serialize(*email).size(), 96);
}

TEST_F(EmailTest, RecordsOfBothVersionsReadAndAreWrittenBackByteForByte) {
    const QList<QByteArray> images =
        pythonImages(QString(kRecordPy) + "emit(record(1000))\nemit(record(2000, 1))\nemit(record(2000, 7))\n");
    ASSERT_EQ(images.size(), 3);
    // Version 1000 holds no flag and reads as 0; of the stored values 1 and 7, only 1 counts as
    // set.
    const int expectedHide[] = {0, 1, 0};
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        // With bytes on both sides, the record's end has to come from its own lengths and counts,
        // not from the end of the file.
        writeBytes(box(), QByteArray(4, 'x') + images[i] + "tail");
        Email e;
        // Set beforehand so that the load is seen to reset it.
        e.modified = 1;
        ASSERT_TRUE(Emails_Load(e, program, "Main", "In", 4));
        expectFullRecord(e);
        EXPECT_EQ(e.modified, 0);
        EXPECT_EQ(e.hideRecipients, expectedHide[i]);
        EXPECT_EQ(e.version, i == 0 ? 1000 : 2000);
        if (i < 2) {
            EXPECT_EQ(Email_Serialize(e), images[i]);
        } else {
            // The stray value reads as 0 and is written so.
            QByteArray fixed = images[i];
            // The flag is the last four bytes, little-endian, so clearing the lowest one turns 7
            // into 0.
            fixed[fixed.size() - 4] = 0;
            EXPECT_EQ(Email_Serialize(e), fixed);
        }
    }
    // A record of an earlier run (Windows-1252) reads the same and is written back in UTF-8.
    const QList<QByteArray> old =
        pythonImages(QString(kRecordPy) + "emit(record(1000, None, b'Caf\\xe9 plans'))\nemit(record(1000))\n");
    ASSERT_EQ(old.size(), 2);
    writeBytes(box(), QByteArray(4, 'x') + old[0] + "tail");
    Email e;
    ASSERT_TRUE(Emails_Load(e, program, "Main", "In", 4));
    expectFullRecord(e);
    // The é grows from one byte to two, so the written record is a byte longer than the one read.
    EXPECT_EQ(Email_Serialize(e), old[1]);
    EXPECT_TRUE(boxes.isEmpty());
}

TEST_F(EmailTest, SavingInsideTheFileOverwritesOnlyTheRecordsBytes) {
    const QByteArray record = pythonBytes(QString(kRecordPy) + "emit(record(2000, 0))\n");
    writeBytes(box(), "HEAD" + record + "TAIL-OF-FILE");
    Email e;
    ASSERT_TRUE(Emails_Load(e, program, "Main", "In", 4));
    // A fixed-width number, so the record keeps its length and the bytes after it must stay put.
    e.state = 102;
    e.modified = 1;
    EXPECT_EQ(Emails_Save(e, program, "Main", "In", 4), record.size());
    EXPECT_EQ(e.modified, 0);
    QByteArray expected = "HEAD" + record + "TAIL-OF-FILE";
    // The state's lowest byte: 4 for HEAD, 4 for the version, 17 for the body (4 + 12 + 1), 16 for
    // the subject (4 + 11 + 1), 8 for suspicions and received. 101 and 102 both fit in that byte.
    expected[4 + 4 + 17 + 16 + 8] = 102;
    EXPECT_EQ(readFile(box()), expected);
}

TEST_F(EmailTest, SubjectPrefixesOfRepliesAndForwards) {
    const struct {
        const char* text;
        int kind;
        const char* subject;
    } cases[] = {
        {"Plans", 0, "Plans"},
        {"Plans", 1, "Re: Plans"},
        {"re:plans", 1, "re:plans"},
        {"RE: Plans", 1, "RE: Plans"},
        {"rE:", 1, "rE:"},
        {"Re", 1, "Re: Re"},
        {"Re Plans", 1, "Re: Re Plans"},
        {"r: Plans", 1, "Re: r: Plans"},
        {"", 1, "Re: "},
        {"Plans", 2, "Fwd: Plans"},
        {"Fwd: Plans", 2, "Fwd: Fwd: Plans"},
    };
    for (const auto& c : cases) {
        Email e;
        // Kind 1 adds "Re: " unless the text already starts with "re:" in any letter case; the
        // colon is required, so "Re" becomes "Re: Re". Kind 2 adds "Fwd: " even to a text that has
        // it.
        Email_SetSubject(e, c.text, c.kind);
        EXPECT_EQ(e.subject, c.subject) << c.text << " kind " << c.kind;
        EXPECT_EQ(e.subjectLayout.size(), std::size_t(e.subject.size() + 1));
    }
}

TEST_F(EmailTest, ClearingKeepsModifiedAndEmptiesEverythingElse) {
    const QByteArray record = pythonBytes(QString(kRecordPy) + "emit(record(1000))\n");
    QBuffer buffer;
    buffer.setData(record);
    buffer.open(QIODevice::ReadOnly);
    Email e;
    ASSERT_TRUE(Email_ReadRecord(buffer, e));
    e.modified = 1;
    // The record format has no links, so one is put in by hand for the clearing to remove.
    e.bodyLinks.append({1, 2, "x"});
    Email_Clear(e);
    EXPECT_EQ(e.modified, 1);
    // Read as 1000, the email takes the current version when cleared, so it serializes to 100
    // bytes, not 96.
    EXPECT_EQ(e.version, 2000);
    EXPECT_EQ(e.state, -1);
    EXPECT_TRUE(e.body.isEmpty() && e.recipients.isEmpty() && e.attachments.isEmpty() && e.bodyLinks.isEmpty());
    EXPECT_EQ(e.date, 0);
    EXPECT_EQ(Email_Serialize(e).size(), 100);
}

// A damaged record reads as corrupt: a bad version, a length or count past the file's end, or a
// record cut short.
TEST_F(EmailTest, DamagedRecordsReadAsCorruptAndNeverAsAMessage) {
    // In order: an unknown version, a huge and a negative body length, a cut inside the header
    // text, a huge and a negative recipient count, and no record at all. The search for the count
    // includes Bob's length and name, so that no other 2 in the record matches.
    const QList<QByteArray> images = pythonImages(QString(kRecordPy) + R"(
good = record(2000, 0)
emit(struct.pack('<i', 3000) + good[4:])
emit(good[:4] + struct.pack('<i', 0x7fffff00) + good[8:])
emit(good[:4] + struct.pack('<i', -5) + good[8:])
emit(good[:-10])
i = good.index(struct.pack('<i', 2) + struct.pack('<i', 3) + b'Bob')
emit(good[:i] + struct.pack('<i', 0x10000000) + good[i + 4:])
emit(good[:i] + struct.pack('<i', -1) + good[i + 4:])
emit(b'')
)");
    ASSERT_EQ(images.size(), 7);
    for (int i = 0; i < images.size(); ++i) {
        SCOPED_TRACE(i);
        writeBytes(box(), QByteArray(4, '\0') + images[i]);
        Email e;
        EXPECT_FALSE(Emails_Load(e, program, "Main", "In", 4));
        EXPECT_EQ(e.state, -1);
        EXPECT_TRUE(e.body.isEmpty() && e.recipients.isEmpty());
        ASSERT_EQ(boxes.size(), 1);
        EXPECT_EQ(boxes[0].title, "Lumora Email");
        EXPECT_EQ(boxes[0].text, "Sorry, but the email database file has become corrupted.\nThis is a serious "
                                 "problem. Please contact:\n\nsupport@lumora-email.example");
        boxes.clear();
    }
    Email e;
    // An offset far past the file's end is reported like damage, with one box.
    EXPECT_FALSE(Emails_Load(e, program, "Main", "In", 1 << 30));
    EXPECT_EQ(boxes.size(), 1);
}

// A record cut after any of its bytes, at the end of its file or in memory, reads as corrupt and nothing of
// it as a message; the file stays as it was.
TEST_F(EmailTest, ARecordCutAfterAnyByteReadsAsCorrupt) {
    const QByteArray good = pythonBytes(QString(kRecordPy) + "emit(record(2000, 1))\n");
    // Stops short of the whole record of 278 bytes. A cut at 274 leaves every field of a version
    // 1000 record, yet it must fail, since its version 2000 calls for the flag.
    for (qsizetype cut = 0; cut < good.size(); ++cut) {
        SCOPED_TRACE(cut);
        const QByteArray file = "HEAD" + good.left(cut);
        writeBytes(box(), file);
        Email e;
        EXPECT_FALSE(Emails_Load(e, program, "Main", "In", 4));
        EXPECT_TRUE(e.body.isEmpty() && e.subject.isEmpty() && e.recipients.isEmpty() && e.attachments.isEmpty());
        EXPECT_EQ(boxes.size(), 1);
        boxes.clear();
        EXPECT_EQ(readFile(box()), file);

        QBuffer buffer;
        buffer.setData(good.left(cut));
        buffer.open(QIODevice::ReadOnly);
        // Reading from memory shows no box; one left here would make the next pass count two.
        EXPECT_FALSE(Email_ReadRecord(buffer, e));
        EXPECT_TRUE(e.body.isEmpty() && e.recipients.isEmpty());
    }
}

// Records read one after another through one open file: each leaves the file at the next.
TEST_F(EmailTest, RecordsReadOneAfterAnotherThroughOneFile) {
    const QList<QByteArray> images = pythonImages(QString(kRecordPy) + "emit(record(1000))\nemit(record(2000, 1))\n");
    ASSERT_EQ(images.size(), 2);
    writeBytes(box(), "HEAD" + images[0] + images[1]);
    QFile file(box());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    ASSERT_TRUE(file.seek(4));
    Email e;
    ASSERT_TRUE(Email_ReadRecord(file, e));
    EXPECT_EQ(e.version, 1000);
    EXPECT_EQ(file.pos(), 4 + images[0].size());
    // The same Email is used again, so the second read must replace the first one's recipients and
    // attachments, not add to them.
    ASSERT_TRUE(Email_ReadRecord(file, e));
    expectFullRecord(e);
    EXPECT_EQ(e.hideRecipients, 1);
    EXPECT_TRUE(file.atEnd());
    EXPECT_FALSE(Email_ReadRecord(file, e));
}

TEST_F(EmailTest, AMissingFileOrAnUnwritableOneShowsItsBoxWithThePath) {
    Email e;
    EXPECT_FALSE(Emails_Load(e, program, "Main", "Nothing", 4));
    ASSERT_EQ(boxes.size(), 1);
    EXPECT_EQ(boxes[0].title, "Emails_Load() couldn't find:");
    EXPECT_EQ(boxes[0].text, box("Nothing"));
    boxes.clear();

    e.modified = 1;
    EXPECT_EQ(Emails_Save(e, program, "NoSuchAccount", "In", 4), 0);
    ASSERT_EQ(boxes.size(), 1);
    EXPECT_EQ(boxes[0].title, "Emails_Save() couldn't save:");
    // A failed save leaves the email marked as modified, so the change still counts as unsaved.
    EXPECT_EQ(e.modified, 1);
    boxes.clear();
    // A stem that would leave the account's folder names no file.
    EXPECT_EQ(Emails_Save(e, program, "Main", "../Escape", 4), 0);
    EXPECT_FALSE(QFile::exists(program + "/Accounts/Escape.box"));
}

// A text past the cap of what a record may hold is refused on saving, as it would be on reading.
TEST_F(EmailTest, AnEmailTooLargeToReadBackIsNotWritten) {
    Email e;
    Email_Clear(e);
    // One byte past the cap: each 'h' is a single byte in UTF-8, so characters and bytes agree.
    e.headerText = QString(kMaxEmailTextBytes + 1, 'h');
    EXPECT_FALSE(Email_FitsRecord(e));
    EXPECT_EQ(Emails_Save(e, program, "Main", "In", 4), 0);
    EXPECT_EQ(boxes.size(), 1);
    EXPECT_EQ(readFile(box()).size(), 0);
    // The cap itself is still allowed.
    e.headerText.resize(kMaxEmailTextBytes);
    EXPECT_TRUE(Email_FitsRecord(e));
}
