#pragma once

#include "lumora/engine/MailSocket.h"

#include <QByteArray>
#include <QList>
#include <QMetaObject>
#include <QPointer>
#include <QString>

#include <cstring>

#include <functional>
#include <memory>

// A scripted connection for the mail sessions' tests: it records what the client writes (each piece, and
// each CR LF line), answers through a script, and can refuse writes, split replies, close or fail at will.
// Signals go out from the event loop, as a real connection's do.
class FakeMailTransport : public lumora::MailTransport {
public:
    // Called for each line the client wrote (without CR LF); answer with reply().
    std::function<void(FakeMailTransport&, const QByteArray& line)> onLine;
    // Called once connected (a server greets here).
    std::function<void(FakeMailTransport&)> onConnected;
    // Called when the client starts TLS; the default finishes the handshake.
    std::function<void(FakeMailTransport&)> onStartTls;
    // Called whenever the client has read everything fed so far (a streaming peer feeds more here).
    std::function<void(FakeMailTransport&)> onDrained;
    // Called as the client closes the connection, from inside its own close.
    std::function<void(FakeMailTransport&)> onClose;

    // Set before connecting.
    bool refuseConnect = false;
    bool failConnect = false;
    bool unknownHost = false;
    // Writes taken before the next would-block (-1: no limit). allowWrites() lifts a block.
    int writesBeforeBlock = -1;

    // What the client wrote.
    QList<qsizetype> pieces;
    QByteArray written;
    QList<QByteArray> lines;
    QString host;
    quint16 port = 0;
    QString tlsPeerName;
    bool closed = false;
    bool encryptedNow = false;

    void connectToHost(const QString& h, quint16 p) override {
        host = h;
        port = p;
        later([this] {
            if (unknownHost) {
                emit hostNotFound();
                return;
            }
            if (refuseConnect || failConnect) {
                emit failed(refuseConnect ? QStringLiteral("Connection refused") : QStringLiteral("Unable to connect"),
                            refuseConnect);
                return;
            }
            m_connected = true;
            emit connected();
            if (onConnected)
                onConnected(*this);
        });
    }

    qint64 write(const char* data, qint64 length) override {
        if (!m_connected || closed)
            return -1;
        if (writesBeforeBlock == 0) {
            m_blocked = true;
            return kWouldBlock;
        }
        if (writesBeforeBlock > 0)
            --writesBeforeBlock;
        pieces.append(length);
        written.append(data, length);
        m_partial.append(data, length);
        qsizetype at;
        while ((at = m_partial.indexOf("\r\n")) >= 0) {
            const QByteArray line = m_partial.left(at);
            m_partial.remove(0, at + 2);
            lines.append(line);
            if (onLine) {
                QPointer<FakeMailTransport> self(this);
                later([self, line] {
                    if (self && !self->closed && self->onLine)
                        self->onLine(*self, line);
                });
            }
        }
        return length;
    }

    qint64 read(char* buffer, qint64 size) override {
        const qint64 n = qMin<qint64>(size, m_inbox.size() - m_inboxStart);
        if (n <= 0)
            return 0;
        std::memcpy(buffer, m_inbox.constData() + m_inboxStart, size_t(n));
        m_inboxStart += n;
        if (m_inboxStart == m_inbox.size()) {
            m_inbox.clear();
            m_inboxStart = 0;
            if (onDrained) {
                QPointer<FakeMailTransport> self(this);
                later([self] {
                    if (self && !self->closed && self->onDrained)
                        self->onDrained(*self);
                });
            }
        }
        return n;
    }

    bool hasPendingData() const override { return m_inboxStart < m_inbox.size(); }

    void startTls(const QString& peerName) override {
        tlsPeerName = peerName;
        later([this] {
            if (onStartTls) {
                onStartTls(*this);
                return;
            }
            encryptedNow = true;
            emit encrypted();
        });
    }

    bool isEncrypted() const override { return encryptedNow; }

    void close() override {
        closed = true;
        if (onClose)
            onClose(*this);
    }

    // Bytes from the server, handed on from the event loop.
    void reply(const QByteArray& bytes) {
        m_inbox.append(bytes);
        later([this] {
            if (!closed)
                emit readyRead();
        });
    }
    void replyLine(const QByteArray& line) { reply(line + "\r\n"); }

    // The server ends the connection (after what was fed is read).
    void closeFromPeer() {
        later([this] {
            if (closed)
                return;
            m_connected = false;
            emit peerClosed();
        });
    }

    void failNow(const QString& description) {
        later([this, description] {
            if (!closed)
                emit failed(description, false);
        });
    }

    // Lifts a would-block: writes are taken again (without limit) and writeReady() follows.
    void allowWrites() {
        writesBeforeBlock = -1;
        if (m_blocked) {
            m_blocked = false;
            later([this] {
                if (!closed)
                    emit writeReady();
            });
        }
    }

    qsizetype unreadBytes() const { return m_inbox.size() - m_inboxStart; }

private:
    template <typename F> void later(F f) { QMetaObject::invokeMethod(this, std::move(f), Qt::QueuedConnection); }

    bool m_connected = false;
    bool m_blocked = false;
    QByteArray m_inbox;
    qsizetype m_inboxStart = 0;
    QByteArray m_partial;
};

// Makes `socket` use fresh fakes; `last` always points at the newest (the socket owns them). `setUp` scripts
// each new fake.
inline void useFakeTransport(lumora::MailSocket& socket, QPointer<FakeMailTransport>& last,
                             std::function<void(FakeMailTransport&)> setUp = {}) {
    socket.setTransportFactory([&last, setUp] {
        auto fake = std::make_unique<FakeMailTransport>();
        if (setUp)
            setUp(*fake);
        last = fake.get();
        return std::unique_ptr<lumora::MailTransport>(std::move(fake));
    });
}
