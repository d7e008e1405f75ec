#include "vl/ranking/frmZevIdidide.h"

#include "platform/DateTime.h"
#include "platform/EventLoop.h"
#include "platform/MessageBox.h"
#include "platform/ui/DialogSeam.h"
#include "platform/ui/ListView.h"
#include "platform/web/Browsers.h"
#include "tests/support/FullDisk.h"
#include "tests/support/LocalServer.h"
#include "tests/support/OrvelTest.h"
#include "tests/support/ScriptedHttpServer.h"
#include "vl/foundation/clsPreference.h"
#include "vl/foundation/modGlobals.h"
#include "vl/foundation/modLog.h"
#include "vl/projects/clsProfile.h"
#include "vl/projects/frmProfile.h"
#include "vl/ranking/RankingReport.h"
#include "vl/ranking/RankingReportMail.h"
#include "vl/ranking/clsRanking.h"
#include "vl/ranking/tests/HtmlCheck.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHeaderView>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QRegularExpressionMatchIterator>
#include <QStyle>
#include <QTest>

using namespace vl;
using orvel::test::LocalServer;
using orvel::test::serverGet;
using platform::ui::DialogSeam;

namespace {

// A stand-in for the main window: its status text and progress bar, recorded.
class TestHost : public QWidget, public ProfileEditorHost {
public:
    QStringList statuses;
    int maximum = 0;
    int value = 0;
    int highest = 0;
    bool visible = false;
    void setStatusText(const QString& text) override { statuses << text; }
    void showProgress(int, int max, int v) override {
        maximum = max;
        value = v;
        visible = true;
    }
    void setProgressValue(int v) override {
        value = v;
        highest = std::max(highest, v);
    }
    void hideProgress() override {
        value = 0;
        visible = false;
    }
    void popupEngineMenu(const QPoint&) override {}
    void openSubmission() override {}
    QWidget* hostWindow() override { return this; }
};

// The engine file: two engines of the fake engine (the second asks for a page it does not have), and two that stay out
// of the check.
QByteArray engineFile(quint16 port, const char* firstQuery = "") {
    const QByteArray markers = "QueryKeyword1=q=\r\n"
                               "ResultStartString=<!--results-->\r\nResultEndString=<!--/results-->\r\n"
                               "Sectionstart=<div class=r>\r\nSectionEnd=</div>\r\n"
                               "beginTitle=<b>\r\nendTitle=</b>\r\nbeginURL=<i>\r\nendURL=</i>\r\n"
                               "beginMatches=<div class=count>\r\nendMatches=</div>\r\n"
                               "EngineKey=fake-engine.example\r\nNextPage1=>Next</a>\r\n";
    const QByteArray base = "http://127.0.0.1:" + QByteArray::number(port) + "/pages/";
    return "[Markets]\r\n1=Main\r\n[Main]\r\n1=Fake One\r\n2=Fake Two\r\n3=Idle Engine\r\n4=Spare\r\n"
           "[Fake One]\r\nEngineURL=" +
           base + "search.html?" + firstQuery + "\r\n" + markers + "[Fake Two]\r\nEngineURL=" + base +
           "missing.html?\r\n" + markers + "[Idle Engine]\r\nEngineURL=" + base + "search.html?\r\n" + markers +
           "[Spare]\r\nEngineURL=" + base + "search.html?\r\n" + markers;
}

QByteArray fileBytes(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QString today() {
    return platform::formatShortDate(QDate::currentDate());
}

} // namespace

class frmZevIdideTest : public orvel::test::OrvelTest {
protected:
    void SetUp() override {
        OrvelTest::SetUp();
        DialogSeam::reset();
        const QString support =
            QFileInfo(orvel::test::supportFile(QStringLiteral("http_test_server.py"))).absolutePath();
        ASSERT_TRUE(m_server.start(orvel::test::python(),
                                   {QStringLiteral(ORVEL_TEST_DATA_DIR "/fake_engine.py"), QStringLiteral("{port}"),
                                    support, QStringLiteral(ORVEL_TEST_DATA_DIR "/engine/")},
                                   0, 60000))
            << m_server.errorString().toStdString();
        SetPreferenceInstance(std::make_shared<clsPreference>());
        g_oPreference().setConnections(10);
        g_sRankingEngineFile = WindowsFolder() + QStringLiteral("ovreng4.dat");
        writeEngines(engineFile(m_server.port()));

        m_profile = std::make_shared<clsProfile>();
        m_profile->Project = QStringLiteral("Widgets");
        m_profile->WebSite = QStringLiteral("Blue Site");
        m_profile->Keywords = QStringLiteral("blue widgets, red gadgets,");
        m_profile->NumLinks = 30;
        m_profile->URL.emplace();
        for (const char* address : {"http://www.bluewidgets.example/", "http://www.bluewidgets.example/shop.html",
                                    "http://shop.bluewidgets.example/"}) {
            clsURL url;
            url.setURL(QString::fromLatin1(address));
            m_profile->URL->add(url, url.URL());
        }
        m_profile->SaveSettings();
        platform::web::setLocalPageOpener([this](const QString& path) { m_opened << path; });
    }
    void TearDown() override {
        delete m_host;
        platform::web::setLocalPageOpener({});
        EXPECT_TRUE(DialogSeam::unexpected().isEmpty()) << DialogSeam::unexpected().join("; ").toStdString();
        EXPECT_EQ(DialogSeam::pendingAnswers(), 0);
        DialogSeam::reset();
        m_server.stop();
        CloseLogs();
        OrvelTest::TearDown();
    }

