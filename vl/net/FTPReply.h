#pragma once

#include <QString>
#include <QtGlobal>

namespace vl {

// How an FTP command ended: the code and last line of its final reply, or, when no reply ended it, one of the
// codes below with an empty line.
struct FTPReply {
    // The data connection could not be made, or its PASV answer read: the command never went out.
    static constexpr qint16 kDataClosed = -1;
    // The control connection ended before the reply came.
    static constexpr qint16 kControlClosed = -2;
    // No reply in time.
    static constexpr qint16 kTimedOut = 999;

    qint16 code = 0;
    QString line;

    bool positive() const { return code >= 200 && code < 300; }
    bool refusal() const { return code >= 400 && code < 600; }
    // A refusal about the file system (the reply's second digit 5): about the file or folder named, not the
    // session.
    bool aboutTheFile() const { return refusal() && (code / 10) % 10 == 5; }
};

} // namespace vl
