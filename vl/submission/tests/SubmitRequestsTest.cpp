/*
 * Checks how an engine's query template is filled with profile data and turned into a GET or POST
 * request. Profile values are encoded first, then ReplaceField puts them into the template, while
 * the page address goes in only when CreatesubmitData builds the request. AddQuery stores a filled
 * template under the engine's name, and CreatesubmitData needs that stored text. The engine list
 * is global, so the fixture clears it before and after every test, and tests that look engines up
 * by name create it themselves.
 */
#include "vl/submission/SubmitRequests.h"

#include "platform/Text.h"
#include "tests/support/OrvelTest.h"
#include "vl/foundation/modGlobals.h"
#include "vl/foundation/modLog.h"
#include "vl/projects/clsProfile.h"

#include <QFile>
#include <QFileInfo>

using namespace vl;

namespace {

// Every UTF-8 byte as "%XX": what an engine must receive for a value.
QString hexBytes(const QString& text) {
    QString out;
    // The cast to unsigned char matters where char is signed, since byte C3 would otherwise be
    // formatted as a negative number. Width 2 with "0" as filler keeps small bytes at two digits,
    // so a carriage return gives "%0D" and not "%D".
    for (const char byte : platform::text::encode(text))
        out += QStringLiteral("%%1").arg(static_cast<unsigned char>(byte), 2, 16, QLatin1Char('0')).toUpper();
    return out;
}

// Gives an engine of an ordinary type whose AddURL is a web address and not the name of another
// engine, so its own template is used. Length limits keep their defaults, which do not cut
// anything.
clsEngines engine(const QString& name, const QString& query) {
    clsEngines e;
    e.Name = name;
    e.AddURL = QStringLiteral("http://add.example/") + name;
    e.Action = QStringLiteral("http://form.example/") + name;
    e.Query = query;
    e.EngineType = QStringLiteral("Eng");
    return e;
}

class SubmitRequestsTest : public orvel::test::OrvelTest {
protected:
    void SetUp() override {
        OrvelTest::SetUp();
        // The list outlives a single test, so engines left over from an earlier one could
        // otherwise be found by name.
        colEngines().reset();
        m_profile.ContactName = QStringLiteral("Ann Lee Smith");
        m_profile.Email = QStringLiteral("ann@example.org");
        m_profile.Title = QStringLiteral("Caf\u00e9 Ol\u00e9 \u2013 fresh bread");
        m_profile.Company = QStringLiteral("M\u00fcller & S\u00f6hne");
        m_profile.Keywords = QStringLiteral("bread,cakes");
        m_profile.Description = QStringLiteral("Fresh\r\nbread");
        m_profile.Password = QStringLiteral("s3cr\u20act");
        m_profile.City = QStringLiteral("Check \u2713");
        m_profile.Country = QStringLiteral("United Kingdom");
        m_profile.Category = QStringLiteral("Business");
        m_profile.MainCategory = QStringLiteral("Arts");
    }
    void TearDown() override {
        colEngines().reset();
        CloseLogs();
        OrvelTest::TearDown();
    }
    // Encodes the profile anew on every call, so a test may change m_profile between calls and see
    // the change. Encoding must come first, because ReplaceField works with the values prepared
    // there.
    QString fill(const clsEngines& e) {
        m_requests.EncodeProfileInfo(m_profile);
        return m_requests.ReplaceField(m_profile, e);
    }