    void writeEngines(const QByteArray& bytes) {
        QDir().mkpath(WindowsFolder());
        QFile file(g_sRankingEngineFile);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }
    // A window on the profile, inside a host, shown.
    frmZevIdidide* open() {
        m_host = new TestHost;
        m_host->resize(900, 600);
        auto* window = new frmZevIdidide(m_host);
        window->setProfile(m_profile);
        window->Prepare();
        window->resize(900, 600);
        m_host->show();
        window->show();
        return window;
    }
    static platform::ui::ListItem* row(frmZevIdidide* w, const char* name) {
        return w->lvwRanking->listItems().find(QString::fromLatin1(name));
    }
    // A tick as the user gives it: through the view's check box.
    static void tick(frmZevIdidide* w, const char* name, bool on = true) {
        row(w, name)->setData(0, Qt::CheckStateRole, on ? Qt::Checked : Qt::Unchecked);
    }
    static QStringList rowTexts(frmZevIdidide* w) {
        QStringList texts;
        for (int i = 1; i <= w->lvwRanking->listItems().count(); ++i)
            texts << w->lvwRanking->listItems().item(i)->text();
        return texts;
    }
    bool runCheck(frmZevIdidide* w) {
        const qsizetype before = m_host->statuses.count(QStringLiteral("Look up completed"));
        QTest::mouseClick(w->cmdStart, Qt::LeftButton);
        return platform::waitUntil([&] { return m_host->statuses.count(QStringLiteral("Look up completed")) > before; },
                                   60000);
    }
    QString folder() const { return m_profile->WebSiteFolder(); }
    QString reportFolder() const { return ProgramFolder() + QStringLiteral("Reports/Widgets/Blue Site/ZevIdidide/"); }
    // A local SMTP server that records each connection in the file whose path it gives, and the
    // preferences and the profile that mail the report to it.
    QString startMailServer(LocalServer& smtp) const {
        const QString record = tempPath(QStringLiteral("smtp.jsonl"));
        EXPECT_TRUE(smtp.start(orvel::test::python(),
                               {QStringLiteral(ORVEL_TEST_DATA_DIR "/../../../net/tests/data/smtp_test_server.py"),
                                QStringLiteral("{port}"), record, QStringLiteral("robot"), QStringLiteral("pw")},
                               0, 60000))
            << smtp.errorString().toStdString();
        clsPreference& preference = g_oPreference();
        preference.setReporterName(QStringLiteral("Rank Robot"));
        preference.setCompanyName(QStringLiteral("Widgets & Co"));
        preference.setEmail(QStringLiteral("robot@widgets.example"));
        preference.setWebSite(QStringLiteral("http://www.widgets.example"));
        preference.setSMTPServer(QStringLiteral("127.0.0.1"));
        preference.setSMTPPort(QString::number(smtp.port()));
        preference.setSMTPAuthentication(1);
        preference.setSMTPUsername(QStringLiteral("robot"));
        preference.setSMTPPassword(QStringLiteral("pw"));
        m_profile->RankingReport = 1;
        m_profile->SentTo = QStringLiteral("owner@widgets.example, boss@widgets.example");
        m_profile->CC = QStringLiteral("agency@promo.example");
        m_profile->Subject = QStringLiteral("Weekly ranking");
        return record;
    }
    // The last connection the server recorded, once there is one.
    static QJsonObject lastConnection(const QString& record) {
        QJsonObject connection;
        EXPECT_TRUE(platform::waitUntil(
            [&] {
                const QByteArray text = fileBytes(record).trimmed();
                if (text.isEmpty())
                    return false;
                connection = QJsonDocument::fromJson(text.split('\n').last()).object();
                return true;
            },
            30000));
        return connection;
    }

