/*
 * Tests the domain manager window from the outside: each test usually writes a domain file, opens
 * the real window, works it with simulated keys and clicks, and compares the list, the file's
 * exact bytes and the error log. The file has to be written before open(), since the tests expect
 * its entries listed once the window is up. Message boxes go through DialogSeam, where an answer
 * is queued before the action that raises the box. The fixture clears that shared state around
 * each test and fails on leftovers.
 */
#include "vl/projects/frmDomainManager.h"

#include "platform/ui/DialogSeam.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/ListView.h"
#include "tests/support/FullDisk.h"
#include "tests/support/OrvelTest.h"
#include "vl/foundation/modLog.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <memory>

using namespace vl;
using namespace platform;
using namespace platform::ui;

namespace {

class DomainListTest : public orvel::test::OrvelTest {
protected:
    void SetUp() override {
        OrvelTest::SetUp();
        DialogSeam::reset();
    }
    // The window goes first, so that a dialog raised while it is destroyed still counts in the
    // checks. These fail the test for a dialog nobody expected and for a queued answer nobody
    // used, so tests need not check that no message appeared.
    void TearDown() override {
        m_window.reset();
        EXPECT_TRUE(DialogSeam::unexpected().isEmpty()) << DialogSeam::unexpected().join("; ").toStdString();
        EXPECT_EQ(DialogSeam::pendingAnswers(), 0);
        DialogSeam::reset();
        CloseLogs();
        OrvelTest::TearDown();
    }

    // Opened without text mode, so the CR LF pairs reach the disk as given. The file is closed on
    // return, before a window can read it. ASSERT_TRUE leaves only this helper, not the calling
    // test.
    static void writeDomainFile(const QByteArray& bytes) {
        QDir().mkpath(QFileInfo(frmDomainManager::DomainFile()).path());
        QFile file(frmDomainManager::DomainFile());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }
    static QByteArray domainFile() { return readFile(frmDomainManager::DomainFile()); }
    // A log that does not exist reads as empty, so comparing with "" means that no error was
    // logged.
    static QString errorLog() {
        return QFileInfo::exists(ErrorLogPath()) ? QString::fromLatin1(readFile(ErrorLogPath())) : QString();
    }

    // Opens the window as the main window does, but without blocking: made, put in add mode, shown.
    frmDomainManager* open() {
        m_window = std::make_unique<frmDomainManager>();
        m_window->SetAddMode();
        m_window->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(m_window.get(), 30000));
        return m_window.get();
    }
    // Items count from 1. The key check matters because entries are found by key: a test can
    // remove "second.com" by its name.
    QStringList listed() const {
        QStringList out;
        ListItems& items = m_window->lvwUsedDomains->listItems();
        for (int i = 1; i <= items.count(); ++i) {
            EXPECT_EQ(items.item(i)->key(), items.item(i)->text());
            out << items.item(i)->text();
        }
        return out;
    }
    // Clears first, because a refused text stays in the box and would run into the next one.
    void typeAndAdd(const QString& text) {
        m_window->txtDomain->clear();
        QTest::keyClicks(m_window->txtDomain, text);
        QTest::mouseClick(m_window->cmdTextAdd, Qt::LeftButton);
    }

    std::unique_ptr<frmDomainManager> m_window;
};

TEST_F(DomainListTest, DeletingTheSecondOfThreeAndClosingRenumbersTheFile) {
    writeDomainFile("[Other]\r\nkept=1\r\n\r\n[Domain]\r\nLast=3\r\n1=first.com\r\n2=second.com\r\n3=third.com\r\n");
    frmDomainManager* window = open();
    ASSERT_EQ(listed(), QStringList({"first.com", "second.com", "third.com"}));

    // Item 2 is second.com, as the items count from 1.
    window->lvwUsedDomains->setSelectedItem(window->lvwUsedDomains->listItems().item(2));
    QTest::mouseClick(window->cmdDelete, Qt::LeftButton);
    EXPECT_EQ(listed(), QStringList({"first.com", "third.com"}));
    EXPECT_EQ(domainFile(), QByteArray("[Other]\r\nkept=1\r\n\r\n[Domain]\r\nLast=3\r\n1=first.com\r\n2=second.com\r\n"
                                       "3=third.com\r\n")); // nothing is written before the window closes

    QTest::mouseClick(window->cmdClose, Qt::LeftButton);
    EXPECT_FALSE(window->isVisible());
    // third.com moves from key 3 to key 2 and Last drops to 2, while the other section keeps its
    // bytes.
    EXPECT_EQ(domainFile(),
              QByteArray("[Other]\r\nkept=1\r\n\r\n[Domain]\r\nLast=2\r\n1=first.com\r\n2=third.com\r\n"));
    EXPECT_EQ(errorLog(), "");
}

