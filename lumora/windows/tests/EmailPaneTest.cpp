// The email pane: which buttons it shows in each situation, how it budgets its lines for the recipients
// and attachments, the order and hover texts of its lines, the rectangles of its hot areas, the
// hide-recipients box and the transfer indicators, checked on the areas and on the pixels; and the real
// main window showing a downloaded multipart email, driven by mouse clicks.
#include "lumora/windows/EmailPane.h"

#include "lumora/engine/Accounts.h"
#include "lumora/engine/AddressBook.h"
#include "lumora/engine/Email.h"
#include "lumora/engine/EmailText.h"
#include "lumora/engine/Filing.h"
#include "lumora/engine/Folders.h"
#include "lumora/engine/Mailbox.h"
#include "lumora/engine/MailboxOps.h"
#include "lumora/engine/MailboxView.h"
#include "lumora/engine/MessageParser.h"
#include "lumora/engine/Paths.h"
#include "lumora/engine/Settings.h"
#include "lumora/engine/Strings.h"
#include "lumora/windows/Application.h"
#include "lumora/windows/MainWindow.h"
#include "lumora/windows/PaneGraphics.h"
#include "lumora/windows/Panes.h"
#include "lumora/windows/tests/AccountFixture.h"

#include "platform/MessageBox.h"
#include "platform/ui/DialogSeam.h"
#include "tests/support/OrvelTest.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QProcess>
#include <QSignalSpy>
#include <QTest>

#include <memory>

namespace lumora {
namespace {

using orvel::test::OrvelTest;

constexpr int kSplit = 100;
constexpr int kPaneTop = kSplit + 1;
const QRgb kBackground = qRgb(220, 220, 255);

Email receivedEmail(const QString& senderName, const QString& senderAddress) {
    Email email;
    Email_Clear(email);
    email.received = 1;
    email.state = kStateRead;
    email.senderName = senderName;
    email.senderAddress = senderAddress;
    return email;
}

Email writtenEmail(int state) {
    Email email;
    Email_Clear(email);
    email.received = 0;
    email.state = state;
    email.senderName = "Me Myself";
    email.senderAddress = "me@home.example";
    return email;
}

// Whether the image shows the piece of a sheet at (x, y), wherever the piece is opaque.
bool shows(const QImage& image, int x, int y, const QImage& sheet, const QRect& piece) {
    const QImage converted = sheet.convertToFormat(QImage::Format_ARGB32);
    int compared = 0;
    for (int dy = 0; dy < piece.height(); ++dy)
        for (int dx = 0; dx < piece.width(); ++dx) {
            const QRgb s = converted.pixel(piece.x() + dx, piece.y() + dy);
            if (qAlpha(s) != 255)
                continue;
            ++compared;
            if ((image.pixel(x + dx, y + dy) & 0xffffff) != (s & 0xffffff))
                return false;
        }
    return compared > 0;
}

struct ButtonRow {
    QString text;
    int command;
    bool active;
};

class EmailPaneTest : public OrvelTest {
protected:
    void SetUp() override {
        OrvelTest::SetUp();
        Fonts_CreateFixed(fonts);
        graphics = PaneGraphics_Create(nullptr);
        setPaneHeight(500);
        GeneralSettings_SetDefaults(general, 1024);
        UserSettings_SetDefaults(user, "Main");
        user.fullName = "Me Myself";
        user.emailAddress = "me@home.example";
        folders.folders = {{"In", "In", {}, 0},         {"Out", "Out", {}, 1},   {"Junk", "Junk", {}, 2},
                           {"Search", "Search", {}, 3}, {"Done", "Done", {}, 4}, {"Friends", "Friends", {}, 7}};
        folders.current = kInFolder;
        areas.resize(MainWindow::kHotAreaCount);
    }

    // The pane buffer for a content height of `h` (Hc - S - 1).
    void setPaneHeight(int h) {
        graphics->emailPane = QImage(kEmailPaneWidth, h + 1, QImage::Format_RGB32);
        graphics->emailPane.fill(Qt::white);
    }
    int contentHeight() const { return graphics->emailPane.height() - 1; }

    void draw(const Email& email, int what = kEmailPaneWhole, const TransferState& transfers = {},
              int frameCounter = 16) {
        Panes_DrawEmailPane(nullptr, email, areas, fonts, *graphics, book, general, user, folders, count, kSplit,
                            frameCounter, what, transfers);
    }

