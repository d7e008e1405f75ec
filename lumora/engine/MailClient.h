#pragma once

#include "lumora/engine/Accounts.h"
#include "lumora/engine/AddressBook.h"
#include "lumora/engine/Brain.h"
#include "lumora/engine/Dictionary.h"
#include "lumora/engine/Email.h"
#include "lumora/engine/EmailIds.h"
#include "lumora/engine/Filing.h"
#include "lumora/engine/Folders.h"
#include "lumora/engine/Groups.h"
#include "lumora/engine/Mailbox.h"
#include "lumora/engine/MailboxView.h"
#include "lumora/engine/Servers.h"
#include "lumora/engine/Settings.h"
#include "lumora/engine/StandardReplies.h"

#include <QObject>
#include <QString>

#include <functional>
#include <memory>

namespace lumora {

struct IconScroll;
struct SearchMemory;
class DownloadedMailFiler;
class MailSocket;
class Pop3Session;
class SmtpSession;

// Where a send and receive comes from (the parameter of its command); read as bits, 2 sends and 4
// receives, and the user's own (0) does both.
inline constexpr int ORIGIN_USER = 0;
inline constexpr int ORIGIN_SEND_ONLY = 3;
inline constexpr int ORIGIN_STARTUP = 4;
inline constexpr int ORIGIN_RECEIVE_ONLY = 5;
inline constexpr int ORIGIN_AUTOMATIC = 6;
inline constexpr int ORIGIN_USER_BOTH = 7;

// The mail client without its windows: the program's stores and the open account's, the two sessions
// (POP3 receive, SMTP send), the pass over the server pairs and the automatic check. It tells the windows
// what happened through its signals and never shows anything itself: a session's boxes come from the
// session, outside its socket's callbacks.
class MailClient : public QObject {
    Q_OBJECT
public:
    // The stores, loaded and replaced as accounts open and close.
    struct Stores {
        ServerPairList serverPairs;
        AccountList accounts;
        GeneralSettings general;
        UserSettings user;
        std::unique_ptr<AddressBook> addressBook;
        std::unique_ptr<GroupList> groups;
        std::unique_ptr<StandardReplyList> standardReplies;
        std::unique_ptr<FolderList> folders;
        std::unique_ptr<Dictionary> dictionary;
        std::unique_ptr<Brain> brain;
        // The open folder's mailbox, the shown email and the view that ties them to the stores.
        std::unique_ptr<Mailbox> mailbox;
        std::unique_ptr<Email> shown;
        MailboxView view;
        // What the POP3 session files received mail into.
        FilingStores filing;
    };

    // What the windows lend the stores: the view's hooks, search memory and icon scroll, and the filing's
    // window. Set before an account opens; the client keeps them in the view and the filing it makes.
    struct WindowLinks {
        MailboxHooks* hooks = nullptr;
        FilingWindow* filing = nullptr;
        SearchMemory* search = nullptr;
        IconScroll* iconScroll = nullptr;
    };

    // What opening the account at start asks of the windows, each at its moment.
    struct AccountOpening {
        // The install is new: a Brain that is missing starts empty and is written at once.
        bool newInstall = false;
        // The account's user settings were read; its stores are not yet.
        std::function<void()> userSettingsRead;
        // An address book of an older version: whether its people are counted from the folders (true) or
        // start from zero (false).
        std::function<bool()> countAddressBookPeople;
    };

    // Why an account switch did not happen; on anything but Switched nothing was saved or loaded and
    // the open account's stores are as they were.
    enum class Switch { Switched, NoSuchAccount, Sending, DamagedFolderName };

    // What a send and receive still lacks before it can start.
    enum class Missing { Nothing, NotReady, Pop3Settings, SmtpSettings, AccountSettings };

    explicit MailClient(const QString& programFolder, QObject* parent = nullptr);
    ~MailClient() override;

    const QString& programFolder() const { return m_programFolder; }
    // The stores as a whole, for the tests that set a client up by hand; the windows go through the
    // accessors and the account operations.
    Stores& stores() { return m_stores; }

    AccountList& accounts() { return m_stores.accounts; }
    ServerPairList& serverPairs() { return m_stores.serverPairs; }
    GeneralSettings& generalSettings() { return m_stores.general; }
    UserSettings& userSettings() { return m_stores.user; }
    FolderList* folders() { return m_stores.folders.get(); }
    Mailbox* mailbox() { return m_stores.mailbox.get(); }
    Email* shownEmail() { return m_stores.shown.get(); }
    MailboxView& mailboxView() { return m_stores.view; }
    Brain* brain() { return m_stores.brain.get(); }
    AddressBook* addressBook() { return m_stores.addressBook.get(); }
    GroupList* groups() { return m_stores.groups.get(); }
    StandardReplyList* standardReplies() { return m_stores.standardReplies.get(); }
    Dictionary* dictionary() { return m_stores.dictionary.get(); }

