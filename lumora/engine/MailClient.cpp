#include "lumora/engine/MailClient.h"

#include "lumora/engine/DownloadFiling.h"
#include "lumora/engine/MailSocket.h"
#include "lumora/engine/MailboxOps.h"
#include "lumora/engine/Pop3Session.h"
#include "lumora/engine/SmtpSession.h"

#include <climits>

namespace lumora {

namespace {

bool mailClientOriginSends(int origin) {
    return origin == ORIGIN_USER || (origin & 2) != 0;
}

bool mailClientOriginReceives(int origin) {
    return origin == ORIGIN_USER || (origin & 4) != 0;
}

} // namespace

MailClient::MailClient(const QString& programFolder, QObject* parent)
    : QObject(parent), m_programFolder(programFolder) {}

MailClient::~MailClient() = default;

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
    if (m_pop3 && !m_pop3->isIdle())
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
