#include "vl/net/FTPClient.h"

#include "platform/EventLoop.h"
#include "platform/MousePointer.h"
#include "platform/Registry.h"
#include "vl/foundation/clsPreference.h"
#include "vl/foundation/modCommon.h"
#include "vl/foundation/modHTMLParse.h"
#include "vl/foundation/modLog.h"
#include "vl/net/modDSSockets.h"

#include <QCryptographicHash>
#include <QHostAddress>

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

// The full paths of the parts left on this account's server.
QStringList leftoversOf(const QString& session) {
    using namespace platform;
    QStringList paths;
    for (const QString& name : registry::subKeys(RegistryRoot::CurrentUser, leftoversKey())) {
        const QString key = leftoversKey() + u'\\' + name;
        const RegistryRead account = registry::queryValue(RegistryRoot::CurrentUser, key, QStringLiteral("Account"));
        const RegistryRead path = registry::queryValue(RegistryRoot::CurrentUser, key, QStringLiteral("Path"));
        if (account.status == RegistryStatus::Ok && account.value.text == session &&
            path.status == RegistryStatus::Ok && !path.value.text.isEmpty())
            paths << path.value.text;
    }
    return paths;
}

// The folder a 257 reply names between its quotes, where a doubled quote stands for one; empty when it
// names none.
QString quotedFolder(const QString& line) {
    const qsizetype open = line.indexOf(u'"', 3);
    if (open < 0)
        return {};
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
    const qsizetype blank = line.indexOf(u' ');
    if (blank < 0)
        return std::nullopt;
    const QString field0 = line.left(blank);
    // fields[i] is field i + 1
    const QStringList fields = line.mid(blank + 1).trimmed().split(u' ', Qt::SkipEmptyParts);
    if (fields.size() > 10)
        return std::nullopt;
    const auto field = [&fields](int n) { return n - 1 < fields.size() ? fields[n - 1].trimmed() : QString(); };

    FTPRemoteEntry entry;
    QString name;
    if (field0.startsWith(u'l') && field(9) == QLatin1String("->")) {
        name = FlattenLineBreaks(field(10)).trimmed();
        entry.key = name;
    } else {
        name = FlattenLineBreaks(field(8)).trimmed();
        entry.key = remotePath + (remotePath.endsWith(u'/') ? QString() : QStringLiteral("/")) + name;
    }
    if (name.isEmpty())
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
    m_data.setObjectName(QStringLiteral("dsSocket2"));
    m_control.setLineMode(true);
    m_control.setEolChar(10);
    m_uploadTimer.setInterval(100);
    m_uploadTimer.setSingleShot(true);
    m_navigationTimer.setInterval(1000);
    m_navigationTimer.setSingleShot(true);

    connect(&m_control, &SocketControl::Connect, this, &FTPClient::onControlConnect);
    connect(&m_control, &SocketControl::Receive, this, &FTPClient::onControlReceive);
    connect(&m_control, &SocketControl::SendReady, this, &FTPClient::onControlSendReady);
    connect(&m_control, &SocketControl::Close, this, &FTPClient::onControlClose);
    connect(&m_control, &SocketControl::Exception, this, &FTPClient::onControlException);
    connect(&m_data, &SocketControl::Connect, this, &FTPClient::onDataConnect);
    connect(&m_data, &SocketControl::Receive, this, &FTPClient::onDataReceive);
    connect(&m_data, &SocketControl::SendReady, this, &FTPClient::onDataSendReady);
    connect(&m_data, &SocketControl::Close, this, &FTPClient::onDataClose);
    connect(&m_data, &SocketControl::Exception, this, &FTPClient::onDataException);
    connect(&m_navigationTimer, &QTimer::timeout, this, &FTPClient::onNavigationTick);
    connect(&m_uploadTimer, &QTimer::timeout, this, &FTPClient::onUploadTick);
}

FTPClient::~FTPClient() {
    // No signal may reach a half-destroyed client.
    m_control.disconnect(this);
    m_data.disconnect(this);
    m_control.close();
    m_data.close();
}

