/*
 * Plays the server side of a POP3 session for tests: attach hooks the transport's callbacks, so a
 * received line is first logged, then offered to special, and only then given its stock answer
 * from the lists. The callbacks capture this, so the object must stay alive and in place while the
 * transport can still call them.
 */
#pragma once

#include "FakeMailTransport.h"

#include <QByteArray>
#include <QList>

#include <functional>

// A POP3 server over the fake connection: the messages, their ids, and a hook to misbehave.
struct ScriptedPop3 {
    QList<QByteArray> messages;
    QList<QByteArray> ids;
    QByteArray capabilities = "USER\r\nUIDL\r\n";
    QByteArray statReply; // instead of the real count
    // Returns true when it answered the command itself.
    std::function<bool(FakeMailTransport&, const QByteArray&)> special;
    QList<int> deleted;
    QList<QByteArray> log; // every command received
    QString tlsPeerName;

    void attach(FakeMailTransport& f) {
        f.onConnected = [](FakeMailTransport& t) { t.replyLine("+OK ready"); };
        f.onLine = [this](FakeMailTransport& t, const QByteArray& line) {
            log << line;
            answer(t, line);
        };
        f.onStartTls = [this](FakeMailTransport& t) {
            tlsPeerName = t.tlsPeerName;
            // The flag is set before the signal, because directly connected slots run inside emit
            // and may test it.
            t.encryptedNow = true;
            emit t.encrypted();
        };
    }

    void answer(FakeMailTransport& t, const QByteArray& line) {
        if (special && special(t, line))
            return;
        const QList<QByteArray> words = line.split(' ');
        const QByteArray command = words[0];
        // A missing or non-numeric argument gives 0, and value(-1) then yields an empty array, so
        // LIST without a number answers "+OK 0 0".
        const int n = words.size() > 1 ? words[1].toInt() : 0;
        if (command == "CAPA")
            t.reply("+OK\r\n" + capabilities + ".\r\n");
        else if (command == "USER" || command == "PASS" || command == "STLS")
            t.replyLine("+OK");
        else if (command == "STAT")
            t.replyLine(statReply.isEmpty() ? "+OK " + QByteArray::number(messages.size()) + " 100" : statReply);
        else if (command == "LIST")
            t.replyLine("+OK " + QByteArray::number(n) + " " + QByteArray::number(messages.value(n - 1).size()));
        else if (command == "UIDL" && words.size() == 1) {
            QByteArray list = "+OK\r\n";
            for (qsizetype i = 0; i < messages.size(); ++i)
                list += QByteArray::number(i + 1) + " " + ids.value(i) + "\r\n";
            t.reply(list + ".\r\n");
        } else if (command == "UIDL")
            t.replyLine("+OK " + QByteArray::number(n) + " " + ids.value(n - 1));
        else if (command == "RETR") {
            // Messages are stored with bare LF. Lines go out with CRLF and a leading dot doubled,
            // so a dot alone on a line can only mean the end.
            QByteArray body;
            for (const QByteArray& l : messages.value(n - 1).split('\n'))
                body += (l.startsWith('.') ? "." + l : l) + "\r\n";
            t.reply("+OK\r\n" + body + ".\r\n");
        } else if (command == "DELE") {
            // Only notes the number, counted from 1; the message stays in the list, so later
            // numbers and STAT do not shift.
            deleted << n;
            t.replyLine("+OK");
        } else if (command == "QUIT") {
            t.replyLine("+OK bye");
            t.closeFromPeer();
        } else
            t.replyLine("-ERR unknown");
    }
};
