// One profile submitted twice: once as the user ticks it in the submission window and presses Submit, once
// as it is ticked in the scheduler's event window and the due event has the real main program run it.
// Both runs must hand the same URLs to the engines, played by one local HTTP server.
#include "scheduler/windows/frmEvent.h"

#include "platform/Text.h"
#include "platform/ui/DialogSeam.h"
#include "platform/ui/Toolbar.h"
#include "platform/ui/TreeView.h"
#include "scheduler/windows/tests/MainProgramTest.h"
#include "tests/support/ProfileBuilder.h"
#include "tests/support/ScriptedHttpServer.h"
#include "vl/foundation/clsEngines.h"
#include "vl/foundation/clsPreference.h"
#include "vl/foundation/modStartUp.h"
#include "vl/submission/SubmitRun.h"
#include "vl/submission/frmSubmit.h"

#include <QLineEdit>
#include <QPushButton>

namespace scheduler::test {
namespace {

using platform::ui::Node;

class ScheduledAndManualRunTest : public MainProgramTest {
protected:
    void SetUp() override {
        MainProgramTest::SetUp();
        // Two projects with a profile of the same name, the second sharing a URL with the first; and a
        // profile whose URL list counts more entries than it holds, has a gap, a URL in quotes with
        // blanks around it, a byte above ASCII, and the same URL again in other letters.
        writeProgramFile("project.ovj", "[Shop]\r\nBakery\r\n[Market]\r\nBakery\r\nOdd\r\n");
        orvel::test::ProfileBuilder("Shop", "Bakery").contact().urls({kU1, kU2}).engines({"Alpha"}).save();
        orvel::test::ProfileBuilder("Market", "Bakery").contact().urls({kU3, kU1}).engines({"Alpha"}).save();
        orvel::test::ProfileBuilder("Market", "Odd").contact().engines({"Alpha"}).save();
        const QString odd = folder() + "Projects/Market/Odd/Profile.dat";
        QByteArray bytes = readFile(odd);
        ASSERT_TRUE(bytes.contains("[URL]\r\nNumURL=0\r\n"));
        bytes.replace("[URL]\r\nNumURL=0\r\n",
                      "[URL]\r\nNumURL=5\r\n1=  \"http://odd.example/a b?x=1&y=\xe9\"  \r\n2=\r\n"
                      "3=HTTP://ODD.EXAMPLE/A B?X=1&Y=\xc9\r\n4=http://odd.example/z\r\n");
        QFile file(odd);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        file.close();

        // The window's run in this process: the same engine file, the same preferences the program
        // starts with, no pauses between its steps.
        vl::SubmitPacing::standard() = vl::SubmitPacing{0, 0, 0, 0, 0, 0};
        auto preference = std::make_shared<clsPreference>();
        preference->GetSettings();
        SetPreferenceInstance(preference);
        vl::CreateEngineCol({});
        ASSERT_TRUE(vl::colEngines() && vl::colEngines()->contains("Alpha"));
    }
    void TearDown() override {
        vl::SubmitPacing::standard() = vl::SubmitPacing{};
        vl::colEngines().reset();
        SetPreferenceInstance(nullptr);
        MainProgramTest::TearDown();
    }

    // The profile node of `site` under the project `project`, found by what the user reads, and ticked
    // as the user ticks it.
    static void tickProfile(platform::ui::TreeView& tree, const QString& project, const QString& site) {
        for (int i = 1; i <= tree.nodes().count(); ++i) {
            Node* node = tree.nodes().item(i);
            if (node->text() == site && node->parent() && node->parent()->text() == project) {
                node->setChecked(true);
                emit tree.nodeCheck(node, true);
                return;
            }
        }
        ADD_FAILURE() << "no node " << project.toStdString() << "/" << site.toStdString();
    }
    // The URLs the engine received since the last call, in order, as the form's value decodes.
    QStringList takeSubmitted() const {
        QStringList urls;
        const QString query = QStringLiteral("/reply?u=");
        for (const orvel::test::RecordedRequest& request : orvel::test::serverRequests(m_server.port())) {
            EXPECT_TRUE(request.target.startsWith(query)) << request.target.toStdString();
            QByteArray value = request.target.mid(query.size()).toLatin1();
            value.replace('+', ' ');
            urls << platform::text::decode(QByteArray::fromPercentEncoding(value));
        }
        orvel::test::serverGet(m_server.port(), "/reset");
        return urls;
    }

    QStringList manualRun(const QString& project, const QString& site) {
        vl::frmSubmit window;
        window.setScheduler(false);
        window.Prepare();
        window.show();
        tickProfile(*window.tvwProject, project, site);
        bool ended = false;
        QObject::connect(&window, &vl::frmSubmit::runEnded, [&] { ended = true; });
        window.Toolbar1->clickByKey(QStringLiteral("Submit"));
        EXPECT_TRUE(platform::waitUntil([&] { return ended; }, 60000));
        return takeSubmitted();
    }

    QStringList scheduledRun(const QString& project, const QString& site, const QString& event) {
        frmEvent dialog(m_core);
        dialog.Form_Load();
        dialog.show();
        tickProfile(*dialog.tvwProject, project, site);
        dialog.txtName->setText(event);
        dialog.cmdOK->click();
        EXPECT_FALSE(dialog.isVisible()) << platform::ui::DialogSeam::lastShown().text.toStdString();
        if (dialog.isVisible())
            return {};
        EXPECT_TRUE(m_core.Tick());
        const qint64 pid = m_core.lastStartedProcess();
        EXPECT_GT(pid, 0);
        EXPECT_TRUE(platform::waitUntil([&] { return ended(pid); }, 60000)) << "the unattended run ends the program";
        return takeSubmitted();
    }

    const QString kU1 = QStringLiteral("http://www.bakery.example/");
    const QString kU2 = QStringLiteral("http://www.bakery.example/cakes.html");
    const QString kU3 = QStringLiteral("http://market.example/bread.html");
};

TEST_F(ScheduledAndManualRunTest, AScheduledAndAManualRunOfOneProfileSubmitTheSameURLs) {
    struct Case {
        const char* project;
        const char* site;
        QStringList urls;
    };
    const Case cases[] = {
        {"Shop", "Bakery", {kU1, kU2}},
        // The shared URL stands once, under the first profile that holds it.
        {"Market", "Bakery", {kU3}},
        {"Market", "Odd", {QStringLiteral("http://odd.example/a b?x=1&y=\u00e9"), "http://odd.example/z"}},
    };
    m_core.StartUp();
    int hour = 12;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.project) + "/" + c.site);
        takeSubmitted();
        const QStringList manual = manualRun(c.project, c.site);
        EXPECT_EQ(manual, c.urls);
        // The scheduler checks for due events every two hours or more.
        m_clock.set(at(2026, 12, 14, hour, 0, 5));
        hour += 3;
        const QStringList scheduled = scheduledRun(c.project, c.site, QStringLiteral("Ev%1").arg(hour));
        EXPECT_EQ(scheduled, manual) << fileOf("Events.log").data() << fileOf("error.log").data();
    }
}

} // namespace
} // namespace scheduler::test
