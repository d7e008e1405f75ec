// The meta tag editor's page writer and its store of typing, without the window: a value the user did not
// type is written as the page holds it, whole; a page that cannot be written stays as it was and keeps
// what was typed for it.
#include "vl/tools/MetaTagDrafts.h"

#include "tests/support/OrvelTest.h"

#include <QFileInfo>

using namespace vl;

namespace {

// `length` characters of numbered words, so that any cut or shift shows.
QString longText(const char* word, int length) {
    QString text;
    for (int i = 1; text.size() < length; ++i)
        text += QStringLiteral("%1%2 ").arg(QLatin1String(word)).arg(i);
    return text.left(length);
}

// A page in the form the writer writes its head, so that only the values changed differ.
QByteArray page(const QString& title, const QString& keywords, const QString& description) {
    return ("<html>\n<head>\n<title>" + title + "</title>\n<META NAME=\"keywords\" CONTENT=\"" + keywords +
            "\">\n<META NAME=\"description\" CONTENT=\"" + description +
            "\">\n<META NAME=\"author\" CONTENT=\"Ann\">\n</head>\n<body>text</body>\n</html>\n")
        .toLatin1();
}

class MetaTagDraftsTest : public orvel::test::OrvelTest {
protected:
    const QString m_title = longText("title", 1100);
    const QString m_description = longText("description", 1200);
};

TEST_F(MetaTagDraftsTest, ValuesNotTypedAreWrittenWholeAsThePageHoldsThem) {
    MetaTagDraft keywords;
    keywords.keywords = QStringLiteral("k1, k2, more");
    MetaTagDraft cleared;
    cleared.title = QString();
    const struct {
        const char* name;
        MetaTagDraft draft;
        QByteArray expected;
    } cases[] = {
        {"keywords typed", keywords, page(m_title, "k1, k2, more", m_description)},
        {"nothing typed", MetaTagDraft{}, page(m_title, "k1, k2", m_description)},
        // A field emptied by the user is the user's: the title goes.
        {"title emptied", cleared,
         page(m_title, "k1, k2", m_description).replace(("<title>" + m_title + "</title>\n").toLatin1(), "")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = writeFile("long.html", page(m_title, "k1, k2", m_description));
        EXPECT_EQ(MetaTagDrafts::WritePage(path, c.draft, false), "");
        EXPECT_EQ(readFile(path), c.expected);
    }
}

// Written pages leave the store; a page gone since it was typed for is named with its reason and keeps
// its typing, and nothing is made in its place.
TEST_F(MetaTagDraftsTest, APageThatCannotBeWrittenIsNamedAndKept) {
    const QString written = writeFile("long.html", page(m_title, "k1, k2", m_description));
    const QString gone = tempPath("gone.html");
    auto store = std::make_shared<MetaTagDrafts>();
    MetaTagDraft draft;
    draft.keywords = QStringLiteral("k1, k2, more");
    store->drafts.insert(written, draft);
    store->drafts.insert(gone, draft);
    store->reorder = true;

    QStringList calls;
    const QStringList skipped = store->writeKept([&calls](const QString& path, const MetaTagDraft&) { calls << path; });
    EXPECT_EQ(skipped, QStringList{gone + ": the file does not exist"});
    EXPECT_EQ(calls, QStringList{written});
    EXPECT_EQ(store->drafts.keys(), QStringList{gone});
    EXPECT_EQ(store->drafts.value(gone).keywords, "k1, k2, more");
    EXPECT_FALSE(QFileInfo::exists(gone));
    EXPECT_EQ(readFile(written), page(m_title, "k1, k2, more", m_description));
    EXPECT_TRUE(store->exitQuestion().contains(gone));
}

} // namespace
