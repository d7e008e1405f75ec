/*
 * Checks the email properties dialog and the header and route dialogs it opens. Plain functions
 * are tested first: the relay stops read from the headers, the time zone text, and the labelled
 * lines made from an email, its icon, a folder name and the clock setting. Next come dialogs built
 * without a parent, whose size, boxes and buttons are measured without running them. The last test
 * stores an email, starts the main window and runs the real command. A modal dialog holds up its
 * caller, so a timer set up beforehand has to answer it.
 */
#include "lumora/windows/PropertiesDialogs.h"

#include "lumora/windows/tests/AccountFixture.h"

#include "lumora/engine/DateTimes.h"
#include "lumora/engine/EmailText.h"
#include "lumora/engine/Folders.h"
#include "lumora/engine/MailboxOps.h"
#include "lumora/engine/MailboxView.h"
#include "lumora/engine/Paths.h"
#include "lumora/engine/Strings.h"
#include "lumora/windows/Application.h"
#include "lumora/windows/Dialogs.h"
#include "lumora/windows/MainWindow.h"

#include "platform/MessageBox.h"
#include "platform/ui/DialogSeam.h"
#include "tests/support/OrvelTest.h"

#include <QApplication>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimer>

#include <functional>
#include <memory>

namespace lumora {
namespace {

// Runs `answer` once on the first modal dialog of type T that opens.
template <typename T> class OnModal : public QObject {
public:
    // Must be created before the call that opens the dialog, because that call does not return
    // until the dialog closes. The timer fires inside the dialog's own event loop, and the answer
    // has to close the dialog or the test hangs.
    explicit OnModal(std::function<void(T*)> answer) {
        // The timer is a child of this object, so it goes away with it even if the awaited dialog
        // did not open.
        auto* timer = new QTimer(this);
        timer->setInterval(10);
        connect(timer, &QTimer::timeout, this, [this, timer, answer] {
            // The cast gives null when no modal dialog is up or the topmost one is of another
            // type, and the timer then tries again 10 ms later. This lets waits for different
            // dialogs be nested.
            auto* dialog = qobject_cast<T*>(QApplication::activeModalWidget());
            if (!dialog)
                return;
            // Stopped before the answer runs, so the dialog is answered once even if the answer
            // opens further modal dialogs and runs their event loops.
            timer->stop();
            seen = true;
            answer(dialog);
        });
        timer->start();
    }
    // Stays false if no dialog of type T came up. Tests must check it after the call, as the
    // checks inside the answer are otherwise skipped without notice.
    bool seen = false;
};

// The month counts from 1: at(2004, 1, 5, 9, 5) is shown as "9:05  Monday 5-Jan-2004".
std::int64_t at(int year, int month, int day, int hour, int minute, int second = 0) {
    SystemTime st;
    st.year = year;
    st.month = month;
    st.day = day;
    st.hour = hour;
    st.minute = minute;
    st.second = second;
    return Dates_FromSystemTime(st);
}

// Pairs the vertical position of a line with its label and leaves the value out, so order and
// layout can be compared apart from the texts.
QList<std::pair<int, QString>> labelsOf(const QList<PropertiesLine>& lines) {
    QList<std::pair<int, QString>> out;
    for (const PropertiesLine& line : lines)
        out.append({line.y, line.label});
    return out;
}

QString valueOf(const QList<PropertiesLine>& lines, const QString& label) {
    for (const PropertiesLine& line : lines) {
        if (line.label == label)
            return line.value;
    }
    return QStringLiteral("<none>");
}

// The times are 9:05:00 and 9:08:10, so the email took 190 seconds. There are two recipients and
// no attachments, and the address ends in .de for the country line.
Email receivedEmail() {
    Email email;
    Email_Clear(email);
    email.received = 1;
    email.senderAddress = QStringLiteral("ann.lee@example.de");
    email.subject = QStringLiteral("Quarterly figures");
    email.mailer = QStringLiteral("Mailer 2.1");
    email.utcOffset = 60;
    email.date = at(2004, 1, 5, 9, 5);
    email.receivedTime = at(2004, 1, 5, 9, 8, 10);
    email.recipients.append({QStringLiteral("Me"), QStringLiteral("me@home.example")});
    email.recipients.append({QStringLiteral("Bob"), QStringLiteral("bob@home.example")});
    return email;
}

TEST(RouteTest, StopsRunFromTheNearestRelayToTheSender) {
    Email email;
    // A stop is the text between the marker "Received: from " and the next "by", so the space
    // before "by" stays in it, as in "relay.isp.example ". The Return-Path and Subject lines add
    // nothing. The sender's name is put last, which makes four stops.
    email.headerText = QStringLiteral("Return-Path: <ann@example.org>\r\n"
                                      "Received: from mx.home.example (10.0.0.1) by pop.home.example; Mon\r\n"
                                      "received: FROM relay.isp.example by mx.home.example; Mon\r\n"
                                      "Received: from hobbyhost.example ([192.0.2.7])\r\n"
                                      "Subject: hi\r\n");
    QStringList stops;
    EXPECT_EQ(Route_Build(email, QStringLiteral("Ann Lee"), stops), 4);
    // The letters "by" end a stop even inside a name; any case of the marker counts.
    EXPECT_EQ(stops, (QStringList{QStringLiteral("mx.home.example (10.0.0.1) "), QStringLiteral("relay.isp.example "),
                                  QStringLiteral("hob"), QStringLiteral("Ann Lee")}));

    // The dialog turns the stops round and adds "You" at the end, so four stops give five boxes.
    RouteDialog dialog(stops, QFont(QStringLiteral("Arial")), nullptr, nullptr);
    const QList<RouteDialog::Box> boxes = dialog.boxes();
    ASSERT_EQ(boxes.size(), 5);
    // The sender's box first, then the relays in the order the email passed them, down to "You".
    EXPECT_EQ(boxes[0].text, "Ann Lee");
    EXPECT_EQ(boxes[1].text, "hob");
    EXPECT_EQ(boxes[2].text, "relay.isp.example ");
    EXPECT_EQ(boxes[3].text, "mx.home.example (10.0.0.1) ");
    EXPECT_EQ(boxes[4].text, "You");
    const int w = dialog.width();
    // The corners are inclusive, so a box is 28 pixels high. Box i starts at 10 + 48 * i, which
    // puts box 3 at 154 and box 4 at 202.
    EXPECT_EQ(boxes[0].rect, QRect(QPoint(10, 10), QPoint(w - 11, 37)));
    EXPECT_EQ(boxes[3].rect, QRect(QPoint(10, 154), QPoint(w - 11, 181)));
    EXPECT_EQ(boxes[4].rect, QRect(QPoint(10, 202), QPoint(w - 11, 229)));
    // There is one arrow between two neighbouring boxes, starting one pixel below the upper one:
    // the first box ends at 37 and its arrow starts at 38. The arrows follow the same step of 48.
    EXPECT_EQ(dialog.arrows(),
              (QList<QPoint>{{w / 2 - 11, 38}, {w / 2 - 11, 86}, {w / 2 - 11, 134}, {w / 2 - 11, 182}}));
    // Outer height 48 x 4 + 128 less the frame and caption; outer width at least 200 + 48.
    EXPECT_EQ(dialog.height(), 48 * 4 + 128 - PropertiesDialog::kCaptionHeight - 2 * PropertiesDialog::kFrameWidth);
    EXPECT_GE(dialog.width(), 248 - 2 * PropertiesDialog::kFrameWidth);
    EXPECT_EQ(dialog.okButton()->geometry().topLeft(),
              QPoint(w - dialog.okButton()->width() - 10, dialog.height() - 32));
}

TEST(RouteTest, UnusableLinesGiveUnknown) {
    // The expected stops include the sender's name at the end, so a header without relays still
    // gives one. The marker is 15 characters long and the next search starts at 16 from its start.
    // A second marker directly behind the first starts at 15 and is missed, while one more space
    // moves it to 16, where it is found and gives the stop "x".
    struct Case {
        const char* header;
        QStringList stops;
    } const cases[] = {
        {"Subject: no relays\r\n", {"Ann"}},
        {"Received: from ; x\r\n", {"unknown", "Ann"}},
        {"Received: from by x\r\n", {"unknown", "Ann"}},
        {"Received: from relay.example", {"unknown", "Ann"}}, // no carriage return after it
        {"Received: from a.example\n by b\r\n", {"a.example", "Ann"}},
        // The next search starts one character past the marker's end.
        {"Received: from Received: from x\r\n", {"Received: from x", "Ann"}},
        {"Received: from  Received: from x\r\n", {" Received: from x", "x", "Ann"}},
    };
    for (const Case& c : cases) {
        Email email;
        email.headerText = QString::fromLatin1(c.header);
        QStringList stops;
        EXPECT_EQ(Route_Build(email, QStringLiteral("Ann"), stops), c.stops.size()) << c.header;
        EXPECT_EQ(stops, c.stops) << c.header;
    }
}

TEST(RouteTest, AHugeHeaderStaysOnTheScreen) {
    Email email;
    // The second space after "from" lets the search find every repeated marker, so there are 20000
    // relay stops and the sender.
    email.headerText = QStringLiteral("Received: from  ").repeated(20000) + QString(200000, u'x') + "\r\n";
    QStringList stops;
    EXPECT_EQ(Route_Build(email, QStringLiteral("Ann"), stops), 20001);
    // A stop is cut at 256 characters. The first one would otherwise run through the rest of the
    // header, since no "by" follows.
    EXPECT_EQ(stops.front().size(), 256);
    RouteDialog dialog(stops, QFont(QStringLiteral("Arial")), nullptr, nullptr);
    // The wanted size is what the boxes need, about 48 * 20001 = 960048 pixels in height. The
    // dialog's real size must still be held to the screen.
    EXPECT_GT(dialog.wantedClientSize().height(), 900000);
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    EXPECT_LE(dialog.width(), screen.width());
    EXPECT_LE(dialog.height(), screen.height());
}

TEST(PropertiesTest, TimezoneTexts) {
    // The offset is in minutes, written as hours and minutes behind the sign: 330 is 5 * 60 + 30,
    // and 765 below is 12 * 60 + 45. Zero counts as positive.
    EXPECT_EQ(Properties_FormatOffset(-330), "-0530");
    EXPECT_EQ(Properties_FormatOffset(60), "+0100");
    EXPECT_EQ(Properties_FormatOffset(-1), "-0001");
    EXPECT_EQ(Properties_FormatOffset(0), "+0000");
    EXPECT_EQ(Properties_FormatOffset(765), "+1245");
}

TEST(PropertiesTest, ReceivedEmailLines) {
    Email email = receivedEmail();
    PropertiesSource source;
    source.email = &email;
    // The junk score is taken from the mailbox icon and not from the email, so the source carries
    // both.
    source.icon.junkScore = 37;
    source.folderName = QStringLiteral("In");
    source.clock24 = true;

    QList<PropertiesLine> lines = PropertiesDialog::lines(source);
    // Lines of a group are 16 pixels apart and a new group starts 28 below the last line, as from
    // Recipients at 106 to Sent at 134. There is no Attachments line while the email has none.
    EXPECT_EQ(labelsOf(lines), (QList<std::pair<int, QString>>{{10, "From:"},
                                                               {26, "Subject:"},
                                                               {42, "Folder:"},
                                                               {58, "Client:"},
                                                               {74, "Country:"},
                                                               {90, "Timezone:"},
                                                               {106, "Recipients:"},
                                                               {134, "Sent:"},
                                                               {150, "Received:"},
                                                               {166, "Time taken:"},
                                                               {194, "Junk?:"}}));
    EXPECT_EQ(valueOf(lines, "From:"), "ann.lee@example.de");
    EXPECT_EQ(valueOf(lines, "Subject:"), "Quarterly figures");
    EXPECT_EQ(valueOf(lines, "Folder:"), "In");
    EXPECT_EQ(valueOf(lines, "Client:"), "Mailer 2.1");
    EXPECT_EQ(valueOf(lines, "Country:"), "Germany");
    EXPECT_EQ(valueOf(lines, "Timezone:"), "+0100");
    EXPECT_EQ(valueOf(lines, "Recipients:"), "2");
    EXPECT_EQ(valueOf(lines, "Sent:"), "9:05  Monday 5-Jan-2004");
    EXPECT_EQ(valueOf(lines, "Received:"), "9:08  Monday 5-Jan-2004");
    // The seconds are left out of the "Received:" text but count here: 9:08:10 less 9:05:00.
    EXPECT_EQ(valueOf(lines, "Time taken:"), "3 minutes and 10 seconds");
    EXPECT_EQ(valueOf(lines, "Junk?:"), "37%");

    // Two attachments push the times down 16 pixels; the 12-hour clock follows the setting.
    email.attachments.append(EmailAttachment{});
    email.attachments.append(EmailAttachment{});
    source.clock24 = false;
    // The source holds a pointer to the email, so the lines are built again from the changed email
    // without setting it anew.
    lines = PropertiesDialog::lines(source);
    EXPECT_EQ(valueOf(lines, "Attachments:"), "2");
    EXPECT_EQ(labelsOf(lines)[7], (std::pair<int, QString>{122, "Attachments:"}));
    EXPECT_EQ(labelsOf(lines)[8], (std::pair<int, QString>{150, "Sent:"}));
    EXPECT_EQ(labelsOf(lines).back(), (std::pair<int, QString>{210, "Junk?:"}));
    EXPECT_EQ(valueOf(lines, "Sent:"), "9:05 am  Monday 5-Jan-2004");

    // A received kind other than 1 has no junk line; long texts are cut, missing ones named.
    email.received = 2;
    email.senderAddress = QStringLiteral("a.very.long.sender.name.indeed.for.testing@example.com");
    email.mailer.clear();
    email.subject.clear();
    lines = PropertiesDialog::lines(source);
    EXPECT_EQ(valueOf(lines, "Junk?:"), "<none>");
    QString from;
    // The address has 54 characters and the limit is 46. The expected text comes from the same
    // helper, so the check for "..." below makes sure that it really was cut.
    Util_AbbreviateText(from, email.senderAddress, 46);
    EXPECT_EQ(valueOf(lines, "From:"), from);
    EXPECT_TRUE(from.endsWith("...")) << from.toStdString();
    EXPECT_EQ(valueOf(lines, "Client:"), "Unknown");
    EXPECT_EQ(valueOf(lines, "Subject:"), "(no subject)");
}

TEST(PropertiesTest, WrittenEmailShowsWhenComposedAndNoHeaderOrRoute) {
    Email email;
    Email_Clear(email);
    email.senderAddress = QStringLiteral("me@home.example");
    email.subject = QStringLiteral("Draft");
    // Only the time of creation is set. An email that was not received gets a "Composed:" line in
    // the place at 134 where a received one has "Sent:".
    email.createdTime = at(2026, 12, 15, 16, 40);
    PropertiesSource source;
    source.email = &email;
    source.icon.id = 42;
    source.folderName = QStringLiteral("Out");

    PaneFonts fonts;
    Fonts_CreateFixed(fonts);
    PropertiesDialog dialog(source, fonts, nullptr, nullptr);
    EXPECT_EQ(dialog.windowTitle(), "Properties of email #42");
    const QList<PropertiesLine>& lines = dialog.shownLines();
    EXPECT_EQ(labelsOf(lines).back(), (std::pair<int, QString>{134, "Composed:"}));
    EXPECT_EQ(valueOf(lines, "Composed:"), "16:40  Tuesday 15-Dec-2026");
    EXPECT_EQ(valueOf(lines, "Sent:"), "<none>");
    // The test sets no offset, so this is what a cleared email shows: the text for -1 minute, not
    // "+0000".
    EXPECT_EQ(valueOf(lines, "Timezone:"), "-0001");
    EXPECT_TRUE(dialog.okButton()->isEnabled());
    EXPECT_FALSE(dialog.headerButton()->isEnabled());
    EXPECT_FALSE(dialog.routeButton()->isEnabled());
    EXPECT_EQ(dialog.headerButton()->text(), "View Header");
    EXPECT_EQ(dialog.routeButton()->text(), "View Route");

    // The three buttons 10 pixels from the bottom and from each other, right to left.
    const int cw = dialog.width();
    const int w = dialog.okButton()->width();
    const int top = dialog.height() - 10 - dialog.okButton()->height();
    EXPECT_EQ(dialog.okButton()->geometry().topLeft(), QPoint(cw - w - 10, top));
    EXPECT_EQ(dialog.headerButton()->geometry().topLeft(), QPoint(cw - 2 * w - 20, top));
    EXPECT_EQ(dialog.routeButton()->geometry().topLeft(), QPoint(cw - 3 * w - 30, top));
    // A short subject keeps the template's width.
    EXPECT_EQ(dialog.width(), PropertiesDialog::kTemplateClientWidth);
}

TEST(PropertiesTest, WidthFollowsTheSubjectUpTo795) {
    PaneFonts fonts;
    Fonts_CreateFixed(fonts);
    // Measures the subject with the widths of the font the dialog is given, so the expected width
    // does not depend on the fonts of the machine.
    const std::array<int, 256> widths = Fonts_CharWidths(fonts.paneText);
    Email email;
    Email_Clear(email);
    PropertiesSource source;
    source.email = &email;

    // A subject of about 400 pixels: the window is the subject plus 110 wide (plus its frame).
    email.subject = QStringLiteral("Subject ").repeated(8);
    const int subjectWidth = Util_GetTextWidth(widths, email.subject);
    // These two checks guard the premise: the subject must be too wide for the template yet stay
    // under the limit, or the width below would come from one of those bounds and not from the
    // subject.
    ASSERT_GT(subjectWidth + 110, PropertiesDialog::kTemplateClientWidth);
    ASSERT_LT(subjectWidth + 110 + 6, 795);
    {
        PropertiesDialog dialog(source, fonts, nullptr, nullptr);
        EXPECT_EQ(dialog.width(), subjectWidth + 110);
    }
    // 900 pixels and more: 795 wide, frame included; also for 10,000 characters.
    for (int repeats : {30, 1250}) {
        email.subject = QStringLiteral("Subject ").repeated(repeats);
        ASSERT_GE(Util_GetTextWidth(widths, email.subject), 900);
        PropertiesDialog dialog(source, fonts, nullptr, nullptr);
        EXPECT_EQ(dialog.outerWidth(), 795);
    }
}

// Seeds the account but leaves the window to the test, which must store its email and save the
// user before the window reads them.
class PropertiesWindowTest : public orvel::test::OrvelTest {
protected:
    void SetUp() override {
        OrvelTest::SetUp();
        program = lumora::programFolder();
        GeneralSettings general;
        ASSERT_NO_FATAL_FAILURE(test::SeedMainAccount(program, user, general, "Me Myself", "me@home.example"));
        ASSERT_EQ(GeneralSettings_Save(general, program), 1);
    }
    void TearDown() override {
        // The window goes before the base class tears down the test's surroundings, so it does not
        // outlive them.
        window.reset();
        OrvelTest::TearDown();
    }