    void addPerson(const QString& name, const QString& address, std::int32_t dismissFolderId = 0) {
        PersonTexts texts;
        texts.name = name;
        texts.emailAddress = address;
        AddressBook_AddPerson(book, texts, 0, 0, QString(), dismissFolderId);
    }

    QList<ButtonRow> buttons() const {
        QList<ButtonRow> rows;
        for (int k = 0; k < kEmailPaneButtons && k < count; ++k)
            rows.append({areas[k].hoverText, areas[k].command, areas[k].active == 1});
        return rows;
    }

    // The areas after the buttons: command, parameter and hover text.
    QStringList lines() const {
        QStringList result;
        for (int i = kEmailPaneButtons; i < count; ++i)
            result.append(
                QStringLiteral("%1 %2 %3").arg(areas[i].command).arg(areas[i].parameter).arg(areas[i].hoverText));
        return result;
    }

    // Pixels other than the background in a rectangle of the pane.
    int inked(const QRect& rect) const {
        int n = 0;
        for (int y = rect.top(); y <= rect.bottom(); ++y)
            for (int x = rect.left(); x <= rect.right(); ++x)
                if ((graphics->emailPane.pixel(x, y) & 0xffffff) != (kBackground & 0xffffff))
                    ++n;
        return n;
    }