    clsProfile m_profile;
    SubmitRequests m_requests;
};

TEST_F(SubmitRequestsTest, EveryByteOfEveryValueIsPercentEncoded) {
    const QString query = fill(engine("E", "t=<title>&d=<description>&pw=<password>&city=<city>&mail=<email>"));
    // Letters and digits too; the UTF-8 bytes beyond ASCII (c3 a9, e2 80 93 en dash, e2 82 ac euro,
    // e2 9c 93 check mark); CR LF.
    EXPECT_EQ(query, QStringLiteral("t=%43%61%66%C3%A9%20%4F%6C%C3%A9%20%E2%80%93%20%66%72%65%73%68%20%62%72%65%61%64"
                                    "&d=%46%72%65%73%68%0D%0A%62%72%65%61%64"
                                    "&pw=%73%33%63%72%E2%82%AC%74"
                                    "&city=%43%68%65%63%6B%20%E2%9C%93"
                                    "&mail=%61%6E%6E%40%65%78%61%6D%70%6C%65%2E%6F%72%67"));
}

TEST_F(SubmitRequestsTest, ContactNameParts) {
    // The first name ends at the first blank and the last name starts after the last one. "Ann Lee
    // Smith" gives "Ann" and "Smith", dropping the middle part, while a name without a blank
    // serves as both.
    const struct {
        QString name, first, last;
    } cases[] = {
        {"Ann Lee Smith", "Ann", "Smith"},
        {"Ann", "Ann", "Ann"},
        {" Ann Lee ", "", ""}, // not trimmed: the parts before the first and after the last blank are empty
        {"", "", ""},
    };
    for (const auto& c : cases) {
        m_profile.ContactName = c.name;
        // The "|" separators belong to the template and stay unencoded, since only the inserted
        // values are turned into "%XX".
        EXPECT_EQ(fill(engine("E", "<name>|<fullname>|<firstname>|<lastname>")),
                  hexBytes(c.name) + "|" + hexBytes(c.name) + "|" + hexBytes(c.first) + "|" + hexBytes(c.last))
            << c.name.toStdString();
    }
}

TEST_F(SubmitRequestsTest, TitleIsCutToTheEngineLimit) {
    const QString longTitle = QString(70, QLatin1Char('T'));
    const struct {
        QString title, type, category;
        int maxTitle;
        QString expected;
    } cases[] = {
        {"Short title", "Eng", "Y", 0, "Short title"},
        {longTitle, "Eng", "Y", 0, longTitle},
        {longTitle, "FFA", "F", 0, longTitle.left(60)},
        {longTitle, "ffa", "F", -1, longTitle.left(60)},
        {longTitle, "FFA", "F", 65, longTitle.left(65)},
        {"Short title", "Eng", "Y", 5, "Short"},
        {"ignored", "Eng", "c", 0, m_profile.Company}, // category kind C: the company
        {"ignored", "Eng", "C", 3, m_profile.Company.left(3)},
        // Counted in characters, none cut apart: emoji, CJK beyond the Basic Multilingual Plane, a combining mark.
        {"a" + QStringLiteral(u"😀").repeated(5), "Eng", "Y", 3, "a" + QStringLiteral(u"😀").repeated(2)},
        {QStringLiteral(u"\U00020000").repeated(70), "FFA", "F", 0, QStringLiteral(u"\U00020000").repeated(60)},
        {QStringLiteral(u"abcde\u0301f"), "Eng", "Y", 5, "abcd"},
    };
    for (const auto& c : cases) {
        m_profile.Title = c.title;
        // The three spellings of the placeholder must give the same value, so matching ignores
        // case.
        clsEngines e = engine("E", "a=<title>&b=<TITLE>&c=<Title>");
        e.EngineType = c.type;
        e.Category = c.category;
        e.MaxTitle = c.maxTitle;
        // The limit applies to the plain text before encoding: "Short" is 5 characters long
        // although it takes 15 once encoded.
        const QString v = hexBytes(c.expected);
        EXPECT_EQ(fill(e), "a=" + v + "&b=" + v + "&c=" + v) << c.title.toStdString() << " " << c.maxTitle;
    }
}

TEST_F(SubmitRequestsTest, KeywordsAndDescriptionAreCutToTheirLimits) {
    clsEngines e = engine("E", "k=<keyword>&d=<description>");
    // CR and LF count as one character each, so a limit of 7 keeps "Fresh" and its line break.
    // Zero and negative limits leave the text whole.
    e.MaxKeywords = 5;
    e.MaxDescriptions = 7;
    EXPECT_EQ(fill(e), "k=" + hexBytes("bread") + "&d=" + hexBytes("Fresh\r\n"));
    e.MaxKeywords = 0;
    e.MaxDescriptions = -3;
    EXPECT_EQ(fill(e), "k=" + hexBytes("bread,cakes") + "&d=" + hexBytes("Fresh\r\nbread"));
}

TEST_F(SubmitRequestsTest, CategoryValues) {
    // The data is a row of "name=value>" entries, and the value found is encoded like any other:
    // 12 becomes "%31%32". Which category fills <category> depends on the query, because a
    // sub-category placeholder next to it takes over the profile's category and leaves the main
    // one for <category>.
    const struct {
        QString data, category, main, query, expected;
    } cases[] = {
        {"Arts=12>Business=34>", "Business", "Arts", "c=<category>", "c=%33%34"},
        // Not found: the main category instead.
        {"Arts=12>Business=34>", "Cooking", "Arts", "c=<category>", "c=%31%32"},
        // With a sub-category: the category's value (or the "Other" entry) there, the main one in <category>.
        {"Arts=12>Business=34>Other=99>", "Cooking", "Arts", "s=<subcategory>&t=<Sub-Category>&c=<category>",
         "s=%39%39&t=%39%39&c=%31%32"},
        {"Arts=12>Business=34>", "Business", "Arts", "s=<SUBCATEGORY>&c=<category>", "s=%33%34&c=%31%32"},
        // A sub-category placeholder alone stays as it is.
        {"Arts=12>", "Arts", "Arts", "s=<subcategory>", "s=<subcategory>"},
        // A substring finds the entry; blanks around the value go.
        {"Arts = 12 >Business=34>", "art", "", "c=<category>", "c=%31%32"},
        // Neither the category, the main category nor "Other": empty.
        {"Arts=12>", "Cooking", "Sports", "c=<category>", "c="},
        // The last entry without a closing ">".
        {"Arts=12>Business=34", "Business", "", "c=<category>", "c=%33%34"},
    };
    for (const auto& c : cases) {
        clsEngines e = engine("E", c.query);
        // The engine brings the list of values and the profile brings the names to look up, so
        // both are set before each fill.
        e.CategoryData = c.data;
        m_profile.Category = c.category;
        m_profile.MainCategory = c.main;
        EXPECT_EQ(fill(e), c.expected) << c.data.toStdString() << " / " << c.query.toStdString();
    }
}

TEST_F(SubmitRequestsTest, FindValue) {
    // The return value tells whether the sought name itself was found. "Cooking" with the default
    // "Other" returns false and still delivers 99, so a caller must not take false to mean an
    // empty value.
    const struct {
        QString data, sought, defaultKey;
        bool result;
        QString value;
    } cases[] = {
        {"Arts=12>Business=34>", "business", "Other", true, "34"},
        {"Arts=12>Business=34>", "Art", "", true, "12"},
        {"Arts=12>Business=34>", "", "", true, "12"}, // empty: found at the start
        {"", "", "", false, ""},
        {"Arts=12>Other=99>", "Cooking", "Other", false, "99"},
        {"Arts=12>", "Cooking", "", false, ""},
        {"Arts=12>", "Cooking", "Other", false, ""},
    };
    for (const auto& c : cases) {
        // The preset text shows that the output is overwritten even when nothing is found, so an
        // old value cannot survive a failed search.
        QString value = "stale";
        EXPECT_EQ(SubmitRequests::FindValue(c.data, c.sought, value, ">", c.defaultKey), c.result)
            << c.data.toStdString() << " " << c.sought.toStdString();
        EXPECT_EQ(value, c.value) << c.data.toStdString() << " " << c.sought.toStdString();
    }
}

TEST_F(SubmitRequestsTest, ContactFieldsCountryCodeAndNospamAddress) {
    QFile ovs(ProgramFolder() + "country.ovs");
    ASSERT_TRUE(ovs.open(QIODevice::WriteOnly));
    // Each line maps a country name to its code. "United Kingdom" leads to "UK", which is encoded
    // as "%55%4B".
    ovs.write("[Country Name]\r\nUnited States=US\r\nUnited Kingdom=UK\r\n");
    ovs.close();
    m_profile.Address = "1 High St";
    m_profile.Postcode = "AB1 2CD";
    m_profile.State = "Kent";
    m_profile.Phone = "+44 1";
    m_profile.Fax = "-";
    m_profile.Language = "English";
    // With this flag set the address gets "nospam" in front, here even for an engine that is not
    // of type FFA.
    m_profile.BlockFFA = 1;
    const QString query =
        fill(engine("E", "<email>|<company>|<address>|<city>|<postcode>|<state>|<country>|<countrycode>|<phone>|"
                         "<fax>|<language>|<entryby>|<entryurl>|<webtype>|<url>|<unknown>"));
    // The list follows the order of the placeholders in the query, so the two must be changed
    // together. <entryby> and <entryurl> become empty, whereas <url> stays because the page
    // address is filled in only when the request is built.
    EXPECT_EQ(query, QStringList({hexBytes("nospamann@example.org"), hexBytes(m_profile.Company), hexBytes("1 High St"),
                                  hexBytes(m_profile.City), hexBytes("AB1 2CD"), hexBytes("Kent"),
                                  hexBytes("United Kingdom"), "%55%4B", hexBytes("+44 1"), "%2D", hexBytes("English"),
                                  "", "", "<webtype>", "<url>", "<unknown>"})
                         .join('|'));

    // A country that the file does not list gives an empty code, not the placeholder and not the
    // country's name.
    m_profile.Country = "Atlantis";
    EXPECT_EQ(fill(engine("E", "<countrycode>")), "");
}

TEST_F(SubmitRequestsTest, RequestForGetAndPost) {
    auto& engines = colEngines();
    engines.emplace();
    // Only "POST", in any case, sends the text as post data and leaves the action's address
    // unchanged. Every other method here, even an empty one or "PUT", appends "?" and the text to
    // the address.
    const struct {
        QString method, action, query;
        QString url, postData;
    } cases[] = {
        {"POST", "http://f.example/add", "u=<url>", "http://f.example/add", "u=%68%3A%2F%2F%61"},
        {"post", "http://f.example/add", "u=<URL>", "http://f.example/add", "u=%68%3A%2F%2F%61"},
        {"Post", "http://f.example/add", "", "http://f.example/add", ""},
        {"Get", "http://f.example/add", "u=<url>", "http://f.example/add?u=%68%3A%2F%2F%61", ""},
        {"", "http://f.example/add", "u=<url>&v=<url>", "http://f.example/add?u=%68%3A%2F%2F%61&v=%68%3A%2F%2F%61", ""},
        // "?" even after an action that has a query of its own, and with an empty text.
        {"GET", "http://f.example/add?x=1", "u=<url>", "http://f.example/add?x=1?u=%68%3A%2F%2F%61", ""},
        {"PUT", "http://f.example/add", "", "http://f.example/add?", ""},
    };
    int n = 0;
    for (const auto& c : cases) {
        // Each case gets a name of its own, E1, E2 and so on, because the engine list and the
        // stored texts are both looked up by name.
        clsEngines e = engine(QStringLiteral("E%1").arg(++n), c.query);
        e.Method = c.method;
        e.Action = c.action;
        e.Resumitperiod = "7";
        engines->add(e, e.Name);
        // Stores the template with <url> still open. No profile placeholder occurs in these
        // queries, so EncodeProfileInfo is not called beforehand.
        m_requests.AddQuery(m_profile, e.Name);
        m_requests.setURL("h://a");
        const auto data = m_requests.CreatesubmitData(e, e.Name);
        ASSERT_TRUE(data) << c.method.toStdString();
        EXPECT_EQ(data->URL(), c.url) << c.method.toStdString();
        EXPECT_EQ(data->PostData(), c.postData) << c.method.toStdString();
        // The method is passed on in the engine's own spelling, although the choice between GET
        // and POST ignores case.
        EXPECT_EQ(data->SubmitMethod(), c.method);
        EXPECT_EQ(data->EngineName(), e.Name);
        EXPECT_EQ(data->Resumitperiod(), "7");
    }
    // No stored text for a name: nothing, and a log line.
    EXPECT_FALSE(m_requests.CreatesubmitData(engine("X", "q"), "X"));
    EXPECT_TRUE(QString::fromLatin1(readFile(ErrorLogPath())).startsWith("clsSubmit_CreatesubmitData error: "));
}

TEST_F(SubmitRequestsTest, ASupportEngineGetsItsParentsTemplateAndLimits) {
    auto& engines = colEngines();
    engines.emplace();
    m_profile.Title = QString(20, QLatin1Char('T'));
    clsEngines parent = engine("Parent", "p=<title>&c=<category>");
    parent.MaxTitle = 4;
    parent.CategoryData = "Business=7>";
    // Has no template, limit or category data of its own. What its request contains must come from
    // the engine that AddURL names.
    clsEngines support;
    support.Name = "Child";
    support.AddURL = "parent"; // the parent's name, in any case
    support.SupportEngines = "Parent";
    clsEngines orphan = engine("Orphan", "o=<title>");
    orphan.AddURL = "Ghost"; // no such engine: its own template
    engines->add(parent, parent.Name);
    engines->add(support, support.Name);
    engines->add(orphan, orphan.Name);

    // Must run before AddQuery here, because these templates hold profile values that are filled
    // in at the moment the text is stored.
    m_requests.EncodeProfileInfo(m_profile);
    for (const char* name : {"Child", "Orphan", "Missing"})
        m_requests.AddQuery(m_profile, name);
    // The parent's limit of 4 cuts the 20 letters to "TTTT", and the parent's category data turns
    // "Business" into 7, encoded as "%37".
    EXPECT_EQ(m_requests.Query("Child"), "p=%54%54%54%54&c=%37");
    EXPECT_EQ(m_requests.Query("Orphan"), "o=" + hexBytes(m_profile.Title));
    EXPECT_FALSE(m_requests.Query("Missing"));
    // The parent's template was used for "Child" but stored only under that name, so the parent
    // has no text until AddQuery is called for it.
    EXPECT_FALSE(m_requests.Query("Parent"));
}

} // namespace
