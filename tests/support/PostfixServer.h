#pragma once

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <memory>

namespace orvel::test {

class DaemonProcess;

// A real SMTP server for a test, set up as a stock Debian mail server is: postfix on 127.0.0.1, taking mail
// for the domains of its mailboxes into Maildirs the test reads, with dovecot checking the log-ins (SASL).
// Everything (both configurations, postfix's queue and data, the mailboxes, dovecot's sockets, the logs) lives
// in a temporary folder of its own; no system service is used or touched, and both servers' processes end
// with stop() or the destructor (and with the test's process, should it die). It needs root: the servers'
// daemons switch to their own users.
//
// What the server holds to: every line must end in CR LF (a line ending in a bare LF is refused at the end of
// DATA); it takes mail only for its mailboxes' domains (no relaying, even after a log-in); and by default only
// from a client that logged in.
class PostfixServer {
public:
    // How dovecot keeps the passwords: hashed, as it usually does, when it can offer only PLAIN and LOGIN; or
    // as plain text, when it offers CRAM-MD5 too.
    enum class Passwords { Hashed, PlainText };

    // Empty when the servers can run here; else why not, for a skip.
    static QString unavailableReason();

    PostfixServer();
    ~PostfixServer();
    PostfixServer(const PostfixServer&) = delete;
    PostfixServer& operator=(const PostfixServer&) = delete;

    // The settings, before start() (or before restart(), for postfix's).
    void setPasswords(Passwords passwords) { m_passwords = passwords; }
    void addUser(const QString& name, const QString& password) { m_users.append({name, password}); }
    // A mailbox for `address`; the server takes mail for its domain.
    void addMailbox(const QString& address);
    // RCPT TO this address is answered with `reply`, a code, an enhanced code and a text ("550 5.1.1 No such
    // user here"; postfix puts the address and its own words before the text).
    void refuseRecipient(const QString& address, const QString& reply);
    // Mail from a client that did not log in is taken too (by default it is refused at RCPT TO with 554).
    void setLogInRequired(bool required) { m_logInRequired = required; }
    // Every message is refused at the end of DATA with "451 4.7.1 " and `text`; empty: none is. The log names
    // the Message-ID of each message refused.
    void setRefuseEveryMessage(const QString& text) { m_refuseText = text; }
    // Lines added to postfix's main.cf, after its own (a later setting wins).
    void addConfig(const QString& lines) { m_extraConfig += lines; }

    // Starts dovecot, then postfix with its SMTP server on 127.0.0.1:port (0: a free port). Before, it waits a
    // while for a fixed port that another test's server is still letting go. False, with errorString(), when
    // either did not start (or another program holds the port); what did start is stopped again.
    bool start(quint16 port = 0);
    // Postfix again with its settings as they are now, on the same port; dovecot goes on running.
    bool restart();
    // Ends both servers and every process of theirs.
    void stop();

    quint16 port() const { return m_port; }
    QString errorString() const { return m_error; }

    // The messages delivered to `address` so far, oldest first, as its Maildir holds them: postfix's own header
    // lines (Return-Path, Delivered-To, Received) before the message's, every line ending in LF.
    QList<QByteArray> messages(const QString& address) const;
    // Waits until `address` holds at least `count` messages, letting the test's events run meanwhile.
    bool waitForMessages(const QString& address, int count, int timeoutMs = 30000) const;
    // Postfix's log, then dovecot's.
    QByteArray log() const;

private:
    bool startDovecot();
    bool startPostfix();
    bool writePostfixConfig();
    QString mailboxFolder(const QString& address) const;
    QString path(const QString& relative) const { return m_folder + u'/' + relative; }

    QTemporaryDir m_dir;
    QString m_folder;
    Passwords m_passwords = Passwords::Hashed;
    QList<QPair<QString, QString>> m_users;
    QStringList m_mailboxes;
    QList<QPair<QString, QString>> m_refused;
    bool m_logInRequired = true;
    QString m_refuseText;
    QString m_extraConfig;
    std::unique_ptr<DaemonProcess> m_dovecot;
    std::unique_ptr<DaemonProcess> m_postfix;
    quint16 m_port = 0;
    QString m_error;
};

} // namespace orvel::test