    PaneFonts fonts;
    std::unique_ptr<PaneGraphics> graphics;
    GeneralSettings general;
    UserSettings user;
    AddressBook book;
    FolderList folders;
    QList<HotArea> areas;
    int count = 0;
};

TEST_F(EmailPaneTest, TheButtonsOfEachSituation) {
    addPerson("Bob Known", "bob@x.example", 7);
    Email known = receivedEmail("Robert", "BOB@x.example");
    Email_AddRecipient(known, "Me", "me@home.example");
    Email_AddRecipient(known, "Ann", "ann@x.example");
    Email_AddRecipient(known, "Cid", "cid@x.example");
    Email stranger = receivedEmail("Zed Stranger", "zed@x.example");
    Email_AddRecipient(stranger, "Ann", "ann@x.example");
    Email onlyMe = receivedEmail("Zed Stranger", "zed@x.example");
    Email_AddRecipient(onlyMe, "Me", "ME@home.example");
    Email lostFolder = receivedEmail("Lost", "lost@x.example");
    addPerson("Lost Person", "lost@x.example", 99);
    Email none;
    Email_Clear(none);

    const ButtonRow newEmail{"New email", 32779, true};
    const ButtonRow greyed{"", 0, false};
    const QList<ButtonRow> writtenTail = {{"Type in an email address", 9020, true},
                                          {"Add from Address Book", 9022, true},
                                          {"Add a group", 9021, true},
                                          {"Add an attachment", 9030, true},
                                          {"Delete Email", 32807, true}};
    QList<ButtonRow> lockedTail = writtenTail;
    for (int k = 0; k < 4; ++k)
        lockedTail[k].active = false;
    const auto written = [&](const QList<ButtonRow>& tail, const ButtonRow& last) {
        return QList<ButtonRow>{newEmail} + tail + QList<ButtonRow>{last};
    };

    struct Case {
        const char* what;
        Email email;
        int folder;
        int sendImmediately;
        QList<ButtonRow> rows;
    };
    const Case cases[] = {
        {"received from a known sender",
         known,
         kInFolder,
         0,
         {newEmail,
          {"Reply to Bob Known", 32780, true},
          {"Reply to all 3 people", 32781, true},
          {"Forward", 32782, true},
          {"Dismiss to folder 'Junk'", 32783, true},
          {"Delete Email", 32807, true},
          {"Dismiss to folder 'Friends'", 32785, true}}},
        {"received from a stranger",
         stranger,
         kInFolder,
         0,
         {newEmail,
          {"Reply to Zed Stranger", 32780, true},
          {"Reply to both people", 32781, true},
          {"Forward", 32782, true},
          {"Dismiss to folder 'Junk'", 32783, true},
          {"Delete Email", 32807, true},
          {"Dismiss to folder 'Done'", 32785, true}}},
        {"received by the user alone",
         onlyMe,
         kInFolder,
         0,
         {newEmail,
          {"Reply to Zed Stranger", 32780, true},
          {"", 32781, false},
          {"Forward", 32782, true},
          {"Dismiss to folder 'Junk'", 32783, true},
          {"Delete Email", 32807, true},
          {"Dismiss to folder 'Done'", 32785, true}}},
        {"a dismiss-to folder that is gone",
         lostFolder,
         kInFolder,
         0,
         {newEmail,
          {"Reply to Lost Person", 32780, true},
          {"", 32781, false},
          {"Forward", 32782, true},
          {"Dismiss to folder 'Junk'", 32783, true},
          {"Delete Email", 32807, true},
          {"Dismiss to folder 'Done'", 32785, true}}},
        {"in Search with an email", known, kSearchFolder, 0,
         QList<ButtonRow>{newEmail, greyed, greyed, greyed, greyed, greyed, {"Goto this email", 9090, true}}},
        {"in Search without one", none, kSearchFolder, 0,
         QList<ButtonRow>{newEmail, greyed, greyed, greyed, greyed, greyed, {"Goto this email", 9090, false}}},
        {"no email", none, kInFolder, 0, QList<ButtonRow>{newEmail, greyed, greyed, greyed, greyed, greyed, greyed}},
        {"being written, queued later", writtenEmail(kStateWriting), kOutFolder, 0,
         written(writtenTail, {"Queue email for sending", 32805, true})},
        {"being written, sent at once", writtenEmail(kStateWriting), kOutFolder, 1,
         written(writtenTail, {"Send email", 32805, true})},
        {"queued", writtenEmail(kStateQueued), kOutFolder, 0, written(writtenTail, {"Edit this email", 32805, true})},
        {"being sent", writtenEmail(kStateSending), kOutFolder, 0,
         written(lockedTail, {"Edit this email", 32805, true})},
        {"sent", writtenEmail(kStateSent), kOutFolder, 0, written(lockedTail, {"Send this email again", 32799, true})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        folders.current = c.folder;
        general.sendImmediately = c.sendImmediately;
        draw(c.email);
        const QList<ButtonRow> rows = buttons();
        ASSERT_EQ(rows.size(), 7);
        for (int k = 0; k < 7; ++k) {
            EXPECT_EQ(rows[k].text, c.rows[k].text) << k;
            EXPECT_EQ(rows[k].command, c.rows[k].command) << k;
            EXPECT_EQ(rows[k].active, c.rows[k].active) << k;
            // Each button's area spans its image, below the split line.
            EXPECT_EQ(areas[k].left, 1 + 34 * k);
            EXPECT_EQ(areas[k].top, kPaneTop);
            EXPECT_EQ(areas[k].right, 35 + 34 * k);
            EXPECT_EQ(areas[k].bottom, kPaneTop + 35);
        }
    }
}

TEST_F(EmailPaneTest, ButtonImagesAreRaisedPressedOrGreyed) {
    Email email;
    Email_Clear(email);
    draw(email);
    const QImage& pane = graphics->emailPane;
    // "New email" raised; the others greyed with the images 7 to 12.
    EXPECT_TRUE(shows(pane, 1, 0, graphics->buttons, QRect(0, 0, 34, 35)));
    for (int k = 1; k < 7; ++k)
        EXPECT_TRUE(shows(pane, 1 + 34 * k, 0, graphics->buttons, QRect(34 * (6 + k), 70, 34, 35))) << k;
    // A press leaves the area's flag down: the next redraw shows the pressed image.
    areas[0].raised = 0;
    draw(email);
    EXPECT_TRUE(shows(pane, 1, 0, graphics->buttons, QRect(0, 35, 34, 35)));
    EXPECT_EQ(areas[0].raised, 0);
}

TEST_F(EmailPaneTest, SenderAndRecipientLinesByKindInNameOrder) {
    addPerson("Carl From The Book", "carl@x.example");
    Email email = receivedEmail("Someone", "someone@x.example");
    Email_AddRecipient(email, "zoe", "zoe@x.example");
    Email_AddRecipient(email, "Whoever", "carl@x.example");
    Email_AddRecipient(email, "", "anon@x.example");
    Email_AddRecipient(email, "Me Too", "ME@home.example");
    Email_AddRecipient(email, "amy", "");
    draw(email);
    EXPECT_EQ(lines(), QStringList({
                           "9000 -1 someone@x.example",
                           // "", "amy", "Carl From The Book", "Me Myself", "zoe"
                           "9000 2 anon@x.example",
                           "9000 4 (no email address)",
                           "9001 1 carl@x.example",
                           "32773 3 me@home.example",
                           "9000 0 zoe@x.example",
                       }));
    // The sender's area: from its icon, as wide as its name, below the split line.
    EXPECT_EQ(areas[7].left, 8);
    EXPECT_EQ(areas[7].top, kPaneTop + 64);
    EXPECT_EQ(areas[7].right, 8 + 7 * 7 + 12);
    EXPECT_EQ(areas[7].bottom, kPaneTop + 76);
    // The rows 16 apart from y 108; a long name reaches the pane's edge at most.
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(areas[8 + i].top, kPaneTop + 108 + 16 * i + 2);
        EXPECT_EQ(areas[8 + i].bottom, kPaneTop + 108 + 16 * i + 14);
    }
    EXPECT_EQ(areas[10].right, 8 + 7 * 18 + 12);
    // The user's line and a known person's have the one icon, a stranger's the other.
    EXPECT_TRUE(shows(graphics->emailPane, 8, 108 + 3 * 16 + 1, graphics->stripIcons, QRect(34, 1, 32, 32)));
    EXPECT_TRUE(shows(graphics->emailPane, 8, 108 + 2 * 16 + 1, graphics->stripIcons, QRect(34, 1, 32, 32)));
    EXPECT_TRUE(shows(graphics->emailPane, 8, 108 + 1, graphics->stripIcons, QRect(1, 1, 32, 32)));
    // A long name is cut, and its area ends at the pane's edge.
    email.recipients[1].address = "nobody@x.example";
    email.recipients[1].name = QString(60, 'w');
    draw(email);
    EXPECT_EQ(areas[11].right, 240);
    EXPECT_EQ(areas[11].hoverText, "nobody@x.example");
}

TEST_F(EmailPaneTest, AttachmentsInNameOrderWithTheirSizes) {
    Email email = receivedEmail("Someone", "someone@x.example");
    Email_AddAttachment(email, "C:\\in\\", "b.txt", 1023);
    Email_AddAttachment(email, "C:\\in\\", "{x}.txt", 1024);
    Email_AddAttachment(email, "C:\\in\\", "A.txt", 1536);
    Email_AddAttachment(email, "C:\\in\\", "setup", 20971520);
    Email_AddAttachment(email, "C:\\in\\", "_%2.txt", 1048576);
    Email_AddAttachment(email, "C:\\in\\", "b.txt", 10240);
    draw(email);
    EXPECT_EQ(lines(), QStringList({
                           "9000 -1 someone@x.example",
                           "9002 4 C:\\in\\_%2.txt  (1.0 MB)",
                           "9002 2 C:\\in\\A.txt  (1.5 KB)",
                           "9002 0 C:\\in\\b.txt  (1023 Bytes)",
                           "9002 5 C:\\in\\b.txt  (10 KB)",
                           "9002 3 C:\\in\\setup  (20 MB)",
                           "9002 1 C:\\in\\{x}.txt  (1.0 KB)",
                       }));
    // No recipients: the list starts under "Attachments:" at 108 + 30, one row each.
    EXPECT_EQ(areas[8].top, kPaneTop + 138 + 2);
    EXPECT_EQ(areas[8].right, 8 + 7 * 7 + 12);
    // A name without a dot counts as a program: its own icon.
    EXPECT_TRUE(shows(graphics->emailPane, 8, 138 + 4 * 16 + 1, graphics->stripIcons, QRect(100, 1, 32, 32)));
    EXPECT_TRUE(shows(graphics->emailPane, 8, 138 + 1, graphics->stripIcons, QRect(67, 1, 32, 32)));

    const struct {
        std::int32_t size;
        const char* text;
    } sizes[] = {{0, "0 Bytes"},   {1023, "1023 Bytes"}, {1024, "1.0 KB"},    {1536, "1.5 KB"},   {10239, "9.9 KB"},
                 {10240, "10 KB"}, {1048575, "1023 KB"}, {1048576, "1.0 MB"}, {20971520, "20 MB"}};
    for (const auto& s : sizes)
        EXPECT_EQ(Panes_AttachmentText({"f", "d\\", s.size}), QStringLiteral("d\\f  (%1)").arg(s.text));
}

TEST_F(EmailPaneTest, TheLineBudget) {
    struct Case {
        bool received;
        int state;
        int r;
        int a;
        int h;
        int listedR;
        int listedA;
    } cases[] = {
        {true, kStateRead, 30, 0, 300, 11, 0}, // L 13: one line left for "19 more"
        {true, kStateRead, 3, 2, 300, 3, 2},   // everything fits
        {true, kStateRead, 10, 10, 300, 3, 5}, // L 13, q 7: Fa 7, Fr 5
        {true, kStateRead, 10, 10, 91, 0, 0},  // L 0
        {true, kStateRead, 10, 10, 108, 1, 1}, // L 1, q -1: Fa -1, Fr 1; each list keeps one line
        {false, kStateWriting, 0, 0, 400, 0, 0},  {false, kStateWriting, 20, 0, 300, 6, 0}, // L 11, q 6: Fa 2, Fr 8
        {false, kStateWriting, 2, 20, 300, 2, 5}, // Fa 6, Fr 3, then Fa min(21, 7)
        {false, kStateQueued, 20, 0, 300, 9, 0},  // not being written: Fr = L
    };
    for (const Case& c : cases) {
        Email email = c.received ? receivedEmail("S", "s@x.example") : writtenEmail(c.state);
        for (int i = 0; i < c.r; ++i)
            Email_AddRecipient(email, QString("P%1").arg(i, 2, 10, QChar('0')), QString("p%1@x.example").arg(i));
        for (int i = 0; i < c.a; ++i)
            Email_AddAttachment(email, "d\\", QString("f%1.txt").arg(i, 2, 10, QChar('0')), i);
        const EmailPaneLines got = Panes_EmailPaneLines(email, c.h);
        EXPECT_EQ(got.recipients, c.listedR) << c.r << " " << c.a << " " << c.h;
        EXPECT_EQ(got.attachments, c.listedA) << c.r << " " << c.a << " " << c.h;
    }
}

TEST_F(EmailPaneTest, ALowPaneEndsTheListWithViewAllPeople) {
    setPaneHeight(300);
    Email email = receivedEmail("S", "s@x.example");
    for (int i = 0; i < 30; ++i)
        Email_AddRecipient(email, QString("P%1").arg(i, 2, 10, QChar('0')), QString("p%1@x.example").arg(i));
    draw(email);
    // 7 buttons, the sender, 11 recipients and the link.
    ASSERT_EQ(count, 7 + 1 + 11 + 1);
    const HotArea& link = areas[count - 1];
    EXPECT_EQ(link.command, 9003);
    EXPECT_EQ(link.parameter, 0);
    EXPECT_EQ(link.hoverText, "View all people");
    const int y = 108 + 11 * 16;
    EXPECT_EQ(link.left, 120);
    EXPECT_EQ(link.top, kPaneTop + y + 2);
    EXPECT_EQ(link.right, 120 + 49 + 12);
    EXPECT_EQ(link.bottom, kPaneTop + y + 14);
    // "19 more . . ." is written there, and nothing below it.
    EXPECT_GT(inked(QRect(120, y, 100, 15)), 20);
    EXPECT_EQ(inked(QRect(0, y + 16, 240, contentHeight() - y - 16)), 0);
}

TEST_F(EmailPaneTest, ManyAttachmentsEndWithViewAllAttachmentsAndTheTableHoldsSixtyFour) {
    setPaneHeight(300);
    Email email = receivedEmail("S", "s@x.example");
    Email_AddRecipient(email, "Ann", "ann@x.example");
    for (int i = 0; i < 20; ++i)
        Email_AddAttachment(email, "d\\", QString("f%1.txt").arg(i, 2, 10, QChar('0')), i);
    draw(email);
    // L 13, q 7: Fa 7, Fr 2, then Fa min(21, 10): 8 listed and the link.
    ASSERT_EQ(count, 7 + 1 + 1 + 8 + 1);
    EXPECT_EQ(areas[count - 1].command, 9004);
    EXPECT_EQ(areas[count - 1].hoverText, "View all attachments");
    EXPECT_EQ(areas[count - 1].top, kPaneTop + 108 + 16 + 30 + 8 * 16 + 2);

    // A tall pane lists 95 of 101 people but registers only as many areas as the table holds.
    setPaneHeight(2000);
    for (int i = 0; i < 100; ++i)
        Email_AddRecipient(email, QString("Q%1").arg(i, 3, 10, QChar('0')), QString("q%1@x.example").arg(i));
    draw(email);
    EXPECT_EQ(count, 64);
    EXPECT_EQ(areas.size(), 64);
    EXPECT_GT(inked(QRect(23, 108 + 90 * 16, 150, 15)), 20);
}

TEST_F(EmailPaneTest, AnEmailBeingWrittenInvitesPeopleAndFiles) {
    Email email = writtenEmail(kStateWriting);
    draw(email);
    EXPECT_EQ(count, 8);
    // "[click a button above to add people]" at 108, "Attachments:" at 124 + 14, the drop hint at 154.
    EXPECT_GT(inked(QRect(23, 108, 200, 15)), 50);
    EXPECT_GT(inked(QRect(8, 138, 80, 15)), 50);
    EXPECT_GT(inked(QRect(23, 154, 200, 15)), 50);
    EXPECT_EQ(inked(QRect(0, 172, 240, contentHeight() - 172)), 0);

    // A received email without attachments has no attachment heading.
    draw(receivedEmail("S", "s@x.example"));
    EXPECT_EQ(inked(QRect(0, 110, 240, contentHeight() - 110)), 0);
}

TEST_F(EmailPaneTest, TheHideRecipientsBox) {
    const int h = contentHeight();
    const QImage& pane = graphics->emailPane;
    Email email = writtenEmail(kStateWriting);
    Email_AddRecipient(email, "Ann", "ann@x.example");
    draw(email);
    EXPECT_EQ(inked(QRect(0, h - 21, 240, 16)), 0) << "one recipient: no box";

    Email_AddRecipient(email, "Bob", "bob@x.example");
    draw(email);
    EXPECT_TRUE(shows(pane, 6, h - 20, graphics->checkBoxes, QRect(0, 0, 13, 13)));
    EXPECT_GT(inked(QRect(23, h - 21, 120, 15)), 50);
    email.hideRecipients = 1;
    draw(email);
    EXPECT_TRUE(shows(pane, 6, h - 20, graphics->checkBoxes, QRect(0, 13, 13, 13)));

    // Queued with the recipients hidden: the greyed box and the note in grey over white.
    email.state = kStateQueued;
    draw(email);
    EXPECT_TRUE(shows(pane, 6, h - 20, graphics->checkBoxes, QRect(0, 39, 13, 13)));
    int grey = 0;
    int white = 0;
    for (int y = h - 21; y < h - 4; ++y)
        for (int x = 23; x < 200; ++x) {
            grey += (pane.pixel(x, y) & 0xffffff) == (qRgb(128, 128, 128) & 0xffffff);
            white += (pane.pixel(x, y) & 0xffffff) == 0xffffff;
        }
    EXPECT_GT(grey, 20);
    EXPECT_GT(white, 5);
    // A received email never shows it.
    Email received = receivedEmail("S", "s@x.example");
    received.hideRecipients = 1;
    draw(received);
    EXPECT_EQ(inked(QRect(0, h - 21, 240, 16)), 0);
}

TEST_F(EmailPaneTest, TransferIndicatorsAnimateWithTheirCounts) {
    const int h = contentHeight();
    const QImage& pane = graphics->emailPane;
    Email email;
    Email_Clear(email);
    draw(email);
    EXPECT_EQ(inked(QRect(0, h - 60, 240, 60)), 0);

    TransferState busy;
    busy.receiving = true;
    busy.toFetch = 3;
    busy.sending = true;
    busy.queued = 0;
    // Frame 18 mod 8 = 2 for receiving; a negative counter still picks a frame from 0 to 7.
    draw(email, kEmailPaneIndicators, busy, 18);
    EXPECT_TRUE(shows(pane, 2, h - 34, graphics->indicators, QRect(1, 33 * 2 + 1, 32, 32)));
    EXPECT_TRUE(shows(pane, 36, h - 34, graphics->indicators, QRect(34, 33 * 2 + 1, 32, 32)));
    // The count over the receiving arrow in navy under white; none over the sending one (0 queued).
    int navy = 0;
    for (int y = h - 54; y < h - 38; ++y)
        for (int x = 0; x < 40; ++x) {
            const QRgb p = pane.pixel(x, y);
            navy += qRed(p) < 100 && qBlue(p) - qRed(p) > 80;
        }
    EXPECT_GT(navy, 5);
    EXPECT_EQ(inked(QRect(40, h - 54, 30, 16)), 0);

    draw(email, kEmailPaneIndicators, busy, -3);
    EXPECT_TRUE(shows(pane, 2, h - 34, graphics->indicators, QRect(1, 33 * 5 + 1, 32, 32)));
    EXPECT_EQ(count, 7);

    // A finished session's arrow and count go with the next redraw of the indicators; the lines under them
    // come back.
    Email written = writtenEmail(kStateWriting);
    Email_AddRecipient(written, "Ann", "ann@x.example");
    Email_AddRecipient(written, "Bob", "bob@x.example");
    draw(written, kEmailPaneIndicators, busy, 0);
    EXPECT_FALSE(shows(pane, 6, h - 20, graphics->checkBoxes, QRect(0, 0, 13, 13)));
    draw(written, kEmailPaneIndicators, {}, 1);
    EXPECT_TRUE(shows(pane, 6, h - 20, graphics->checkBoxes, QRect(0, 0, 13, 13)));
    EXPECT_EQ(inked(QRect(0, h - 54, 240, 20)), 0);
    EXPECT_EQ(inked(QRect(36, h - 34, 32, 12)), 0); // above "Hide recipients"
    EXPECT_EQ(count, 7 + 1 + 2);
}

// ---------------------------------------------------------------------------------------------------------
// The real window with a downloaded multipart email.

class EmailPaneWindowTest : public OrvelTest {
protected:
    void SetUp() override {
        OrvelTest::SetUp();
        program = lumora::programFolder();
        GeneralSettings general;
        ASSERT_NO_FATAL_FAILURE(test::SeedMainAccount(program, user, general, "Ann Example", "ann@example.com"));
        ASSERT_EQ(GeneralSettings_Save(general, program), 1);
    }
    void TearDown() override {
        window.reset();
        OrvelTest::TearDown();
    }