    // The one report mail the server took once the window said it was mailed: its headers and body.
    QString mailedContent(const QString& record) const {
        EXPECT_TRUE(platform::waitUntil(
            [&] { return m_host->statuses.contains(QStringLiteral("The ranking report was mailed.")); }, 30000))
            << m_host->statuses.join(" | ").toStdString();
        const QJsonArray messages = lastConnection(record)[QStringLiteral("messages")].toArray();
        EXPECT_EQ(messages.size(), 1);
        return messages.isEmpty() ? QString() : messages[0].toObject()[QStringLiteral("content")].toString();
    }

    LocalServer m_server;
    std::shared_ptr<clsProfile> m_profile;
    TestHost* m_host = nullptr;
    QStringList m_opened;
};

// The window on the profile: its keywords, one URL row per host, every engine listed and none ticked.
TEST_F(frmZevIdideTest, PreparesFromTheProfile) {
    frmZevIdidide* w = open();
    EXPECT_EQ(w->lblFormTitle->text(), QStringLiteral("Web Ranking - Blue Site"));
    ASSERT_EQ(w->cboKeywords->count(), 2);
    EXPECT_EQ(w->cboKeywords->itemText(0), QStringLiteral("blue widgets"));
    EXPECT_EQ(w->cboKeywords->itemText(1), QStringLiteral("red gadgets"));
    EXPECT_EQ(w->Keyword(), QStringLiteral("blue widgets"));
    ASSERT_EQ(w->lvwURLs->listItems().count(), 2);
    EXPECT_EQ(w->lvwURLs->listItems().item(1)->text(), QStringLiteral("www.bluewidgets.example"));
    EXPECT_EQ(w->lvwURLs->listItems().item(2)->text(), QStringLiteral("shop.bluewidgets.example"));
    EXPECT_EQ(rowTexts(w), QStringList({"Fake One", "Fake Two", "Idle Engine", "Spare"}));
    EXPECT_EQ(w->lvwRanking->columnHeaders().item(6)->width(), 0);
    EXPECT_EQ(w->cmdStart->text(), QStringLiteral("Start"));
}

// An engine's long name is whole in the Engine column at the window's first size, also after the window grows.
TEST_F(frmZevIdideTest, TheEngineColumnHoldsTheLongestName) {
    const QString name = QStringLiteral("LoopManual Engine With A Name Longer Than A Third Of The List");
    writeEngines(engineFile(m_server.port()).replace("Spare", name.toLatin1()));
    m_host = new TestHost;
    auto* w = new frmZevIdidide(m_host);
    m_host->resize(w->size());
    w->setProfile(m_profile);
    w->Prepare();
    m_host->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(m_host));
    for (const int width : {w->width(), 1200}) {
        SCOPED_TRACE(width);
        w->resize(width, w->height());
        QHeaderView* header = w->lvwRanking->header();
        ASSERT_NE(row(w, name.toLatin1().constData()), nullptr);
        const QModelIndex index = w->lvwRanking->model()->index(row(w, name.toLatin1().constData())->index() - 1, 0);
        EXPECT_GE(header->sectionSize(0), w->lvwRanking->sizeHintForIndex(index).width());
        EXPECT_GE(header->sectionSize(0), w->lvwRanking->fontMetrics().horizontalAdvance(name) +
                                              w->lvwRanking->style()->pixelMetric(QStyle::PM_IndicatorWidth));
    }
}

