#pragma once

#include "lumora/engine/Email.h"
#include "lumora/engine/MessageParser.h"

#include <QByteArray>
#include <QString>

#include <memory>

// A whole message fed to the incoming parser as the POP3 session feeds it: line by line, without line ends;
// for the tests and the benchmarks.
namespace lumora::test {

// `dotStuffed`: the message is as a server sends it, so a doubled leading dot is undone.
inline std::unique_ptr<MimePart> FeedMessage(Email& email, const QByteArray& message, const QString& programFolder,
                                             bool dotStuffed = false) {
    Message_Begin(email);
    qsizetype start = 0;
    while (start < message.size()) {
        qsizetype end = message.indexOf('\n', start);
        if (end < 0)
            end = message.size();
        QByteArrayView line = QByteArrayView(message).sliced(start, end - start);
        if (line.endsWith('\r'))
            line.chop(1);
        if (dotStuffed && line.startsWith(".."))
            line = line.sliced(1);
        Message_ParseLine(email, line, programFolder);
        start = end + 1;
    }
    return Message_End(email);
}

} // namespace lumora::test
