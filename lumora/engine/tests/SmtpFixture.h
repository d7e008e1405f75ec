/*
 * Gives SMTP tests a ready account and server pair, and reads back what a session did. A test
 * calls queue() to store emails, then showOut() to load the folder as the window has it, runs a
 * session and waits with waitIdle(). stored() and sentCount() read the files again, while
 * shownState() looks at the copy in memory, so a test can tell whether the two agree.
 */
#pragma once

#include "MailboxFixtures.h"

#include "lumora/engine/AddressBook.h"
#include "lumora/engine/Email.h"
#include "lumora/engine/Mailbox.h"
#include "lumora/engine/MailboxOps.h"
#include "lumora/engine/MailboxView.h"
#include "lumora/engine/Servers.h"
#include "lumora/engine/SmtpSession.h"

#include "platform/EventLoop.h"

#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <utility>

// An account "Main" whose Out folder is shown, with queued emails, an address book and an SMTP pair; the
// repaint requests of the session are recorded.
class SmtpTestBase : public MailboxTestBase, public lumora::MailboxHooks {
protected:
    static constexpr std::int64_t kWritten = 133000000000000000LL;

    void SetUp() override {
        MailboxTestBase::SetUp();
        user.fullName = "Ann Sender";
        user.emailAddress = "ann@example.test";
        folders.current = lumora::kOutFolder;
        lumora::ServerPair_SetDefaults(pair);
        pair.smtpServer = "127.0.0.1";
        pair.userName = "ann";
        pair.password = "s3cret pass";
        pair.smtpAuthentication = 1;
        pair.timeoutSeconds = 5;
        book = lumora::AddressBook_Create();
        for (const auto& [name, address] :
             {std::pair("Bob", "bob@example.test"), std::pair("Carol", "Carol@Example.test")}) {
            lumora::PersonTexts texts;
            texts.name = name;
            texts.emailAddress = address;
            lumora::AddressBook_AddPerson(*book, texts, 0, 0, {}, 0);
        }
        // The view gets plain pointers to objects the fixture owns. A test that replaces book has
        // to set view.addressBook again.
        view.programFolder = program;
        view.user = &user;
        view.folders = &folders;
        view.addressBook = book.get();
        view.current = &shown;
        view.shown = &shownEmail;
        view.hooks = this;
    }

    // Queues an email in Out and returns its id; `shape` may change the email before it is stored.
    std::int32_t queue(const QString& subject, const QStringList& to, const QString& body = {},
                       const std::function<void(lumora::Email&)>& shape = {}) {
        lumora::Email e = makeEmail(subject, kWritten, 0);
        if (!body.isEmpty())
            lumora::Email_SetText(e, body);
        for (const QString& address : to)
            e.recipients.append({address == "bob@example.test" ? "Bob" : address, address});
        // Runs before the state is set, so shape can change the recipients or the text, but the
        // email ends up queued in any case.
        if (shape)
            shape(e);
        e.state = lumora::kStateQueued;
        const std::int32_t id = m_nextId++;
        // The icon is made from the finished email, so icon and record start with the same state.
        // A failed store fails the test but still returns the id.
        EXPECT_TRUE(lumora::Mailbox_StoreEmail(program, user, e, makeIcon(e, id), "Out", 1));
        return id;
    }

    // Shows the Out folder as the window would, with its last icon selected.
    void showOut() {
        lumora::Mailbox_LoadIndex(shown, program, user, "Out");
        // At least one email has to be in Out: without icons, selected would be -1 and back()
        // would have nothing to refer to.
        shown.selected = shown.count() - 1;
        lumora::Emails_Load(shownEmail, program, "Main", "Out", shown.icons.back().recordOffset);
    }

    // The state of an email as its icon and its record in the Out folder's file hold them.
    QPair<int, int> stored(std::int32_t id) const {
        // Loads a fresh index from disk instead of using shown, so the result doesn't depend on
        // the window's copy. An unknown id gives {-1, -1}.
        lumora::Mailbox index;
        lumora::Mailbox_LoadIndex(index, program, user, "Out");
        const int i = lumora::Mailbox_FindById(index, id);
        if (i < 0)
            return {-1, -1};
        lumora::Email e;
        lumora::Emails_Load(e, program, "Main", "Out", index.icons[std::size_t(i)].recordOffset);
        return {index.icons[std::size_t(i)].state, e.state};
    }
    int shownState(std::int32_t id) const {
        const int i = lumora::Mailbox_FindById(shown, id);
        return i < 0 ? -1 : shown.icons[std::size_t(i)].state;
    }
    int sentCount(const QString& address) const {
        // Reads the saved address book, not book, so a count raised only in memory doesn't pass.
        // An address not found gives -1.
        std::unique_ptr<lumora::AddressBook> saved;
        lumora::AddressBook_Load(saved, program, "Main");
        const int i = lumora::AddressBook_FindByAddress(saved.get(), address);
        return i < 0 ? -1 : saved->people[std::size_t(i)].emailsSent;
    }

    // The default of 60 seconds leaves room for the pair's own time-out of 5 seconds to end a
    // stuck session first.
    static bool waitIdle(const lumora::SmtpSession& session, int timeoutMs = 60000) {
        return platform::waitUntil([&] { return session.isIdle() && !session.isRunning(); }, timeoutMs);
    }

    void repaint(int pane, int kind) override { repaints.append({pane, kind}); }
    void pushUndo(const lumora::IconUndo&) override {}
    void learnJunk(const lumora::Email&, bool) override {}
    void emailShown(lumora::Email&, bool) override {}
    void newMailSeen() override {}

    lumora::ServerPair pair;
    std::unique_ptr<lumora::AddressBook> book;
    lumora::Mailbox shown;
    lumora::Email shownEmail;
    lumora::MailboxView view;
    QList<QPair<int, int>> repaints;

private:
    std::int32_t m_nextId = 1;
};
