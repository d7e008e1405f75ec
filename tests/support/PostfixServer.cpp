/*
 * Runs a private Postfix, with Dovecot checking its log-ons, from a temporary folder, so that a
 * test can send real mail over loopback and read what arrived. start() brings up Dovecot first,
 * because Postfix's SMTP daemon asks Dovecot's auth socket, then writes Postfix's configuration
 * from the mailboxes and refusals collected so far and waits until its master listens. A
 * DaemonProcess holds each of the two masters and ends its whole process group. Mail lands in
 * Maildir folders under the same temporary folder, where messages() reads it. A failed start
 * leaves its reason in m_error.
 */
#include "tests/support/PostfixServer.h"

#include "tests/support/LocalServer.h"

#include "platform/EventLoop.h"

#include <QCryptographicHash>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QThread>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <grp.h>
#include <pwd.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace orvel::test {

namespace {

const QString kPostfix = QStringLiteral("/usr/sbin/postfix");
// Started directly, which makes the master a child of the test, so its process id and its end can
// be watched; the postfix command above serves only for the set-up check.
const QString kMaster = QStringLiteral("/usr/lib/postfix/sbin/master");
const QString kDovecot = QStringLiteral("/usr/sbin/dovecot");
// The owner of the delivered mail (nobody), as postfix's virtual delivery writes it.
constexpr uid_t kMailUid = 65534;
constexpr gid_t kMailGid = 65534;

// Replaces the whole file and tells whether all its bytes were taken. Without `permissions` the
// file keeps the mode it was created with.
bool writeText(const QString& path, const QString& text, QFile::Permissions permissions = {}) {
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    const QByteArray bytes = text.toUtf8();
    const bool written = file.write(bytes) == bytes.size();
    file.close();
    if (permissions)
        file.setPermissions(permissions);
    return written;
}

// A file that cannot be read gives empty bytes, so a log that does not exist yet, or the /proc
// entry of a process that has just gone, needs no special case in the callers.
QByteArray readAll(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// A failure is only printed; the caller is not told and goes on.
void chownPath(const QString& path, uid_t uid, gid_t gid) {
    if (::chown(QFile::encodeName(path).constData(), uid, gid) != 0)
        qWarning("cannot hand %s over: %s", qPrintable(path), strerror(errno));
}

// Dovecot's salted SHA-512 form of a password: what a stock set-up stores instead of the password itself.
QString hashedPassword(const QString& password) {
    // The digest covers the password followed by the salt, and the salt is appended to it in the
    // clear so that the checker can repeat the sum: 64 + 8 = 72 bytes, which make 96 base64
    // characters.
    QByteArray salt(8, '\0');
    for (char& c : salt)
        c = char(QRandomGenerator::global()->bounded(256));
    const QByteArray digest = QCryptographicHash::hash(password.toUtf8() + salt, QCryptographicHash::Sha512);
    return QStringLiteral("{SSHA512}") + QString::fromLatin1((digest + salt).toBase64());
}

// Whether a live process (a zombie is not) is in process group `group`.
bool groupAlive(pid_t group) {
    for (const QString& entry : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        bool number = false;
        entry.toInt(&number);
        if (!number)
            continue;
        // pid (comm) state ppid pgrp ...: the name may hold blanks and parentheses, so the fields follow its last ")".
        const QByteArray stat = readAll(QStringLiteral("/proc/") + entry + QStringLiteral("/stat"));
        // For "812 (a) b) S 1 640 ..." the cut after the last ")" and its blank leaves "S 1 640
        // ...": field 0 is the state, field 2 the process group. A process that vanished meanwhile
        // gives one empty field, which the size test below drops.
        const QList<QByteArray> fields = stat.mid(stat.lastIndexOf(')') + 2).split(' ');
        if (fields.size() > 2 && fields[0] != "Z" && fields[2].toLongLong() == group)
            return true;
    }
    return false;
}

} // namespace

// A server's master process, the leader of a process group of its own that its daemons share: stopping it ends
// them all. Should the test's process die first, a watchdog ends them: a shell in a session of its own reading a
// pipe from the test, which ends the group once the pipe's end goes with the test. (Postfix's master cannot be
// asked to die with its parent: it changes its user ids, and the kernel forgets the wish.)
class DaemonProcess {
public:
    // Output goes to a file rather than a pipe: nobody has to drain it, and it can still be quoted
    // after the process has ended.
    explicit DaemonProcess(const QString& outputFile) { m_process.setStandardOutputFile(outputFile); }
    ~DaemonProcess() { stop(); }