bool FTPClient::FTPLogon(const QString& szHostAddress, const QString& szUserName, const QString& szPassword,
                         qint16 nTimeout, int port) {
    platform::setMousePointer(platform::vbHourglass);
    m_control.setLineMode(true);
    m_control.setEolChar(10);
    m_userName = szUserName;
    m_password = szPassword;
    m_loggedOn = false;
    // A new session owes nothing to the last one: no command waits, and its transfer type is ASCII.
    m_navigationTimer.stop();
    m_pendingCommand.clear();
    m_reply = 0;
    m_currentBinary = false;
    m_workingFolder.clear();
    m_folderQuery = false;
    m_leftoverNotice.clear();

    m_session = szUserName + u'@' + szHostAddress + u':' + QString::number(port);
    bool result = false;
    if (SocketConnect(m_control, port, szHostAddress, nTimeout) == kSocketConnected) {
        // A control connection that is gone can bring no 230 any more.
        platform::waitUntil([this] { return m_loggedOn || m_control.state() != SocketControl::StateConnected; },
                            nTimeout * 1000);
        if (m_loggedOn) {
            result = true;
            deleteLeftovers();
            if (!gszRemotePath.isEmpty()) {
                m_navigationTimer.setInterval(2000);
                m_navigationTimer.start();
            } else {
                SendFTPCommand(QStringLiteral("PWD"), false);
            }
        } else {
            SocketDisconnect(m_control);
        }
    }
    platform::setMousePointer(platform::vbDefault);
    return result;
}

// Deletes the temporary files that cut runs left on this account's server. One not known to be gone (the
// connection went again, the server refused) stays noted for the next logon, and the notice names it.
void FTPClient::deleteLeftovers() {
    QStringList kept;
    for (const QString& path : leftoversOf(m_session)) {
        QString refusal = QStringLiteral("the connection was closed");
        if (m_connected && deletePart(path, &refusal)) {
            QString error;
            if (!platform::registry::deleteKey(platform::RegistryRoot::CurrentUser, leftoverKey(m_session, path),
                                               &error))
                WriteErrorLog(QStringLiteral("FTPClient error: cannot forget the deleted part ") + path +
                              QStringLiteral(": ") + error);
            continue;
        }
        kept << QStringLiteral("\"%1\": %2").arg(path, refusal);
    }
    if (!kept.isEmpty())
        m_leftoverNotice =
            QStringLiteral("Parts that cut uploads left on the server could not be deleted from %1:\r\n\r\n"
                           "%2\r\n\r\nThey will be tried again at the next logon to this account; you "
                           "can also delete them there by hand.")
                .arg(m_session, kept.join(QStringLiteral("\r\n")));
}

// Deletes a part at `path`; true when it is gone. A 550 to DELE says no more than that the server did not
// delete it (the file may be missing, or the account may not delete it): a 550 to SIZE, asked in binary mode
// where SIZE is allowed, says it is missing. Otherwise `refusal` says why it stays.
bool FTPClient::deletePart(const QString& path, QString* refusal) {
    SendFTPCommand(QStringLiteral("DELE ") + path, m_currentBinary);
    const qint16 reply = WaitForFileResponse();
    if (reply == 250)
        return true;
    *refusal = reply > 0 && reply < kReplyTimedOut ? QStringLiteral("the server answered \"%1\"").arg(m_replyLine)
                                                   : QStringLiteral("the server did not answer");
    if (reply != 550 || !m_connected)
        return false;
    SendFTPCommand(QStringLiteral("SIZE ") + path, true);
    return WaitForFileResponse() == 550;
}

// The folder an upload goes to: the one the client knows the server is in, else the server's answer to PWD;
// empty when it cannot be learnt.
QString FTPClient::workingFolder() {
    if (m_workingFolder.isEmpty() && m_connected) {
        m_folderQuery = true;
        SendFTPCommand(QStringLiteral("PWD"), m_currentBinary);
        WaitForFileResponse();
        m_folderQuery = false;
    }
    return m_workingFolder;
}

