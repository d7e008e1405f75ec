#include "vl/submission/modEngineBuilder.h"

#include "platform/TextFile.h"
#include "tests/support/OrvelTest.h"
#include "vl/foundation/modLog.h"

#include <QFile>

using namespace vl;

namespace {

class EngineBuilderForm : public orvel::test::OrvelTest {
protected:
    static QString fixture(const char* name) {
        QFile file(QStringLiteral(ORVEL_TEST_DATA_DIR "/") + QLatin1String(name));
        EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << name;
        return QString::fromLatin1(file.readAll());
    }
    static QString errorLog() {
        CloseLogs();
        return platform::readTextFile(ErrorLogPath());
    }
};

using Rows = QList<std::pair<QString, QString>>;

Rows rowsOf(const FieldList& list) {
    Rows rows;
    for (const FieldRow& row : list.rows())
        rows.append({row.Text, row.Value});
    return rows;
}

} // namespace

// Two forms: the source text holds each form's elements pass by pass (input, textarea, select), a select
// line keeps the character after its closing tag, and every form ends with the line of equals signs.
TEST_F(EngineBuilderForm, PageWithTwoFormsGivesTheSourceText) {
    EXPECT_EQ(getDataFromHTML(fixture("addurl.htm")), fixture("addurl.source.txt"));
}

// Get Fields on that text: method and action from the first form, one row per name (radio buttons give
// one), placeholders by name, a hidden field's value, and the input behind the select line passed over.
TEST_F(EngineBuilderForm, SourceTextGivesTheFieldRows) {
    const FormFields form = getFields(fixture("addurl.source.txt"));
    EXPECT_TRUE(form.Complete);
    EXPECT_TRUE(form.FormFound);
    EXPECT_EQ(form.Method, "POST");
    EXPECT_EQ(form.Action, "http://engine.example/cgi-bin/add.cgi");
    const Rows expected = {
        {"URL", "<URL>"},
        {"Comment", "<DESCRIPTION>"},
        {"section", "<CATEGORY>"},
        {"mode", ""},
        {"Email", "<EMAIL>"},
        {"e-mail", ""},
        {"go", ""},
        {"notes", ""},
        {"keywords", "<KEYWORD>"},
        {"lang", "en"},
    };
    EXPECT_EQ(rowsOf(form.Fields), expected);
    for (const FieldRow& row : form.Fields.rows())
        EXPECT_EQ(row.Key, row.Text);
}

// A form tag without attributes: no "<form " to cut at, so the source is the whole page, and Get Fields
// still lists what follows the "<form"; without a method attribute the method is GET.
TEST_F(EngineBuilderForm, FormWithoutAttributes) {
    const QString page = "<p>x</p><form><input type=\"text\" name=\"Title\"><select name=\"Zip\"></select></form>";
    EXPECT_EQ(getDataFromHTML(page), page);
    const FormFields form = getFields(page);
    EXPECT_TRUE(form.FormFound);
    EXPECT_EQ(form.Method, "GET");
    EXPECT_EQ(form.Action, "");
    EXPECT_EQ(rowsOf(form.Fields), (Rows{{"Title", "<TITLE>"}, {"Zip", "<POSTCODE>"}}));
}

// A form without "</form>" runs to the page's end; an input without ">" is passed over.
TEST_F(EngineBuilderForm, UnclosedFormRunsToTheEnd) {
    const QString page = "<form action=\"http://a/b\"><input name=\"url\"><input name=\"x\"";
    EXPECT_EQ(getDataFromHTML(page), "<form action=\"http://a/b\">\r\n<input name=\"url\">\r\n"
                                     "=============================\r\n");
}

TEST_F(EngineBuilderForm, EmptySourceGivesNoRows) {
    const FormFields form = getFields(QString());
    EXPECT_FALSE(form.FormFound);
    EXPECT_TRUE(form.Fields.isEmpty());
    EXPECT_TRUE(form.Complete);
}

// A "<" with no ">" after it ends the parse as a failure; the rows read before it stay.
TEST_F(EngineBuilderForm, UnclosedTagFailsAndKeepsEarlierRows) {
    const FormFields form = getFields("<form action=\"http://x/\">\r\n<input name=\"ab\">\r\n<input name=\"cd\"");
    EXPECT_FALSE(form.Complete);
    EXPECT_EQ(rowsOf(form.Fields), (Rows{{"ab", ""}}));
    EXPECT_TRUE(errorLog().startsWith("GetFields_Error: ")) << errorLog().toStdString();
}