// Start with ticked engines: the progress bar reaches its maximum, the keyword's results file, the selection in
// "Profile.dat" and the report are written, and the report equals the golden file.
TEST_F(frmZevIdideTest, CompletedCheckStoresResultsSelectionAndReport) {
    frmZevIdidide* w = open();
    tick(w, "Fake One");
    tick(w, "Fake Two");
    EXPECT_EQ(rowTexts(w), QStringList({"Fake One", "Fake Two", "Idle Engine", "Spare"}));
    ASSERT_TRUE(runCheck(w));
    EXPECT_EQ(m_host->maximum, 3);
    EXPECT_EQ(m_host->highest, 3);
    EXPECT_FALSE(m_host->visible);
    EXPECT_FALSE(w->isRunning());
    EXPECT_TRUE(w->cboKeywords->isEnabled());
    EXPECT_EQ(w->cmdStart->text(), QStringLiteral("Start"));

    EXPECT_EQ(fileBytes(folder() + QStringLiteral("blue widgets.wrk")),
              QByteArray("Fake One#;1,234#;3,17#;#;") + today().toLatin1() +
                  "#;\r\nFake Two#;#;#;#;Failed#;\r\nIdle Engine#;#;#;#;#;\r\nSpare#;#;#;#;#;");
    platform::ui::ListItem* first = row(w, "Fake One");
    EXPECT_EQ(first->subItem(1), QStringLiteral("1,234"));
    EXPECT_EQ(first->subItem(2), QStringLiteral("3,17"));
    EXPECT_EQ(row(w, "Fake Two")->subItem(4), QStringLiteral("Failed"));

    QByteArray golden = fileBytes(QStringLiteral(ORVEL_TEST_DATA_DIR "/report/window.html"));
    QByteArray report = fileBytes(reportFolder() + QStringLiteral("blue widgets.html"));
    if (qEnvironmentVariableIsSet("ORVEL_UPDATE_GOLDEN")) {
        QFile out(QStringLiteral(ORVEL_TEST_DATA_DIR "/report/window.html"));
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(QByteArray(report).replace(today().toLatin1(), "{DATE}"));
    }
    EXPECT_EQ(report, golden.replace("{DATE}", today().toLatin1()));

    // A tick after the check stores 1; the start stored -1 for the ticked rows.
    tick(w, "Idle Engine");
    w->close();
    const QByteArray profileText = fileBytes(m_profile->ProfileFile());
    EXPECT_TRUE(profileText.contains("[Web Ranking]\r\nFake One=-1\r\nFake Two=-1\r\nIdle Engine=1\r\nSpare=0\r\n"))
        << profileText.constData();
}

// An engine whose check fails shows no results of an earlier check as this one's: its details say that it
// failed, above the list of what this check read before the failure, if anything.
TEST_F(frmZevIdideTest, AFailedEngineShowsNoResultsOfAnEarlierCheck) {
    frmZevIdidide* w = open();
    tick(w, "Fake One");
    const auto details = [this] {
        const QString report = QString::fromUtf8(fileBytes(reportFolder() + QStringLiteral("blue widgets.html")));
        const QString head = QStringLiteral("<font color=#FFFFFF  face=arial size=2>Fake One</font></b></td></tr>");
        const qsizetype start = report.indexOf(head);
        EXPECT_GE(start, 0) << report.toStdString();
        const qsizetype end = report.indexOf(QStringLiteral("</font></td></tr>"), start + head.size());
        return start < 0 ? QString() : report.mid(start + head.size(), end - start - head.size());
    };
    ASSERT_TRUE(runCheck(w));
    EXPECT_EQ(row(w, "Fake One")->subItem(4), today());
    EXPECT_TRUE(details().contains(QStringLiteral("<b>Page 3: </b>"))) << details().toStdString();
    EXPECT_FALSE(details().contains(QStringLiteral("Failed")));

    // The engine's second page fails: the list holds the first page, read by this check.
    ASSERT_EQ(serverGet(m_server.port(), "/break?name=page2.html"), "broken");
    ASSERT_TRUE(runCheck(w));
    EXPECT_EQ(row(w, "Fake One")->subItem(4), QStringLiteral("Failed"));
    EXPECT_TRUE(details().startsWith(QStringLiteral("<tr><td><font face=arial size=2>Failed<ol>")))
        << details().toStdString();
    EXPECT_TRUE(details().contains(QStringLiteral("<b>Page 1: </b>")));
    EXPECT_FALSE(details().contains(QStringLiteral("<b>Page 2: </b>")));

    // Its first page fails: nothing of the earlier checks is listed.
    ASSERT_EQ(serverGet(m_server.port(), "/break?name=search.html"), "broken");
    ASSERT_TRUE(runCheck(w));
    EXPECT_EQ(row(w, "Fake One")->subItem(4), QStringLiteral("Failed"));
    EXPECT_EQ(details(), QStringLiteral("<tr><td><font face=arial size=2>Failed"));
}

// A check's results that cannot be stored are said once the check's end is over, naming the file and the
// reason; nothing half written stays.
TEST_F(frmZevIdideTest, ResultsThatCannotBeStoredAreSaid) {
    frmZevIdidide* w = open();
    tick(w, "Fake One");
    DialogSeam::queueButton(platform::vbOK);
    {
        const orvel::test::FullDisk full([](const QString& path) { return path.endsWith(".wrk"); });
        ASSERT_TRUE(runCheck(w));
        ASSERT_TRUE(platform::waitUntil([] { return DialogSeam::pendingAnswers() == 0; }, 60000));
    }
    ASSERT_EQ(DialogSeam::shown().size(), 1);
    EXPECT_EQ(DialogSeam::lastShown().text, "Cannot save " + folder() + "blue widgets.wrk: No space left on device");
    EXPECT_EQ(DialogSeam::lastShown().icon, platform::ui::MsgBoxIcon::Exclamation);
    EXPECT_FALSE(QFileInfo::exists(folder() + QStringLiteral("blue widgets.wrk")));
}