void FTPClient::DisconnectSite() {
    // A navigation step still due would send its command into the next session.
    m_navigationTimer.stop();
    if (m_connected) {
        platform::setMousePointer(platform::vbHourglass);
        SendFTPCommand(QStringLiteral("QUIT"), m_currentBinary);
        WaitForFileResponse();
        SocketDisconnect(m_control);
    }
    emit connectButtonEnabled(true);
    platform::setMousePointer(platform::vbDefault);
}

void FTPClient::CloseConnections() {
    m_navigationTimer.stop();
    m_uploadTimer.stop();
    SocketDisconnect(m_control);
    CloseDataConnection();
}

void FTPClient::sendLine(const QString& command) {
    SendData(m_control, command + kCrLf);
}

void FTPClient::SendFTPCommand(const QString& command, bool nBinaryMode, const QString& szFileName) {
    // The 200 to TYPE passes m_pendingCommand itself back in, and it is cleared below before it is sent.
    const QString szCommand = command;
    const QString verb = szCommand.left(4).toUpper();
    m_lastVerb = verb;
    m_reply = 0;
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
    m_data.setLineMode(!nBinaryMode);
    m_data.setEolChar(10);
    sendLine(QStringLiteral("PASV"));
}

qint16 FTPClient::WaitForFileResponse() {
    if (!platform::waitUntil([this] { return m_reply != 0; }, kReplyTimeoutSeconds * 1000)) {
        m_reply = kReplyTimedOut;
        emit rawMessage(QStringLiteral("Time out !"));
    }
    const qint16 result = m_reply;
    m_reply = 0;
    return result;
}

void FTPClient::closeLocalFile() {
    if (m_file) {
        m_file->close();
        m_file.reset();
    }
}

void FTPClient::CloseDataConnection() {
    WriteDebugLog(QStringLiteral("CloseDataConnection"));
    closeLocalFile();
    SocketDisconnect(m_data);
}

void FTPClient::ChangeRemotePath(const QString& sPath) {
    platform::setMousePointer(platform::vbHourglass);
    const QString folder = sPath.isEmpty() ? QStringLiteral("/") : sPath;
    emit message(QStringLiteral("CWD ") + folder);
    // Until the server answers, where it is stays unknown; a refusal leaves it where it was, and a relative
    // folder it accepts is somewhere the client cannot name for certain.
    const QString before = m_workingFolder;
    m_workingFolder.clear();
    SendFTPCommand(QStringLiteral("CWD ") + folder, false);
    const qint16 reply = WaitForFileResponse();
    if (reply == 250 && folder.startsWith(u'/'))
        m_workingFolder = folder;
    else if (reply >= 400 && reply < 600)
        m_workingFolder = before;
    platform::setMousePointer(platform::vbDefault);
}

void FTPClient::ListFile(const QString& szParams) {
    platform::setMousePointer(platform::vbHourglass);
    FTPRemoteEntry up;
    up.key = GetUpDir(szParams);
    up.tag = up.key;
    up.text = QStringLiteral(" ");
    up.icon = QStringLiteral("Up");
    emit remoteListStarted(up);
    const QString folder = szParams.isEmpty() ? QStringLiteral("/") : szParams;
    SendFTPCommand(QStringLiteral("LIST ") + folder, false);
    WaitForFileResponse();
    emit remoteListDone();
    platform::setMousePointer(platform::vbDefault);
}