TEST_F(DomainListTest, WithoutAFileTheListIsEmptyAndClosingCreatesIt) {
    frmDomainManager* window = open();
    EXPECT_EQ(window->windowTitle(), "Domain Manager");
    EXPECT_TRUE(listed().isEmpty());
    EXPECT_TRUE(window->lvwUsedDomains->isHeaderHidden());
    EXPECT_EQ(window->lvwUsedDomains->columnHeaders().count(), 1);
    EXPECT_EQ(window->lvwUsedDomains->columnHeaders().item(1)->width(), 4575 - 350);
    window->close(); // the close box
    // Closing by the close box saves as the button does, and an empty list still writes its
    // section and count.
    EXPECT_EQ(domainFile(), QByteArray("[Domain]\r\nLast=0\r\n"));
}

TEST_F(DomainListTest, TypedTextIsReducedToTheDomainName) {
    writeDomainFile("[Domain]\r\nLast=1\r\n1=example.com\r\n");
    open();
    const struct {
        const char* typed;
        const char* added; // nullptr: refused with the message below
        const char* message;
    } cases[] = {
        {"http://www.Shop.example.org/path/page.htm?x=1", "Shop.example.org", nullptr},
        {"  WWW.news.example.net  ", "news.example.net", nullptr},
        {"ftp://files.example.co.uk", "files.example.co.uk", nullptr},
        {"   ", nullptr, "Invalid domain name. Please check your domain name and try again."},
        {"http://", nullptr, "Invalid domain name. Please check your domain name and try again."},
        {"http:///path", nullptr, "Invalid domain name. Please check your domain name and try again."},
        {"bad_name.com", nullptr, "Invalid domain name. Please check your domain name and try again."},
        {"http://www.example.com:8080/page.htm", "example.com:8080", nullptr},
        {"localhost:65535", "localhost:65535", nullptr},
        {"example.com:0", nullptr, "Invalid domain name. Please check your domain name and try again."},
        {"example.com:65536", nullptr, "Invalid domain name. Please check your domain name and try again."},
        {"example.com:+80", nullptr, "Invalid domain name. Please check your domain name and try again."},
        {"example.com:", nullptr, "Invalid domain name. Please check your domain name and try again."},
        {"bad_host:8080", nullptr, "Invalid domain name. Please check your domain name and try again."},
        {"a:b:8080", nullptr, "Invalid domain name. Please check your domain name and try again."},
        {"two..dots.com", nullptr, "Invalid domain name. Please check your domain name and try again."},
        {"-dash.com", nullptr, "Invalid domain name. Please check your domain name and try again."},
        {"http://www.EXAMPLE.com/", nullptr, "Domain: EXAMPLE.com is alreay in the list"},
    };
    // Grows with each accepted row, since one window serves all the rows; their order therefore
    // matters.
    QStringList expected{"example.com"};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        // The answer must be waiting before the click, because the message comes up during it.
        if (!c.added)
            DialogSeam::queueButton(vbOK);
        typeAndAdd(c.typed);
        if (c.added) {
            expected << c.added;
            EXPECT_EQ(m_window->txtDomain->text(), "");
        } else {
            const ShownDialog shown = DialogSeam::lastShown();
            EXPECT_EQ(shown.text, c.message);
            EXPECT_EQ(shown.title, "Domain Manager");
            // A repeat is shown as information, an invalid name as a warning.
            EXPECT_EQ(shown.icon,
                      QString(c.message).startsWith("Domain:") ? MsgBoxIcon::Information : MsgBoxIcon::Exclamation);
            EXPECT_EQ(m_window->txtDomain->text(), c.typed); // the box keeps the text
        }
        // Checked after refused rows too, which proves that they add nothing and that accepted
        // ones go to the end.
        EXPECT_EQ(listed(), expected);
    }
}

TEST_F(DomainListTest, EnterInTheTextBoxAddsAndEscClosesWithSaving) {
    frmDomainManager* window = open();
    window->txtDomain->setFocus();
    QTest::keyClicks(window->txtDomain, "www.entered.com");
    QTest::keyClick(window->txtDomain, Qt::Key_Return);
    // Return must add the text and not set off a button that closes the window.
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(listed(), QStringList({"entered.com"}));

    QTest::keyClick(window, Qt::Key_Escape);
    EXPECT_FALSE(window->isVisible());
    EXPECT_EQ(domainFile(), QByteArray("[Domain]\r\nLast=1\r\n1=entered.com\r\n"));
}

TEST_F(DomainListTest, ReadingSkipsRepeatsGapsAndKeysBeyondLast) {
    // A repeat (in another case) must not stop the reading: the domains after it survive closing.
    writeDomainFile(
        "[Domain]\r\nLast=6\r\n1=a.com\r\n2=\r\n3=A.COM\r\n4=b.com\r\n5=a.com\r\n6=c.com\r\n7=beyond.com\r\n");
    frmDomainManager* window = open();
    // Key 2 is empty, 3 and 5 repeat a.com, and 7 lies past Last=6, which leaves keys 1, 4 and 6.
    // The first spelling of a repeated name is the one kept.
    EXPECT_EQ(listed(), QStringList({"a.com", "b.com", "c.com"}));
    QTest::mouseClick(window->cmdClose, Qt::LeftButton);
    EXPECT_EQ(domainFile(), QByteArray("[Domain]\r\nLast=3\r\n1=a.com\r\n2=b.com\r\n3=c.com\r\n"));
    EXPECT_EQ(errorLog(), "");
}