    void setWindowLinks(const WindowLinks& links) { m_links = links; }

    // ---- the program's and the accounts' stores ----
    // At start: the server pairs and the general settings read, the old single-connection settings
    // converted first where they are still there.
    void loadProgramSettings(int screenWidth, int screenHeight);
    // At start: the accounts list read (1, 0 for none, -1 damaged). When it has no account to open the
    // list is left empty for the first account, and a damaged file is kept beside it as ".damaged" so
    // that making the account loses nothing.
    int loadAccountList();
    // At start: the current account's user settings and stores read, In made the open folder with its
    // index read (a new account's first email is the Welcome), and the view and the filing tied to them.
    void openAccount(const AccountOpening& opening);
    // Makes the account at `index` the active one: the old account's stores are saved and the new
    // account's loaded, the windows told through `window`. Refused before anything is saved when the
    // index names no account, mail is being sent or the account's folder name would lead outside the
    // accounts folder; the box that needs is the windows' to show.
    Switch switchAccount(int index, AccountSwitchWindow& window);
    // When the program ends: the sessions stopped (what they took stored), every store written, in the order
    // the end always writes them; then one start in three a folder compacted, and the old junk removed.
    void saveOnExit();
    // Every store freed and emptied but the general and the user settings; the sessions end first, storing what
    // they took.
    void closeStores();

    // One of the account's stores written to, or read again from, the account's folder. The address book
    // read again is the one the view and the filing use from then on.
    void saveStore(AccountStore store, const QString& accountFolder);
    void loadStore(AccountStore store, const QString& accountFolder);

    // ---- the sessions ----
    // Makes the two sessions on their own connections and wires their reports to the signals.
    void createSessions();
    bool pop3Idle() const;
    // The Brain learns the received mail already stored and shown but whose filing has not ended yet: called
    // before a move into or out of Junk, which must find the message learnt.
    void learnStoredMail();
    bool smtpIdle() const;
    // Messages still to fetch and emails still to send, 0 for an idle session.
    int remainingToFetch() const;
    int queuedToSend() const;
    MailSocket* pop3Socket() { return m_pop3Socket.get(); }
    MailSocket* smtpSocket() { return m_smtpSocket.get(); }
    Pop3Session* pop3Session() { return m_pop3.get(); }
    SmtpSession* smtpSession() { return m_smtp.get(); }
    int pop3PairIndex() const { return m_pop3PairIndex; }
    int smtpPairIndex() const { return m_smtpPairIndex; }

    // A send and receive begins: the receive pass starts over at pair 0 and the sending takes the
    // account's own pair. What the pairs or the account still lack is said instead.
    Missing prepareSendReceive();
    // Starts what `origin` asks for on the sessions that are idle.
    void startSendReceive(int origin);
    // Sends QUIT on an open connection and closes without going on to the next pair; a POP3 session still
    // waiting for QUIT's reply ends too. Either stores what it took (or leaves it on the server).
    void stopSessions();
    // The receive pass goes on with the next pair an account uses; a pair no account uses is skipped a
    // turn of the event loop later (pairSkipped).
    void nextServerPair(int origin);

    // ---- the automatic check ----
    int autoCheckCounter() const { return m_autoCheckCounter; }
    // Time passed; once the check's minutes are up and both sessions are idle, automaticCheckDue.
    void advanceAutoCheck(int milliseconds);

signals:
    // The POP3 session ended its pair (its origin): the pass goes on with nextServerPair.
    void pop3Finished(int origin);
    // A pair no account uses was passed over: the pass goes on with nextServerPair.
    void pairSkipped(int origin);
    // What the send and receive indicators show changed.
    void indicatorsChanged();
    // A session's connection gave up waiting; it shows its box after this.
    void sessionTimedOut();
    // The automatic check is due: a send and receive of origin ORIGIN_AUTOMATIC.
    void automaticCheckDue();

private:
    // Starts the POP3 session on the pair at m_pop3PairIndex, filing into the stores.
    bool startPop3Session(int origin);

    QString m_programFolder;
    // The accounts' email ids, which the view (new emails) and the filing share for as long as the client lives.
    EmailIds m_emailIds;
    Stores m_stores;
    WindowLinks m_links;
    // The filing of the POP3 session's pair outlives the session, which tells it when it ends.
    std::unique_ptr<DownloadedMailFiler> m_pop3Filer;
    std::unique_ptr<MailSocket> m_pop3Socket;
    std::unique_ptr<MailSocket> m_smtpSocket;
    std::unique_ptr<Pop3Session> m_pop3;
    std::unique_ptr<SmtpSession> m_smtp;
    // The sessions' reports reach the signals through this; it goes before the sessions do, so that a
    // session ended while the client is torn down reports to nothing.
    std::unique_ptr<QObject> m_sessionLink;
    int m_pop3PairIndex = 0;
    int m_smtpPairIndex = 0;
    int m_autoCheckCounter = 0; // milliseconds
};

} // namespace lumora