// The report mail: sent with AUTH LOGIN to the profile's recipients and copies, under its subject, as an HTML body made
// from the user's template; its outcome is shown, also when the window was closed meanwhile.
TEST_F(frmZevIdideTest, ReportIsMailedFromTheUserTemplate) {
    LocalServer smtp;
    const QString record = startMailServer(smtp);
    QDir().mkpath(ProgramFolder() + QStringLiteral("templates"));
    QFile templ(RankingReport::TemplatePath());
    ASSERT_TRUE(templ.open(QIODevice::WriteOnly));
    templ.write("<HTML><body>[ReporterCompany] ranks [keyword]: [RankingSummary]</body></HTML>");
    templ.close();

    frmZevIdidide* w = open();
    tick(w, "Fake One");
    ASSERT_TRUE(runCheck(w));
    // Closing the window at once does not cut the mail off: it goes on, and its outcome is shown.
    ASSERT_TRUE(w->reportMail()->isBusy());
    w->close();
    ASSERT_TRUE(platform::waitUntil(
        [&] { return m_host->statuses.contains(QStringLiteral("The ranking report was mailed.")); }, 30000))
        << m_host->statuses.join(" | ").toStdString();

    const QJsonObject connection = lastConnection(record);
    EXPECT_TRUE(connection[QStringLiteral("client")].toString().contains(QStringLiteral("AUTH LOGIN\r\n")));
    const QJsonArray messages = connection[QStringLiteral("messages")].toArray();
    ASSERT_EQ(messages.size(), 1);
    const QJsonObject message = messages[0].toObject();
    QStringList to;
    for (const QJsonValue v : message[QStringLiteral("to")].toArray())
        to << v.toString();
    EXPECT_EQ(to, QStringList({"owner@widgets.example", "boss@widgets.example", "agency@promo.example"}));
    const QString content = message[QStringLiteral("content")].toString();
    EXPECT_TRUE(content.contains(QStringLiteral("To: owner@widgets.example, boss@widgets.example\r\n")));
    EXPECT_TRUE(content.contains(QStringLiteral("Cc: agency@promo.example\r\n")));
    EXPECT_TRUE(content.contains(QStringLiteral("Subject: Weekly ranking\r\n")));
    EXPECT_TRUE(content.contains(QStringLiteral("Content-Type: text/html; charset=utf-8\r\n")));
    const QByteArray report = fileBytes(reportFolder() + QStringLiteral("blue widgets.html"));
    EXPECT_TRUE(report.startsWith("<HTML><body>Widgets &amp; Co ranks blue widgets: <tr bgcolor=#FFFFFF"));
    EXPECT_TRUE(content.endsWith(QStringLiteral("\r\n\r\n") + QString::fromLatin1(report) + QStringLiteral("\r\n")));
    smtp.stop();
}

// A copy recipient the server refuses does not stop the report: the others get it, and the window says it was
// mailed, naming the one refused with the server's words.
TEST_F(frmZevIdideTest, ARefusedCopyRecipientIsNamedInTheOutcome) {
    LocalServer smtp;
    const QString record = startMailServer(smtp);
    m_profile->CC = QStringLiteral("rejected@promo.example");
    frmZevIdidide* w = open();
    tick(w, "Fake One");
    ASSERT_TRUE(runCheck(w));
    const QString said = QStringLiteral(
        "The ranking report was mailed. Refused for rejected@promo.example: 550 5.1.1 No such user here; "
        "delivered to owner@widgets.example, boss@widgets.example; it is kept, and the next start asks "
        "whether to send it again or drop it.");
    ASSERT_TRUE(platform::waitUntil([&] { return m_host->statuses.contains(said); }, 30000))
        << m_host->statuses.join(" | ").toStdString();
    const QJsonArray messages = lastConnection(record)[QStringLiteral("messages")].toArray();
    ASSERT_EQ(messages.size(), 1);
    EXPECT_EQ(messages[0].toObject()[QStringLiteral("to")].toArray(),
              (QJsonArray{QStringLiteral("owner@widgets.example"), QStringLiteral("boss@widgets.example")}));
    smtp.stop();
}