// An entry written by hand that is longer than a value the list file reads back goes back whole at close.
TEST_F(DomainListTest, ALongEntryIsWrittenBackWhole) {
    // The entry is 606 characters long. It also holds a slash, which shows that stored entries are
    // listed as they stand, without the reduction that typed text gets.
    const QByteArray entry = "a.com/" + QByteArray(600, 'x');
    const QByteArray stored = "[Domain]\r\nLast=2\r\n1=" + entry + "\r\n2=b.com\r\n";
    writeDomainFile(stored);
    frmDomainManager* window = open();
    EXPECT_EQ(listed(), QStringList({QString::fromLatin1(entry), "b.com"}));
    QTest::mouseClick(window->cmdClose, Qt::LeftButton);
    EXPECT_EQ(domainFile(), stored);
}

TEST_F(DomainListTest, ACountBeyondSixteenBitsLeavesTheFileAsItStands) {
    // 40000 is above 32767, the largest signed 16-bit number, so reading the count overflows and
    // nothing is listed, although keys 1 and 2 exist.
    const QByteArray stored = "[Domain]\r\nLast=40000\r\n1=a.com\r\n2=b.com\r\n";
    writeDomainFile(stored);
    frmDomainManager* window = open();
    EXPECT_TRUE(listed().isEmpty());
    QTest::mouseClick(window->cmdClose, Qt::LeftButton);
    // The list is empty here, so an ordinary save would replace both domains with Last=0. The log
    // shows that the save stops with an error of its own after the failed load.
    EXPECT_EQ(domainFile(), stored);
    const QString log = errorLog();
    EXPECT_TRUE(log.startsWith("frmDomainManager_LoadDomainFile error: Overflow\r\n"
                               "frmDomainManager_SaveDomainFile error: "))
        << log.toStdString();
}

TEST_F(DomainListTest, DeleteWithoutASelectionRemovesNothing) {
    writeDomainFile("[Domain]\r\nLast=2\r\n1=a.com\r\n2=b.com\r\n");
    frmDomainManager* window = open();
    window->lvwUsedDomains->clearSelection();
    QTest::mouseClick(window->cmdDelete, Qt::LeftButton);
    EXPECT_EQ(listed(), QStringList({"a.com", "b.com"}));
    // The whole log is compared, so exactly one error is written. It goes to the log alone; a
    // message box would fail TearDown.
    EXPECT_EQ(errorLog(), "frmDomainManager_cmdDelete_Click_Error: Object variable or With block variable not set\r\n");
}

} // namespace

// A save that fails part way (here an entry the file cannot hold) writes nothing: the stored list is
// not left without the domains after the failing one.
TEST_F(DomainListTest, ASaveOnAFullDiskIsSaidAndKeepsTheStoredList) {
    const QByteArray stored = "[Domain]\r\nLast=1\r\n1=first.com\r\n";
    writeDomainFile(stored);
    open();
    typeAndAdd("second.com");
    DialogSeam::queueButton(vbOK);
    {
        // The full disk lasts only for this block, so it covers the save at closing and is gone
        // before the file is read back.
        const orvel::test::FullDisk full;
        m_window->close();
    }
    EXPECT_EQ(DialogSeam::lastShown().text,
              "Cannot save " + frmDomainManager::DomainFile() + ": No space left on device");
    EXPECT_EQ(DialogSeam::lastShown().icon, MsgBoxIcon::Exclamation);
    EXPECT_EQ(domainFile(), stored);
}

TEST_F(DomainListTest, ASaveThatFailsPartWayKeepsTheStoredList) {
    const QByteArray stored = "[Domain]\r\nLast=3\r\n1=first.com\r\n2=second.com\r\n3=third.com\r\n";
    writeDomainFile(stored);
    frmDomainManager* window = open();
    ListItems& items = window->lvwUsedDomains->listItems();
    // Removing both and adding them again after the broken entry gives the order first, broken,
    // second, third. The save then fails with two domains still to write, which is where a partly
    // written file would lose them.
    items.remove("second.com");
    items.remove("third.com");
    // The line break inside this entry would split it over two lines of the file.
    for (const char* domain : {"broken\r\nentry", "second.com", "third.com"})
        items.add(domain, domain);
    window->close();
    EXPECT_EQ(domainFile(), stored);
    // Only the start is compared, so the wording of the reason may change. No answer is queued, as
    // this failure is expected in the log and not in a message box.
    EXPECT_TRUE(errorLog().startsWith("frmDomainManager_SaveDomainFile error: ")) << errorLog().toStdString();
}