    // The multipart message of the engine's parser fixture, parsed line by line and filed as a download
    // keeps it: the plain part as the text, the other files as attachments.
    void storeMultipartEmail() {
        const QString folder = tempPath("messages");
        const QString python = QFile::exists("/usr/bin/python3") ? "/usr/bin/python3" : "python3";
        ASSERT_EQ(
            QProcess::execute(
                python, {QDir::cleanPath(ORVEL_TEST_DATA_DIR "/../../../engine/tests/data/mime_messages.py"), folder}),
            0);
        QFile file(folder + "/mixed.eml");
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        const QByteArray message = file.readAll();
        Email email;
        Message_Begin(email);
        for (QByteArray line : message.split('\n')) {
            if (line.endsWith('\r'))
                line.chop(1);
            if (line.startsWith(".."))
                line.remove(0, 1);
            Message_ParseLine(email, line, program);
        }
        std::unique_ptr<MimePart> root = Message_End(email);
        email.received = 1;
        email.state = kStateUnread;
        const MimePart* plain = MakeAttachmentIntoEmailsText(email, root.get(), 20, true);
        ASSERT_NE(plain, nullptr);
        Filing_KeepAttachments(email, root.get(), plain);
        MailboxIcon icon;
        icon.id = ++user.lastEmailId;
        icon.state = email.state;
        icon.received = 1;
        icon.recipientCount = std::int32_t(email.recipients.size());
        icon.attachmentCount = std::int32_t(email.attachments.size());
        icon.setName(email.senderName);
        icon.setAddress(email.senderAddress);
        icon.setSubject(email.subject);
        ASSERT_TRUE(Mailbox_StoreEmail(program, user, email, icon, "In", 1));
    }