// The mailed report (the built-in layout) links only to what a mail's reader can open: the result pages saved
// beside the report on this machine are left out of it, and a result without a web address keeps its title as
// text; every link it holds is closed. The report on disk keeps its links to the pages beside it.
TEST_F(frmZevIdideTest, TheMailedReportLinksOnlyToTheWeb) {
    LocalServer smtp;
    const QString record = startMailServer(smtp);
    frmZevIdidide* w = open();
    tick(w, "Fake One");
    ASSERT_TRUE(runCheck(w));
    const QString content = mailedContent(record);
    const QString body = content.mid(content.indexOf(QStringLiteral("\r\n\r\n")) + 4);

    static const QRegularExpression start(QStringLiteral("<a\\s+href=\"?([^\" >]*)"),
                                          QRegularExpression::CaseInsensitiveOption);
    QStringList targets;
    for (QRegularExpressionMatchIterator it = start.globalMatch(body); it.hasNext();)
        targets << it.next().captured(1);
    ASSERT_FALSE(targets.isEmpty());
    for (const QString& target : targets)
        EXPECT_TRUE(target.startsWith("http://") || target.startsWith("https://") || target.startsWith("mailto:"))
            << target.toStdString();
    EXPECT_EQ(body.count(QStringLiteral("</a>"), Qt::CaseInsensitive), targets.size());
    const qsizetype rankUrl = body.indexOf(QStringLiteral("Rank URL:"));
    ASSERT_GE(rankUrl, 0);
    const QString cell = body.mid(rankUrl, body.indexOf(QStringLiteral("</tr>"), rankUrl) - rankUrl);
    EXPECT_EQ(cell.count(QStringLiteral("<a href=\"http://")), 2) << cell.toStdString();
    EXPECT_EQ(cell.count(QStringLiteral("</a>")), 2) << cell.toStdString();
    EXPECT_TRUE(body.contains(QStringLiteral("<br><b>Page 1: </b><br><br>")));
    EXPECT_TRUE(body.contains(QStringLiteral("<li>No link here <font color=#999999>()</font>"))) << body.toStdString();
    EXPECT_TRUE(body.contains(QStringLiteral("<li><a href=\"http://widgetworld.example/\">Widget World</a>")));
    EXPECT_FALSE(body.contains(QStringLiteral("View full search results")));

    const QString report = QString::fromUtf8(fileBytes(reportFolder() + QStringLiteral("blue widgets.html")));
    EXPECT_TRUE(report.contains(QStringLiteral("<a href=\"Fake_One_blue_widgets_p1.html\">View full search results "
                                               "for this page</a>")));
    smtp.stop();
}

// The report as it is mailed and as it is saved reads as whole HTML to a browser's parser, with results of
// two engines over several pages, titles that held markup and links with "&": every element is closed, and
// the "Rank URL:" cell links each of the profile's hosts, one with "&", quotes and "<" in it, to its address.
TEST_F(frmZevIdideTest, TheMailedAndSavedReportsAreWholeHtml) {
    clsURL odd;
    odd.setURL(QStringLiteral("http://www.bluewidgets.example?a=1&b=\"<x>\""));
    m_profile->URL->add(odd, odd.URL());
    m_profile->SaveSettings();
    writeEngines(engineFile(m_server.port()).replace("missing.html?", "search.html?"));
    LocalServer smtp;
    const QString record = startMailServer(smtp);
    frmZevIdidide* w = open();
    tick(w, "Fake One");
    tick(w, "Fake Two");
    ASSERT_TRUE(runCheck(w));
    const QString content = mailedContent(record);
    ASSERT_TRUE(content.contains(QStringLiteral("Content-Transfer-Encoding: 7bit\r\n")));
    const QString mailed = content.mid(content.indexOf(QStringLiteral("\r\n\r\n")) + 4);
    const QString saved = QString::fromUtf8(fileBytes(reportFolder() + QStringLiteral("blue widgets.html")));

    const QList<vl::test::HtmlLink> rankUrls{
        {QStringLiteral("http://www.bluewidgets.example"), QStringLiteral("www.bluewidgets.example")},
        {QStringLiteral("http://shop.bluewidgets.example"), QStringLiteral("shop.bluewidgets.example")},
        {QStringLiteral("http://www.bluewidgets.example?a=1&b=\"<x>\""),
         QStringLiteral("www.bluewidgets.example?a=1&b=\"<x>\"")},
    };
    for (const QString& text : {mailed, saved}) {
        SCOPED_TRACE(text.toStdString());
        const vl::test::ParsedHtml html(text);
        EXPECT_EQ(html.errors(), 0);
        EXPECT_EQ(html.unclosed().join(", ").toStdString(), "");
        EXPECT_EQ(html.linksAfterLabel(QStringLiteral("Rank URL:")), rankUrls);
        // Each engine's third page lists it.
        EXPECT_EQ(html.links().count(vl::test::HtmlLink{QStringLiteral("http://result21.example/p?a=1&b=2"),
                                                        QStringLiteral("Result 21 a < b")}),
                  2);
    }
    smtp.stop();
}

