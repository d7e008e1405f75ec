#include "lumora/engine/MailClient.h"

#include "lumora/engine/DownloadFiling.h"
#include "lumora/engine/MailSocket.h"
#include "lumora/engine/MailboxOps.h"
#include "lumora/engine/MailboxSource.h"
#include "lumora/engine/NewEmail.h"
#include "lumora/engine/Paths.h"
#include "lumora/engine/Pop3Session.h"
#include "lumora/engine/SmtpSession.h"

#include "platform/Random.h"

#include <QFile>

#include <climits>

namespace lumora {

namespace {

bool mailClientOriginSends(int origin) {
    return origin == ORIGIN_USER || (origin & 2) != 0;
}

bool mailClientOriginReceives(int origin) {
    return origin == ORIGIN_USER || (origin & 4) != 0;
}

// The switch's stores are the client's, its windows the window's.
class MailClientSwitchHost : public AccountSwitchHost {
public:
    MailClientSwitchHost(MailClient& client, AccountSwitchWindow& window) : m_client(client), m_window(window) {}
    bool smtpIdle() override { return m_client.smtpIdle(); }
    void saveStore(AccountStore store, const QString& accountFolder) override {
        m_client.saveStore(store, accountFolder);
    }
    void loadStore(AccountStore store, const QString& accountFolder) override {
        m_client.loadStore(store, accountFolder);
    }
    bool openMailboxHasUnreadOrDrafts() override {
        return m_client.mailbox() && m_client.mailbox()->hasUnreadOrDrafts != 0;
    }
    void setWaitCursor(bool wait) override { m_window.setWaitCursor(wait); }
    void setMenuItemChecked(int submenuPosition, bool checked) override {
        m_window.setMenuItemChecked(submenuPosition, checked);
    }
    void openInFolder() override {
        // The old account's open folder was saved into its own account's folder; from here on the user settings
        // name the new account's, and opening In there must not write the old folder's index into it. The open
        // mailbox is let go unsaved, and so is the email it showed.
        if (Mailbox* open = m_client.mailbox()) {
            Mailbox_Clear(*open);
            open->readOnly = true;
        }
        if (Email* shown = m_client.shownEmail())
            Email_Clear(*shown);
        Mailbox_SettleMoves(m_client.programFolder(), m_client.userSettings());
        m_window.openInFolder();
    }
    void setWindowIcon(int resource) override { m_window.setWindowIcon(resource); }
    void setTrayIcon(bool unread) override { m_window.setTrayIcon(unread); }
    void setCaption(const QString& caption) override { m_window.setCaption(caption); }
    void redraw() override { m_window.redraw(); }

private:
    MailClient& m_client;
    AccountSwitchWindow& m_window;
};

} // namespace

MailClient::MailClient(const QString& programFolder, QObject* parent)
    : QObject(parent), m_programFolder(programFolder), m_emailIds(programFolder) {}

MailClient::~MailClient() = default;

void MailClient::loadProgramSettings(int screenWidth, int screenHeight) {
    Stores& s = m_stores;
    Accounts_Clear(s.accounts);
    s.serverPairs = ServerPairList();
    ConnectionSettings old;
    if (ConnectionSettings_Load(old, m_programFolder, screenWidth, screenHeight) == 1) {
        Servers_ConvertConnectionSettings(s.serverPairs, old);
        GeneralSettings_ConvertConnectionSettings(s.general, old, m_programFolder, screenWidth);
        if (Accounts_Load(s.accounts, m_programFolder) == 1)
            Accounts_ConvertConnectionSettings(s.accounts, old.downloadCount, m_programFolder);
        Servers_Save(s.serverPairs, m_programFolder);
        GeneralSettings_Save(s.general, m_programFolder);
        ConnectionSettings_Delete(m_programFolder);
        Accounts_Clear(s.accounts);
    } else {
        Servers_Load(s.serverPairs, m_programFolder);
    }
    GeneralSettings_Load(s.general, m_programFolder, screenWidth);
    // Ids a killed receive left being stored are settled now, while the folders it names still hold their
    // emails where it put them: a move, a delete or a compaction by the user would hide them from it.
    for (const ServerPair& pair : std::as_const(s.serverPairs.pairs))
        Pop3_SettlePending(m_programFolder, pair.id);
}

int MailClient::loadAccountList() {
    AccountList& accounts = m_stores.accounts;
    const int read = Accounts_Load(accounts, m_programFolder);
    if (read == 1 && accounts.count() > 0) {
        accounts.current = 0;
        return read;
    }
    if (read < 0) {
        const QString path = accountsFolder(m_programFolder) + QStringLiteral("/Accounts.dat");
        QFile::remove(path + QStringLiteral(".damaged"));
        QFile::copy(path, path + QStringLiteral(".damaged"));
    }
    Accounts_Clear(accounts);
    return read;
}

void MailClient::openAccount(const AccountOpening& opening) {
    Stores& s = m_stores;
    const Account& account = s.accounts.accounts[s.accounts.current];
    UserSettings_Load(s.user, m_programFolder, account.folder);
    if (opening.userSettingsRead)
        opening.userSettingsRead();
    if (s.user.iconSortOrder == 1)
        s.user.iconSortOrder = 0;

    Dictionary_Load(s.dictionary, m_programFolder);
    UserDictionary_Load(*s.dictionary, m_programFolder, s.user.accountFolder);

    if (AddressBook_Load(s.addressBook, m_programFolder, s.user.accountFolder) < kAddressBookVersion && s.addressBook &&
        !s.addressBook->refusedFile) {
        const bool count = opening.countAddressBookPeople && opening.countAddressBookPeople();
        MailboxFileSource source;
        AddressBook_CountEmailsPerPerson(count ? 1 : 0, s.accounts, m_programFolder, source);
        AddressBook_Load(s.addressBook, m_programFolder, s.user.accountFolder);
    }
    Groups_Load(s.groups, m_programFolder, s.user.accountFolder);
    StandardReplies_Load(s.standardReplies, m_programFolder, s.user.accountFolder);

    s.folders = Folders_Create();
    Folders_Load(*s.folders, m_programFolder, s.user.accountFolder);
    s.folders->current = kInFolder;
    s.shown = Email_Create();
    // A new install has no Brain yet and nothing to base one on: it starts empty without a question, and is
    // written at once, so that a later start never takes it for lost. On an existing install a missing or
    // damaged Brain is offered to be rebuilt from the folders.
    const BrainLoad brainRead = Brain_LoadFile(s.brain, m_programFolder);
    if (brainRead == BrainLoad::Missing && opening.newInstall && s.brain)
        Brain_Save(*s.brain, m_programFolder);
    else if (brainRead != BrainLoad::Read && s.brain)
        Brain_Rebuild(*s.brain, m_programFolder, s.user);

    s.view.programFolder = m_programFolder;
    s.view.user = &s.user;
    s.view.general = &s.general;
    s.view.folders = s.folders.get();
    s.view.addressBook = s.addressBook.get();
    s.view.dictionary = s.dictionary.get();
    s.view.search = m_links.search;
    s.view.shown = s.shown.get();
    s.view.iconScroll = m_links.iconScroll;
    s.view.hooks = m_links.hooks;
    s.view.ids = &m_emailIds;

    Mailbox_SettleMoves(m_programFolder, s.user);
    s.mailbox = Mailbox_Create(s.user.ownerId);
    s.view.current = s.mailbox.get();
    const QString openStem = s.folders->folders[std::size_t(s.folders->current)].stem;
    if (Mailbox_LoadIndex(*s.mailbox, m_programFolder, s.user, openStem) == 0) {
        // A new account (or a lost In): its first email is the Welcome.
        Mailbox_StoreWelcomeEmail(m_programFolder, s.user, m_emailIds);
        s.folders->current = kInFolder;
        Mailbox_Clear(*s.mailbox);
        Mailbox_LoadIndex(*s.mailbox, m_programFolder, s.user, s.folders->folders[kInFolder].stem);
    }
    Mailbox_ForgetEarlierMarks(s.view);
    Mailbox_UpdateFlags(*s.mailbox);

    s.filing.programFolder = m_programFolder;
    s.filing.accounts = &s.accounts;
    s.filing.brain = s.brain.get();
    s.filing.dictionary = s.dictionary.get();
    s.filing.general = &s.general;
    s.filing.user = &s.user;
    s.filing.addressBook = s.addressBook.get();
    s.filing.view = &s.view;
    s.filing.window = m_links.filing;
    s.filing.ids = &m_emailIds;
}

MailClient::Switch MailClient::switchAccount(int index, AccountSwitchWindow& window) {
    Stores& s = m_stores;
    if (index < 0 || index >= s.accounts.count())
        return Switch::NoSuchAccount;
    if (!smtpIdle())
        return Switch::Sending;
    // A damaged accounts list could name a folder outside the accounts folder: the open account stays,
    // rather than one whose every store would be empty and never written.
    if (accountFolderPath(m_programFolder, s.accounts.accounts[index].folder).isEmpty())
        return Switch::DamagedFolderName;
    MailClientSwitchHost host(*this, window);
    Accounts_Switch(s.accounts, index, s.user, s.general, m_programFolder, host);
    return Switch::Switched;
}

void MailClient::saveOnExit() {
    Stores& s = m_stores;
    // The sessions stop first: what they took is stored whole (or left on the server) through the stores as
    // they stand, before a compaction moves records under the open folder's index or old junk goes.
    stopSessions();
    GeneralSettings_Save(s.general, m_programFolder);
    UserSettings_Save(s.user, m_programFolder, s.user.accountFolder);
    Folders_Save(*s.folders, m_programFolder, s.user.accountFolder);
    Mailbox_SaveCurrentEmail(s.view);
    Mailbox_SaveCurrentIndex(s.view);
    if (s.brain)
        Brain_Save(*s.brain, m_programFolder);
    if (s.dictionary)
        UserDictionary_Save(*s.dictionary, m_programFolder, s.user.accountFolder);
    Servers_Save(s.serverPairs, m_programFolder);
    if (s.addressBook)
        AddressBook_Save(*s.addressBook, m_programFolder, s.user.accountFolder);
    platform::Random& random = platform::programRandom();
    if (random.next() % 3 == 0)
        Mailbox_CompactRandomFolder(m_programFolder, s.user, *s.folders, random);
    Mailbox_DeleteOldJunk(m_programFolder, s.user, *s.folders);
}

void MailClient::closeStores() {
    // A session files into the stores: it ends (storing what it took) before they go, and its filer with it.
    stopSessions();
    m_pop3Filer.reset();
    // The two settings records stay: the windows may still read them as they go.
    GeneralSettings general = std::move(m_stores.general);
    UserSettings user = std::move(m_stores.user);
    m_stores = Stores();
    m_stores.general = std::move(general);
    m_stores.user = std::move(user);
}

void MailClient::saveStore(AccountStore store, const QString& accountFolder) {
    Stores& s = m_stores;
    switch (store) {
    case AccountStore::Folders:
        Folders_Save(*s.folders, m_programFolder, accountFolder);
        break;
    case AccountStore::Groups:
        if (s.groups)
            Groups_Save(*s.groups, m_programFolder, accountFolder);
        break;
    case AccountStore::AddressBook:
        if (s.addressBook)
            AddressBook_Save(*s.addressBook, m_programFolder, accountFolder);
        break;
    case AccountStore::CurrentEmail:
        Mailbox_SaveCurrentEmail(s.view);
        break;
    case AccountStore::CurrentIndex:
        Mailbox_SaveCurrentIndex(s.view);
        break;
    case AccountStore::UserDictionary:
        if (s.dictionary)
            UserDictionary_Save(*s.dictionary, m_programFolder, accountFolder);
        break;
    case AccountStore::StandardReplies:
        if (s.standardReplies)
            StandardReplies_Save(*s.standardReplies, m_programFolder, accountFolder);
        break;
    }
}

void MailClient::loadStore(AccountStore store, const QString& accountFolder) {
    Stores& s = m_stores;
    switch (store) {
    case AccountStore::Folders:
        Folders_Load(*s.folders, m_programFolder, accountFolder);
        break;
    case AccountStore::Groups:
        Groups_Load(s.groups, m_programFolder, accountFolder);
        break;
    case AccountStore::AddressBook:
        AddressBook_Load(s.addressBook, m_programFolder, accountFolder);
        s.view.addressBook = s.addressBook.get();
        s.filing.addressBook = s.addressBook.get();
        break;
    case AccountStore::UserDictionary:
        if (s.dictionary)
            UserDictionary_Load(*s.dictionary, m_programFolder, accountFolder);
        break;
    case AccountStore::StandardReplies:
        StandardReplies_Load(s.standardReplies, m_programFolder, accountFolder);
        break;
    case AccountStore::CurrentEmail:
    case AccountStore::CurrentIndex:
        break;
    }
}

void MailClient::createSessions() {
    m_sessionLink = std::make_unique<QObject>();
    QObject* link = m_sessionLink.get();
    m_pop3Socket = std::make_unique<MailSocket>(MailSocket::Kind::Pop3);
    m_smtpSocket = std::make_unique<MailSocket>(MailSocket::Kind::Smtp);
    // Wired before the sessions are made, so that the windows hear of it before a session shows its
    // time-out box.
    connect(m_pop3Socket.get(), &MailSocket::timedOut, link, [this] { emit sessionTimedOut(); });
    connect(m_smtpSocket.get(), &MailSocket::timedOut, link, [this] { emit sessionTimedOut(); });
    m_pop3 = std::make_unique<Pop3Session>(*m_pop3Socket);
    m_smtp = std::make_unique<SmtpSession>(*m_smtpSocket);
    // The session posts its end itself: the next pair comes after whatever ended the session.
    connect(m_pop3.get(), &Pop3Session::finished, link, [this](int origin) { emit pop3Finished(origin); });
    connect(m_pop3.get(), &Pop3Session::indicatorsChanged, link, [this] { emit indicatorsChanged(); });
    connect(m_smtp.get(), &SmtpSession::finished, link, [this] {
        if (m_stores.mailbox)
            m_stores.mailbox->sending = Mailbox_IsSending(*m_stores.mailbox);
        emit indicatorsChanged();
    });
}

void MailClient::learnStoredMail() {
    if (auto* filer = dynamic_cast<FilingMailFiler*>(m_pop3Filer.get()))
        filer->learnStored();
}

bool MailClient::pop3Idle() const {
    return !m_pop3 || m_pop3->isIdle();
}

bool MailClient::smtpIdle() const {
    return !m_smtp || m_smtp->isIdle();
}

int MailClient::remainingToFetch() const {
    return pop3Idle() ? 0 : m_pop3->remainingCount();
}

int MailClient::queuedToSend() const {
    return smtpIdle() ? 0 : m_smtp->queuedCount();
}

bool MailClient::startPop3Session(int origin) {
    if (!m_pop3 || m_pop3PairIndex < 0 || m_pop3PairIndex >= m_stores.serverPairs.count())
        return false;
    const ServerPair& pair = m_stores.serverPairs.pairs[m_pop3PairIndex];
    auto filer = std::make_unique<FilingMailFiler>(m_stores.filing, pair, origin);
    if (!m_pop3->start(pair, origin, m_programFolder, *filer, &m_stores.accounts))
        return false;
    // The session now files through the new filer; the old one is no longer used.
    m_pop3Filer = std::move(filer);
    return true;
}

MailClient::Missing MailClient::prepareSendReceive() {
    Stores& s = m_stores;
    if (!s.folders || !s.mailbox || !m_pop3 || !m_smtp || s.serverPairs.count() == 0)
        return Missing::NotReady;
    m_pop3PairIndex = 0;
    m_smtpPairIndex = Servers_IndexOfId(s.serverPairs, s.user.serverPairId);
    const ServerPair& first = s.serverPairs.pairs[0];
    if (first.pop3Server.isEmpty() || first.userName.isEmpty() || first.password.isEmpty())
        return Missing::Pop3Settings;
    if (s.serverPairs.pairs[m_smtpPairIndex].smtpServer.isEmpty())
        return Missing::SmtpSettings;
    if (s.user.fullName.isEmpty() || s.user.emailAddress.isEmpty())
        return Missing::AccountSettings;
    return Missing::Nothing;
}

void MailClient::startSendReceive(int origin) {
    Stores& s = m_stores;
    if (mailClientOriginSends(origin) && m_smtp->isIdle())
        Smtp_StartSending(*m_smtp, s.serverPairs, s.view, s.addressBook.get(), origin);
    // Pair 0 is fetched whether or not an account uses it.
    if (mailClientOriginReceives(origin) && m_pop3->isIdle())
        startPop3Session(origin);
    s.mailbox->sending = Mailbox_IsSending(*s.mailbox);
    emit indicatorsChanged();
    if (origin == ORIGIN_USER)
        m_autoCheckCounter = 0;
}

void MailClient::stopSessions() {
    // Idle is not ended: a session waiting for QUIT's reply still holds what it took. Its stop is its one end.
    if (m_pop3)
        m_pop3->stop();
    if (m_smtp && !m_smtp->isIdle())
        m_smtp->stop();
}

void MailClient::nextServerPair(int origin) {
    const ServerPairList& pairs = m_stores.serverPairs;
    if (m_pop3PairIndex >= pairs.count() - 1)
        return; // the last pair was fetched: the receive pass is over
    ++m_pop3PairIndex;
    const ServerPair& pair = pairs.pairs[m_pop3PairIndex];
    if (!Accounts_IsServerPairUsed(m_stores.accounts, pair.id, m_programFolder)) {
        // A turn of the loop for each pair skipped.
        emit pairSkipped(origin);
        return;
    }
    // A session still running (its QUIT on the way) posts its own end, which goes on from here.
    startPop3Session(origin);
    emit indicatorsChanged();
    m_autoCheckCounter = 0;
}

void MailClient::advanceAutoCheck(int milliseconds) {
    // The counter stops short of overflowing when nothing ever resets it.
    if (m_autoCheckCounter <= INT_MAX - milliseconds)
        m_autoCheckCounter += milliseconds;
    // A session still running holds the check back until both are idle again.
    const int minutes = m_stores.general.autoCheckMinutes;
    if (minutes > 0 && m_autoCheckCounter / 1000 >= qint64(minutes) * 60 && pop3Idle() && smtpIdle()) {
        emit automaticCheckDue();
        m_autoCheckCounter = 0;
    }
}

} // namespace lumora