void FTPClient::onNavigationTick() {
    m_navigationTimer.stop();
    const QString verb = m_lastVerb.trimmed();
    if (verb == QLatin1String("CWD") || verb == QLatin1String("PORT"))
        ListFile(gszRemotePath);
    else
        ChangeRemotePath(gszRemotePath);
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
    m_replyLine = line;
    if (code != 503)
        emit message(line);
    switch (code) {
    case 125:
    case 150:
        if (m_pendingCommand.startsWith(QLatin1String("STOR"), Qt::CaseInsensitive) ||
            m_pendingCommand.startsWith(QLatin1String("STOU"), Qt::CaseInsensitive)) {
            sendFile();
            return;
        }
        break;
    case 200:
        if (m_lastVerb == QLatin1String("TYPE")) {
            const QString upper = line.toUpper();
            if (upper.contains(QLatin1String("SET TO A")))
                m_currentBinary = false;
            else if (upper.contains(QLatin1String("SET TO I")))
                m_currentBinary = true;
            if (!m_pendingCommand.isEmpty())
                SendFTPCommand(m_pendingCommand, m_currentBinary, m_localFile);
        }
        break;
    case 202:
        CloseDataConnection();
        m_reply = 202;
        break;
    case 213:
        // SIZE: the upload's check waits for it.
        m_reply = 213;
        break;
    case 220:
        // The server is ready: only now may the logon begin.
        if (!m_loggedOn)
            sendLine(QStringLiteral("USER ") + m_userName);
        break;
    case 221:
        SocketDisconnect(m_control);
        m_reply = 221;
        m_connected = false;
        emit disconnectButtonEnabled(false);
        emit message(QStringLiteral("Disconnect !"));
        break;
    case 226:
        // A listing's last lines may still be on their way: the wait ends when the data connection has
        // delivered everything and closed.
        if (m_pendingCommand.startsWith(QLatin1String("RETR"), Qt::CaseInsensitive) ||
            m_pendingCommand.startsWith(QLatin1String("LIST"), Qt::CaseInsensitive))
            platform::waitUntil([this] { return m_dataCount == -1; }, kReplyTimeoutSeconds * 1000);
        m_dataCount = 0;
        m_reply = 226;
        break;
    case 227:
        openPassiveConnection(line);
        return;
    case 230:
        m_loggedOn = true;
        m_connected = true;
        break;
    case 250:
        CloseDataConnection();
        m_reply = 250;
        // Only a changed folder leads on to its listing; a rename or a delete answers 250 too.
        if (m_lastVerb.trimmed() != QLatin1String("CWD"))
            break;
        if (!m_pendingRemotePath.isEmpty() && m_pendingRemotePath != gszRemotePath)
            gszRemotePath = m_pendingRemotePath;
        emit remotePathShown(gszRemotePath);
        m_navigationTimer.start();
        break;
    case 257:
        m_workingFolder = quotedFolder(line);
        if (m_folderQuery) {
            m_folderQuery = false;
            m_reply = 257;
            break;
        }
        gszRemotePath = GetRemotePath(line);
        emit remotePathShown(gszRemotePath);
        m_navigationTimer.start();
        break;
    case 331:
        sendLine(QStringLiteral("PASS ") + m_password);
        break;
    case 421:
        SocketDisconnect(m_control);
        m_reply = 421;
        m_connected = false;
        emit disconnectButtonEnabled(false);
        emit connectButtonEnabled(true);
        break;
    default:
        break;
    }
    if (code >= 300 && code <= 599) {
        platform::setMousePointer(platform::vbDefault);
        emit sendButtonEnabled(true);
        m_reply = qint16(code);
    }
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
        return;
    }
    const QString address = controlPeerAddress();
    m_dataCount = 0;
    const QString where = QString::number(port) + QStringLiteral(" Address: ") + address;
    if (SocketConnect(m_data, port, address, 15) == kSocketConnected) {
        emit message(QStringLiteral("Passive Mode Connect Successful. Port:") + where);
        sendLine(m_pendingCommand);
    } else {
        emit message(QStringLiteral("Passive Mode Connect Failed. Port:") + where);
    }
}