// The Start button's warnings come in order, and none of them starts anything.
TEST_F(frmZevIdideTest, StartWarnsAboutWhatIsMissing) {
    frmZevIdidide* w = open();
    const char* expected[] = {
        "There are no engine(s) selected. Please select the engines you want to rank and try again.",
        "No URL to be ranked. Please enter the web site URLs in the profile and try again.",
        "Please enter a keyword you want to search.",
    };
    for (int step = 0; step < 3; ++step) {
        if (step == 1) {
            tick(w, "Spare");
            w->lvwURLs->listItems().clear();
        }
        if (step == 2)
            w->cboKeywords->setEditText(QString());
        DialogSeam::queueButton(platform::vbOK);
        QTest::mouseClick(w->cmdStart, Qt::LeftButton);
        ASSERT_EQ(DialogSeam::shown().size(), step + 1);
        EXPECT_EQ(DialogSeam::shown().last().text, QString::fromLatin1(expected[step]));
        EXPECT_EQ(DialogSeam::shown().last().title, QStringLiteral("Web Ranking"));
        EXPECT_EQ(DialogSeam::shown().last().icon, platform::ui::MsgBoxIcon::Exclamation);
    }
    QTest::qWait(400);
    EXPECT_FALSE(w->ranking());
    EXPECT_TRUE(orvel::test::serverRequests(m_server.port()).empty());
}

// A typed keyword joins the list when Enter is pressed and becomes the current keyword; the old keyword's values are
// saved first, and a keyword without a file shows cleared values.
TEST_F(frmZevIdideTest, TypedKeywordBecomesCurrent) {
    frmZevIdidide* w = open();
    tick(w, "Fake One");
    ASSERT_TRUE(runCheck(w));
    w->cboKeywords->setFocus();
    w->cboKeywords->setEditText(QStringLiteral("green gizmos"));
    QTest::keyClick(w->cboKeywords->lineEdit(), Qt::Key_Return);
    EXPECT_EQ(w->Keyword(), QStringLiteral("green gizmos"));
    EXPECT_EQ(w->cboKeywords->count(), 3);
    EXPECT_EQ(row(w, "Fake One")->subItem(2), QString());
    EXPECT_TRUE(QFileInfo(folder() + QStringLiteral("blue widgets.wrk")).isFile());

    w->cboKeywords->setCurrentIndex(0);
    emit w->cboKeywords->activated(0);
    EXPECT_EQ(w->Keyword(), QStringLiteral("blue widgets"));
    EXPECT_EQ(row(w, "Fake One")->subItem(2), QStringLiteral("3,17"));
    EXPECT_EQ(fileBytes(folder() + QStringLiteral("green gizmos.wrk")),
              QByteArray("Fake One#;#;#;#;#;\r\nFake Two#;#;#;#;#;\r\nIdle Engine#;#;#;#;#;\r\nSpare#;#;#;#;#;"));

    // The report opens inside the program.
    QTest::mouseClick(w->cmdReport, Qt::LeftButton);
    EXPECT_EQ(m_opened, QStringList({reportFolder() + QStringLiteral("blue widgets.html")}));
}

// Stop: the button is disabled until the check reports that it stopped; nothing is saved; the keyword box is locked
// while the check runs.
TEST_F(frmZevIdideTest, StopEndsTheCheckWithoutSaving) {
    writeEngines(engineFile(m_server.port(), "delay=2000&"));
    frmZevIdidide* w = open();
    w->LoadRankingEngine();
    tick(w, "Fake One");
    QTest::mouseClick(w->cmdStart, Qt::LeftButton);
    ASSERT_TRUE(platform::waitUntil([&] { return w->isRunning(); }, 30000));
    EXPECT_FALSE(w->cboKeywords->isEnabled());
    EXPECT_EQ(w->cmdStart->text(), QStringLiteral("Stop"));
    QTest::mouseClick(w->cmdStart, Qt::LeftButton);
    EXPECT_FALSE(w->cmdStart->isEnabled());
    ASSERT_TRUE(platform::waitUntil([&] { return !w->isRunning(); }, 30000));
    EXPECT_EQ(m_host->statuses.last(), QStringLiteral("stop"));
    EXPECT_TRUE(w->cmdStart->isEnabled());
    EXPECT_TRUE(w->cboKeywords->isEnabled());
    EXPECT_FALSE(QFileInfo::exists(folder() + QStringLiteral("blue widgets.wrk")));
    EXPECT_FALSE(QFileInfo::exists(reportFolder() + QStringLiteral("blue widgets.html")));
}