    // Starts the program, then the watchdog over its group. On failure `error` says why and
    // nothing is left running.
    bool start(const QString& program, const QStringList& args, QString& error) {
        m_process.setProcessChannelMode(QProcess::MergedChannels);
        // Runs in the child before the program is loaded. setsid() makes the child leader of a new
        // group whose number is its own process id, which is why m_group can be taken from
        // processId() below.
        m_process.setChildProcessModifier([] {
            ::setsid();
            ::prctl(PR_SET_PDEATHSIG, SIGTERM);
        });
        m_process.start(program, args);
        if (!m_process.waitForStarted(10000)) {
            error = QStringLiteral("cannot start %1: %2").arg(program, m_process.errorString());
            return false;
        }
        m_group = pid_t(m_process.processId());
        m_watchdog.setStandardOutputFile(QProcess::nullDevice());
        m_watchdog.setStandardErrorFile(QProcess::nullDevice());
        // In a session of its own, the shell is not hit by a signal sent to the test's process
        // group, such as Ctrl-C in a terminal, and outlives the test long enough to act.
        m_watchdog.setChildProcessModifier([] { ::setsid(); });
        // `read` blocks on the pipe QProcess holds open and returns when the test's end of it
        // closes. "watchdog" is the shell's $0 and the group its $1, so group 640 gets `kill -TERM
        // -640` and, two seconds later, a SIGKILL for whatever remains.
        m_watchdog.start(QStringLiteral("/bin/sh"),
                         {QStringLiteral("-c"),
                          QStringLiteral("read _; kill -TERM -\"$1\"; sleep 2; kill -KILL -\"$1\""),
                          QStringLiteral("watchdog"), QString::number(m_group)});
        if (!m_watchdog.waitForStarted(10000)) {
            error = QStringLiteral("cannot start the watchdog of %1: %2").arg(program, m_watchdog.errorString());
            // Without its watchdog the program could outlive a test that dies, so it is not kept.
            stop();
            return false;
        }
        return true;
    }

    qint64 pid() const { return m_process.processId(); }
    // waitForFinished(0) does not block; it makes QProcess notice an exit, which state() alone
    // misses while no event loop runs.
    bool running() { return m_process.state() != QProcess::NotRunning && !m_process.waitForFinished(0); }

