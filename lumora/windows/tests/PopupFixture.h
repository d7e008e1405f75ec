#pragma once

#include "lumora/engine/Email.h"
#include "lumora/engine/Mailbox.h"
#include "lumora/engine/MailboxOps.h"
#include "lumora/engine/MailboxView.h"
#include "lumora/engine/Paths.h"
#include "lumora/engine/Settings.h"
#include "lumora/windows/Application.h"
#include "lumora/windows/MainWindow.h"
#include "lumora/windows/PopupMenus.h"
#include "lumora/windows/tests/AccountFixture.h"

#include "platform/MessageBox.h"
#include "platform/ui/DialogSeam.h"
#include "tests/support/OrvelTest.h"

#include <QAction>
#include <QCoreApplication>
#include <QMenu>
#include <QSignalSpy>

#include <memory>

namespace lumora::test {

// One item of a pop-up menu as a test reads it: "-" and command 0 for a separator.
struct ShownItem {
    QString text;
    int command = 0;
    bool enabled = true;
    bool checked = false;

    bool operator==(const ShownItem&) const = default;
};

inline QList<ShownItem> shownItems(const QMenu& menu) {
    QList<ShownItem> items;
    for (const QAction* action : menu.actions()) {
        if (action->isSeparator())
            items.append({QStringLiteral("-"), 0, true, false});
        else
            items.append({action->text(), action->data().toInt(), action->isEnabled(), action->isChecked()});
    }
    return items;
}

inline QStringList shownTexts(const QList<ShownItem>& items) {
    QStringList texts;
    for (const ShownItem& item : items)
        texts << item.text;
    return texts;
}

inline void PrintTo(const ShownItem& item, std::ostream* os) {
    *os << '"' << item.text.toStdString() << "\" " << item.command << (item.enabled ? "" : " greyed")
        << (item.checked ? " checked" : "");
}

// The main window of the account "Main" (the user "Me Myself" <me@home.example>) with the emails the test
// stored in its In folder, and every pop-up menu answered by the test: the last menu shown is kept, and
// the item whose text the test named is chosen.
class PopupFixture : public orvel::test::OrvelTest {
protected:
    void SetUp() override {
        OrvelTest::SetUp();
        program = lumora::programFolder();
        GeneralSettings general;
        ASSERT_NO_FATAL_FAILURE(SeedMainAccount(program, user, general, "Me Myself", "me@home.example"));
        ASSERT_EQ(GeneralSettings_Save(general, program), 1);
        Menus_SetTracker([this](QMenu& menu, const QPoint& at) -> QAction* {
            ++menusShown;
            lastMenu = shownItems(menu);
            lastMenuPoint = at;
            for (QAction* action : menu.actions())
                if (!choose.isEmpty() && action->text() == choose)
                    return action;
            return nullptr;
        });
    }

    void TearDown() override {
        Menus_SetTracker({});
        window.reset();
        OrvelTest::TearDown();
    }

    // A received email from Bob Stone <bob@example.org> to the user, subject "Re: hello".
    static Email receivedEmail() {
        Email email;
        Email_Clear(email);
        email.received = 1;
        email.state = kStateRead;
        email.senderName = "Bob Stone";
        email.senderAddress = "bob@example.org";
        email.subject = "Re: hello";
        email.recipients.append(EmailRecipient{"Me Myself", "me@home.example"});
        Email_SetText(email, "Hello there");
        return email;
    }

    // Appends the email to the In folder; returns its icon's id.
    std::int32_t store(Email& email) {
        MailboxIcon icon;
        icon.id = ++user.lastEmailId;
        icon.state = email.state;
        icon.received = email.received;
        icon.setName(email.senderName);
        icon.setAddress(email.senderAddress);
        icon.setSubject(email.subject);
        icon.attachmentCount = std::int32_t(email.attachments.size());
        EXPECT_TRUE(Mailbox_StoreEmail(program, user, email, icon, "In", 1));
        return icon.id;
    }

    // Starts the window (client area 800 x 560) and shows the email of icon `id`.
    void start(std::int32_t shownId) {
        ASSERT_EQ(UserSettings_Save(user, program, "Main"), 1);
        window = std::make_unique<MainWindow>(program);
        platform::ui::DialogSeam::queueButton(platform::vbNo); // a new junk filter
        ASSERT_TRUE(window->startUp(QString(), SW_SHOWNORMAL));
        const int menuHeight = window->height() - window->clientHeight();
        window->resize(800, 560 + menuHeight);
        QCoreApplication::processEvents();
        commands = std::make_unique<QSignalSpy>(window.get(), &MainWindow::inputCommand);
        const int index = Mailbox_FindById(*window->client().mailbox(), shownId);
        ASSERT_GE(index, 0);
        Mailbox_SelectIcon(window->client().mailboxView(), index);
        QCoreApplication::processEvents();
        ASSERT_EQ(window->client().shownEmail()->subject, mailboxSubject(index));
    }

    QString mailboxSubject(int index) const { return window->client().mailbox()->icons[std::size_t(index)].subject(); }

    QList<int> issued() const {
        QList<int> result;
        for (const QList<QVariant>& call : *commands)
            result.append(call.at(0).toInt());
        return result;
    }

    // The hot area of the email pane whose command and parameter match.
    int areaOf(int command, int parameter) const {
        for (int i = 0; i < window->hotAreaCount(); ++i)
            if (window->hotAreas()[i].command == command && window->hotAreas()[i].parameter == parameter)
                return i;
        return -1;
    }
    QPoint areaPoint(int area) const {
        const HotArea& hot = window->hotAreas()[area];
        return {hot.left + 4, (hot.top + hot.bottom) / 2};
    }

    QString program;
    UserSettings user;
    std::unique_ptr<MainWindow> window;
    std::unique_ptr<QSignalSpy> commands;
    QString choose;
    int menusShown = 0;
    QList<ShownItem> lastMenu;
    QPoint lastMenuPoint;
};

} // namespace lumora::test