void FTPClient::sendFile() {
    closeLocalFile();
    m_file = std::make_unique<QFile>(m_localFile);
    const QIODevice::OpenMode mode = m_transferBinary ? QIODevice::ReadOnly : QIODevice::ReadOnly | QIODevice::Text;
    if (!m_file->open(mode)) {
        emit message(QStringLiteral("Bad File Name. Transfer Aborted"));
        // Closing the data connection now would store an empty file; the run ends at once instead.
        m_file.reset();
        m_transferAborted = true;
        m_reply = kDataClosed;
        return;
    }
    const qint64 length = m_file->size();
    emit message(QStringLiteral("Sending  ") + QString::number(length) + QStringLiteral(" bytes"));
    m_transferError.clear();
    m_sentLength = 0;
    m_sentCount = 0;
    qint64 queued = 0;
    m_sending = true;
    // The socket carries bytes as Windows-1252 characters, one for one, so the file's bytes go out as they
    // are. Each write may let events run: the data connection can break (or the file close) meanwhile.
    const auto goOn = [this] {
        return m_file && m_transferError.isEmpty() && m_data.state() == SocketControl::StateConnected;
    };
    if (m_transferBinary) {
        // An empty file sends nothing: closing the data connection makes it an empty file on the server.
        while (goOn() && !m_file->atEnd()) {
            const QByteArray block = m_file->read(kBlockSize);
            if (block.isEmpty())
                break;
            m_sentLength += block.size();
            queued += block.size();
            SendBytes(m_data, block);
        }
    } else {
        while (goOn() && !m_file->atEnd()) {
            QByteArray textLine = m_file->readLine();
            m_sentLength += textLine.size();
            while (textLine.endsWith('\n') || textLine.endsWith('\r'))
                textLine.chop(1);
            queued += textLine.size() + 2;
            SendBytes(m_data, textLine + "\r\n");
        }
    }
    // The last blocks still wait in the socket: a cut while they go out must be seen too, and the close
    // below would let it pass unheard.
    if (goOn() && m_file->atEnd())
        platform::waitUntil([&] { return !goOn() || m_data.bytesToWrite() == 0; }, kReplyTimeoutSeconds * 1000);
    m_sentCount = m_data.bytesWritten();
    bool whole = goOn() && m_file->atEnd();
    if (whole && (m_data.bytesToWrite() > 0 || m_sentCount != queued)) {
        whole = false;
        m_transferError = QStringLiteral("only %1 of its %2 bytes went out on the data connection.")
                              .arg(groupThousands(m_sentCount), groupThousands(queued));
    }
    m_sending = false;
    if (!whole && m_transferError.isEmpty())
        m_transferError = QStringLiteral("the data connection was cut before the whole file was sent.");
    if (!whole)
        emit message(QStringLiteral("File Not Sent: ") + m_transferError);
    closeLocalFile();
    CloseDataConnection();
}

// ---- Upload run -------------------------------------------------------------------------------------

void FTPClient::StartUpload(const QStringList& paths) {
    m_run = paths;
    m_runIndex = 0;
    m_uploading = true;
    m_uploadTimer.start();
}

void FTPClient::onUploadTick() {
    m_uploadTimer.stop();
    ++m_runIndex;
    SendFile(m_runIndex);
}

void FTPClient::SendFile(int index) {
    if (index < 1 || index > m_run.size()) {
        endUploadRun(false);
        return;
    }
    const QString path = m_run[index - 1];
    const QString remote = RemoteFileName(path);
    // A line break in the name would end the command early and start another one.
    if (remote.isEmpty() || remote.contains(u'\r') || remote.contains(u'\n')) {
        emit message(QStringLiteral("Bad File Name. Transfer Aborted"));
        endUploadRun(false);
        return;
    }
    platform::setMousePointer(platform::vbHourglass);
    emit message(QStringLiteral("STOR ") + path);
    emit sendButtonEnabled(false);
    m_transferAborted = false;
    m_transferError.clear();
    // A part left behind is noted under the folder the upload really goes to, which is not the remote path
    // shown when the server refused the change to it.
    const QString folder = workingFolder();
    const QString temporary = TemporaryUploadName(remote);
    SendFTPCommand(QStringLiteral("STOR ") + temporary, true, path);
    qint16 result = WaitForFileResponse();
    if (result == kDataClosed && m_connected && !m_transferAborted) {
        // The server still owes its verdict on the transfer; it must not answer the next command.
        result = WaitForFileResponse();
        if (result == 226 || result == 250)
            result = kDataClosed;
    }
    QString failure = transferFailure(result);
    if (failure.isEmpty())
        failure = serverCopyFailure(temporary, &result);
    if (!failure.isEmpty()) {
        QString error = QStringLiteral("The file \"%1\" was not sent: %2").arg(remote, failure);
        if (const QString left = dropTemporary(folder, temporary, result); !left.isEmpty())
            error += u' ' + left;
        endUploadRun(false, error);
        return;
    }
    if (const QString refused = putInPlace(temporary, remote); !refused.isEmpty()) {
        endUploadRun(false, refused);
        return;
    }
    // Sent means confirmed by the server and in place under its own name.
    emit message(QStringLiteral("File Sent"));
    if (index < m_run.size()) {
        m_uploadTimer.start();
        return;
    }
    platform::setMousePointer(platform::vbDefault);
    emit sendButtonEnabled(true);
    ListFile(gszRemotePath);
    endUploadRun(true);
}

