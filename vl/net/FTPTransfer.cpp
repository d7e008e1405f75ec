#include "vl/net/FTPTransfer.h"

#include "platform/MousePointer.h"
#include "vl/foundation/modDSSock.h"
#include "vl/foundation/modLog.h"
#include "vl/net/modDSSockets.h"

#include <QFile>

using platform::SocketControl;

namespace vl {

QString FTPCount(qint64 value) {
    QString digits = QString::number(value);
    for (qsizetype i = digits.size() - 3; i > 0; i -= 3)
        digits.insert(i, u',');
    return digits;
}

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
    connect(&m_connectTimer, &QTimer::timeout, this,
            [this] { connectFailed(QStringLiteral("no connection within 15 seconds")); });
    connect(&m_drainTimer, &QTimer::timeout, this, &FTPTransfer::onDrainTick);
}

FTPTransfer::~FTPTransfer() {
    m_data.disconnect(this);
    blockSignals(true);
    abandon();
}

void FTPTransfer::open(const QString& address, int port, bool lines, Hooks hooks) {
    abandon();
    m_hooks = std::move(hooks);
    m_address = address;
    m_port = port;
    m_lines = lines;
    m_active = true;
    m_sendStarted = false;
    m_dataDone = false;
    m_replied = false;
    m_received = 0;
    m_queuedBytes = 0;
    m_outcome = {};
    m_data.setLineMode(lines);
    m_data.setEolChar(10);
    m_data.setRemotePort(port);
    m_data.setRemoteDotAddr(address);
    if (const SocketControl::Error error = m_data.connectToRemote()) {
        connectFailed(error.description);
        return;
    }
    m_connectTimer.start();
}

void FTPTransfer::abandon() {
    m_active = false;
    m_sending = false;
    m_file = nullptr;
    m_connectTimer.stop();
    m_drainTimer.stop();
    m_block.clear();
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
    m_outcome.connected = true;
    emit message(QStringLiteral("Data connection established: ") + QString::number(m_data.socketHandle()));
    emit message(QStringLiteral("Passive Mode Connect Successful. Port:") + QString::number(m_port) +
                 QStringLiteral(" Address: ") + m_address);
    if (m_hooks.connected)
        m_hooks.connected();
}

void FTPTransfer::connectFailed(const QString& why) {
    m_connectTimer.stop();
    if (m_data.state() != SocketControl::StateClosed)
        m_data.close();
    emit message(QStringLiteral("Passive Mode Connect Failed. Port:") + QString::number(m_port) +
                 QStringLiteral(" Address: ") + m_address);
    // The data command never went out: no reply will come for it.
    m_outcome.reply = {FTPReply::kDataClosed, {}};
    m_outcome.error =
        QStringLiteral("the data connection to %1 port %2 could not be made (%3).").arg(m_address).arg(m_port).arg(why);
    m_replied = true;
    m_dataDone = true;
    finishIfDue();
}

void FTPTransfer::onReceive(const QString& data) {
    m_received += data.size();
    if (m_hooks.line)
        m_hooks.line(data);
}

void FTPTransfer::send(QIODevice* file) {
    if (!m_active || m_sendStarted || !file)
        return;
    m_sendStarted = true;
    m_file = file;
    m_atEnd = false;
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
        if (!m_outcome.error.isEmpty() || m_data.state() != SocketControl::StateConnected) {
            endSending();
            return;
        }
        if (m_block.isEmpty()) {
            m_block.resize(kBlockSize);
            const qint64 read = m_file->read(m_block.data(), kBlockSize);
            if (read < 0) {
                m_block.clear();
                m_outcome.readFailed = true;
                m_outcome.error = QStringLiteral("it could not be read to its end (%1).").arg(m_file->errorString());
                endSending();
                return;
            }
            m_block.resize(read);
            m_outcome.length += read;
            if (read == 0) {
                m_atEnd = true;
                // The last blocks still wait in the socket: a cut while they go out must be seen too, and the
                // close would let it pass unheard.
                m_drainTimer.start();
                return;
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
        if (m_hooks.progress)
            m_hooks.progress();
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

// The send loop is over (the file went out, or it could not): the data side's verdict.
void FTPTransfer::endSending() {
    if (!m_sending)
        return;
    m_drainTimer.stop();
    m_outcome.readToEnd = m_atEnd && m_block.isEmpty();
    m_outcome.written = m_data.bytesWritten();
    bool whole =
        m_atEnd && m_block.isEmpty() && m_outcome.error.isEmpty() && m_data.state() == SocketControl::StateConnected;
    if (whole && (m_data.bytesToWrite() > 0 || m_outcome.written != m_queuedBytes)) {
        whole = false;
        m_outcome.error = QStringLiteral("only %1 of its %2 bytes went out on the data connection.")
                              .arg(FTPCount(m_outcome.written), FTPCount(m_queuedBytes));
    }
    m_sending = false;
    m_block.clear();
    if (!whole && m_outcome.error.isEmpty())
        m_outcome.error = QStringLiteral("the data connection was cut before the whole file was sent.");
    if (!whole)
        emit message(QStringLiteral("File Not Sent: ") + m_outcome.error);
    m_file = nullptr;
    // The close tells the server the data is over; it answers with its verdict, which the command still awaits.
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
        connectFailed(description);
        return;
    }
    if (m_sending && m_outcome.error.isEmpty())
        m_outcome.error =
            QStringLiteral("the data connection broke before the whole file was sent (%1).").arg(description);
}

void FTPTransfer::replied(const FTPReply& reply) {
    if (!m_active || m_replied)
        return;
    m_replied = true;
    m_outcome.reply = reply;
    if (reply.positive()) {
        // Confirmed: the data side still ends on its own (the last lines of a listing, the last blocks of a file);
        // one whose data connection is gone already ends now, and so does an upload that never started sending.
        if (!m_sending && (m_data.state() != SocketControl::StateConnected || (!m_lines && !m_sendStarted))) {
            closeData();
            m_dataDone = true;
        }
        finishIfDue();
        return;
    }
    // Refused: the data side ends with it.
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
    if (!m_active || !m_dataDone || !m_replied)
        return;
    m_active = false;
    m_connectTimer.stop();
    // The verdict's receiver may end this transfer's owner: nothing of this object is touched after it.
    const std::function<void(const Outcome&)> finished = std::move(m_hooks.finished);
    m_hooks = {};
    const Outcome outcome = m_outcome;
    if (finished)
        finished(outcome);
}

} // namespace vl