    void start() {
        ASSERT_EQ(UserSettings_Save(user, program, "Main"), 1);
        window = std::make_unique<MainWindow>(program);
        platform::ui::DialogSeam::queueButton(platform::vbNo);
        ASSERT_TRUE(window->startUp(QString(), SW_SHOWNORMAL));
        const int menuHeight = window->height() - window->clientHeight();
        window->resize(800, 560 + menuHeight);
        QCoreApplication::processEvents();
        ASSERT_EQ(window->clientHeight(), 560);
        commands = std::make_unique<QSignalSpy>(window.get(), &MainWindow::inputCommand);
    }

    QWidget* client() const { return window->clientArea(); }

    QString program;
    UserSettings user;
    std::unique_ptr<MainWindow> window;
    std::unique_ptr<QSignalSpy> commands;
};

TEST_F(EmailPaneWindowTest, AReceivedMultipartEmailShowsItsPeopleAndAttachments) {
    storeMultipartEmail();
    start();
    Mailbox_SelectIcon(window->client().mailboxView(), 0);
    QCoreApplication::processEvents();
    const Email& shown = *window->client().shownEmail();
    ASSERT_EQ(shown.received, 1);
    ASSERT_EQ(shown.recipients.size(), 6);
    QStringList files;
    for (const EmailAttachment& a : shown.attachments)
        files.append(a.fileName);
    ASSERT_EQ(files.size(), 3) << qPrintable(files.join(", "));
    const int passwd = int(files.indexOf("passwd"));
    const int report = int(files.indexOf("report.pdf"));
    ASSERT_GE(passwd, 0);
    ASSERT_GE(report, 0);

    const QImage shot = client()->grab().toImage().convertToFormat(QImage::Format_RGB32);
    shot.save(tempPath("email-pane.png"));
    if (const QByteArray keep = qgetenv("LUMORA_EMAIL_PANE_SHOT"); !keep.isEmpty())
        shot.save(QString::fromLocal8Bit(keep));

    // Three icon rows put the split line at 276; the pane's content is 283 high. L = 11 lines: four of
    // the six people with "2 more . . .", all three attachments (passwd, report.pdf, report_N.pdf).
    const int top = 277;
    const int firstFile = 108 + 4 * 16 + 16 + 30;
    // The commands are posted and never run here: no event loop turns before the window goes.
    auto clickAt = [&](int x, int paneY) {
        commands->clear();
        QTest::mouseClick(client(), Qt::LeftButton, Qt::NoModifier, QPoint(x, top + paneY));
        return commands->isEmpty() ? QList<QVariant>{} : commands->at(0);
    };
    // The attachment lines, in name order.
    QList<QVariant> call = clickAt(20, firstFile + 8);
    ASSERT_EQ(call.size(), 2);
    EXPECT_EQ(call.at(0).toInt(), 9002);
    EXPECT_EQ(call.at(1).toLongLong(), passwd);
    call = clickAt(20, firstFile + 16 + 8);
    ASSERT_EQ(call.size(), 2);
    EXPECT_EQ(call.at(1).toLongLong(), report);
    // The user's own line is among the four: the first in name order is "Ann Example", the user.
    call = clickAt(20, 108 + 8);
    ASSERT_EQ(call.size(), 2);
    EXPECT_EQ(call.at(0).toInt(), 32773);
    // The sender, and "View all people".
    call = clickAt(20, 62 + 8);
    ASSERT_EQ(call.size(), 2);
    EXPECT_EQ(call.at(0).toInt(), 9000);
    EXPECT_EQ(call.at(1).toLongLong(), -1);
    call = clickAt(130, 108 + 4 * 16 + 8);
    ASSERT_EQ(call.size(), 2);
    EXPECT_EQ(call.at(0).toInt(), 9003);
    // "Reply to all 6 people": five others besides the user, and a click on it replies.
    call = clickAt(1 + 34 * 2 + 17, 17);
    ASSERT_EQ(call.size(), 2);
    EXPECT_EQ(call.at(0).toInt(), 32781);

    // The attachment icons stand on the pane in the shot.
    auto graphics = PaneGraphics_Create(nullptr);
    for (int i = 0; i < 3; ++i) {
        const int cell = i == 0 ? 100 : 67; // "passwd" has no dot: it counts as a program
        EXPECT_TRUE(shows(shot, 8, top + firstFile + 16 * i + 1, graphics->stripIcons, QRect(cell, 1, 32, 32))) << i;
    }
}

TEST_F(EmailPaneWindowTest, AClickOnTheHideRecipientsBoxTogglesIt) {
    start();
    window->cmdNewEmail("bob@x.example");
    Email& draft = *window->client().shownEmail();
    ASSERT_EQ(draft.state, kStateWriting);
    Email_AddRecipient(draft, "Cid", "cid@x.example");
    ASSERT_EQ(draft.recipients.size(), 2);
    draft.modified = 0;
    window->onPaintEmailPane(kEmailPaneWhole);
    auto graphics = PaneGraphics_Create(nullptr);
    const QRect clear(0, 0, 13, 13);
    const QRect checked(0, 13, 13, 13);
    auto grab = [&] { return client()->grab().toImage().convertToFormat(QImage::Format_RGB32); };
    EXPECT_TRUE(shows(grab(), 6, 560 - 20, graphics->checkBoxes, clear));

    // Just outside the box: nothing.
    QTest::mouseClick(client(), Qt::LeftButton, Qt::NoModifier, QPoint(19, 560 - 14));
    EXPECT_EQ(draft.hideRecipients, 0);
    QTest::mouseClick(client(), Qt::LeftButton, Qt::NoModifier, QPoint(12, 560 - 14));
    EXPECT_EQ(draft.hideRecipients, 1);
    EXPECT_EQ(draft.modified, 1);
    EXPECT_TRUE(shows(grab(), 6, 560 - 20, graphics->checkBoxes, checked));
    QTest::mouseClick(client(), Qt::LeftButton, Qt::NoModifier, QPoint(7, 560 - 8));
    EXPECT_EQ(draft.hideRecipients, 0);
    EXPECT_TRUE(shows(grab(), 6, 560 - 20, graphics->checkBoxes, clear));
}

} // namespace
} // namespace lumora