// Closing the window or handing it another profile while a check runs stops the check first: the engine waiting for a
// slot is never asked.
TEST_F(frmZevIdideTest, ClosingOrAnotherProfileStopsTheCheck) {
    g_oPreference().setConnections(1);
    writeEngines(engineFile(m_server.port(), "delay=1500&"));
    for (int variant = 0; variant < 2; ++variant) {
        SCOPED_TRACE(variant);
        serverGet(m_server.port(), "/reset");
        frmZevIdidide* w = open();
        tick(w, "Fake One");
        tick(w, "Idle Engine");
        QTest::mouseClick(w->cmdStart, Qt::LeftButton);
        ASSERT_TRUE(platform::waitUntil([&] { return w->isRunning(); }, 30000));
        ASSERT_TRUE(
            platform::waitUntil([&] { return orvel::test::serverRequests(m_server.port()).size() == 1; }, 30000));
        if (variant == 0) {
            w->close();
        } else {
            auto other = std::make_shared<clsProfile>();
            other->Project = QStringLiteral("Widgets");
            other->WebSite = QStringLiteral("Other Site");
            w->setProfile(other);
            EXPECT_FALSE(w->isRunning());
            EXPECT_TRUE(w->cboKeywords->isEnabled());
        }
        QTest::qWait(2500);
        EXPECT_EQ(orvel::test::serverRequests(m_server.port()).size(), 1u);
        delete m_host;
        m_host = nullptr;
    }
}

// "Show all" unticked lists the selected engines only; ticked again, all of them with the selected ones first.
// "Select all" ticks every listed row and selects its engine.
TEST_F(frmZevIdideTest, ShowAllAndSelectAll) {
    frmZevIdidide* w = open();
    tick(w, "Idle Engine");
    QTest::mouseClick(w->chkShowAll, Qt::LeftButton);
    EXPECT_EQ(rowTexts(w), QStringList({"Idle Engine"}));
    QTest::mouseClick(w->chkShowAll, Qt::LeftButton);
    EXPECT_EQ(rowTexts(w), QStringList({"Idle Engine", "Fake One", "Fake Two", "Spare"}));
    QTest::mouseClick(w->chkSelectAll, Qt::LeftButton);
    for (const RankingEnginePtr& e : w->engines())
        EXPECT_EQ(e->Selected, 1) << e->EngineName.toStdString();
    QTest::mouseClick(w->chkSelectAll, Qt::LeftButton);
    for (const RankingEnginePtr& e : w->engines())
        EXPECT_EQ(e->Selected, 0) << e->EngineName.toStdString();
}

// After an engine data update the new records keep the selection and results of the engines still listed, so
// that the next save does not replace them with empty values; an engine that is new starts empty.
TEST_F(frmZevIdideTest, EngineDataUpdateKeepsSelectionAndResults) {
    frmZevIdidide* w = open();
    tick(w, "Fake One");
    ASSERT_TRUE(runCheck(w));
    QByteArray file = engineFile(m_server.port());
    file.replace("4=Spare\r\n", "4=Spare\r\n5=Newcomer\r\n");
    writeEngines(file);
    const RankingEnginePtr before = w->engines().item(QStringLiteral("Fake One"));
    w->ReloadEngineData();
    ASSERT_EQ(w->engines().count(), 5);
    const RankingEnginePtr after = w->engines().item(QStringLiteral("Fake One"));
    EXPECT_NE(before, after);
    EXPECT_EQ(after->Selected, -1);
    EXPECT_EQ(after->CurPos, QStringLiteral("3,17"));
    EXPECT_EQ(after->Count, QStringLiteral("1,234"));
    EXPECT_EQ(w->engines().item(QStringLiteral("Newcomer"))->Selected, 0);
    w->close();
    EXPECT_TRUE(fileBytes(folder() + QStringLiteral("blue widgets.wrk")).startsWith("Fake One#;1,234#;3,17#;#;"));
    EXPECT_TRUE(fileBytes(m_profile->ProfileFile()).contains("Fake One=-1\r\n"));
}