QString FTPClient::TemporaryUploadName(const QString& remoteName) {
    return remoteName + QStringLiteral(".part");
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

// Empty when the server holds the whole upload under its temporary name; else why not, as the end of a
// sentence, with the reply to SIZE in `sizeResult`. A server can confirm a transfer whose data connection it lost: its
// SIZE tells, and where it has no SIZE the count of what went out stands.
QString FTPClient::serverCopyFailure(const QString& temporary, qint16* sizeResult) {
    SendFTPCommand(QStringLiteral("SIZE ") + temporary, true);
    const qint16 result = *sizeResult = WaitForFileResponse();
    QString failure;
    bool number = false;
    const qint64 held = m_replyLine.mid(4).trimmed().toLongLong(&number);
    if (result == 213 && number) {
        if (m_transferBinary && held != m_sentLength)
            failure = QStringLiteral("the server holds %1 of its %2 bytes.")
                          .arg(groupThousands(held), groupThousands(m_sentLength));
    } else if (result == 213 || (result >= 400 && result < kReplyTimedOut)) {
        if (m_transferBinary && m_sentCount != m_sentLength)
            failure = QStringLiteral("only %1 of its %2 bytes went out on the data connection.")
                          .arg(groupThousands(m_sentCount), groupThousands(m_sentLength));
    } else if (result == kReplyTimedOut) {
        failure = QStringLiteral("the server did not say in time how much of it it holds.");
    } else {
        failure = QStringLiteral("the server closed the connection before it said how much of it it holds.");
    }
    return failure;
}

// What went up of a file that was not sent lies under the temporary name in `folder`: it goes now, or at
// the next logon to this account, after a restart too, when the server cannot be asked now (its answer to a
// DELE would be lost, or it still owes the transfer's) or did not delete it. Empty when nothing stayed; else
// the sentence that tells the user so.
QString FTPClient::dropTemporary(const QString& folder, const QString& temporary, qint16 result) {
    const QString path = folder.isEmpty() ? QString() : pathIn(folder, temporary);
    QString refusal;
    if (m_connected && result != kReplyTimedOut && deletePart(path.isEmpty() ? temporary : path, &refusal))
        return {};
    if (path.isEmpty())
        return QStringLiteral("Its part \"%1\" stayed on the server, in a folder the server did not name; delete it "
                              "there by hand.")
            .arg(temporary);
    QString error;
    if (!rememberLeftover(m_session, path, &error)) {
        WriteErrorLog(QStringLiteral("FTPClient error: cannot note the part left on the server ") + path +
                      QStringLiteral(": ") + error);
        return QStringLiteral("Its part \"%1\" stayed on the server and could not be noted for deletion (%2); "
                              "delete it there by hand.")
            .arg(temporary, error);
    }
    if (!refusal.isEmpty())
        return QStringLiteral("Its part \"%1\" could not be deleted from %2 (%3); it will be tried again at the "
                              "next logon to this account.")
            .arg(path, m_session, refusal);
    return QStringLiteral("Its part \"%1\" stayed on the server and will be deleted at the next logon to %2.")
        .arg(temporary, m_session);
}

// Renames the confirmed upload over the server's copy; empty when done, else what to tell the user.
QString FTPClient::putInPlace(const QString& temporary, const QString& remote) {
    SendFTPCommand(QStringLiteral("RNFR ") + temporary, m_currentBinary);
    qint16 result = WaitForFileResponse();
    if (result == 350) {
        SendFTPCommand(QStringLiteral("RNTO ") + remote, m_currentBinary);
        result = WaitForFileResponse();
        if (result == 250)
            return {};
    }
    const QString why = result > 0 && result < kReplyTimedOut
                            ? QStringLiteral("the server refused the rename (\"%1\")").arg(m_replyLine)
                            : transferFailure(result).chopped(1);
    return QStringLiteral("The file \"%1\" was sent as \"%2\" but could not replace the server's \"%1\": %3. "
                          "The server's earlier copy is unchanged.")
        .arg(remote, temporary, why);
}

void FTPClient::endUploadRun(bool completed, const QString& error) {
    platform::setMousePointer(platform::vbDefault);
    emit sendButtonEnabled(true);
    m_uploadError = error;
    if (!error.isEmpty())
        emit message(error);
    m_uploading = false;
    m_run.clear();
    m_runIndex = 0;
    emit uploadFinished(completed);
}

// ---- Socket events ----------------------------------------------------------------------------------

void FTPClient::onControlConnect() {
    platform::setMousePointer(platform::vbHourglass);
    m_connected = true;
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
    const bool wasConnected = m_connected || m_loggedOn;
    m_connected = false;
    m_loggedOn = false;
    m_navigationTimer.stop();
    if (m_reply == 0)
        m_reply = kControlClosed;
    if (wasConnected) {
        emit disconnectButtonEnabled(false);
        emit connectButtonEnabled(true);
    }
}

void FTPClient::onDataConnect() {
    platform::setMousePointer(platform::vbHourglass);
    SetSocketConnectedFlag(true);
    emit message(QStringLiteral("Data connection established: ") + QString::number(m_data.socketHandle()));
}

void FTPClient::onDataReceive(const QString& data) {
    if (m_pendingCommand.startsWith(QLatin1String("LIST"), Qt::CaseInsensitive)) {
        if (const std::optional<FTPRemoteEntry> entry = ParseRemoteListLine(data, gszRemotePath))
            emit remoteEntry(*entry);
    } else {
        emit message(data);
    }
    if (m_dataCount >= 0)
        m_dataCount += data.size();
}

void FTPClient::onDataSendReady() {
    WriteDebugLog(QStringLiteral("Socket2(1)_SendReady"));
    SetSendReadyFlag(true);
}

void FTPClient::onDataClose(int, const QString& description) {
    WriteDebugLog(QStringLiteral("Socket2(1)_Close"));
    if (m_sending && m_transferError.isEmpty())
        m_transferError = QStringLiteral("the server closed the data connection before the whole file was sent (%1).")
                              .arg(description);
    emit message(QStringLiteral("Connection Closed. Total bytes received = ") + QString::number(m_dataCount));
    // A listing ends with its 226 (or a failure reply), which may come before or after this close;
    // letting the close end the wait would leave that reply to end the next command's wait.
    const bool replyFollows = m_pendingCommand.startsWith(QLatin1String("LIST"), Qt::CaseInsensitive) ||
                              m_pendingCommand.startsWith(QLatin1String("RETR"), Qt::CaseInsensitive);
    if (!replyFollows)
        m_reply = kDataClosed;
    closeLocalFile();
    m_pendingCommand.clear();
    m_dataCount = -1;
}

void FTPClient::onDataException(int code, const QString& description) {
    if (m_sending && m_transferError.isEmpty())
        m_transferError =
            QStringLiteral("the data connection broke before the whole file was sent (%1).").arg(description);
    emit message(QStringLiteral("Socket2(1) Error") + QString::number(code) + QStringLiteral(": ") + description);
}

} // namespace vl
