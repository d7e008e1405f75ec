/*
 * Two stored reports are put where the queue keeps them, and the box that OfferLeft shows is
 * answered through the dialog seam, first by closing it and then with No. The files in the store
 * folder carry the state from one start to the next, so deleting the outbox between the two calls
 * stands for ending the program. The error log is kept across both starts and tells a closed box
 * from a dropped report.
 */
#include "vl/net/ReportMailOutbox.h"

#include "platform/TextFile.h"
#include "platform/ui/DialogSeam.h"
#include "tests/support/OrvelTest.h"
#include "vl/foundation/modLog.h"

#include <QDir>

using namespace vl;
namespace ui = platform::ui;

namespace {

class ReportMailStartBoxTest : public orvel::test::OrvelTest {
protected:
    void TearDown() override {
        delete ReportMailOutbox::existing();
        ui::DialogSeam::reset();
        CloseLogs();
        OrvelTest::TearDown();
    }
    static QStringList kept() {
        return QDir(ReportMailOutbox::StoreFolder()).entryList({QStringLiteral("*.mail")}, QDir::Files, QDir::Name);
    }
    // A report an earlier run left, kept as the queue keeps it.
    static void keepReport(const QString& name, const QString& subject) {
        ReportMailMessage mail;
        mail.server = QStringLiteral("127.0.0.1");
        mail.to = QStringLiteral("owner@bakers.example");
        mail.subject = subject;
        mail.body = QStringLiteral("report");
        QDir().mkpath(ReportMailOutbox::StoreFolder());
        // A failed ASSERT leaves this helper but not the test, which then fails at its count of
        // kept files.
        ASSERT_TRUE(platform::writeFileAtomic(ReportMailOutbox::StoreFolder() + name, *mail.ToStored(nullptr)));
    }
};

// The next start's "Send them now?" box, the real one: its close box keeps every report for the start after,
// only No drops them.
TEST_F(ReportMailStartBoxTest, TheBoxClosedKeepsTheReportsAndOnlyNoDropsThem) {
    // Two reports make the box speak of "them"; one alone is offered with "Send it now?".
    keepReport(QStringLiteral("0000000000001-000001-00000000.mail"), QStringLiteral("Monday"));
    keepReport(QStringLiteral("0000000000002-000001-00000000.mail"), QStringLiteral("Tuesday"));
    ui::DialogSeam::setMode(ui::DialogSeam::Mode::DriveWidgets);

    ui::DialogSeam::queueCancel(ui::DialogKind::MessageBox);
    ReportMailOutbox::OfferLeft(QStringLiteral("Orvel"));
    ASSERT_EQ(ui::DialogSeam::shown().size(), 1);
    EXPECT_TRUE(ui::DialogSeam::lastShown().text.endsWith(QStringLiteral("Send them now? No drops them.")));
    EXPECT_EQ(kept().size(), 2);
    EXPECT_FALSE(ReportMailOutbox::existing()->isBusy());
    const QString log = QString::fromUtf8(readFile(ErrorLogPath()));
    EXPECT_FALSE(log.contains(QStringLiteral("Report mail dropped"))) << log.toStdString();

    delete ReportMailOutbox::existing(); // the start after
    ui::DialogSeam::queueButton(platform::vbNo);
    ReportMailOutbox::OfferLeft(QStringLiteral("Orvel"));
    EXPECT_TRUE(kept().isEmpty());
    // One line for each report. The log held none after the closed box, so both come from this No.
    EXPECT_EQ(QString::fromUtf8(readFile(ErrorLogPath())).count(QStringLiteral("Report mail dropped: ")), 2);
}

} // namespace
