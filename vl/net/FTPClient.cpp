#include "vl/net/FTPClient.h"

#include "platform/MousePointer.h"
#include "platform/Registry.h"
#include "vl/foundation/clsPreference.h"
#include "vl/foundation/modCommon.h"
#include "vl/foundation/modDSSock.h"
#include "vl/foundation/modHTMLParse.h"
#include "vl/foundation/modLog.h"
#include "vl/net/modDSSockets.h"

#include <QCryptographicHash>
#include <QHostAddress>
#include <QRandomGenerator>

#include <algorithm>
#include <utility>

#include <sys/socket.h>

using platform::SocketControl;

namespace vl {

namespace {

const QString kCrLf = QStringLiteral("\r\n");

bool isDataVerb(const QString& verb) {
    static const QStringList verbs = {"RETR", "APPE", "LIST", "NLST", "STOR", "STOU"};
    return verbs.contains(verb);
}

// "###,###,##0"
QString groupThousands(qint64 value) {
    QString digits = QString::number(value);
    for (qsizetype i = digits.size() - 3; i > 0; i -= 3)
        digits.insert(i, u',');
    return digits;
}

// The parts of cut uploads still on a server live in the registry until they are deleted, so that a restart
// forgets none: one sub-key per part, named by a digest of its account and path (names there compare without
// case, remote paths do not), holding the account ("user@host:port", never a password) and the full path.
QString leftoversKey() {
    return clsPreference::PreferenceKey() + QStringLiteral("\\FTPLeftovers");
}

QString leftoverKey(const QString& session, const QString& path) {
    const QByteArray digest = QCryptographicHash::hash((session + u'\n' + path).toUtf8(), QCryptographicHash::Sha1);
    return leftoversKey() + u'\\' + QString::fromLatin1(digest.toHex());
}

bool rememberLeftover(const QString& session, const QString& path, QString* error) {
    const QString key = leftoverKey(session, path);
    platform::RegistryValue account;
    account.text = session;
    platform::RegistryValue where;
    where.text = path;
    return platform::registry::setValues(
        platform::RegistryRoot::CurrentUser,
        {{key, QStringLiteral("Account"), account}, {key, QStringLiteral("Path"), where}}, error);
}

// The parts left on this account's server: the full path of each, and the key of its record.
QList<std::pair<QString, QString>> leftoversOf(const QString& session) {
    using namespace platform;
    QList<std::pair<QString, QString>> paths;
    for (const QString& name : registry::subKeys(RegistryRoot::CurrentUser, leftoversKey())) {
        const QString key = leftoversKey() + u'\\' + name;
        const RegistryRead account = registry::queryValue(RegistryRoot::CurrentUser, key, QStringLiteral("Account"));
        const RegistryRead path = registry::queryValue(RegistryRoot::CurrentUser, key, QStringLiteral("Path"));
        if (account.status == RegistryStatus::Ok && account.value.text == session &&
            path.status == RegistryStatus::Ok && !path.value.text.isEmpty())
            paths.append({path.value.text, key});
    }
    return paths;
}

// The folder a 257 reply names between its quotes, where a doubled quote stands for one; empty when it
// names none.
QString quotedFolder(const QString& line) {
    const qsizetype open = line.indexOf(u'"', 3);
    // A server that names the folder without quotes: the first word after the code.
    if (open < 0)
        return line.mid(4).trimmed().section(u' ', 0, 0);
    QString folder;
    for (qsizetype i = open + 1; i < line.size(); ++i) {
        if (line[i] == u'"') {
            if (i + 1 < line.size() && line[i + 1] == u'"') {
                folder += u'"';
                ++i;
                continue;
            }
            return folder;
        }
        folder += line[i];
    }
    return {};
}

QString pathIn(const QString& folder, const QString& name) {
    return folder.endsWith(u'/') ? folder + name : folder + u'/' + name;
}

} // namespace

int FTPReplyCode(const QString& line) {
    const qsizetype blank = line.indexOf(u' ');
    const QString head = blank < 0 ? line : line.left(blank);
    qsizetype n = 0;
    while (n < head.size() && n < 9 && head[n].isDigit())
        ++n;
    return n == 0 ? 0 : head.left(n).toInt();
}

QString GetUpDir(const QString& fullPath) {
    QString path = fullPath;
    if (path.endsWith(u'/'))
        path.chop(1);
    const qsizetype slash = path.lastIndexOf(u'/');
    return slash < 0 ? QStringLiteral("/") : path.left(slash + 1);
}

QString GetRemotePath(const QString& replyLine) {
    QString path = replyLine.mid(4);
    const qsizetype blank = path.indexOf(u' ');
    if (blank >= 0)
        path.truncate(blank);
    if (path.startsWith(u'"'))
        path.remove(0, 1);
    if (path.endsWith(u'"'))
        path.chop(1);
    return path;
}

std::optional<FTPRemoteEntry> ParseRemoteListLine(const QString& line, const QString& remotePath) {
    QString text = line;
    while (text.endsWith(u'\n') || text.endsWith(u'\r'))
        text.chop(1);
    // The mode, the links, the owner, the group, the size and the date's three parts; the name is all the rest,
    // blanks and any letters included.
    QStringList fields;
    qsizetype at = 0;
    while (fields.size() < 8) {
        while (at < text.size() && text[at] == u' ')
            ++at;
        if (at >= text.size())
            return std::nullopt;
        const qsizetype end = text.indexOf(u' ', at);
        if (end < 0)
            return std::nullopt;
        fields << text.mid(at, end - at);
        at = end;
    }
    while (at < text.size() && text[at] == u' ')
        ++at;
    const QString rest = text.mid(at);
    const QString field0 = fields[0];
    const auto field = [&fields](int n) { return fields[n]; };

    FTPRemoteEntry entry;
    QString name;
    const qsizetype arrow = rest.indexOf(QLatin1String(" -> "));
    if (field0.startsWith(u'l') && arrow >= 0) {
        name = rest.mid(arrow + 4).trimmed();
        entry.key = name;
    } else {
        name = rest;
        entry.key = remotePath + (remotePath.endsWith(u'/') ? QString() : QStringLiteral("/")) + name;
    }
    if (name.trimmed().isEmpty())
        return std::nullopt;
    entry.tag = entry.key;
    if (field0.startsWith(u'd') || field0.startsWith(u'l')) {
        entry.text = u' ' + name;
        entry.icon = QStringLiteral("Folder");
        entry.type = QStringLiteral("Folder");
    } else if (IsWebPageFile(name)) {
        entry.text = name;
        entry.icon = QStringLiteral("WebFile");
        entry.type = QStringLiteral("HTML File");
    } else {
        entry.text = name;
        entry.icon = QStringLiteral("WinFile");
        entry.type = QStringLiteral("File");
    }
    // A size that is no number leaves the entry without size and date.
    bool number = false;
    const qint64 size = field(4).toLongLong(&number);
    if (number && size >= 0) {
        entry.size = groupThousands(size / 1024) + QStringLiteral(" KB");
        entry.date = field(5) + u' ' + field(6) + u' ' + field(7);
    }
    return entry;
}

bool ParsePassiveReply(const QString& line, QString* address, int* port) {
    const qsizetype open = line.indexOf(u'(');
    qsizetype comma = line.indexOf(u',');
    if (open < 0 || comma < 0 || comma < open)
        return false;
    QStringList parts{line.mid(open + 1, comma - open - 1).trimmed()};
    qsizetype from = comma + 1;
    for (int i = 0; i < 4; ++i) {
        comma = line.indexOf(u',', from);
        if (comma < 0)
            return false;
        parts << line.mid(from, comma - from).trimmed();
        from = comma + 1;
    }
    const qsizetype close = line.indexOf(u')', from);
    if (close < 0)
        return false;
    parts << line.mid(from, close - from).trimmed();
    bool okHigh = false;
    bool okLow = false;
    const int high = parts[4].toInt(&okHigh);
    const int low = parts[5].toInt(&okLow);
    if (!okHigh || !okLow)
        return false;
    *address = parts.mid(0, 4).join(u'.');
    *port = high * 256 + low;
    return true;
}

QString RemoteFileName(const QString& localPath) {
    const qsizetype cut = std::max(localPath.lastIndexOf(u'/'), localPath.lastIndexOf(u'\\'));
    return localPath.mid(cut + 1);
}

FTPClient::FTPClient(QObject* parent) : QObject(parent) {
    m_control.setObjectName(QStringLiteral("dsSocket1"));
    m_control.setLineMode(true);
    m_control.setEolChar(10);
    // Command lines are short: the control connection never refuses one for what it still holds to write.
    m_control.setSendBufferSize(1 << 20);
    m_jobTimer.setInterval(0);
    m_jobTimer.setSingleShot(true);
    m_replyTimer.setInterval(kReplyTimeoutSeconds * 1000);
    m_replyTimer.setSingleShot(true);
    m_logonTimer.setSingleShot(true);

    connect(&m_control, &SocketControl::Connect, this, &FTPClient::onControlConnect);
    connect(&m_control, &SocketControl::Receive, this, &FTPClient::onControlReceive);
    connect(&m_control, &SocketControl::SendReady, this, &FTPClient::onControlSendReady);
    connect(&m_control, &SocketControl::Close, this, &FTPClient::onControlClose);
    connect(&m_control, &SocketControl::Exception, this, &FTPClient::onControlException);
    connect(&m_transfer, &FTPTransfer::message, this, &FTPClient::message);
    connect(&m_transfer, &FTPTransfer::connected, this, &FTPClient::onTransferConnected);
    connect(&m_transfer, &FTPTransfer::received, this, &FTPClient::onTransferReceived);
    // Each block that goes out restarts the wait for the transfer's reply.
    connect(&m_transfer, &FTPTransfer::progress, &m_replyTimer, qOverload<>(&QTimer::start));
    connect(&m_transfer, &FTPTransfer::finished, this, &FTPClient::onTransferFinished);
    connect(&m_jobTimer, &QTimer::timeout, this, &FTPClient::runNextJob);
    connect(&m_replyTimer, &QTimer::timeout, this, &FTPClient::onReplyTimeout);
    connect(&m_logonTimer, &QTimer::timeout, this, [this] {
        emit rawMessage(QStringLiteral("Time out !"));
        m_logonError =
            QStringLiteral("The logon to %1 failed: the server did not answer in time, and the connection was closed.")
                .arg(m_session);
        emit message(m_logonError);
        finishLogon(false);
    });
}

FTPClient::~FTPClient() {
    // No signal may reach a half-destroyed client; a run still going stops and its part is noted.
    m_control.disconnect(this);
    m_transfer.disconnect(this);
    blockSignals(true);
    stopUpload();
    m_jobs.clear();
    m_step = nullptr;
    m_control.close();
    m_transfer.abandon();
}

// ---- Jobs and steps --------------------------------------------------------------------------------

void FTPClient::enqueue(std::function<void()> job, bool first) {
    if (first)
        m_jobs.push_front(std::move(job));
    else
        m_jobs.push_back(std::move(job));
    if (!m_busy)
        m_jobTimer.start();
}

void FTPClient::runNextJob() {
    // A job needs the session: asked for during the logon it waits for its end.
    if (m_busy || m_jobs.empty() || m_state != State::Ready)
        return;
    std::function<void()> job = std::move(m_jobs.front());
    m_jobs.pop_front();
    m_busy = true;
    job();
}

void FTPClient::jobDone() {
    m_busy = false;
    if (!m_jobs.empty())
        m_jobTimer.start();
}

void FTPClient::command(const QString& line, bool binary, Step then, const QString& file) {
    // A data connection of an earlier command that is still there would end this one's step when it closes.
    CloseDataConnection();
    m_pendingCommand.clear();
    m_step = std::move(then);
    if (m_control.state() != SocketControl::StateConnected) {
        deliver(kControlClosed);
        return;
    }
    m_replyTimer.start();
    SendFTPCommand(line, binary, file);
}

void FTPClient::deliver(qint16 result) {
    m_replyTimer.stop();
    if (!m_step)
        return;
    Step step = std::move(m_step);
    m_step = nullptr;
    emit commandEnded(result);
    step(result);
}

void FTPClient::onReplyTimeout() {
    emit rawMessage(QStringLiteral("Time out !"));
    if (m_state == State::Quitting) {
        m_state = State::Closed;
        m_wire.reset();
        SocketDisconnect(m_control);
        return;
    }
    // A reply that comes after this would answer whatever command waits next: the session ends here.
    endSession(QStringLiteral("the server did not answer in time, and the connection was closed"));
}

// Ends the session at once: the running upload stops (its part noted and said), the queue goes, the connection
// closes and the toolbar offers Connect again.
void FTPClient::endSession(const QString& why) {
    if (isLoggingOn()) {
        m_logonError = QStringLiteral("The logon to %1 failed: %2.").arg(m_session, why);
        emit message(m_logonError);
        finishLogon(false);
        return;
    }
    stopUpload(why);
    endQueuedRun(why);
    dropSteps();
    const bool wasOpen = m_connected || m_state != State::Closed;
    m_state = State::Closed;
    m_connected = false;
    SocketDisconnect(m_control);
    m_control.close();
    platform::setMousePointer(platform::vbDefault);
    if (wasOpen) {
        emit message(QStringLiteral("Disconnect !"));
        emit disconnectButtonEnabled(false);
        emit connectButtonEnabled(true);
        emit sendButtonEnabled(true);
    }
}

// Ends every step and job at once: what still comes from the server answers nothing.
void FTPClient::dropSteps() {
    m_jobTimer.stop();
    m_replyTimer.stop();
    m_jobs.clear();
    m_step = nullptr;
    m_wire.reset();
    m_probing = false;
    m_pendingCommand.clear();
    CloseDataConnection();
    m_busy = false;
}

// ---- Logon ---------------------------------------------------------------------------------------

void FTPClient::FTPLogon(const QString& szHostAddress, const QString& szUserName, const QString& szPassword,
                         qint16 nTimeout, int port) {
    // A session still closing, or still there, ends first: nothing of it answers the new one.
    stopUpload();
    dropSteps();
    m_state = State::Closed;
    SocketDisconnect(m_control);
    m_control.close();
    platform::setMousePointer(platform::vbHourglass);
    m_control.setLineMode(true);
    m_control.setEolChar(10);
    m_userName = szUserName;
    m_password = szPassword;
    m_connected = false;
    m_logonError.clear();
    // A new session owes nothing to the last one: no command waits, and its transfer type is ASCII.
    m_currentBinary = false;
    m_workingFolder.clear();
    m_leftoverNotice.clear();
    m_keptLeftovers.clear();
    m_session = szUserName + u'@' + szHostAddress + u':' + QString::number(port);
    // The remote list showed the last session's folder.
    emit remoteListCleared();

    m_state = State::Connecting;
    if (szHostAddress.isEmpty()) {
        finishLogon(false);
        return;
    }
    m_control.setRemotePort(port);
    if (IsDottedIP(szHostAddress))
        m_control.setRemoteDotAddr(szHostAddress);
    else
        m_control.setRemoteHost(szHostAddress);
    if (m_control.connectToRemote()) {
        finishLogon(false);
        return;
    }
    m_logonTimer.setInterval(std::max<int>(nTimeout, 1) * 1000);
    m_logonTimer.start();
}

void FTPClient::finishLogon(bool loggedOn) {
    if (!isLoggingOn())
        return;
    m_logonTimer.stop();
    platform::setMousePointer(platform::vbDefault);
    if (!loggedOn) {
        // What was asked for during the logon is said, not lost.
        QString why =
            m_logonError.isEmpty() ? QStringLiteral("the logon to %1 failed").arg(m_session) : m_logonError.chopped(1);
        why[0] = why[0].toLower();
        dropSteps();
        m_state = State::Closed;
        m_connected = false;
        SocketDisconnect(m_control);
        m_control.close();
        endQueuedRun(why);
        emit logonFinished(false);
        return;
    }
    m_state = State::Ready;
    emit logonFinished(true);
    // The folder the logon goes to comes before anything asked for meanwhile: an upload goes where it is shown.
    enqueue([this] { navigateAfterLogon(); }, true);
    if (!m_busy)
        m_jobTimer.start();
}

// The remote folder asked for (CWD), else where the server put the session (PWD), and its listing; a refused
// CWD is followed by a PWD, so that the window shows where the server is.
void FTPClient::navigateAfterLogon() {
    const auto shown = [this] {
        emit remotePathShown(gszRemotePath);
        listFolder(gszRemotePath, [this] { jobDone(); });
    };
    const auto where = [this, shown] {
        command(QStringLiteral("PWD"), m_currentBinary, [this, shown](qint16 reply) {
            if (reply == 257 && !m_workingFolder.isEmpty()) {
                gszRemotePath = m_workingFolder;
                shown();
                return;
            }
            jobDone();
        });
    };
    if (gszRemotePath.isEmpty()) {
        where();
        return;
    }
    const QString folder = gszRemotePath;
    command(QStringLiteral("CWD ") + folder, m_currentBinary, [this, folder, shown, where](qint16 reply) {
        if (reply != 250) {
            if (m_connected)
                where();
            else
                jobDone();
            return;
        }
        if (folder.startsWith(u'/'))
            m_workingFolder = folder;
        shown();
    });
}

// The session ended before the run's files could start: each is said, none silently dropped.
void FTPClient::endQueuedRun(const QString& why) {
    if (!m_uploading || !m_upRemote.isEmpty())
        return;
    QStringList names;
    for (qsizetype i = m_runIndex; i < m_run.size(); ++i)
        names << QStringLiteral("\"%1\"").arg(RemoteFileName(m_run[i]));
    endUploadRun(false, QStringLiteral("Not sent: %1; %2.").arg(names.join(QStringLiteral(", ")), why));
}

// Deletes the temporary files that cut runs left on this account's server. One not known to be gone (the
// connection went again, the server refused) stays noted for the next logon, and the notice names it. A
// DELE without an answer ends the clean-up: its late answer would be taken for the next one's.
void FTPClient::deleteLeftovers(std::function<void()> then) {
    m_leftoversToDelete = leftoversOf(m_session);
    m_keptLeftovers.clear();
    m_keptLines.clear();
    deleteNextLeftover(std::move(then));
}

void FTPClient::deleteNextLeftover(std::function<void()> then) {
    const auto keep = [this](const std::pair<QString, QString>& part, const QString& why) {
        m_keptLeftovers << part.second;
        m_keptLines << QStringLiteral("\"%1\": %2").arg(part.first, why);
    };
    if (m_leftoversToDelete.isEmpty() || !m_connected) {
        for (const auto& part : std::as_const(m_leftoversToDelete))
            keep(part, QStringLiteral("the connection was closed"));
        m_leftoversToDelete.clear();
        if (!m_keptLines.isEmpty())
            m_leftoverNotice =
                QStringLiteral("Parts that cut uploads left on the server could not be deleted from %1:\r\n\r\n"
                               "%2\r\n\r\nThey will be tried again at the next logon to this account; you "
                               "can also delete them there by hand.")
                    .arg(m_session, m_keptLines.join(QStringLiteral("\r\n")));
        then();
        return;
    }
    const std::pair<QString, QString> part = m_leftoversToDelete.takeFirst();
    deletePart(part.first, [this, part, keep, then](Deletion outcome, const QString& refusal) {
        if (outcome == Deletion::Gone) {
            QString error;
            if (!platform::registry::deleteKey(platform::RegistryRoot::CurrentUser, part.second, &error))
                WriteErrorLog(QStringLiteral("FTPClient error: cannot forget the deleted part ") + part.first +
                              QStringLiteral(": ") + error);
        } else {
            keep(part, refusal);
        }
        if (outcome == Deletion::NoAnswer) {
            for (const auto& rest : std::as_const(m_leftoversToDelete))
                keep(rest, QStringLiteral("not tried, the server did not answer"));
            m_leftoversToDelete.clear();
        }
        deleteNextLeftover(then);
    });
}

void FTPClient::forgetLeftovers() {
    for (const QString& key : std::as_const(m_keptLeftovers)) {
        QString error;
        if (!platform::registry::deleteKey(platform::RegistryRoot::CurrentUser, key, &error))
            WriteErrorLog(QStringLiteral("FTPClient error: cannot forget the part noted under ") + key +
                          QStringLiteral(": ") + error);
    }
    m_keptLeftovers.clear();
}

// Deletes a part at `path`. Gone only on the server's 250, or when a listing of its folder succeeds without
// it: a 550 to DELE may be a refusal as well as a missing file, and so may a 550 to SIZE. Otherwise the part
// stays (the refusal says why), or NoAnswer when the server said nothing in time.
void FTPClient::deletePart(const QString& path, std::function<void(Deletion, QString)> then) {
    command(QStringLiteral("DELE ") + path, m_currentBinary, [this, path, then](qint16 reply) {
        if (reply == 250) {
            then(Deletion::Gone, {});
            return;
        }
        const QString refusal = reply > 0 && reply < kReplyTimedOut
                                    ? QStringLiteral("the server answered \"%1\"").arg(m_replyLine)
                                    : QStringLiteral("the server did not answer");
        if (reply == kReplyTimedOut) {
            then(Deletion::NoAnswer, refusal);
            return;
        }
        if (!m_connected) {
            then(Deletion::Stays, refusal);
            return;
        }
        probePart(path, [then, refusal](Presence presence) {
            then(presence == Presence::Gone ? Deletion::Gone : Deletion::Stays, refusal);
        });
    });
}

// Lists the folder of `path` by name: Gone when the listing succeeds without it.
void FTPClient::probePart(const QString& path, std::function<void(Presence)> then) {
    const qsizetype slash = path.lastIndexOf(u'/');
    QString folder = slash < 0 ? QString() : path.left(slash);
    if (slash == 0)
        folder = QStringLiteral("/");
    m_probeName = path.mid(slash + 1);
    m_probeFound = false;
    m_probing = true;
    command(folder.isEmpty() ? QStringLiteral("NLST") : QStringLiteral("NLST ") + folder, false,
            [this, then](qint16 reply) {
                m_probing = false;
                if (reply != 226 && reply != 250)
                    then(Presence::Unknown);
                else if (m_probeFound)
                    then(Presence::Present);
                else
                    // Many servers leave names that begin with a dot out of a listing: its absence proves nothing.
                    then(m_probeName.startsWith(u'.') ? Presence::Unknown : Presence::Gone);
            });
}

// The folder an upload goes to: the one the client knows the server is in, else the server's answer to PWD;
// empty when it cannot be learnt.
void FTPClient::knowFolder(std::function<void()> then) {
    if (!m_workingFolder.isEmpty() || !m_connected) {
        then();
        return;
    }
    command(QStringLiteral("PWD"), m_currentBinary, [then](qint16) { then(); });
}

void FTPClient::DisconnectSite() {
    stopUpload();
    endQueuedRun(QStringLiteral("the connection was closed"));
    dropSteps();
    if (isLoggingOn()) {
        finishLogon(false);
    } else if (m_connected) {
        platform::setMousePointer(platform::vbHourglass);
        m_connected = false;
        if (m_control.state() == SocketControl::StateConnected) {
            // The control connection stays for the server's 221 (or the time-out), and answers nothing else.
            m_state = State::Quitting;
            SendFTPCommand(QStringLiteral("QUIT"), m_currentBinary);
        } else {
            m_state = State::Closed;
            SocketDisconnect(m_control);
        }
        emit disconnectButtonEnabled(false);
    } else {
        m_state = State::Closed;
    }
    emit connectButtonEnabled(true);
    platform::setMousePointer(platform::vbDefault);
}

void FTPClient::CloseConnections() {
    stopUpload();
    endQueuedRun(QStringLiteral("the connection was closed"));
    dropSteps();
    const bool wasOpen = m_connected || m_state != State::Closed;
    m_state = State::Closed;
    m_logonTimer.stop();
    m_connected = false;
    SocketDisconnect(m_control);
    m_control.close();
    if (wasOpen) {
        emit disconnectButtonEnabled(false);
        emit connectButtonEnabled(true);
    }
}

void FTPClient::sendLine(const QString& command) {
    WriteDebugLog(QStringLiteral("SendData (100): ") + (command.startsWith(QLatin1String("PASS "), Qt::CaseInsensitive)
                                                            ? QStringLiteral("PASS ****")
                                                            : command.left(100)));
    // This command is the one on the wire now: only its replies count, and it has its time to get one.
    m_wire = inFlightFor(command.section(u' ', 0, 0).toUpper());
    m_replyTimer.start();
    // A command line is short: the control connection takes it whatever it still holds to write.
    if (const SocketControl::Error error = m_control.send(command + kCrLf))
        WriteDebugLog(QStringLiteral("SendData Error: ") + error.description);
}

FTPClient::InFlight FTPClient::inFlightFor(const QString& verb) {
    // What any command may get: the server closing, a syntax error, a command it lacks, no logon.
    InFlight command{verb, {421, 500, 501, 502, 503, 504, 530}, false};
    const auto take = [&command](std::initializer_list<int> codes) { command.finals.append(QList<int>(codes)); };
    if (verb.isEmpty()) // the greeting
        take({220, 120});
    else if (verb == QLatin1String("USER"))
        take({230, 331, 332});
    else if (verb == QLatin1String("PASS"))
        take({230, 202, 332});
    else if (verb == QLatin1String("TYPE"))
        take({200});
    else if (verb == QLatin1String("PASV"))
        take({227});
    else if (verb == QLatin1String("CWD"))
        take({250, 200, 550});
    else if (verb == QLatin1String("PWD"))
        take({257, 550});
    else if (verb == QLatin1String("SIZE"))
        take({213, 550});
    else if (verb == QLatin1String("RNFR"))
        take({350, 450, 550});
    else if (verb == QLatin1String("RNTO"))
        take({250, 532, 553});
    else if (verb == QLatin1String("DELE"))
        take({250, 450, 550});
    else if (verb == QLatin1String("QUIT"))
        take({221});
    else if (isDataVerb(verb)) {
        command.preliminary = true;
        take({226, 250, 425, 426, 450, 451, 452, 532, 550, 551, 552, 553});
    }
    return command;
}

void FTPClient::SendFTPCommand(const QString& command, bool nBinaryMode, const QString& szFileName) {
    // The 200 to TYPE passes m_pendingCommand itself back in, and it is cleared below before it is sent.
    const QString szCommand = command;
    const QString verb = szCommand.left(4).toUpper();
    m_lastVerb = verb;
    if (verb != QLatin1String("TYPE") && nBinaryMode != m_currentBinary) {
        // The 200 reply to TYPE gives the command back to this routine.
        m_currentBinary = nBinaryMode;
        m_pendingCommand = szCommand;
        m_lastVerb = QStringLiteral("TYPE");
        m_localFile = szFileName;
        sendLine(nBinaryMode ? QStringLiteral("TYPE I") : QStringLiteral("TYPE A"));
        return;
    }
    m_localFile = szFileName;
    if (!isDataVerb(verb)) {
        m_pendingCommand.clear();
        sendLine(szCommand);
        return;
    }
    m_transferBinary = nBinaryMode;
    CloseDataConnection();
    m_pendingCommand = szCommand;
    m_lastVerb = QStringLiteral("PASV");
    sendLine(QStringLiteral("PASV"));
}

void FTPClient::CloseDataConnection() {
    WriteDebugLog(QStringLiteral("CloseDataConnection"));
    m_transfer.abandon();
}

void FTPClient::ChangeRemotePath(const QString& sPath) {
    const QString pending = m_pendingRemotePath;
    enqueue([this, sPath, pending] {
        m_pendingRemotePath = pending;
        platform::setMousePointer(platform::vbHourglass);
        const QString folder = sPath.isEmpty() ? QStringLiteral("/") : sPath;
        emit message(QStringLiteral("CWD ") + folder);
        // Until the server answers, where it is stays unknown; a refusal leaves it where it was, and a relative
        // folder it accepts is somewhere the client cannot name for certain.
        const QString before = m_workingFolder;
        m_workingFolder.clear();
        command(QStringLiteral("CWD ") + folder, false, [this, folder, before](qint16 reply) {
            platform::setMousePointer(platform::vbDefault);
            if (reply != 250) {
                if (reply >= 400 && reply < 600)
                    m_workingFolder = before;
                // The window shows the folder the session is still in.
                emit remotePathShown(gszRemotePath);
                jobDone();
                return;
            }
            if (folder.startsWith(u'/'))
                m_workingFolder = folder;
            if (!m_pendingRemotePath.isEmpty())
                gszRemotePath = m_pendingRemotePath;
            emit remotePathShown(gszRemotePath);
            // The listing belongs to the change: what is asked for next comes after it.
            listFolder(gszRemotePath, [this] { jobDone(); });
        });
    });
}

void FTPClient::ListFile(const QString& szParams) {
    // Empty: the folder the session is in when the listing's turn comes.
    enqueue([this, szParams] { listFolder(szParams.isEmpty() ? gszRemotePath : szParams, [this] { jobDone(); }); });
}

void FTPClient::listFolder(const QString& szParams, std::function<void()> then) {
    platform::setMousePointer(platform::vbHourglass);
    FTPRemoteEntry up;
    up.key = GetUpDir(szParams);
    up.tag = up.key;
    up.text = QStringLiteral(" ");
    up.icon = QStringLiteral("Up");
    emit remoteListStarted(up);
    const QString folder = szParams.isEmpty() ? QStringLiteral("/") : szParams;
    command(QStringLiteral("LIST ") + folder, false, [this, then](qint16) {
        emit remoteListDone();
        platform::setMousePointer(platform::vbDefault);
        then();
    });
}

// ---- Replies ---------------------------------------------------------------------------------------

void FTPClient::onControlReceive(const QString& data) {
    QString line = data;
    while (line.endsWith(u'\n') || line.endsWith(u'\r'))
        line.chop(1);
    const int code = FTPReplyCode(line);
    // Only the last line of a reply ("220 ...", not "220-...") acts; the lines before it are shown.
    const bool last = code != 0 && line.size() >= 3 && line[0].isDigit() && line[1].isDigit() && line[2].isDigit() &&
                      (line.size() == 3 || line[3] != u'-');
    if (!last) {
        emit message(line);
        return;
    }
    handleReply(line, code);
}

void FTPClient::handleReply(const QString& line, int code) {
    if (code != 503)
        emit message(line);
    // The server closes the session: whatever waits ends with it.
    if (code == 421 && m_state != State::Quitting) {
        m_replyLine = line;
        SocketDisconnect(m_control);
        controlLost();
        return;
    }
    // One reply answers one command: one no command waits for, or of a kind its command never gets (a late
    // answer to an earlier one, a stray line), is dropped, never handed to the command that waits next.
    const bool preliminary = code >= 100 && code < 200;
    if (!m_wire ||
        (preliminary ? !m_wire->preliminary && !m_wire->finals.contains(code) : !m_wire->finals.contains(code))) {
        const QString waiting = m_wire ? (m_wire->verb.isEmpty() ? QStringLiteral("the greeting") : m_wire->verb)
                                       : QStringLiteral("no command");
        emit message(QStringLiteral("Reply dropped (it answers no command; waiting for %1): %2").arg(waiting, line));
        WriteDebugLog(QStringLiteral("FTPClient: reply dropped, waiting for ") + waiting + QStringLiteral(": ") + line);
        return;
    }
    m_replyLine = line;
    const QString verb = m_wire->verb;
    if (preliminary) {
        // The data command's transfer starts; its final reply is still owed.
        m_replyTimer.start();
        if (verb == QLatin1String("STOR") || verb == QLatin1String("STOU")) {
            m_storAccepted = true;
            m_transfer.send(m_localFile);
        }
        return;
    }
    m_wire.reset();
    m_replyTimer.stop();

    if (m_state == State::Quitting) {
        m_state = State::Closed;
        SocketDisconnect(m_control);
        emit message(QStringLiteral("Disconnect !"));
        return;
    }
    if (isLoggingOn() && m_state != State::CleaningUp) {
        if (verb.isEmpty() && code == 220) {
            // The server is ready: only now may the logon begin.
            m_state = State::LoggingOn;
            sendLine(QStringLiteral("USER ") + m_userName);
        } else if (verb == QLatin1String("USER") && code == 331) {
            sendLine(QStringLiteral("PASS ") + m_password);
        } else if ((verb == QLatin1String("USER") || verb == QLatin1String("PASS")) && (code == 230 || code == 202)) {
            m_state = State::CleaningUp;
            m_connected = true;
            m_logonTimer.stop();
            m_busy = true;
            deleteLeftovers([this] {
                m_busy = false;
                finishLogon(true);
            });
        } else if (code != 120) {
            // A refused logon is over at once.
            platform::setMousePointer(platform::vbDefault);
            finishLogon(false);
        }
        return;
    }

    qint16 result = qint16(code);
    if (verb == QLatin1String("TYPE")) {
        if (code == 200) {
            const QString upper = line.toUpper();
            if (upper.contains(QLatin1String("SET TO A")))
                m_currentBinary = false;
            else if (upper.contains(QLatin1String("SET TO I")))
                m_currentBinary = true;
            if (!m_pendingCommand.isEmpty())
                SendFTPCommand(m_pendingCommand, m_currentBinary, m_localFile);
            return;
        }
        m_pendingCommand.clear();
    } else if (verb == QLatin1String("PASV")) {
        if (code == 227) {
            openPassiveConnection(line);
            return;
        }
        m_pendingCommand.clear();
    } else if (isDataVerb(verb)) {
        // The transfer's verdict waits for its data side too; the time-out bounds that wait.
        if (m_transfer.isActive()) {
            m_transfer.replied(result);
            if (m_transfer.isActive())
                m_replyTimer.start();
            return;
        }
    } else if (verb == QLatin1String("PWD") && code == 257) {
        m_workingFolder = quotedFolder(line);
    }
    if (code >= 300) {
        platform::setMousePointer(platform::vbDefault);
        if (!m_uploading)
            emit sendButtonEnabled(true);
    }
    deliver(result);
}

QString FTPClient::controlPeerAddress() const {
    // The data connection goes to the host that carries the control connection, whatever address a
    // 227 reply names: a server behind address translation names one that cannot be reached, and a
    // hostile one could name any host.
    const int handle = m_control.socketHandle();
    if (handle >= 0) {
        sockaddr_storage peer{};
        socklen_t length = sizeof peer;
        if (::getpeername(handle, reinterpret_cast<sockaddr*>(&peer), &length) == 0) {
            QHostAddress address(reinterpret_cast<const sockaddr*>(&peer));
            bool isV4 = false;
            const quint32 v4 = address.toIPv4Address(&isV4);
            if (isV4)
                return QHostAddress(v4).toString();
            if (!address.isNull())
                return address.toString();
        }
    }
    return m_control.remoteDotAddr().isEmpty() ? m_control.remoteHost() : m_control.remoteDotAddr();
}

void FTPClient::openPassiveConnection(const QString& line) {
    QString named;
    int port = 0;
    if (!ParsePassiveReply(line, &named, &port)) {
        emit message(QStringLiteral("Could not understand format - Data connection not made."));
        deliver(kDataClosed);
        return;
    }
    m_transfer.open(controlPeerAddress(), port, m_transferBinary);
}

// The data connection is there: the data command goes out.
void FTPClient::onTransferConnected() {
    if (m_pendingCommand.startsWith(QLatin1String("STOR"), Qt::CaseInsensitive))
        m_storSent = true;
    sendLine(m_pendingCommand);
}

void FTPClient::onTransferReceived(const QString& data) {
    if (m_probing) {
        QString name = data;
        while (name.endsWith(u'\n') || name.endsWith(u'\r'))
            name.chop(1);
        if (RemoteFileName(name) == m_probeName)
            m_probeFound = true;
    } else if (m_pendingCommand.startsWith(QLatin1String("LIST"), Qt::CaseInsensitive)) {
        if (const std::optional<FTPRemoteEntry> entry = ParseRemoteListLine(data, gszRemotePath))
            emit remoteEntry(*entry);
    } else {
        emit message(data);
    }
}

// The data command's verdict: the server's reply and the data side's end, together.
void FTPClient::onTransferFinished(const FTPTransfer::Outcome& outcome) {
    m_replyTimer.stop();
    m_pendingCommand.clear();
    m_transferError = outcome.error;
    m_transferAborted = outcome.aborted;
    m_sentLength = outcome.length;
    m_sentCount = outcome.written;
    deliver(outcome.reply);
}

// ---- Upload run -------------------------------------------------------------------------------------

void FTPClient::StartUpload(const QStringList& paths) {
    if (paths.isEmpty())
        return;
    if (m_uploading) {
        m_run << paths;
        return;
    }
    m_run = paths;
    m_runIndex = 0;
    m_uploading = true;
    m_uploadError.clear();
    m_upPath.clear();
    m_upRemote.clear();
    if (m_state == State::Closed || m_state == State::Quitting) {
        endQueuedRun(QStringLiteral("the connection is closed"));
        return;
    }
    emit sendButtonEnabled(false);
    enqueue([this] { sendNextFile(); });
}

void FTPClient::sendNextFile() {
    ++m_runIndex;
    if (m_runIndex < 1 || m_runIndex > m_run.size()) {
        endUploadRun(false);
        jobDone();
        return;
    }
    const QString path = m_run[m_runIndex - 1];
    const QString remote = RemoteFileName(path);
    m_upPath = path;
    m_upRemote = remote;
    m_upTemporary.clear();
    m_storSent = false;
    m_storAccepted = false;
    m_storRefused = false;
    // A line break in the name would end the command early and start another one.
    if (remote.isEmpty() || remote.contains(u'\r') || remote.contains(u'\n')) {
        emit message(QStringLiteral("Bad File Name. Transfer Aborted"));
        endUploadRun(false);
        jobDone();
        return;
    }
    platform::setMousePointer(platform::vbHourglass);
    emit message(QStringLiteral("STOR ") + path);
    emit sendButtonEnabled(false);
    m_transferAborted = false;
    m_transferError.clear();
    // A part left behind is noted under the folder the upload really goes to, which is not the remote path
    // shown when the server refused the change to it.
    knowFolder([this] { storeTemporary(); });
}

void FTPClient::storeTemporary() {
    m_upFolder = m_workingFolder;
    m_upTemporary = TemporaryUploadName(m_upRemote);
    command(
        QStringLiteral("STOR ") + m_upTemporary, true, [this](qint16 result) { onStorReply(result); }, m_upPath);
}

void FTPClient::onStorReply(qint16 result) {
    if (result >= 400 && result < kReplyTimedOut && !m_storAccepted)
        m_storRefused = true;
    checkServerCopy(result);
}

void FTPClient::checkServerCopy(qint16 result) {
    const QString failure = transferFailure(result);
    if (!failure.isEmpty()) {
        failFile(failure, result);
        return;
    }
    // A server can confirm a transfer whose data connection it lost: its SIZE tells.
    command(QStringLiteral("SIZE ") + m_upTemporary, true, [this](qint16 size) {
        const QString copy = serverCopyFailure(size);
        if (!copy.isEmpty())
            failFile(copy, size);
        else
            putInPlace();
    });
}

void FTPClient::failFile(const QString& failure, qint16 result) {
    const QString error = QStringLiteral("The file \"%1\" was not sent: %2").arg(m_upRemote, failure);
    // A STOR the server refused wrote nothing, and one that never went out neither: no part to delete.
    if (!m_storSent || m_storRefused) {
        endUploadRun(false, error);
        jobDone();
        return;
    }
    dropTemporary(m_upFolder, m_upTemporary, result, [this, error](const QString& left) {
        endUploadRun(false, left.isEmpty() ? error : error + u' ' + left);
        jobDone();
    });
}

// Renames the confirmed upload over the server's copy.
void FTPClient::putInPlace() {
    // A refused rename leaves the whole copy under its temporary name: it goes, or is noted, like any part.
    const auto refused = [this](qint16 result) {
        m_renameSent = false;
        const QString line = m_replyLine;
        const QString why = result > 0 && result < kReplyTimedOut
                                ? QStringLiteral("the server refused the rename (\"%1\"). The server's earlier copy is "
                                                 "unchanged.")
                                      .arg(line)
                                : transferFailure(result);
        if (result < 400 || result >= kReplyTimedOut || !m_connected) {
            failFile(why, result);
            return;
        }
        // The part may be gone meanwhile (deleted on the server): then there is nothing to delete or note.
        const QString path = m_upFolder.isEmpty() ? m_upTemporary : pathIn(m_upFolder, m_upTemporary);
        probePart(path, [this, why, result, line](Presence presence) {
            if (presence != Presence::Gone) {
                failFile(why, result);
                return;
            }
            endUploadRun(false, QStringLiteral("The file \"%1\" was not sent: its part \"%2\" is no longer on the "
                                               "server (\"%3\"). The server's earlier copy is unchanged.")
                                    .arg(m_upRemote, m_upTemporary, line));
            jobDone();
        });
    };
    command(QStringLiteral("RNFR ") + m_upTemporary, m_currentBinary, [this, refused](qint16 result) {
        if (result != 350) {
            refused(result);
            return;
        }
        m_renameSent = true;
        command(QStringLiteral("RNTO ") + m_upRemote, m_currentBinary, [this, refused](qint16 renamed) {
            if (renamed == 250) {
                m_renameSent = false;
                fileSent();
            } else {
                refused(renamed);
            }
        });
    });
}

void FTPClient::fileSent() {
    // Sent means confirmed by the server and in place under its own name.
    m_storSent = false;
    m_upPath.clear();
    m_upRemote.clear();
    emit message(QStringLiteral("File Sent"));
    if (m_runIndex < m_run.size()) {
        enqueue([this] { sendNextFile(); }, true);
        jobDone();
        return;
    }
    // The run ends with the folder's listing, which shows what it sent.
    listFolder(gszRemotePath, [this] {
        endUploadRun(true);
        jobDone();
    });
}

// The run ends now (Disconnect, the window closes): the file going up is not sent, and its part, if the
// server may hold one, is noted for the next logon and said.
void FTPClient::stopUpload(const QString& why) {
    if (!m_uploading)
        return;
    m_step = nullptr;
    CloseDataConnection();
    m_partUnnoted = false;
    QString error;
    if (!m_upRemote.isEmpty()) {
        const QString stopped = why.isEmpty() ? QStringLiteral("it was stopped") : why;
        if (m_renameSent)
            // The server may have put it in place already: its part is noted in case it did not.
            error = QStringLiteral("The file \"%1\" may not have been sent: %2 before the server confirmed its rename.")
                        .arg(m_upRemote, stopped);
        else
            error = QStringLiteral("The file \"%1\" was not sent: %2 before the server confirmed it.")
                        .arg(m_upRemote, stopped);
        // Only a STOR that went out can have left a part.
        if (m_storSent && !m_storRefused)
            error += u' ' + noteTemporary(m_upFolder, m_upTemporary, {});
    }
    m_renameSent = false;
    // The files of the run that had not started yet are named too.
    QStringList rest;
    for (qsizetype i = m_runIndex; i < m_run.size(); ++i)
        rest << QStringLiteral("\"%1\"").arg(RemoteFileName(m_run[i]));
    if (!rest.isEmpty())
        error += (error.isEmpty() ? QString() : QStringLiteral(" ")) +
                 QStringLiteral("Not sent: %1.").arg(rest.join(QStringLiteral(", ")));
    // Stopped in the listing that ends a run: every file went.
    endUploadRun(m_upRemote.isEmpty() && m_runIndex >= m_run.size(), error);
    m_upRemote.clear();
}

QString FTPClient::TemporaryUploadName(const QString& remoteName) {
    // Random, so that no file the server already holds is overwritten, nor deleted with the part.
    return remoteName + u'.' + QString::number(QRandomGenerator::system()->generate64(), 36) + QStringLiteral(".part");
}

// Empty when the transfer is whole and confirmed; else why not, as the end of a sentence.
QString FTPClient::transferFailure(qint16 result) const {
    if (m_transferAborted)
        return QStringLiteral("the local file could not be read.");
    if (!m_transferError.isEmpty())
        return m_transferError;
    switch (result) {
    case 226:
    case 250:
        return {};
    case kDataClosed:
        return QStringLiteral("the data connection was cut before the server confirmed the transfer.");
    case kControlClosed:
        return QStringLiteral("the server closed the connection before it confirmed the transfer.");
    case kReplyTimedOut:
        return QStringLiteral("the server did not confirm the transfer in time.");
    default:
        return QStringLiteral("the server answered \"%1\".").arg(m_replyLine);
    }
}

// Empty when the server holds the whole upload under its temporary name, from its reply to SIZE; else why
// not, as the end of a sentence. Where the server has no SIZE the count of what went out stands.
QString FTPClient::serverCopyFailure(qint16 result) const {
    bool number = false;
    const qint64 held = m_replyLine.mid(4).trimmed().toLongLong(&number);
    if (result == 213 && number) {
        if (m_transferBinary && held != m_sentLength)
            return QStringLiteral("the server holds %1 of its %2 bytes.")
                .arg(groupThousands(held), groupThousands(m_sentLength));
        return {};
    }
    if (result == 213 || (result >= 400 && result < kReplyTimedOut)) {
        if (m_transferBinary && m_sentCount != m_sentLength)
            return QStringLiteral("only %1 of its %2 bytes went out on the data connection.")
                .arg(groupThousands(m_sentCount), groupThousands(m_sentLength));
        return {};
    }
    if (result == kReplyTimedOut)
        return QStringLiteral("the server did not say in time how much of it it holds.");
    return QStringLiteral("the server closed the connection before it said how much of it it holds.");
}

// What went up of a file that was not sent lies under the temporary name in `folder`: it goes now, or at
// the next logon to this account, after a restart too, when the server cannot be asked now (its answer to a
// DELE would be lost, or it still owes the transfer's) or it is not known gone. `then` gets the sentence that
// tells the user what stayed; empty when nothing did.
void FTPClient::dropTemporary(const QString& folder, const QString& temporary, qint16 result,
                              std::function<void(QString)> then) {
    const QString path = folder.isEmpty() ? QString() : pathIn(folder, temporary);
    if (!m_connected || result == kReplyTimedOut) {
        then(noteTemporary(folder, temporary, {}));
        return;
    }
    deletePart(path.isEmpty() ? temporary : path,
               [this, folder, temporary, then](Deletion outcome, const QString& refusal) {
                   if (outcome == Deletion::Gone)
                       then({});
                   else
                       then(noteTemporary(folder, temporary, outcome == Deletion::Stays ? refusal : QString()));
               });
}

// Notes the part for the next logon; the sentence that says so, naming its folder and account.
QString FTPClient::noteTemporary(const QString& folder, const QString& temporary, const QString& refusal) {
    m_partUnnoted = true;
    if (folder.isEmpty())
        return QStringLiteral("Its part \"%1\" stayed on the server of %2, in a folder the server did not name; delete "
                              "it there by hand.")
            .arg(temporary, m_session);
    const QString path = pathIn(folder, temporary);
    QString error;
    if (!rememberLeftover(m_session, path, &error)) {
        WriteErrorLog(QStringLiteral("FTPClient error: cannot note the part left on the server ") + path +
                      QStringLiteral(" of ") + m_session + QStringLiteral(": ") + error);
        return QStringLiteral("Its part \"%1\" stayed in %2 on the server of %3 and could not be noted for deletion "
                              "(%4); delete it there by hand.")
            .arg(temporary, folder, m_session, error);
    }
    m_partUnnoted = false;
    if (!refusal.isEmpty())
        return QStringLiteral("Its part \"%1\" could not be deleted from %2 (%3); it will be tried again at the "
                              "next logon to this account.")
            .arg(path, m_session, refusal);
    return QStringLiteral("Its part \"%1\" stayed on the server and will be deleted at the next logon to %2.")
        .arg(path, m_session);
}

void FTPClient::endUploadRun(bool completed, const QString& error) {
    platform::setMousePointer(platform::vbDefault);
    // No later box may name a file of this run.
    m_upRemote.clear();
    m_upPath.clear();
    m_uploadError = error;
    if (!error.isEmpty())
        emit message(error);
    m_uploading = false;
    m_storSent = false;
    m_run.clear();
    m_runIndex = 0;
    emit sendButtonEnabled(true);
    emit uploadFinished(completed);
}

// ---- Socket events ----------------------------------------------------------------------------------

void FTPClient::onControlConnect() {
    platform::setMousePointer(platform::vbHourglass);
    m_connected = true;
    // The greeting is the first reply the session waits for; the logon's timer bounds it.
    if (m_state == State::Connecting)
        m_wire = inFlightFor(QString());
    SetSocketConnectedFlag(true);
}

void FTPClient::onControlSendReady() {
    SetSendReadyFlag(true);
}

void FTPClient::onControlClose(int, const QString&) {
    WriteDebugLog(QStringLiteral("dsSocket1_Close"));
    SetSocketConnectedFlag(false);
    controlLost();
    platform::setMousePointer(platform::vbDefault);
}

void FTPClient::onControlException(int code, const QString& description) {
    WriteDebugLog(QStringLiteral("dsSocket1_Exception"));
    emit message(QStringLiteral("DSSocket1 Error") + QString::number(code) + QStringLiteral(": ") + description);
    controlLost();
}

// The server went away: a reply still awaited will not come, and the toolbar offers Connect again.
void FTPClient::controlLost() {
    m_wire.reset();
    if (m_state == State::Quitting) {
        m_state = State::Closed;
        m_replyTimer.stop();
        SocketDisconnect(m_control);
        return;
    }
    const bool wasConnected = m_connected || m_state != State::Closed;
    m_connected = false;
    if (isLoggingOn()) {
        if (m_logonError.isEmpty())
            m_logonError = QStringLiteral("The logon to %1 failed: the server closed the connection.").arg(m_session);
        finishLogon(false);
        return;
    }
    m_state = State::Closed;
    if (wasConnected) {
        emit disconnectButtonEnabled(false);
        emit connectButtonEnabled(true);
    }
    // The step waiting ends now; what follows it finds the session gone.
    if (m_transfer.isActive())
        m_transfer.replied(kControlClosed);
    else
        deliver(kControlClosed);
    // Nothing queued can run without the session.
    m_jobs.clear();
    endQueuedRun(QStringLiteral("the server closed the connection"));
}

} // namespace vl
