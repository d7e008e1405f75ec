#include "vl/net/FTPClient.h"

#include "platform/MousePointer.h"
#include "platform/Registry.h"
#include "vl/foundation/clsPreference.h"
#include "vl/foundation/modCommon.h"
#include "vl/foundation/modDSSock.h"
#include "vl/foundation/modHTMLParse.h"
#include "vl/foundation/modLog.h"
#include "vl/net/FTPUpload.h"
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

// Accounts ("user@host:port") are the same when their user names and ports are and their hosts are the same name
// as typed, without regard to case (host names have none).
bool sameAccount(const QString& a, const QString& b) {
    const qsizetype atA = a.lastIndexOf(u'@');
    const qsizetype atB = b.lastIndexOf(u'@');
    const qsizetype colonA = a.lastIndexOf(u':');
    const qsizetype colonB = b.lastIndexOf(u':');
    if (atA < 0 || atB < 0 || colonA < atA || colonB < atB)
        return a == b;
    return a.left(atA) == b.left(atB) && a.mid(colonA) == b.mid(colonB) &&
           a.mid(atA + 1, colonA - atA - 1).compare(b.mid(atB + 1, colonB - atB - 1), Qt::CaseInsensitive) == 0;
}

// The parts left on this account's server: the full path of each, and the key of its record.
QList<std::pair<QString, QString>> leftoversOf(const QString& session) {
    using namespace platform;
    QList<std::pair<QString, QString>> paths;
    for (const QString& name : registry::subKeys(RegistryRoot::CurrentUser, leftoversKey())) {
        const QString key = leftoversKey() + u'\\' + name;
        const RegistryRead account = registry::queryValue(RegistryRoot::CurrentUser, key, QStringLiteral("Account"));
        const RegistryRead path = registry::queryValue(RegistryRoot::CurrentUser, key, QStringLiteral("Path"));
        if (account.status == RegistryStatus::Ok && sameAccount(account.value.text, session) &&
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

// Shows an entry as a folder, or as the file its name says.
void setKind(FTPRemoteEntry& entry, bool folder) {
    if (folder) {
        entry.text = u' ' + entry.name;
        entry.icon = QStringLiteral("Folder");
        entry.type = QStringLiteral("Folder");
    } else if (IsWebPageFile(entry.name)) {
        entry.text = entry.name;
        entry.icon = QStringLiteral("WebFile");
        entry.type = QStringLiteral("HTML File");
    } else {
        entry.text = entry.name;
        entry.icon = QStringLiteral("WinFile");
        entry.type = QStringLiteral("File");
    }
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

    FTPRemoteEntry entry;
    entry.mode = fields[0];
    entry.owner = fields[2];
    entry.group = fields[3];
    // A link is listed under its own name; the target it names follows the arrow.
    const qsizetype arrow = rest.indexOf(QLatin1String(" -> "));
    if (entry.mode.startsWith(u'l') && arrow >= 0) {
        entry.name = rest.left(arrow);
        entry.target = rest.mid(arrow + 4).trimmed();
    } else {
        entry.name = rest;
    }
    if (entry.name.trimmed().isEmpty())
        return std::nullopt;
    entry.key = remotePath + (remotePath.endsWith(u'/') ? QString() : QStringLiteral("/")) + entry.name;
    entry.tag = entry.key;
    setKind(entry, entry.mode.startsWith(u'd') || entry.mode.startsWith(u'l'));
    // A size that is no number leaves the entry without size and date.
    bool number = false;
    const qint64 size = fields[4].toLongLong(&number);
    if (number && size >= 0) {
        entry.size = FTPCount(size / 1024) + QStringLiteral(" KB");
        entry.date = fields[5] + u' ' + fields[6] + u' ' + fields[7];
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

QString RemotePathIn(const QString& folder, const QString& name) {
    return folder.endsWith(u'/') ? folder + name : folder + u'/' + name;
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
    connect(&m_control, &SocketControl::SendReady, this, [] { SetSendReadyFlag(true); });
    connect(&m_control, &SocketControl::Close, this, &FTPClient::onControlClose);
    connect(&m_control, &SocketControl::Exception, this, &FTPClient::onControlException);
    connect(&m_listing, &FTPTransfer::message, this, &FTPClient::message);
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
    m_listing.disconnect(this);
    blockSignals(true);
    endRun({});
    dropSteps();
    m_control.close();
}

// ---- Lines and replies ----------------------------------------------------------------------------

FTPClient::Wire FTPClient::wireFor(const QString& verb) {
    // What any command may get: the server closing, a syntax error, a command or parameter it lacks, a command out
    // of sequence, no logon.
    Wire wire{verb, {421, 500, 501, 502, 503, 504, 530}, false, false, {}, {}};
    const auto take = [&wire](std::initializer_list<int> codes) { wire.finals.append(QList<int>(codes)); };
    // A command that names a file or folder also takes the server's file-system refusals.
    const auto namesAFile = [&take] { take({450, 451, 452, 550, 551, 552, 553}); };
    if (verb == QLatin1String("USER")) {
        take({230, 331, 332});
    } else if (verb == QLatin1String("PASS")) {
        take({230, 202, 332});
    } else if (verb == QLatin1String("TYPE")) {
        take({200});
    } else if (verb == QLatin1String("PASV")) {
        take({227});
    } else if (verb == QLatin1String("CWD")) {
        take({250, 200});
        namesAFile();
    } else if (verb == QLatin1String("PWD")) {
        take({257, 550});
    } else if (verb == QLatin1String("SIZE")) {
        take({213});
        namesAFile();
    } else if (verb == QLatin1String("RNFR")) {
        take({350});
        namesAFile();
    } else if (verb == QLatin1String("RNTO")) {
        take({250, 532});
        namesAFile();
    } else if (verb == QLatin1String("DELE")) {
        take({250});
        namesAFile();
    } else if (verb == QLatin1String("QUIT")) {
        wire.finals = {221, 500, 421};
    } else if (isDataVerb(verb)) {
        wire.preliminary = true;
        take({226, 250, 425, 426, 532});
        namesAFile();
    } else {
        take({200, 202});
    }
    return wire;
}

void FTPClient::sendLine(const QString& line, Wire wire) {
    // One command at a time: nothing goes out while another's reply is owed.
    Q_ASSERT(!m_wire);
    if (m_wire) {
        WriteErrorLog(QStringLiteral("FTPClient error: ") + wire.verb +
                      QStringLiteral(" was held back: the reply to ") + m_wire->verb +
                      QStringLiteral(" is still owed"));
        return;
    }
    WriteDebugLog(QStringLiteral("SendData (100): ") + (line.startsWith(QLatin1String("PASS "), Qt::CaseInsensitive)
                                                            ? QStringLiteral("PASS ****")
                                                            : line.left(100)));
    m_lastVerb = line.left(4).toUpper();
    m_wire = std::move(wire);
    m_replyTimer.start();
    // A command line is short: the control connection takes it whatever it still holds to write.
    if (const SocketControl::Error error = m_control.send(line + kCrLf))
        WriteDebugLog(QStringLiteral("SendData Error: ") + error.description);
}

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
    routeReply(line, code);
}

// A reply goes to the command that waits for it, when that command takes it; any other is logged and dropped,
// never handed to the command that waits next.
void FTPClient::routeReply(const QString& line, int code) {
    if (code != 503)
        emit message(line);
    // The server closes the session: whatever waits ends with it.
    if (code == 421 && m_state != State::Quitting) {
        SocketDisconnect(m_control);
        controlLost(QStringLiteral("the server closed the connection (\"%1\")").arg(line));
        return;
    }
    const bool preliminary = code >= 100 && code < 200;
    const bool taken = m_wire && (preliminary ? m_wire->preliminary && !m_wire->preliminaryTaken
                                              : m_wire->finals.contains(code) || m_wire->verb.isEmpty());
    if (!taken) {
        const QString waiting = m_wire ? (m_wire->verb.isEmpty() ? QStringLiteral("the greeting") : m_wire->verb)
                                       : QStringLiteral("no command");
        emit message(QStringLiteral("Reply dropped (it answers no command; waiting for %1): %2").arg(waiting, line));
        WriteDebugLog(QStringLiteral("FTPClient: reply dropped, waiting for ") + waiting + QStringLiteral(": ") + line);
        return;
    }
    if (preliminary) {
        // The data command's transfer starts (or the greeting is delayed); its final reply is still owed.
        m_wire->preliminaryTaken = true;
        m_replyTimer.start();
        if (m_wire->onPreliminary)
            m_wire->onPreliminary();
        return;
    }
    Wire wire = std::move(*m_wire);
    m_wire.reset();
    m_replyTimer.stop();
    if (code >= 300) {
        platform::setMousePointer(platform::vbDefault);
        if (!m_uploading)
            emit sendButtonEnabled(true);
    }
    if (wire.onFinal)
        wire.onFinal(FTPReply{qint16(code), line});
}

void FTPClient::onReplyTimeout() {
    emit rawMessage(QStringLiteral("Time out !"));
    if (m_state == State::Quitting) {
        m_state = State::Closed;
        m_wire.reset();
        closeControl();
        return;
    }
    // A clean-up command left unanswered ends the clean-up, not the logon.
    if (m_state == State::CleaningUp) {
        cleanUpUnanswered();
        return;
    }
    // A reply that comes after this would answer whatever command waits next: the session ends here.
    endSession(QStringLiteral("the server did not answer in time, and the connection was closed"));
}

// ---- Commands ----------------------------------------------------------------------------------------

void FTPClient::typed(bool binary, Then then) {
    if (binary == m_currentBinary) {
        then(FTPReply{200, {}});
        return;
    }
    Wire wire = wireFor(QStringLiteral("TYPE"));
    wire.onFinal = [this, binary, then = std::move(then)](const FTPReply& reply) {
        if (reply.code == 200) {
            const QString upper = reply.line.toUpper();
            if (upper.contains(QLatin1String("SET TO A")))
                m_currentBinary = false;
            else if (upper.contains(QLatin1String("SET TO I")))
                m_currentBinary = true;
            else
                m_currentBinary = binary;
        }
        then(reply);
    };
    sendLine(binary ? QStringLiteral("TYPE I") : QStringLiteral("TYPE A"), std::move(wire));
}

void FTPClient::command(const QString& line, bool binary, Then then) {
    const auto ended = [this, then](const FTPReply& reply) {
        emit commandEnded(reply.code);
        then(reply);
    };
    if (m_control.state() != SocketControl::StateConnected) {
        ended(FTPReply{FTPReply::kControlClosed, {}});
        return;
    }
    typed(binary, [this, line, ended](const FTPReply& type) {
        if (type.code != 200) {
            ended(type);
            return;
        }
        Wire wire = wireFor(line.section(u' ', 0, 0).toUpper());
        wire.onFinal = ended;
        sendLine(line, std::move(wire));
    });
}

void FTPClient::dataCommand(const QString& line, bool binary, bool lines, FTPTransfer& transfer, DataHooks hooks,
                            DataThen then) {
    const auto ended = [this, then](const FTPTransfer::Outcome& outcome) {
        m_data = nullptr;
        emit commandEnded(outcome.reply.code);
        then(outcome);
    };
    const auto refused = [ended](const FTPReply& reply) {
        FTPTransfer::Outcome outcome;
        outcome.reply = reply;
        ended(outcome);
    };
    if (m_control.state() != SocketControl::StateConnected) {
        refused(FTPReply{FTPReply::kControlClosed, {}});
        return;
    }
    typed(binary, [this, line, lines, &transfer, hooks, ended, refused](const FTPReply& type) {
        if (type.code != 200) {
            refused(type);
            return;
        }
        Wire pasv = wireFor(QStringLiteral("PASV"));
        pasv.onFinal = [this, line, lines, &transfer, hooks, ended, refused](const FTPReply& reply) {
            QString named;
            int port = 0;
            if (reply.code != 227) {
                refused(reply);
                return;
            }
            if (!ParsePassiveReply(reply.line, &named, &port)) {
                emit message(QStringLiteral("Could not understand format - Data connection not made."));
                FTPTransfer::Outcome outcome;
                outcome.reply = {FTPReply::kDataClosed, {}};
                outcome.error =
                    QStringLiteral("the server's answer to PASV could not be read (\"%1\").").arg(reply.line);
                ended(outcome);
                return;
            }
            m_data = &transfer;
            FTPTransfer::Hooks data;
            // The data connection is there: the data command goes out; its final reply joins the data side's end.
            data.connected = [this, line, &transfer, hooks] {
                Wire wire = wireFor(line.section(u' ', 0, 0).toUpper());
                wire.onPreliminary = hooks.accepted;
                wire.onFinal = [this, &transfer](const FTPReply& final) {
                    transfer.replied(final);
                    // The data side still ends on its own; the time-out bounds that wait too.
                    if (transfer.isActive())
                        m_replyTimer.start();
                };
                if (hooks.sent)
                    hooks.sent();
                sendLine(line, std::move(wire));
            };
            data.line = hooks.line;
            // Each block that goes out restarts the wait for the transfer's reply.
            data.progress = [this] { m_replyTimer.start(); };
            data.finished = [this, ended](const FTPTransfer::Outcome& outcome) {
                m_replyTimer.stop();
                ended(outcome);
            };
            transfer.open(controlPeerAddress(), port, lines, std::move(data));
        };
        sendLine(QStringLiteral("PASV"), std::move(pasv));
    });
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

void FTPClient::SendFTPCommand(const QString& command, bool nBinaryMode, const QString&) {
    enqueue([this, command, nBinaryMode] {
        if (!isDataVerb(command.left(4).toUpper())) {
            this->command(command, nBinaryMode, [this](const FTPReply&) { jobDone(); });
            return;
        }
        DataHooks hooks;
        hooks.line = [this](const QString& line) { emit message(line); };
        dataCommand(command, nBinaryMode, !nBinaryMode, m_listing, hooks,
                    [this](const FTPTransfer::Outcome&) { jobDone(); });
    });
}

void FTPClient::CloseDataConnection() {
    WriteDebugLog(QStringLiteral("CloseDataConnection"));
    if (m_data)
        m_data->abandon();
    m_data = nullptr;
    m_listing.abandon();
}

// ---- Jobs ------------------------------------------------------------------------------------------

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

// Ends every command and job at once: what still comes from the server answers nothing.
void FTPClient::dropSteps() {
    m_jobTimer.stop();
    m_replyTimer.stop();
    m_jobs.clear();
    m_wire.reset();
    m_links.clear();
    m_listed.clear();
    CloseDataConnection();
    m_busy = false;
}

// ---- The session's end -------------------------------------------------------------------------------

void FTPClient::closeControl() {
    SocketDisconnect(m_control);
    m_control.close();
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
    const bool wasOpen = m_connected || m_state != State::Closed;
    m_state = State::Closed;
    m_connected = false;
    dropSteps();
    closeControl();
    endRun(why);
    platform::setMousePointer(platform::vbDefault);
    if (wasOpen) {
        emit message(QStringLiteral("Disconnect !"));
        emit disconnectButtonEnabled(false);
        emit connectButtonEnabled(true);
        emit sendButtonEnabled(true);
    }
}

// The server went away, or closed the session (421): a reply still awaited will not come, and the toolbar offers
// Connect again.
void FTPClient::controlLost(const QString& why) {
    m_wire.reset();
    if (m_state == State::Quitting) {
        m_state = State::Closed;
        m_replyTimer.stop();
        closeControl();
        return;
    }
    const bool wasConnected = m_connected || m_state != State::Closed;
    m_connected = false;
    if (isLoggingOn()) {
        if (m_logonError.isEmpty())
            m_logonError = QStringLiteral("The logon to %1 failed: %2.").arg(m_session, why);
        finishLogon(false);
        return;
    }
    m_state = State::Closed;
    dropSteps();
    endRun(why);
    if (wasConnected) {
        emit disconnectButtonEnabled(false);
        emit connectButtonEnabled(true);
    }
}

void FTPClient::onControlClose(int, const QString&) {
    WriteDebugLog(QStringLiteral("dsSocket1_Close"));
    SetSocketConnectedFlag(false);
    controlLost(QStringLiteral("the server closed the connection"));
    platform::setMousePointer(platform::vbDefault);
}

void FTPClient::onControlException(int code, const QString& description) {
    WriteDebugLog(QStringLiteral("dsSocket1_Exception"));
    emit message(QStringLiteral("DSSocket1 Error") + QString::number(code) + QStringLiteral(": ") + description);
    if (m_state == State::Connecting && !m_connected)
        controlLost(QStringLiteral("the connection could not be made (%1)").arg(description));
    else
        controlLost(QStringLiteral("the connection to the server broke (%1)").arg(description));
}

void FTPClient::DisconnectSite() {
    // With a reply owed, QUIT would be taken for its answer's place: the connection closes at once instead.
    const bool owed = m_wire.has_value() || m_data != nullptr;
    endRun({});
    dropSteps();
    if (isLoggingOn()) {
        finishLogon(false);
    } else if (m_connected) {
        platform::setMousePointer(platform::vbHourglass);
        m_connected = false;
        if (m_control.state() == SocketControl::StateConnected && !owed) {
            // The control connection stays for the server's 221 (or the time-out), and answers nothing else.
            m_state = State::Quitting;
            Wire quit = wireFor(QStringLiteral("QUIT"));
            quit.onFinal = [this](const FTPReply&) {
                m_state = State::Closed;
                closeControl();
                emit message(QStringLiteral("Disconnect !"));
            };
            sendLine(QStringLiteral("QUIT"), std::move(quit));
        } else {
            m_state = State::Closed;
            closeControl();
            emit message(QStringLiteral("Disconnect !"));
        }
        emit disconnectButtonEnabled(false);
    } else {
        m_state = State::Closed;
    }
    emit connectButtonEnabled(true);
    platform::setMousePointer(platform::vbDefault);
}

void FTPClient::CloseConnections() {
    endRun({});
    dropSteps();
    const bool wasOpen = m_connected || m_state != State::Closed;
    m_state = State::Closed;
    m_logonTimer.stop();
    m_connected = false;
    closeControl();
    if (wasOpen) {
        emit disconnectButtonEnabled(false);
        emit connectButtonEnabled(true);
    }
}

// ---- Logon ---------------------------------------------------------------------------------------

void FTPClient::FTPLogon(const QString& szHostAddress, const QString& szUserName, const QString& szPassword,
                         qint16 nTimeout, int port) {
    // A session still closing, or still there, ends first: nothing of it answers the new one.
    endRun({});
    dropSteps();
    m_state = State::Closed;
    closeControl();
    platform::setMousePointer(platform::vbHourglass);
    m_host = szHostAddress;
    m_port = port;
    m_logonSeconds = std::max<int>(nTimeout, 1);
    m_userName = szUserName;
    m_password = szPassword;
    m_logonError.clear();
    m_cleanUp = true;
    m_ownOwner.clear();
    m_ownGroup.clear();
    m_ownMode.clear();
    m_leftoverNotice.clear();
    m_keptLeftovers.clear();
    m_keptLines.clear();
    m_session = szUserName + u'@' + szHostAddress + u':' + QString::number(port);
    // The remote list showed the last session's folder.
    emit remoteListCleared();
    connectControl();
}

void FTPClient::connectControl() {
    m_state = State::Connecting;
    m_connected = false;
    // A new connection owes nothing to the last one: no command waits, and its transfer type is ASCII.
    m_currentBinary = false;
    m_workingFolder.clear();
    m_control.setLineMode(true);
    m_control.setEolChar(10);
    if (m_host.isEmpty()) {
        m_logonError = QStringLiteral("The logon to %1 failed: no server was named.").arg(m_session);
        finishLogon(false);
        return;
    }
    m_control.setRemotePort(m_port);
    if (IsDottedIP(m_host))
        m_control.setRemoteDotAddr(m_host);
    else
        m_control.setRemoteHost(m_host);
    if (const SocketControl::Error error = m_control.connectToRemote()) {
        m_logonError = QStringLiteral("The logon to %1 failed: the connection could not be made (%2).")
                           .arg(m_session, error.description);
        finishLogon(false);
        return;
    }
    m_logonTimer.setInterval(m_logonSeconds * 1000);
    m_logonTimer.start();
}

void FTPClient::onControlConnect() {
    platform::setMousePointer(platform::vbHourglass);
    m_connected = true;
    SetSocketConnectedFlag(true);
    if (m_state != State::Connecting)
        return;
    // The greeting is the first reply the session waits for; the logon's timer bounds it. Nothing was sent, so
    // whatever final reply comes is the greeting's.
    Wire greeting{{}, {}, true, false, {}, {}};
    greeting.onFinal = [this](const FTPReply& reply) {
        if (reply.code != 220) {
            refuseLogon(reply);
            return;
        }
        // The server is ready: only now may the logon begin.
        m_state = State::LoggingOn;
        Wire user = wireFor(QStringLiteral("USER"));
        user.onFinal = [this](const FTPReply& answer) {
            if (answer.code == 230) {
                loggedOn();
                return;
            }
            if (answer.code != 331) {
                refuseLogon(answer);
                return;
            }
            Wire pass = wireFor(QStringLiteral("PASS"));
            pass.onFinal = [this](const FTPReply& passed) {
                if (passed.code == 230 || passed.code == 202)
                    loggedOn();
                else
                    refuseLogon(passed);
            };
            sendLine(QStringLiteral("PASS ") + m_password, std::move(pass));
        };
        sendLine(QStringLiteral("USER ") + m_userName, std::move(user));
    };
    m_wire = std::move(greeting);
}

// A refused logon is over at once, and said in the server's words.
void FTPClient::refuseLogon(const FTPReply& reply) {
    m_logonError = QStringLiteral("The logon to %1 failed: the server answered \"%2\".").arg(m_session, reply.line);
    emit message(m_logonError);
    platform::setMousePointer(platform::vbDefault);
    finishLogon(false);
}

void FTPClient::loggedOn() {
    m_state = State::CleaningUp;
    m_connected = true;
    m_logonTimer.stop();
    if (!m_cleanUp) {
        finishLogon(true);
        return;
    }
    m_busy = true;
    deleteLeftovers([this] {
        m_busy = false;
        finishLogon(true);
    });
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
        closeControl();
        endRun(why);
        emit logonFinished(false);
        return;
    }
    m_logonError.clear();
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
        knowFolder([this, shown] {
            if (m_workingFolder.isEmpty()) {
                jobDone();
                return;
            }
            gszRemotePath = m_workingFolder;
            shown();
        });
    };
    if (gszRemotePath.isEmpty()) {
        where();
        return;
    }
    const QString folder = gszRemotePath;
    command(QStringLiteral("CWD ") + folder, m_currentBinary, [this, folder, shown, where](const FTPReply& reply) {
        if (reply.code != 250) {
            where();
            return;
        }
        if (folder.startsWith(u'/'))
            m_workingFolder = folder;
        shown();
    });
}

// Deletes the temporary files that cut runs left on this account's server. One not known to be gone (the
// server refused) stays noted for the next logon, and the notice names it. A command of the clean-up left
// unanswered ends it (cleanUpUnanswered).
void FTPClient::deleteLeftovers(std::function<void()> then) {
    m_leftoversToDelete = leftoversOf(m_session);
    m_keptLeftovers.clear();
    m_keptLines.clear();
    deleteNextLeftover(std::move(then));
}

void FTPClient::deleteNextLeftover(std::function<void()> then) {
    m_cleaning.reset();
    if (m_leftoversToDelete.isEmpty()) {
        m_leftoverNotice = leftoverNoticeText();
        then();
        return;
    }
    const std::pair<QString, QString> part = m_leftoversToDelete.takeFirst();
    m_cleaning = part;
    deletePart(part.first, [this, part, then](Deletion outcome, const QString& refusal) {
        if (outcome == Deletion::Gone) {
            QString error;
            if (!platform::registry::deleteKey(platform::RegistryRoot::CurrentUser, part.second, &error))
                WriteErrorLog(QStringLiteral("FTPClient error: cannot forget the deleted part ") + part.first +
                              QStringLiteral(": ") + error);
        } else {
            m_keptLeftovers << part.second;
            m_keptLines << QStringLiteral("\"%1\": %2").arg(part.first, refusal);
        }
        deleteNextLeftover(then);
    });
}

// The server left a command of the clean-up unanswered: its late answer must not be taken for another command's,
// so this connection ends; the parts stay noted, and the logon starts again on a new connection without them.
void FTPClient::cleanUpUnanswered() {
    const QString verb = m_wire ? m_wire->verb : QString();
    if (m_cleaning) {
        m_keptLeftovers << m_cleaning->second;
        m_keptLines << QStringLiteral("\"%1\": the server did not answer its %2 in time").arg(m_cleaning->first, verb);
    }
    for (const auto& rest : std::as_const(m_leftoversToDelete)) {
        m_keptLeftovers << rest.second;
        m_keptLines << QStringLiteral("\"%1\": not tried, the server did not answer").arg(rest.first);
    }
    m_leftoversToDelete.clear();
    m_cleaning.reset();
    m_leftoverNotice = leftoverNoticeText();
    emit message(QStringLiteral("The server did not answer in time: the parts stay noted, and the logon starts again "
                                "without deleting them."));
    dropSteps();
    closeControl();
    m_cleanUp = false;
    connectControl();
}

QString FTPClient::leftoverNoticeText() const {
    if (m_keptLines.isEmpty())
        return {};
    return QStringLiteral("Parts that cut uploads left on the server could not be deleted from %1:\r\n\r\n%2\r\n\r\n"
                          "They will be tried again at the next logon to this account; you can also delete them "
                          "there by hand.")
        .arg(m_session, m_keptLines.join(QStringLiteral("\r\n")));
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

// ---- Remote folders -------------------------------------------------------------------------------------

// The folder the session is in: the one the client knows, else the server's answer to PWD; empty when it
// cannot be learnt.
void FTPClient::knowFolder(std::function<void()> then) {
    if (!m_workingFolder.isEmpty()) {
        then();
        return;
    }
    command(QStringLiteral("PWD"), m_currentBinary, [this, then](const FTPReply& reply) {
        if (reply.code == 257)
            m_workingFolder = quotedFolder(reply.line);
        then();
    });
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
        command(QStringLiteral("CWD ") + folder, false, [this, folder, before](const FTPReply& reply) {
            platform::setMousePointer(platform::vbDefault);
            if (reply.code != 250) {
                if (reply.refusal())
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
    m_links.clear();
    m_listed.clear();
    DataHooks hooks;
    hooks.line = [this](const QString& line) {
        std::optional<FTPRemoteEntry> entry = ParseRemoteListLine(line, gszRemotePath);
        if (!entry)
            return;
        // A link waits until what it links to is known.
        if (!entry->target.isEmpty()) {
            m_links << *entry;
            return;
        }
        m_listed.insert(entry->name, *entry);
        emit remoteEntry(*entry);
    };
    dataCommand(QStringLiteral("LIST ") + folder, false, true, m_listing, hooks,
                [this, then](const FTPTransfer::Outcome&) {
                    resolveLinks([this, then] {
                        m_listed.clear();
                        emit remoteListDone();
                        platform::setMousePointer(platform::vbDefault);
                        then();
                    });
                });
}

// Lists each held link as what it links to: its target's entry when the same listing holds it, else a file when
// the server gives its size (a folder has none).
void FTPClient::resolveLinks(std::function<void()> then) {
    if (m_links.isEmpty()) {
        then();
        return;
    }
    FTPRemoteEntry link = m_links.takeFirst();
    QString target = link.target;
    if (target.startsWith(QLatin1String("./")))
        target.remove(0, 2);
    if (target.startsWith(u'/') && GetUpDir(target) == GetUpDir(RemotePathIn(gszRemotePath, QStringLiteral("x"))))
        target = RemoteFileName(target);
    if (!target.contains(u'/') && m_listed.contains(target)) {
        setKind(link, m_listed.value(target).type == QLatin1String("Folder"));
        emit remoteEntry(link);
        resolveLinks(std::move(then));
        return;
    }
    command(QStringLiteral("SIZE ") + link.key, true, [this, link, then](const FTPReply& reply) mutable {
        setKind(link, reply.code != 213);
        emit remoteEntry(link);
        resolveLinks(std::move(then));
    });
}

void FTPClient::listName(const QString& name,
                         std::function<void(const FTPTransfer::Outcome&, QList<FTPRemoteEntry>)> then) {
    auto entries = std::make_shared<QList<FTPRemoteEntry>>();
    DataHooks hooks;
    hooks.line = [this, entries](const QString& line) {
        if (std::optional<FTPRemoteEntry> entry = ParseRemoteListLine(line, m_workingFolder))
            entries->append(*entry);
    };
    // A listing's lines read the same in either type: no TYPE goes out for it.
    dataCommand(QStringLiteral("LIST ") + name, m_currentBinary, true, m_listing, hooks,
                [then, entries](const FTPTransfer::Outcome& outcome) { then(outcome, *entries); });
}

// ---- The upload run -------------------------------------------------------------------------------------

void FTPClient::StartUpload(const QStringList& paths) {
    if (paths.isEmpty())
        return;
    if (m_uploading) {
        m_run << paths;
        return;
    }
    m_run = paths;
    m_runNext = 0;
    m_uploading = true;
    m_uploadError.clear();
    m_sent.clear();
    m_notSent.clear();
    m_partUnnoted = false;
    if (m_state == State::Closed || m_state == State::Quitting) {
        endRun(QStringLiteral("the connection is closed"));
        return;
    }
    emit sendButtonEnabled(false);
    enqueue([this] { startNextFile(); });
}

QString FTPClient::uploadingFile() const {
    return m_upload ? m_upload->localPath() : QString();
}

void FTPClient::startNextFile() {
    if (m_runNext >= m_run.size()) {
        // The run ends with the folder's listing, which shows what it sent.
        if (m_sent.isEmpty()) {
            endUploadRun(false);
            jobDone();
            return;
        }
        listFolder(gszRemotePath, [this] {
            endUploadRun(m_notSent.isEmpty());
            jobDone();
        });
        return;
    }
    m_upload = std::make_unique<FTPUpload>(*this, m_run[m_runNext++]);
    m_upload->start();
}

// A file of the run is over: sent, or not (said); the run goes on with the next file when this one was sent or
// refused on its own account, and ends otherwise, naming the files it leaves.
void FTPClient::fileEnded(bool sent, bool goOn, const QString& sentence) {
    const QString path = m_upload ? m_upload->localPath() : QString();
    // The upload's own step is still on the stack.
    if (m_upload)
        m_upload.release()->deleteLater();
    if (sent) {
        m_sent << path;
        emit message(QStringLiteral("File Sent"));
        emit fileSent(path);
    } else {
        m_notSent << sentence;
        if (const QString rest = goOn ? QString() : takeRest(); !rest.isEmpty())
            m_notSent.last() += QStringLiteral(" Not sent: %1.").arg(rest);
        emit message(m_notSent.last());
    }
    startNextFile();
}

// The files of the run not started yet, quoted and joined: the run starts none of them any more.
QString FTPClient::takeRest() {
    QStringList rest;
    for (qsizetype i = m_runNext; i < m_run.size(); ++i)
        rest << QStringLiteral("\"%1\"").arg(RemoteFileName(m_run[i]));
    m_runNext = m_run.size();
    return rest.join(QStringLiteral(", "));
}

// The run ends now (the session ended, Disconnect, the window closes): the file going up is not sent, and its
// part, if the server may hold one, is noted for the next logon; the files not started are named.
void FTPClient::endRun(const QString& why) {
    if (!m_uploading)
        return;
    const qsizetype said = m_notSent.size();
    if (m_upload) {
        const QString sentence = m_upload->stop(why.isEmpty() ? QStringLiteral("it was stopped") : why);
        m_upload.release()->deleteLater();
        if (!sentence.isEmpty())
            m_notSent << sentence;
    }
    if (const QString rest = takeRest(); !rest.isEmpty()) {
        // The file that was going up said why; a run stopped before the next file started says it here.
        if (m_notSent.size() > said)
            m_notSent.last() += QStringLiteral(" Not sent: %1.").arg(rest);
        else
            m_notSent << QStringLiteral("Not sent: %1; %2.")
                             .arg(rest, why.isEmpty() ? QStringLiteral("the connection was closed") : why);
    }
    if (m_notSent.size() > said)
        emit message(m_notSent.last());
    endUploadRun(m_notSent.isEmpty());
}

void FTPClient::endUploadRun(bool completed) {
    platform::setMousePointer(platform::vbDefault);
    // One line for each file that was not sent.
    m_uploadError = m_notSent.join(QStringLiteral("\r\n"));
    m_uploading = false;
    m_run.clear();
    m_runNext = 0;
    emit sendButtonEnabled(true);
    emit uploadFinished(completed);
}

QString FTPClient::TemporaryUploadName(const QString& remoteName) {
    // Random, so that no file the server already holds is overwritten, nor deleted with the part.
    return remoteName + u'.' + QString::number(QRandomGenerator::system()->generate64(), 36) + QStringLiteral(".part");
}

// ---- Parts --------------------------------------------------------------------------------------------

// Deletes a part at `path`. Gone only on the server's 250, or when a listing of its folder succeeds without
// it: a 550 to DELE may be a refusal as well as a missing file, and so may a 550 to SIZE. Otherwise the part
// stays, and the refusal says why.
void FTPClient::deletePart(const QString& path, std::function<void(Deletion, QString)> then) {
    command(QStringLiteral("DELE ") + path, m_currentBinary, [this, path, then](const FTPReply& reply) {
        if (reply.code == 250) {
            then(Deletion::Gone, {});
            return;
        }
        const QString refusal = reply.line.isEmpty() ? QStringLiteral("the server did not answer")
                                                     : QStringLiteral("the server answered \"%1\"").arg(reply.line);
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
    const QString name = path.mid(slash + 1);
    auto found = std::make_shared<bool>(false);
    DataHooks hooks;
    hooks.line = [name, found](const QString& line) {
        QString listed = line;
        while (listed.endsWith(u'\n') || listed.endsWith(u'\r'))
            listed.chop(1);
        if (RemoteFileName(listed) == name)
            *found = true;
    };
    dataCommand(folder.isEmpty() ? QStringLiteral("NLST") : QStringLiteral("NLST ") + folder, false, true, m_listing,
                hooks, [then, found, name](const FTPTransfer::Outcome& outcome) {
                    if (!outcome.reply.positive())
                        then(Presence::Unknown);
                    else if (*found)
                        then(Presence::Present);
                    else
                        // Many servers leave names that begin with a dot out of a listing: its absence proves nothing.
                        then(name.startsWith(u'.') ? Presence::Unknown : Presence::Gone);
                });
}

// Notes the part for the next logon; the sentence that says so, naming its folder and account.
QString FTPClient::noteTemporary(const QString& folder, const QString& temporary, const QString& refusal) {
    m_partUnnoted = true;
    if (folder.isEmpty())
        return QStringLiteral("Its part \"%1\" stayed on the server of %2, in a folder the server did not name; delete "
                              "it there by hand.")
            .arg(temporary, m_session);
    const QString path = RemotePathIn(folder, temporary);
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

} // namespace vl
