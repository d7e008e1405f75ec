#pragma once

#include "lumora/engine/AddressBook.h"
#include "lumora/engine/Email.h"
#include "lumora/engine/Folders.h"
#include "lumora/engine/Mailbox.h"
#include "lumora/engine/MailboxOps.h"
#include "lumora/engine/MailboxView.h"
#include "lumora/engine/Paths.h"
#include "lumora/engine/Settings.h"
#include "lumora/windows/Application.h"
#include "lumora/windows/MainWindow.h"
#include "lumora/windows/tests/AccountFixture.h"

#include "platform/MessageBox.h"
#include "platform/ui/DialogSeam.h"
#include "tests/support/OrvelTest.h"

#include <QAction>
#include <QApplication>
#include <QCoreApplication>
#include <QDialog>
#include <QStringList>
#include <QTimer>

#include <memory>

namespace lumora::test {

// Closes every modal dialog that opens while it lives, keeping its title: the dialogs the commands open
// are other windows' business here, and a test never waits on one.
class ModalCloser : public QObject {
public:
    ModalCloser() {
        auto* timer = new QTimer(this);
        timer->setInterval(5);
        QObject::connect(timer, &QTimer::timeout, this, [this] {
            if (auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget())) {
                titles.append(dialog->windowTitle());
                dialog->reject();
            }
        });
        timer->start();
    }
    QStringList titles;
};

// The main window started on the account "Main" (Me Myself <me@home.example>) with emails stored into its
// folders before the start.
class CommandsTestBase : public orvel::test::OrvelTest {
protected:
    void SetUp() override {
        OrvelTest::SetUp();
        program = lumora::programFolder();
        ASSERT_NO_FATAL_FAILURE(SeedMainAccount(program, user, general, "Me Myself", "me@home.example"));
        book = AddressBook_Create();
    }

    void TearDown() override {
        window.reset();
        OrvelTest::TearDown();
    }

    // A received email from `sender` (lower-cased @example.org) to the user and `others`.
    std::int32_t storeReceived(const QString& stem, const QString& sender, const QString& subject,
                               const QStringList& others = {}) {
        Email email;
        Email_Clear(email);
        email.received = 1;
        email.state = kStateRead;
        email.senderName = sender;
        email.senderAddress = sender.toLower() + "@example.org";
        email.subject = subject;
        email.recipients.append(EmailRecipient{"Me Myself", "me@home.example"});
        for (const QString& other : others)
            email.recipients.append(EmailRecipient{other, other.toLower() + "@example.org"});
        Email_SetText(email, "Hello there");
        MailboxIcon icon;
        icon.id = ++user.lastEmailId;
        icon.state = email.state;
        icon.received = 1;
        icon.recipientCount = std::int32_t(email.recipients.size());
        icon.setName(email.senderName);
        icon.setAddress(email.senderAddress);
        icon.setSubject(email.subject);
        EXPECT_TRUE(Mailbox_StoreEmail(program, user, email, icon, stem, 1));
        return icon.id;
    }

    // An email written here in Out, in `state`.
    std::int32_t storeWritten(int state, const QString& subject, const QString& body, const QStringList& to) {
        Email email;
        Email_Clear(email);
        email.received = 0;
        email.state = state;
        email.senderName = "Me Myself";
        email.senderAddress = "me@home.example";
        email.subject = subject;
        for (const QString& address : to)
            email.recipients.append(EmailRecipient{address, address});
        Email_SetText(email, body);
        MailboxIcon icon;
        icon.id = ++user.lastEmailId;
        icon.state = state;
        icon.recipientCount = std::int32_t(email.recipients.size());
        if (!to.isEmpty()) {
            icon.setName(to.first());
            icon.setAddress(to.first());
        }
        icon.setSubject(subject);
        EXPECT_TRUE(Mailbox_StoreEmail(program, user, email, icon, "Out", 1));
        return icon.id;
    }

    void addPerson(const QString& name, const QString& address, std::int32_t dismissFolderId = 4) {
        PersonTexts texts;
        texts.name = name;
        texts.emailAddress = address;
        AddressBook_AddPerson(*book, texts, 3, 2, "Boing", dismissFolderId);
    }

    // `brainQuestion`: no Brain.dat yet, so the start asks whether to build one (answered No).
    void start(bool brainQuestion = true) {
        ASSERT_EQ(GeneralSettings_Save(general, program), 1);
        ASSERT_EQ(UserSettings_Save(user, program, "Main"), 1);
        ASSERT_EQ(AddressBook_Save(*book, program, "Main"), 1);
        window = std::make_unique<MainWindow>(program);
        // A new junk filter, not built from the folders.
        if (brainQuestion)
            platform::ui::DialogSeam::queueButton(platform::vbNo);
        ASSERT_TRUE(window->startUp(QString(), SW_SHOWNORMAL));
        QCoreApplication::processEvents();
    }

    // Shows folder `index` with its icon of `id` selected (the last icon when 0).
    void show(int folder, std::int32_t id = 0) {
        MailboxView& view = window->client().mailboxView();
        view.clientWidth = window->clientWidth();
        view.clientHeight = window->clientHeight();
        Mailbox_ChangeFolder(view, folder);
        Mailbox& box = *window->client().mailbox();
        for (MailboxIcon& icon : box.icons)
            icon.marked = 0;
        const int index = id ? Mailbox_FindById(box, id) : box.count() - 1;
        Mailbox_ShowSelectedEmail(view, index);
    }

    QAction* item(int command) const { return window->findChild<QAction*>(QStringLiteral("menu%1").arg(command)); }

    Mailbox& mailbox() const { return *window->client().mailbox(); }
    // The icon of the id, deleted ones included (the lookups of the engine pass over those).
    MailboxIcon& iconOf(std::int32_t id) const {
        for (MailboxIcon& icon : mailbox().icons)
            if (icon.id == id)
                return icon;
        ADD_FAILURE() << "no icon " << id;
        static MailboxIcon none;
        return none;
    }

    QString program;
    UserSettings user;
    GeneralSettings general;
    std::unique_ptr<AddressBook> book;
    std::unique_ptr<MainWindow> window;
};

} // namespace lumora::test