    QString program;
    UserSettings user;
    std::unique_ptr<MainWindow> window;
};

TEST_F(PropertiesWindowTest, OpensOnTheSelectedEmailWithHeaderAndRoute) {
    Email email = receivedEmail();
    email.state = kStateRead;
    email.senderName = QStringLiteral("Ann Lee");
    email.headerText = QStringLiteral("Received: from relay.example by mx.home.example; Mon\r\nSubject: x\r\n");
    Email_SetText(email, "Hello");
    MailboxIcon icon;
    // The icon's id is taken from the user's counter, which is saved below before the window
    // starts. The same id is expected in the dialog's title.
    icon.id = ++user.lastEmailId;
    icon.state = email.state;
    icon.received = 1;
    icon.junkScore = 12;
    icon.setName(email.senderName);
    icon.setAddress(email.senderAddress);
    icon.setSubject(email.subject);
    ASSERT_TRUE(Mailbox_StoreEmail(program, user, email, icon, "In", 1));
    ASSERT_EQ(UserSettings_Save(user, program, "Main"), 1);
    window = std::make_unique<MainWindow>(program);
    // Queued ahead of startUp because the question is asked during that call, when the test has no
    // chance to answer it.
    platform::ui::DialogSeam::queueButton(platform::vbNo); // a new junk filter, not built from the folders
    ASSERT_TRUE(window->startUp(QString(), SW_SHOWNORMAL));
    Mailbox_SelectIcon(window->client().mailboxView(), 0);
    ASSERT_NE(window->client().shownEmail(), nullptr);

    QString caption;
    QList<PropertiesLine> lines;
    QPoint centreOffset;
    QString headerText;
    QWidget* headerOwner = nullptr;
    QStringList stops;
    // Runs while runPropertiesDialog is still waiting, and copies what it needs into the locals
    // above for checking after the dialog has closed.
    OnModal<PropertiesDialog> onProperties([&](PropertiesDialog* dialog) {
        caption = dialog->windowTitle();
        lines = dialog->shownLines();
        centreOffset = dialog->frameGeometry().center() - window->frameGeometry().center();
        // Set up before the click, since the click returns only when the header dialog has been
        // closed. The route dialog below is handled the same way, after this one is gone.
        OnModal<HeaderDialog> onHeader([&](HeaderDialog* header) {
            headerText = header->textEdit()->toPlainText();
            EXPECT_TRUE(header->textEdit()->isReadOnly());
            headerOwner = header->parentWidget();
            header->okButton()->click();
        });
        dialog->headerButton()->click();
        OnModal<RouteDialog> onRoute([&](RouteDialog* route) {
            stops = route->stops();
            route->reject();
        });
        dialog->routeButton()->click();
        EXPECT_TRUE(onHeader.seen);
        EXPECT_TRUE(onRoute.seen);
        // Closes the properties dialog, which lets runPropertiesDialog return to the test.
        dialog->okButton()->click();
    });
    runPropertiesDialog(*window);
    ASSERT_TRUE(onProperties.seen);
    EXPECT_EQ(caption, QStringLiteral("Properties of email #%1").arg(icon.id));
    EXPECT_EQ(valueOf(lines, "Folder:"), "In");
    EXPECT_EQ(valueOf(lines, "Junk?:"), "12%");
    // Within the dialog's frame, which is known only once it is shown.
    EXPECT_LE(std::abs(centreOffset.x()), 3);
    EXPECT_LE(std::abs(centreOffset.y()), 3);
    // The text widget keeps line ends as a single \n, so the \r\n of the header does not come
    // back.
    EXPECT_EQ(headerText, "Received: from relay.example by mx.home.example; Mon\nSubject: x\n");
    EXPECT_NE(headerOwner, window.get());
    EXPECT_EQ(stops, (QStringList{"relay.example ", "Ann Lee"}));

    // In the Search folder the folder is the one the email was found in.
    FolderList& folders = *window->client().folders();
    // Just the current folder's index is changed here. The mailbox still holds the same email, and
    // the source folder id set on its icon is what makes the dialog say "Junk".
    folders.current = kSearchFolder;
    window->client().mailbox()->icons[0].sourceFolderId = folders.folders[kJunkFolder].id;
    OnModal<PropertiesDialog> inSearch([&](PropertiesDialog* dialog) {
        lines = dialog->shownLines();
        dialog->reject();
    });
    runPropertiesDialog(*window);
    ASSERT_TRUE(inSearch.seen);
    EXPECT_EQ(valueOf(lines, "Folder:"), "Junk");
    folders.current = kInFolder;

    // With no email shown the command opens nothing.
    Mailbox_ShowSelectedEmail(window->client().mailboxView(), -1);
    // Nothing is waiting to answer a dialog here, so if one did open the test would hang in this
    // call.
    runPropertiesDialog(*window);
}

} // namespace
} // namespace lumora
