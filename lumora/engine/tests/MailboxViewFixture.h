#pragma once

#include "MailboxFixtures.h"

#include "lumora/engine/AddressBook.h"
#include "lumora/engine/Arrangement.h"
#include "lumora/engine/MailboxOps.h"
#include "lumora/engine/MailboxView.h"

#include <QList>
#include <QPair>

#include <deque>

// The main window's state for the operations on the shown folder, with hooks that record what they are
// asked, and message boxes answered from a queue (OK, or Yes, when it is empty).
class MailboxViewTest : public MailboxTestBase, public lumora::MailboxHooks {
protected:
    void SetUp() override {
        MailboxTestBase::SetUp();
        user.fullName = "Me Myself";
        user.emailAddress = "me@home.example";
        ASSERT_EQ(lumora::UserSettings_Save(user, program, "Main"), 1);
        lumora::Email_Clear(shown);
        view.programFolder = program;
        view.user = &user;
        view.general = &general;
        view.folders = &folders;
        view.addressBook = &book;
        view.current = &current;
        view.shown = &shown;
        view.iconScroll = &scroll;
        view.clientWidth = 800;
        view.clientHeight = 600;
        view.hooks = this;
        lumora::Mailbox_LoadIndex(current, program, user, view.currentStem());
    }

    // Stores an email into a folder as its next icon and returns the icon's id. The shown folder's index
    // is read again, as the window does after storing into it.
    std::int32_t store(const QString& stem, lumora::Email email, std::int32_t id = -1) {
        if (id < 0)
            id = ++user.lastEmailId;
        lumora::MailboxIcon icon = makeIcon(email, id);
        EXPECT_TRUE(lumora::Mailbox_StoreEmail(program, user, email, icon, stem, 1));
        if (stem == view.currentStem())
            lumora::Mailbox_LoadIndex(current, program, user, stem);
        return id;
    }

    lumora::Mailbox index(const QString& stem) {
        lumora::Mailbox m;
        lumora::Mailbox_LoadIndex(m, program, user, stem);
        return m;
    }

    // Opens a folder and shows its icon with the id.
    void showEmail(int folderIndex, std::int32_t id) {
        lumora::Mailbox_OpenFolder(view, folderIndex);
        const int i = lumora::Mailbox_FindById(current, id);
        ASSERT_GE(i, 0);
        lumora::Mailbox_ShowSelectedEmail(view, i);
    }

    int show(const QString& title, const QString& text, lumora::MessageIcon icon, int buttons) override {
        boxes.append({title, text, icon});
        if (answers.empty())
            return buttons == 4 ? 6 : 1;
        const int a = answers.front();
        answers.pop_front();
        return a;
    }

    void repaint(int pane, int kind) override { repaints.append({pane, kind}); }
    void pushUndo(const lumora::IconUndo& record) override { undos.append(record); }
    void learnJunk(const lumora::Email&, bool) override {}
    void emailShown(lumora::Email&, bool) override {}
    void newMailSeen() override {}

    lumora::GeneralSettings general;
    lumora::AddressBook book;
    lumora::Mailbox current;
    lumora::Email shown;
    lumora::IconScroll scroll;
    lumora::MailboxView view;
    std::deque<int> answers;
    QList<QPair<int, int>> repaints;
    QList<lumora::IconUndo> undos;
};
