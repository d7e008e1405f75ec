#include "lumora/engine/AddressList.h"

#include <gtest/gtest.h>

using namespace lumora;

namespace {

QStringList entries(const QString& text) {
    QStringList out;
    for (const MailAddress& a : AddressList_Parse(text))
        out << a.name + " | " + a.address;
    return out;
}

} // namespace

TEST(AddressListTest, ListsAsPeopleTypeThem) {
    struct Case {
        QString text;
        QStringList parsed;
    } cases[] = {
        // A quoted name keeps its comma and its accented letter: one entry, not a recipient "Doe.
        {QString::fromUtf8("\"Doe, Jané\" <jane@example.org>"), {QString::fromUtf8("Doe, Jané | jane@example.org")}},
        {QString::fromUtf8("\"Doe, Jané\" <jane@example.org>, bob@example.org"),
         {QString::fromUtf8("Doe, Jané | jane@example.org"), "bob@example.org | bob@example.org"}},
        {"Joe <joe@x.example>; <ann@y.example>,, ", {"Joe | joe@x.example", "ann@y.example | ann@y.example"}},
        {"\"Ann \\\"Q\\\" Lee\" <ann@x.example>", {"Ann \"Q\" Lee | ann@x.example"}},
        {"ann@x.example (Ann, at work)", {"Ann, at work | ann@x.example"}},
        {"Friends: ann@x.example, bob@x.example;", {"ann@x.example | ann@x.example", "bob@x.example | bob@x.example"}},
        // As typed before: a name in words before a bare address.
        {"Jane Doe jane@x.example", {"Jane Doe | jane@x.example"}},
        // What is no address stays an entry, for the caller to refuse.
        {"plain, \"Doe", {"plain | plain", "\"Doe | \"Doe"}},
        {"", {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(entries(c.text), c.parsed) << c.text.toStdString();
}

TEST(AddressListTest, SendableAddresses) {
    for (const char* good : {"a@b", "jane.doe+list@example.org", "o'neil@x.example"})
        EXPECT_TRUE(Address_IsSendable(QString::fromLatin1(good))) << good;
    for (const char* bad : {"", "plain", "\"Doe", "@x.example", "a@", "a b@x.example", "a@x.example>", "<a@x.example",
                            "a,b@x.example", "a@x.example\r\nRCPT TO:<e@x"})
        EXPECT_FALSE(Address_IsSendable(QString::fromLatin1(bad))) << bad;
}

TEST(AddressListTest, ReplyThreadsUnderTheOriginal) {
    struct Case {
        QString header, fields;
    } cases[] = {
        {"From: a@x\r\nMessage-ID: <m1@x>\r\n", "In-Reply-To: <m1@x>\r\nReferences: <m1@x>\r\n"},
        {"message-id:\r\n  <m2@x>\r\nReferences: <r1@x>\r\n\t<r2@x>\r\nIn-Reply-To: <r2@x>\r\n",
         "In-Reply-To: <m2@x>\r\nReferences: <r1@x> <r2@x> <m2@x>\r\n"},
        // Without References, the one id it answered stands before it.
        {"In-Reply-To: <p@x> (Ann's note)\r\nMessage-ID: <m3@x>\r\n",
         "In-Reply-To: <m3@x>\r\nReferences: <p@x> <m3@x>\r\n"},
        // Ids with blanks or junk are left out; no Message-ID, no thread.
        {"Message-ID: <m4@x>\r\nReferences: <bad id@x> <ok@x>\r\n",
         "In-Reply-To: <m4@x>\r\nReferences: <ok@x> <m4@x>\r\n"},
        {"Message-ID: no id\r\nReferences: <r@x>\r\n", ""},
        {"", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Thread_ReplyFields(c.header), c.fields) << c.header.toStdString();

    // A long thread keeps its first reference and the newest ones, in lines of at most 76 characters.
    QString refs = "References:";
    for (int i = 0; i < 40; ++i)
        refs += QStringLiteral(" <ref%1.abcdefghij@lists.example.org>").arg(i);
    const QString fields = Thread_ReplyFields(refs + "\r\nMessage-ID: <last@x>\r\n");
    const QStringList ids = Thread_MessageIds(HeaderBlock_FieldValue(fields, u"References"));
    ASSERT_EQ(ids.size(), 20);
    EXPECT_EQ(ids.first(), "<ref0.abcdefghij@lists.example.org>");
    EXPECT_EQ(ids[1], "<ref22.abcdefghij@lists.example.org>");
    EXPECT_EQ(ids.last(), "<last@x>");
    for (const QString& line : fields.split("\r\n"))
        EXPECT_LE(line.size(), 76) << line.toStdString();
    // What a draft carries goes out as it came, and lines that are no thread field stay behind.
    EXPECT_EQ(Thread_OutgoingFields(fields), fields);
    EXPECT_EQ(Thread_OutgoingFields(u"In-Reply-To: <a@x>\r\nBcc: evil@x\r\nReferences: <a@x>\r\n"),
              "In-Reply-To: <a@x>\r\nReferences: <a@x>\r\n");
}