TEST_F(EngineBuilderForm, GetFieldValueRules) {
    struct Case {
        const char* tag;
        const char* word;
        const char* value;
    };
    const Case cases[] = {
        {"input name=\"email\">", "name", "email"},
        {"input NAME=\"a\">", "name", "a"},                        // one quoted character
        {"input name=\"\" value=\"x\">", "name", "\" value="},     // an empty quoted name runs to the next quote
        {"input name=ab>", "name", "ab"},                          // unquoted, ended by the tag's end
        {"input name=ab size=3>", "name", "ab"},                   // unquoted, ended by a blank
        {"input name=a>", "name", ""},                             // one unquoted character is too short
        {"input name=email value=\"x\">", "name", "email value="}, // a later quote ends it
        {"input fullname=\"x\" name=\"y\">", "name", "x"},         // the word inside a longer one counts
        {"input type=text>", "name", ""},
        {"input name>", "name", ""},
        {"input name=\"x\r\n\">", "name", "x"},
        {"form method=post action=/add.cgi>", "ACTION", "/add.cgi"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(getFieldValue(c.tag, c.word), c.value) << c.tag;
}

TEST_F(EngineBuilderForm, FieldValueByName) {
    struct Case {
        const char* name;
        const char* tag;
        const char* value;
    };
    const Case cases[] = {
        {"TITLE", "input name=TITLE>", "<TITLE>"},
        {"Contact Email", "input type=hidden name=\"Contact Email\" value=\"me\">", "<EMAIL>"},
        {"zipcode", "input>", "<POSTCODE>"},
        {"Suburb", "input>", "<CITY>"},
        {"descr", "input>", "<DESCRIPTION>"},
        {"telephone", "input>", "<PHONE>"},
        {"Address", "input>", "<ADDRESS>"},
        {"titles", "input name=titles>", ""}, // compared whole
        {"sid", "input type=HIDDEN name=sid value=\"42\">", "42"},
        {"sid", "input type=text name=sid value=\"42\">", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(fieldValueFor(c.name, c.tag), c.value) << c.name;
}

TEST_F(EngineBuilderForm, QueryTemplateFromRows) {
    FieldList list;
    list.addItem("first", "a b");
    list.addItem("url", "<URL>");
    list.addItem("third", "x&y=z");
    EXPECT_EQ(BuildQuery(list.rows()), "first=a%20b&url=<URL>&third=x%26y%3Dz");
    EXPECT_EQ(BuildQuery({}), "");
}

// Saved rows read back the same, the last pair as the others; a repeated name keeps its first value.
TEST_F(EngineBuilderForm, QueryTemplateRoundTrips) {
    FieldList list;
    list.addItem("site name", "My site: \"good\" (1)");
    list.addItem("email", "<EMAIL>");
    list.addItem("tail", "a=b&c");
    const QString query = BuildQuery(list.rows());
    EXPECT_EQ(rowsOf(setQueryData(query)), rowsOf(list));

    EXPECT_EQ(rowsOf(setQueryData("a=1&b&a=2&c=")), (Rows{{"a", "1"}, {"c", ""}}));
    EXPECT_TRUE(setQueryData(QString()).isEmpty());
}

TEST_F(EngineBuilderForm, OverlongQueryTemplateIsRefused) {
    EXPECT_TRUE(setQueryData("a=" + QString(32766, u'x')).isEmpty());
    EXPECT_TRUE(errorLog().startsWith("setQueryData_Error: "));
    EXPECT_EQ(setQueryData("a=" + QString(32765, u'x')).count(), 1);
}

// Forms without "</form>": each reaches to the next form, so every input is copied once, and a page of
// many of them is read in one pass (copying each later input again for every form took minutes).
TEST_F(EngineBuilderForm, UnclosedFormsReachToTheNextForm) {
    EXPECT_EQ(getDataFromHTML("<form a><input x><form b><input y>"),
              "<form a>\r\n<input x>\r\n=============================\r\n"
              "<form b>\r\n<input y>\r\n=============================\r\n");
    // A later form's "</form>" still closes an earlier form, which then holds the later one.
    EXPECT_EQ(getDataFromHTML("<form a><input x><form b><input y></form><input z>"),
              "<form a>\r\n<input x>\r\n<input y>\r\n=============================\r\n");

    const QString piece = "<form ><input>";
    const QString block = "<form >\r\n<input>\r\n=============================\r\n";
    const int count = 160 * 1024 / int(piece.size());
    EXPECT_EQ(getDataFromHTML(piece.repeated(count)), block.repeated(count));
}

// Elements whose end never comes are searched for once, not once per element; what comes before stays.
TEST_F(EngineBuilderForm, UnendedElementsOfALargePageAreReadInOnePass) {
    const int count = 40000;
    const struct { QString element; } cases[] = {{"<input"}, {"<textarea>"}, {"<select>"}};
    for (const auto& c : cases) {
        const QString page = "<form ><input a>" + c.element.repeated(count);
        EXPECT_EQ(getDataFromHTML(page), "<form >\r\n<input a>\r\n=============================\r\n")
            << c.element.toStdString();
    }
}

// A page with tens of thousands of fields: one row per name, the first of a name kept.
TEST_F(EngineBuilderForm, ManyFieldsGiveOneRowPerName) {
    const int count = 80000;
    QString source = "<form action=\"/add\">";
    for (int i = 0; i < count; ++i)
        source += QStringLiteral("<input name=\"f%1\" value=\"v\">").arg(i);
    source += "<input name=\"f7\" type=\"hidden\" value=\"late\"></form>";
    const FormFields form = getFields(source);
    EXPECT_TRUE(form.Complete);
    ASSERT_EQ(form.Fields.count(), count);
    EXPECT_EQ(form.Fields.rows()[7].Key, "f7");
    EXPECT_EQ(form.Fields.rows()[7].Value, "");
    EXPECT_EQ(form.Fields.rows().last().Key, QStringLiteral("f%1").arg(count - 1));
    EXPECT_TRUE(form.Fields.contains("f79999"));
    EXPECT_FALSE(form.Fields.contains("F7")) << "names are compared as written";
}
