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

// A page whose head holds `lines` in the writer's own layout, so that only what the writer changes differs.
QByteArray headPage(const QList<QByteArray>& lines) {
    QByteArray text = "<html>\n<head>\n";
    for (const QByteArray& line : lines)
        text += line + "\n";
    return text + "</head>\n<body>text</body>\n</html>\n";
}

// The reader drops quotes, "&nbsp;" and line breaks and decodes some entities: a field the user did not
// change goes back as the page spelled it, byte for byte; only a changed one is written from the typing.
TEST_F(MetaTagDraftsTest, AFieldNotChangedKeepsThePagesOwnText) {
    const QByteArray title = "<title>He said \"hi\"&nbsp;there &amp; caf&eacute;\n  'next' line</title>";
    const QByteArray utf8Title = "<title>Caf\xC3\xA9 \"Noir\"&nbsp;&#8211; &AMP; co</title>";
    const QByteArray description =
        "<META NAME=\"description\" CONTENT='Say \"cheese\" &amp; &#34;smile&#34; &lt;b&gt;\n&copy; 2026'>";
    const QByteArray keywords = "<META NAME=\"keywords\" CONTENT=\"k1, k2\">";
    const QByteArray keywordsTyped = "<META NAME=\"keywords\" CONTENT=\"k1, k2, more\">";
    MetaTagDraft keywordsDraft;
    keywordsDraft.keywords = QStringLiteral("k1, k2, more");
    MetaTagDraft titleDraft;
    titleDraft.title = QStringLiteral("Tom & \"Jerry\" <3");
    const struct {
        const char* name;
        QByteArray page;
        MetaTagDraft draft;
        QByteArray expected;
    } cases[] = {
        {"keywords changed", headPage({title, keywords, description}), keywordsDraft,
         headPage({title, keywordsTyped, description})},
        {"keywords added", headPage({title, description}), keywordsDraft,
         headPage({"<META NAME=\"Keywords\" CONTENT=\"k1, k2, more\">", title, description})},
        {"UTF-8 title", headPage({utf8Title, keywords, description}), keywordsDraft,
         headPage({utf8Title, keywordsTyped, description})},
        {"title changed", headPage({title, keywords, description}), titleDraft,
         headPage({"<title>Tom &amp; \"Jerry\" &lt;3</title>", keywords, description})},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = writeFile("spelled.html", c.page);
        EXPECT_EQ(MetaTagDrafts::WritePage(path, c.draft, false), "");
        EXPECT_EQ(readFile(path).toStdString(), c.expected.toStdString());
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