    void stop() {
        // The watchdog first, so that it never acts on a group number the system has given out again.
        if (m_watchdog.state() != QProcess::NotRunning) {
            // SIGKILL, so that the shell cannot get past its `read` to the kill commands.
            m_watchdog.kill();
            m_watchdog.waitForFinished(5000);
        }
        if (m_process.state() != QProcess::NotRunning) {
            // SIGTERM gives the master the chance to end its daemons itself; only after ten
            // seconds is it killed.
            m_process.terminate();
            if (!m_process.waitForFinished(10000)) {
                m_process.kill();
                m_process.waitForFinished(5000);
            }
        }
        // Nothing was started, or stop() has already run. Going on with 0 would be kill(0), which
        // signals the test's own process group.
        if (m_group <= 0)
            return;
        // A daemon the master had no time to end goes now; none is left behind.
        QDeadlineTimer gone(10000);
        // Signalled again every 20 ms until no live member is left, for ten seconds at most.
        while (groupAlive(m_group) && !gone.hasExpired()) {
            ::kill(-m_group, SIGKILL);
            QThread::msleep(20);
        }
        // Forgotten, so that a second stop(), such as the destructor's, does not signal a number
        // that may by now belong to others.
        m_group = 0;
    }

private:
    QProcess m_process;
    QProcess m_watchdog;
    // The master's process id once it has started; 0 while there is no group to end.
    pid_t m_group = 0;
};

// start() refuses to go on unless this is empty. The code after it relies on that: it uses the
// getpwnam() results for "dovecot" and "postfix" without testing them for null.
QString PostfixServer::unavailableReason() {
    if (::geteuid() != 0)
        return QStringLiteral("needs root: the mail servers' daemons switch to their own users");
    for (const QString& program : {kPostfix, kMaster, kDovecot})
        if (!QFileInfo(program).isExecutable())
            return QStringLiteral(
                       "needs %1 (the Debian packages postfix and dovecot-core; scripts/setup installs them)")
                .arg(program);
    for (const char* user : {"postfix", "dovecot", "dovenull"})
        if (!::getpwnam(user))
            return QStringLiteral("needs the user %1 that the mail servers' packages make").arg(QLatin1String(user));
    if (!::getgrnam("postdrop"))
        return QStringLiteral("needs the group postdrop that the postfix package makes");
    return {};
}

// m_folder is initialised from m_dir, so m_dir must be declared first in the class. QTemporaryDir
// opens the folder to its owner alone, hence the change of mode.
PostfixServer::PostfixServer() : m_dir(QStringLiteral("/tmp/orvel-postfix-XXXXXX")), m_folder(m_dir.path()) {
    // The servers' own users reach their files through it.
    ::chmod(QFile::encodeName(m_folder).constData(), 0755);
}

PostfixServer::~PostfixServer() {
    stop();
}

// Addresses that differ only in case count as one, in line with mailboxFolder(), which lowers
// them. A mailbox added while the server runs takes effect when the configuration is next written,
// by start() or restart().
void PostfixServer::addMailbox(const QString& address) {
    if (!m_mailboxes.contains(address, Qt::CaseInsensitive))
        m_mailboxes.append(address);
}

// `reply` becomes the action beside the address in Postfix's access table, so it has to be in that
// table's form, such as "550 5.1.1 No such user".
void PostfixServer::refuseRecipient(const QString& address, const QString& reply) {
    m_refused.append({address, reply});
}

QString PostfixServer::mailboxFolder(const QString& address) const {
    const QString domain = address.section(u'@', -1).toLower();
    const QString local = address.section(u'@', 0, -2).toLower();
    return path(QStringLiteral("mail/") + domain + u'/' + local);
}

bool PostfixServer::start(quint16 port) {
    // Makes a repeated start() begin afresh, with neither daemon left from before.
    stop();
    m_error.clear();
    if (const QString reason = unavailableReason(); !reason.isEmpty()) {
        m_error = reason;
        return false;
    }
    if (!startDovecot()) {
        stop();
        return false;
    }
    // With port 0 up to five ports are tried, attempts 0 to 4; Dovecot stays up between them. The
    // words "in use" in m_error steer this loop: both of startPostfix()'s messages for a taken
    // port hold them, and rewording either would end the retries.
    for (int attempt = 0;; ++attempt) {
        m_port = port ? port : LocalServer::freePort();
        if (startPostfix())
            return true;
        // A free port another test took meanwhile: another one. A fixed port is the test's own choice.
        if (port || attempt == 4 || !m_error.contains(QLatin1String("in use"))) {
            stop();
            return false;
        }
    }
}

// Replaces Postfix alone, on the same port and with its configuration written anew, so mailboxes
// and refusals changed since start() now count. Dovecot runs on with the users it was started
// with. It builds on an earlier start(), which chose the port and opened the auth socket.
bool PostfixServer::restart() {
    m_postfix.reset();
    m_error.clear();
    return startPostfix();
}

// Postfix goes first, as it is the one that uses Dovecot. Calling this twice does no harm, and the
// folder stays until the object goes, so delivered mail and logs can still be read.
void PostfixServer::stop() {
    m_postfix.reset();
    m_dovecot.reset();
}

// Writes the password file and the configuration, then waits for the auth socket. When it fails
// halfway it leaves the process to start(), which calls stop().
bool PostfixServer::startDovecot() {
    const QString folder = path(QStringLiteral("dovecot"));
    QDir().mkpath(folder + QStringLiteral("/run"));
    QDir().mkpath(folder + QStringLiteral("/state"));
    // Decides two things that must match: how the passwords are stored and which mechanisms are
    // offered.
    const bool plainText = m_passwords == Passwords::PlainText;
    QString passwd;
    for (const auto& [name, password] : std::as_const(m_users))
        passwd += name + u':' + (plainText ? QStringLiteral("{PLAIN}") + password : hashedPassword(password)) + u'\n';
    // Points to storage of the C library that the next getpwnam() may overwrite, so it is used up
    // before another look-up.
    const struct passwd* dovecot = ::getpwnam("dovecot");
    if (!writeText(folder + QStringLiteral("/passwd"), passwd,
                   QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup)) {
        m_error = QStringLiteral("cannot write dovecot's passwords");
        return false;
    }
    // The file stays root's with mode 0640; handing over the group is what lets Dovecot's own user
    // read it.
    chownPath(folder + QStringLiteral("/passwd"), 0, dovecot->pw_gid);
    // With hashed passwords nothing but the password itself can be checked: PLAIN and LOGIN. CRAM-MD5 needs it
    // as it is.
    const QString config =
        QStringLiteral("base_dir = %1/run\n"
                       "state_dir = %1/state\n"
                       "log_path = %1/dovecot.log\n"
                       "protocols =\n"
                       "listen = 127.0.0.1\n"
                       "ssl = no\n"
                       "disable_plaintext_auth = no\n"
                       "auth_mechanisms = %2\n"
                       "passdb {\n  driver = passwd-file\n  args = username_format=%u %1/passwd\n}\n"
                       "userdb {\n  driver = static\n  args = uid=%3 gid=%4 home=%1/home/%u\n}\n"
                       "service auth {\n  unix_listener auth-client {\n    mode = 0600\n    user = postfix\n  }\n}\n")
            .arg(folder, plainText ? QStringLiteral("plain login cram-md5") : QStringLiteral("plain login"))
            .arg(kMailUid)
            .arg(kMailGid);
    // The empty `protocols` line means that Dovecot serves no mailboxes here, only authentication.
    // Its socket has mode 0600 and belongs to the user postfix, as whom Postfix's SMTP daemon
    // connects.
    if (!writeText(folder + QStringLiteral("/dovecot.conf"), config)) {
        m_error = QStringLiteral("cannot write dovecot's configuration");
        return false;
    }
    m_dovecot = std::make_unique<DaemonProcess>(folder + QStringLiteral("/output.txt"));
    // -F keeps Dovecot in the foreground. If it went into the background, the process watched here
    // would end at once and running() would report a failure.
    if (!m_dovecot->start(
            kDovecot, {QStringLiteral("-F"), QStringLiteral("-c"), folder + QStringLiteral("/dovecot.conf")}, m_error))
        return false;
    // Postfix asks dovecot through this socket.
    const QString socket = folder + QStringLiteral("/run/auth-client");
    QDeadlineTimer ready(30000);
    while (!QFileInfo::exists(socket)) {
        // A Dovecot that has ended stops the wait at once instead of using up the thirty seconds.
        if (!m_dovecot->running() || ready.hasExpired()) {
            m_error = QStringLiteral("dovecot did not start: ") +
                      QString::fromLocal8Bit(readAll(folder + QStringLiteral("/output.txt")) +
                                             readAll(folder + QStringLiteral("/dovecot.log")));
            return false;
        }
        QThread::msleep(20);
    }
    return true;
}

// Runs again for each attempt, because master.cf holds the port and the lists may have changed
// since.
bool PostfixServer::writePostfixConfig() {
    for (const char* sub : {"etc", "queue", "data", "mail"})
        QDir().mkpath(path(QLatin1String(sub)));
    const struct passwd* postfix = ::getpwnam("postfix");
    // Postfix's daemons keep their state in "data" under their own user, while "mail" must belong
    // to the delivery user, who creates the domain and mailbox folders below it.
    chownPath(path(QStringLiteral("data")), postfix->pw_uid, postfix->pw_gid);
    chownPath(path(QStringLiteral("mail")), kMailUid, kMailGid);

    QStringList domains;
    QString mailboxes;
    for (const QString& address : std::as_const(m_mailboxes)) {
        mailboxes += address + u' ' + QDir(path(QStringLiteral("mail"))).relativeFilePath(mailboxFolder(address)) +
                     QStringLiteral("/\n");
        domains << address.section(u'@', -1).toLower();
    }
    QString refused;
    for (const auto& [address, reply] : std::as_const(m_refused)) {
        refused += address + u' ' + reply + u'\n';
        // A refused address needs its domain among the server's own too, or
        // reject_unauth_destination would turn it away as foreign instead of with the given reply.
        domains << address.section(u'@', -1).toLower();
    }
    domains.removeDuplicates();
    const QString etc = path(QStringLiteral("etc"));
    // Header checks look at the message itself, so this refusal comes after the data was sent, not
    // at the recipient. An empty text leaves the table empty and refuses nothing.
    const QString checks =
        m_refuseText.isEmpty() ? QString() : QStringLiteral("/^Message-ID:/ REJECT 4.7.1 ") + m_refuseText + u'\n';
    // The refusal table stands first among the recipient restrictions, so it also binds clients
    // that logged in; %5 then decides about those that did not. Postfix accepts a log file only
    // below a listed prefix, hence maillog_file_prefixes, and texthash tables are read as plain
    // text, without postmap. The extra lines come last because the last setting of a parameter
    // wins.
    const QString main =
        QStringLiteral("compatibility_level = 3.6\n"
                       "queue_directory = %1/queue\n"
                       "data_directory = %1/data\n"
                       "myhostname = mail.orvel.test\n"
                       "mydomain = orvel.test\n"
                       "mydestination =\n"
                       "inet_interfaces = 127.0.0.1\n"
                       "inet_protocols = ipv4\n"
                       "mynetworks = 127.0.0.0/8\n"
                       "smtpd_peername_lookup = no\n"
                       "biff = no\n"
                       "maillog_file = %1/postfix.log\n"
                       "maillog_file_prefixes = %1\n"
                       // Nothing is delivered anywhere but into the mailboxes here.
                       "alias_maps =\n"
                       "alias_database =\n"
                       "local_recipient_maps =\n"
                       "local_transport = error:5.1.1 local delivery is off\n"
                       "default_transport = error:5.1.1 delivery elsewhere is off\n"
                       "relay_transport = error:5.1.1 delivery elsewhere is off\n"
                       "virtual_mailbox_domains = %2\n"
                       "virtual_mailbox_base = %1/mail\n"
                       "virtual_mailbox_maps = texthash:%1/etc/mailboxes\n"
                       "virtual_uid_maps = static:%3\n"
                       "virtual_gid_maps = static:%4\n"
                       "smtpd_sasl_auth_enable = yes\n"
                       "smtpd_sasl_type = dovecot\n"
                       "smtpd_sasl_path = %1/dovecot/run/auth-client\n"
                       "smtpd_sasl_authenticated_header = yes\n"
                       "smtpd_relay_restrictions = reject_unauth_destination\n"
                       "smtpd_recipient_restrictions = check_recipient_access texthash:%1/etc/refused, "
                       "permit_sasl_authenticated, %5\n"
                       "smtpd_forbid_bare_newline = reject\n"
                       "smtpd_forbid_bare_newline_exclusions =\n"
                       "header_checks = regexp:%1/etc/header_checks\n")
            .arg(m_folder, domains.join(u' '))
            .arg(kMailUid)
            .arg(kMailGid)
            .arg(m_logInRequired ? QStringLiteral("reject") : QStringLiteral("permit")) +
        m_extraConfig;
    // Only the first service listens on TCP. "virtual" keeps root's rights (the "n" in its
    // unprivileged column) because it has to switch to the mail's owner, and "postlog" writes the
    // maillog_file that log() reads.
    const QString master = QStringLiteral("127.0.0.1:%1 inet n - n - - smtpd\n"
                                          "cleanup unix n - n - 0 cleanup\n"
                                          "qmgr unix n - n 300 1 qmgr\n"
                                          "tlsmgr unix - - n 1000? 1 tlsmgr\n"
                                          "rewrite unix - - n - - trivial-rewrite\n"
                                          "bounce unix - - n - 0 bounce\n"
                                          "defer unix - - n - 0 bounce\n"
                                          "trace unix - - n - 0 bounce\n"
                                          "verify unix - - n - 1 verify\n"
                                          "flush unix n - n 1000? 0 flush\n"
                                          "proxymap unix - - n - - proxymap\n"
                                          "smtp unix - - n - - smtp\n"
                                          "relay unix - - n - - smtp\n"
                                          "showq unix n - n - - showq\n"
                                          "error unix - - n - - error\n"
                                          "retry unix - - n - - error\n"
                                          "discard unix - - n - - discard\n"
                                          "virtual unix - n n - - virtual\n"
                                          "anvil unix - - n - 1 anvil\n"
                                          "scache unix - - n - 1 scache\n"
                                          "postlog unix-dgram n - n - 1 postlogd\n")
                               .arg(m_port);
    return writeText(etc + QStringLiteral("/main.cf"), main) && writeText(etc + QStringLiteral("/master.cf"), master) &&
           writeText(etc + QStringLiteral("/mailboxes"), mailboxes) &&
           writeText(etc + QStringLiteral("/refused"), refused) &&
           writeText(etc + QStringLiteral("/header_checks"), checks);
}

// Needs m_port chosen and Dovecot's socket in place. Returns true only once this master's own
// socket accepts connections.
bool PostfixServer::startPostfix() {
    if (!writePostfixConfig()) {
        m_error = QStringLiteral("cannot write postfix's configuration in ") + m_folder;
        return false;
    }
    // A fixed port may still be held by the server of the test before, going.
    QDeadlineTimer free(10000);
    while (portInUse(m_port) && !free.hasExpired())
        QThread::msleep(50);
    // Asked again because the loop above also ends when its time runs out.
    if (portInUse(m_port)) {
        m_error = QStringLiteral("port %1 is in use by another program").arg(m_port);
        return false;
    }
    // Makes the queue's folders, with their owners, and checks the set-up.
    QProcess check;
    check.setProcessChannelMode(QProcess::MergedChannels);
    check.start(kPostfix, {QStringLiteral("-c"), path(QStringLiteral("etc")), QStringLiteral("check")});
    if (!check.waitForFinished(60000) || check.exitStatus() != QProcess::NormalExit || check.exitCode() != 0) {
        m_error = QStringLiteral("postfix's check failed: ") + QString::fromLocal8Bit(check.readAll() + log());
        return false;
    }
    m_postfix = std::make_unique<DaemonProcess>(path(QStringLiteral("master-output.txt")));
    if (!m_postfix->start(kMaster, {QStringLiteral("-c"), path(QStringLiteral("etc"))}, m_error))
        return false;
    QDeadlineTimer ready(60000);
    while (!ready.hasExpired()) {
        // A master that ended will not listen any more. Its log tells whether the port was the
        // cause, and that case gets the wording that lets start() try another port.
        if (!m_postfix->running()) {
            const QByteArray said = log();
            m_error = (said.contains("Address already in use") ? QStringLiteral("port %1 in use: ").arg(m_port)
                                                               : QStringLiteral("postfix ended: ")) +
                      QString::fromLocal8Bit(said);
            m_postfix.reset();
            return false;
        }
        // An answer on the port is not enough, since another test's server could be giving it. The
        // master holds the listening socket itself, so its process id is the one to compare.
        if (waitForPort(m_port, 200) && listenerBelongsTo(m_port, m_postfix->pid()))
            return true;
    }
    m_error = QStringLiteral("postfix did not listen on port %1: ").arg(m_port) + QString::fromLocal8Bit(log());
    // Ends the master, so that one that comes up late does not keep the port.
    m_postfix.reset();
    return false;
}

// Returns the messages in order of arrival; a mailbox that has received nothing has no folders yet
// and gives an empty list.
QList<QByteArray> PostfixServer::messages(const QString& address) const {
    // Postfix names a Maildir file "<seconds>.V<device>I<inode>M<microseconds>.<host>".
    static const QRegularExpression kName(QStringLiteral("^(\\d+)\\.V[0-9a-f]+I[0-9a-f]+M(\\d+)\\."));
    QList<QPair<QPair<qint64, qint64>, QString>> files;
    // "new" takes fresh deliveries and "cur" those a mail reader has seen. Maildir's "tmp" is left
    // out, as its files may be half written.
    for (const char* sub : {"new", "cur"}) {
        const QDir dir(mailboxFolder(address) + u'/' + QLatin1String(sub));
        for (const QString& name : dir.entryList(QDir::Files)) {
            const QRegularExpressionMatch m = kName.match(name);
            // Compared as numbers, M5 comes before M40 within the same second, which sorting by
            // name would not ensure. A name of another form counts as 0 and 0 and so comes first;
            // equal times fall back to the path.
            files.append({{m.captured(1).toLongLong(), m.captured(2).toLongLong()}, dir.filePath(name)});
        }
    }
    std::sort(files.begin(), files.end());
    QList<QByteArray> out;
    for (const auto& file : std::as_const(files))
        out.append(readAll(file.second));
    return out;
}

bool PostfixServer::waitForMessages(const QString& address, int count, int timeoutMs) const {
    return platform::waitUntil(
        [&] {
            // More messages than asked for satisfy this too, so a test that must rule out
            // duplicates has to check the number itself.
            if (messages(address).size() >= count)
                return true;
            // Postfix delivers on its own time; the events of the test's client go on meanwhile.
            QThread::msleep(20);
            return false;
        },
        timeoutMs);
}

// Postfix's whole log followed by Dovecot's; the two are not merged by time.
QByteArray PostfixServer::log() const {
    return readAll(path(QStringLiteral("postfix.log"))) + readAll(path(QStringLiteral("dovecot/dovecot.log")));
}

} // namespace orvel::test
