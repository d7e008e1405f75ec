/*
 * Exercises the About box and the printing path against a mail window opened on one stored email.
 * The About tests check layout, link area and scrolling credits, stepping the scroll by calling
 * its tick directly instead of waiting on the timer. The printing test answers the set-up dialog
 * through a callback, then prints to a PDF through the same printer object. That object outlives
 * the dialog, so the test ends by resetting its format and orientation.
 */
#include "lumora/windows/AboutPrint.h"
#include "lumora/windows/Dialogs.h"
#include "lumora/windows/tests/PopupFixture.h"

#include <QDialogButtonBox>
#include <QFile>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QTimer>

namespace lumora::test {

namespace {

using AboutPrintTest = PopupFixture;

TEST_F(AboutPrintTest, AboutBoxIsCentredOnTheWindowWithItsButtonAndLines) {
    Email email = receivedEmail();
    start(store(email));
    AboutDialog about(*window);
    EXPECT_EQ(about.windowTitle(), "About");
    EXPECT_EQ(about.size(), QSize(411, 360));
    const QRect main = window->frameGeometry();
    // The offsets are 205, half of 411 rounded down, and 200, which is 20 more than half the
    // height, so the box sits slightly above true centre.
    EXPECT_EQ(about.pos(), QPoint(main.left() + main.width() / 2 - 205, main.top() + main.height() / 2 - 200));
    EXPECT_EQ(about.cmdOK()->text(), "OK");
    EXPECT_EQ(about.cmdOK()->geometry(), QRect(411 / 2 + 20, 360 - 36, 80, 24));
    EXPECT_EQ(about.timer()->interval(), 100);
    EXPECT_TRUE(about.timer()->isActive());

    // The web-site line is the link: strictly inside its band.
    EXPECT_TRUE(about.inLink(QPoint(205, 290)));
    // Both edges are excluded: y 282 and 298 miss, as does x 125, while 126 is the first column
    // that hits.
    EXPECT_FALSE(about.inLink(QPoint(205, 282)));
    EXPECT_FALSE(about.inLink(QPoint(205, 298)));
    EXPECT_FALSE(about.inLink(QPoint(125, 290)));
    EXPECT_TRUE(about.inLink(QPoint(126, 290)));

    // It draws without a fault and shows its picture at the top.
    const QImage picture = about.grab().toImage();
    EXPECT_EQ(picture.size(), QSize(411, 360));
    // The point (200, 340) is level with the button but left of its edge at x 225, so it samples
    // the background.
    EXPECT_EQ(QColor(picture.pixel(200, 300 + 40)), QColor(Qt::white));

    about.cmdOK()->click();
    EXPECT_EQ(about.result(), QDialog::Accepted);
    EXPECT_FALSE(about.timer()->isActive());
}

TEST_F(AboutPrintTest, CreditsPauseThenMoveUpAPixelATickAndRepeat) {
    const QStringList& credits = AboutDialog::credits();
    ASSERT_EQ(credits.size(), 59);
    for (const QString& line : credits) {
        EXPECT_LE(line.size(), 99);
        if (line.startsWith("--")) {
            EXPECT_TRUE(line.startsWith("-- ") && line.endsWith(" --")) << line.toStdString();
        }
    }

    Email email = receivedEmail();
    start(store(email));
    AboutDialog about(*window);
    // With the timer stopped, only the explicit calls advance the credits, so the tick counts are
    // exact.
    about.timer()->stop();
    // Starts non-zero so that reading 0 proves the call wrote it.
    int y = 1;
    // About four seconds on the first seven lines.
    for (int tick = 0; tick < 40; ++tick) {
        about.tick();
        ASSERT_TRUE(about.paused());
        ASSERT_EQ(about.visibleCredits(&y), credits.mid(0, 7));
        ASSERT_EQ(y, 0);
    }
    // The 41st tick only ends the pause; the counter stays at 0 and the next tick makes the first
    // move.
    about.tick();
    EXPECT_FALSE(about.paused());
    EXPECT_EQ(about.counter(), 0);
    about.tick();
    about.visibleCredits(&y);
    EXPECT_EQ(y, -1);
    // Starts at 1 because one moving tick is already done: 1 + 14 = 15 pixels, one line's height,
    // so the second credit is on top at offset 0.
    for (int tick = 1; tick < 15; ++tick)
        about.tick();
    EXPECT_EQ(about.visibleCredits(&y).first(), credits[1]);
    EXPECT_EQ(y, 0);
    // The last lines wrap round to the first.
    while (about.counter() != 58 * 15)
        about.tick();
    EXPECT_EQ(about.visibleCredits().mid(0, 2), (QStringList{credits[58], credits[0]}));
    while (about.counter() != 0)
        about.tick();
    EXPECT_EQ(about.visibleCredits(), credits.mid(0, 7));
}

// The settings chosen in the set-up stay for the run, and printing uses them.
TEST_F(AboutPrintTest, PrintSetupKeepsTheChoiceAndPrintingWritesTheShownEmail) {
    Email email = receivedEmail();
    start(store(email));
    QPrinter& printer = PrintSetup_Printer();
    const QString pdf = program + "/printed.pdf";
    int shown = 0;
    PrintSetup_SetTestAnswer([&](QPrintDialog& dialog) {
        ++shown;
        EXPECT_EQ(dialog.printer(), &printer);
        EXPECT_FALSE(dialog.testOption(QAbstractPrintDialog::PrintPageRange));
        EXPECT_EQ(dialog.windowTitle(), "Print Setup");
        const auto* buttons = dialog.findChild<QDialogButtonBox*>();
        EXPECT_TRUE(buttons && buttons->button(QDialogButtonBox::Ok)->text() == "OK");
        dialog.printer()->setOutputFormat(QPrinter::PdfFormat);
        dialog.printer()->setOutputFileName(pdf);
        dialog.printer()->setPageOrientation(QPageLayout::Landscape);
        return int(QDialog::Accepted);
    });
    runPrintSetup(*window);
    // Cleared before the test ends, since the callback holds references to its local variables.
    PrintSetup_SetTestAnswer({});
    EXPECT_EQ(shown, 1);
    EXPECT_EQ(printer.pageLayout().orientation(), QPageLayout::Landscape);

    const QString text = Print_EmailText(*window);
    EXPECT_TRUE(text.startsWith("From: Bob Stone <bob@example.org>\nTo: Me Myself <me@home.example>\n"))
        << text.toStdString();
    EXPECT_TRUE(text.contains("\nSubject: Re: hello\n\nHello there")) << text.toStdString();

    printShownEmail(*window);
    QFile file(pdf);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_TRUE(file.read(5) == "%PDF-");

    // With no printer chosen and none to choose, printing says so and prints nothing.
    printer.setOutputFileName(QString());
    printer.setPrinterName(QString());
    // Checked only where the printer really reports an empty name after the reset.
    if (printer.printerName().isEmpty()) {
        // Queued first, so the answer is ready when printing shows its message.
        platform::ui::DialogSeam::queueButton(platform::vbOK);
        printShownEmail(*window);
        EXPECT_TRUE(platform::ui::DialogSeam::lastShown().text.startsWith("There is no printer"));
    }
    printer.setOutputFormat(QPrinter::NativeFormat);
    printer.setPageOrientation(QPageLayout::Portrait);
}

} // namespace

} // namespace lumora::test
