#include "vl/net/FTPTransfer.h"

#include "platform/MousePointer.h"
#include "vl/foundation/modDSSock.h"
#include "vl/foundation/modLog.h"
#include "vl/net/modDSSockets.h"

using platform::SocketControl;

namespace vl {

namespace {

// "###,###,##0"
QString groupedCount(qint64 value) {
    QString digits = QString::number(value);
    for (qsizetype i = digits.size() - 3; i > 0; i -= 3)
        digits.insert(i, u',');
    return digits;
}

} // namespace

FTPTransfer::FTPTransfer(QObject* parent) : QObject(parent) {
    m_data.setObjectName(QStringLiteral("dsSocket2"));
    // The send loop hands over a block at a time: the socket takes one while it still writes out the last.
    m_data.setSendBufferSize(2 * kBlockSize);
    m_connectTimer.setInterval(15000);
    m_connectTimer.setSingleShot(true);
    m_drainTimer.setInterval(20);
    connect(&m_data, &SocketControl::Connect, this, &FTPTransfer::onConnect);
    connect(&m_data, &SocketControl::Receive, this, &FTPTransfer::onReceive);
    connect(&m_data, &SocketControl::SendReady, this, &FTPTransfer::onSendReady);
    connect(&m_data, &SocketControl::Close, this, &FTPTransfer::onClose);
    connect(&m_data, &SocketControl::Exception, this, &FTPTransfer::onException);
    connect(&m_connectTimer, &QTimer::timeout, this, &FTPTransfer::connectFailed);
    connect(&m_drainTimer, &QTimer::timeout, this, &FTPTransfer::onDrainTick);
}

FTPTransfer::~FTPTransfer() {
    m_data.disconnect(this);
    blockSignals(true);
    abandon();
}

void FTPTransfer::open(const QString& address, int port, bool binary) {
    abandon();
    m_address = address;
    m_port = port;
    m_binary = binary;
    m_active = true;
    m_dataDone = false;
    m_reply = 0;
    m_received = 0;
    m_queuedBytes = 0;
    m_outcome = {};
    m_data.setLineMode(!binary);
    m_data.setEolChar(10);
    m_data.setRemotePort(port);
    m_data.setRemoteDotAddr(address);
    if (m_data.connectToRemote()) {
        connectFailed();
        return;
    }
    m_connectTimer.start();
}

void FTPTransfer::abandon() {
    m_active = false;
    m_sending = false;
    m_connectTimer.stop();
    m_drainTimer.stop();
    m_block.clear();
    if (m_file) {
        m_file->close();
        m_file.reset();
    }
    closeData();
}

void FTPTransfer::closeData() {
    SocketDisconnect(m_data);
    // A connection still being made is abandoned too: its Connect would send a command nobody waits for.
    if (m_data.state() != SocketControl::StateClosed)
        m_data.close();
}

void FTPTransfer::onConnect() {
    m_connectTimer.stop();
    platform::setMousePointer(platform::vbHourglass);
    SetSocketConnectedFlag(true);
    emit message(QStringLiteral("Data connection established: ") + QString::number(m_data.socketHandle()));
    emit message(QStringLiteral("Passive Mode Connect Successful. Port:") + QString::number(m_port) +
                 QStringLiteral(" Address: ") + m_address);
    emit connected();
}

void FTPTransfer::connectFailed() {
    m_connectTimer.stop();
    if (m_data.state() != SocketControl::StateClosed)
        m_data.close();
    emit message(QStringLiteral("Passive Mode Connect Failed. Port:") + QString::number(m_port) +
                 QStringLiteral(" Address: ") + m_address);
    // The data command never went out: no reply will come for it.
    m_reply = kDataClosed;
    m_dataDone = true;
    finishIfDue();
}

void FTPTransfer::onReceive(const QString& data) {
    m_received += data.size();
    emit received(data);
}

void FTPTransfer::send(const QString& localPath) {
    if (!m_active)
        return;
    m_file = std::make_unique<QFile>(localPath);
    const QIODevice::OpenMode mode = m_binary ? QIODevice::ReadOnly : QIODevice::ReadOnly | QIODevice::Text;
    if (!m_file->open(mode)) {
        emit message(QStringLiteral("Bad File Name. Transfer Aborted"));
        // Closing the data connection now would store an empty file; the transfer ends at once instead.
        m_file.reset();
        m_outcome.aborted = true;
        m_reply = kDataClosed;
        m_dataDone = true;
        finishIfDue();
        return;
    }
    emit message(QStringLiteral("Sending  ") + QString::number(m_file->size()) + QStringLiteral(" bytes"));
    m_block.clear();
    m_sending = true;
    sendMore();
}

void FTPTransfer::onSendReady() {
    SetSendReadyFlag(true);
    if (m_sending)
        sendMore();
}

// Hands the data connection what it takes now; its SendReady brings the rest. The socket carries bytes as they
// are, so the file's bytes go out unchanged.
void FTPTransfer::sendMore() {
    while (m_sending) {
        if (!m_file || !m_outcome.error.isEmpty() || m_data.state() != SocketControl::StateConnected) {
            endSending();
            return;
        }
        if (m_block.isEmpty()) {
            if (m_file->atEnd()) {
                // The last blocks still wait in the socket: a cut while they go out must be seen too, and the
                // close would let it pass unheard.
                m_drainTimer.start();
                return;
            }
            if (m_binary) {
                m_block = m_file->read(kBlockSize);
                m_outcome.length += m_block.size();
                if (m_block.isEmpty()) {
                    m_drainTimer.start();
                    return;
                }
            } else {
                QByteArray textLine = m_file->readLine();
                m_outcome.length += textLine.size();
                while (textLine.endsWith('\n') || textLine.endsWith('\r'))
                    textLine.chop(1);
                m_block = textLine + "\r\n";
            }
        }
        const SocketControl::Error error = m_data.sendBytes(m_block);
        if (error.number == SocketControl::kErrWouldBlock)
            return;
        if (error) {
            m_outcome.error = QStringLiteral("the data connection was cut before the whole file was sent.");
            endSending();
            return;
        }
        m_queuedBytes += m_block.size();
        m_block.clear();
        emit progress();
    }
}

void FTPTransfer::onDrainTick() {
    if (!m_sending) {
        m_drainTimer.stop();
        return;
    }
    if (m_data.state() != SocketControl::StateConnected || !m_outcome.error.isEmpty() || m_data.bytesToWrite() == 0)
        endSending();
}

// The send loop is over (the file went out, or the data connection failed): the data side's verdict.
void FTPTransfer::endSending() {
    if (!m_sending)
        return;
    m_drainTimer.stop();
    m_outcome.written = m_data.bytesWritten();
    bool whole = m_file && m_outcome.error.isEmpty() && m_data.state() == SocketControl::StateConnected &&
                 m_file->atEnd() && m_block.isEmpty();
    if (whole && (m_data.bytesToWrite() > 0 || m_outcome.written != m_queuedBytes)) {
        whole = false;
        m_outcome.error = QStringLiteral("only %1 of its %2 bytes went out on the data connection.")
                              .arg(groupedCount(m_outcome.written), groupedCount(m_queuedBytes));
    }
    m_sending = false;
    m_block.clear();
    if (!whole && m_outcome.error.isEmpty())
        m_outcome.error = QStringLiteral("the data connection was cut before the whole file was sent.");
    if (!whole)
        emit message(QStringLiteral("File Not Sent: ") + m_outcome.error);
    if (m_file) {
        m_file->close();
        m_file.reset();
    }
    // The close tells the server the file is whole; it answers with its verdict.
    closeData();
    m_dataDone = true;
    finishIfDue();
}

void FTPTransfer::onClose(int, const QString& description) {
    WriteDebugLog(QStringLiteral("Socket2(1)_Close"));
    emit message(QStringLiteral("Connection Closed. Total bytes received = ") + QString::number(m_received));
    if (m_sending) {
        if (m_outcome.error.isEmpty())
            m_outcome.error =
                QStringLiteral("the server closed the data connection before the whole file was sent (%1).")
                    .arg(description);
        endSending();
        return;
    }
    SocketDisconnect(m_data);
    if (!m_active)
        return;
    // A listing's lines are all in; its reply may come before or after this close.
    m_dataDone = true;
    finishIfDue();
}

void FTPTransfer::onException(int code, const QString& description) {
    emit message(QStringLiteral("Socket2(1) Error") + QString::number(code) + QStringLiteral(": ") + description);
    if (m_data.state() == SocketControl::StateClosed && !m_sending && m_connectTimer.isActive()) {
        // The data connection could not be made.
        connectFailed();
        return;
    }
    if (m_sending && m_outcome.error.isEmpty())
        m_outcome.error =
            QStringLiteral("the data connection broke before the whole file was sent (%1).").arg(description);
}

void FTPTransfer::replied(qint16 code) {
    if (!m_active || m_reply != 0)
        return;
    m_reply = code;
    if (code == 226 || code == 250) {
        // Confirmed: the data side still ends on its own (the last lines of a listing, the last blocks of a file);
        // a transfer whose file never started ends now.
        if (!m_sending && !m_file && m_outcome.length == 0 && m_data.state() != SocketControl::StateConnected)
            m_dataDone = true;
        finishIfDue();
        return;
    }
    // Refused, or the control connection is gone: the data side ends with it.
    if (m_sending) {
        if (m_outcome.error.isEmpty())
            m_outcome.error = QStringLiteral("the server ended the transfer before the whole file was sent.");
        endSending();
        return;
    }
    closeData();
    m_dataDone = true;
    finishIfDue();
}

void FTPTransfer::finishIfDue() {
    if (!m_active || !m_dataDone || m_reply == 0)
        return;
    m_active = false;
    m_connectTimer.stop();
    m_outcome.reply = m_reply;
    emit finished(m_outcome);
}

} // namespace vl
