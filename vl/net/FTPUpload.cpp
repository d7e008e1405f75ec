#include "vl/net/FTPUpload.h"

#include "platform/MousePointer.h"

namespace vl {

FTPUpload::FTPUpload(FTPClient& session, const QString& localPath)
    : m_session(session), m_path(localPath), m_remote(RemoteFileName(localPath)) {
    connect(&m_transfer, &FTPTransfer::message, &session, &FTPClient::message);
}

FTPUpload::~FTPUpload() {
    m_transfer.abandon();
}

QString FTPUpload::notSent(const QString& why) const {
    return QStringLiteral("The file \"%1\" was not sent: %2").arg(m_remote, why);
}

QString FTPUpload::partPath() const {
    return m_folder.isEmpty() ? m_temporary : RemotePathIn(m_folder, m_temporary);
}

void FTPUpload::finish(bool sent, bool goOn, const QString& sentence) {
    m_stage = Stage::Done;
    m_file.close();
    // The session may end this object: nothing of it is touched after.
    m_session.fileEnded(sent, goOn, sentence);
}

void FTPUpload::start() {
    // A line break in the name would end the command early and start another one.
    if (m_remote.isEmpty() || m_remote.contains(u'\r') || m_remote.contains(u'\n')) {
        emit m_session.message(QStringLiteral("Bad File Name. Transfer Aborted"));
        finish(false, true, notSent(QStringLiteral("its name cannot be sent to an FTP server.")));
        return;
    }
    // Opened before anything goes out: a file that cannot be read is found here, not once the server waits for it.
    m_file.setFileName(m_path);
    if (!m_file.open(QIODevice::ReadOnly)) {
        finish(false, true, notSent(QStringLiteral("it could not be read (%1).").arg(m_file.errorString())));
        return;
    }
    platform::setMousePointer(platform::vbHourglass);
    emit m_session.message(QStringLiteral("STOR ") + m_path);
    emit m_session.sendButtonEnabled(false);
    // A part left behind is noted under the folder the upload really goes to, which is not the remote path shown
    // when the server refused the change to it.
    m_session.knowFolder([this] {
        m_folder = m_session.m_workingFolder;
        probe();
    });
}

// What the server holds under the file's name.
void FTPUpload::probe() {
    m_session.listName(m_remote, [this](const FTPTransfer::Outcome& outcome, const QList<FTPRemoteEntry>& entries) {
        if (outcome.reply.code == FTPReply::kDataClosed) {
            finish(false, false, notSent(outcome.error));
            return;
        }
        for (const FTPRemoteEntry& entry : entries) {
            if (RemoteFileName(entry.name) == m_remote) {
                m_existing = entry;
                route();
                return;
            }
        }
        // A listing may leave a name out (one that begins with a dot): its size says it is there.
        m_session.command(QStringLiteral("SIZE ") + m_remote, true, [this](const FTPReply& size) {
            m_existsUnlisted = size.code == 213;
            route();
        });
    });
}

void FTPUpload::route() {
    if (!m_existing) {
        store(m_existsUnlisted);
        return;
    }
    if (mayReplace() == Right::No)
        store(true);
    else
        askWrite();
}

// The server's answer to an append of nothing to its copy says whether the account may write it, and changes
// nothing of it. A refusal (or a server without APPE) sends the file by STOR to its own name, where the server's
// permission decides and says its words.
void FTPUpload::askWrite() {
    m_stage = Stage::Storing;
    m_nothing.close();
    m_nothing.setData(QByteArray());
    m_nothing.open(QIODevice::ReadOnly);
    FTPClient::DataHooks hooks;
    hooks.accepted = [this] { m_transfer.send(&m_nothing); };
    m_session.dataCommand(QStringLiteral("APPE ") + m_remote, true, false, m_transfer, hooks,
                          [this](const FTPTransfer::Outcome& outcome) {
                              if (outcome.reply.code == FTPReply::kDataClosed) {
                                  finish(false, false, notSent(outcome.error));
                                  return;
                              }
                              if (outcome.reply.positive() && outcome.error.isEmpty()) {
                                  store(false);
                                  return;
                              }
                              emit m_session.message(sentDirectly());
                              store(true);
                          });
}

// Whether the listing shows that the server's copy may be replaced through a rename. The rename puts the part in
// its place, and with it the part's owner, group and mode: only a plain file that shows the account's owner and
// group and the mode the server gives the account's new files, with the owner's write bit, stays what it was but
// for its bytes. Any other (another's file, even one anyone may write; a script with its execute bits; a link; a
// folder) goes by STOR to its own name, which keeps the file's owner and mode and lets the server's permission
// decide. Unknown until the account's own listing line has been seen.
FTPUpload::Right FTPUpload::mayReplace() const {
    const QString& mode = m_existing->mode;
    if (mode.size() < 10 || mode[0] != u'-' || mode[2] != u'w')
        return Right::No;
    if (m_session.m_ownOwner.isEmpty())
        return Right::Unknown;
    if (m_existing->owner == m_session.m_ownOwner && m_existing->group == m_session.m_ownGroup &&
        mode == m_session.m_ownMode)
        return Right::Yes;
    return Right::No;
}

void FTPUpload::store(bool direct) {
    m_direct = direct;
    m_stage = Stage::Storing;
    m_storSent = false;
    m_accepted = false;
    m_confirmed = false;
    if (!direct)
        m_temporary = FTPClient::TemporaryUploadName(m_remote);
    m_file.seek(0);
    FTPClient::DataHooks hooks;
    hooks.sent = [this] { m_storSent = true; };
    hooks.accepted = [this] {
        // Said here, not for the append of nothing that asks the server.
        if (!m_accepted && m_transfer.isActive())
            emit m_session.message(QStringLiteral("Sending  ") + QString::number(m_file.size()) +
                                   QStringLiteral(" bytes"));
        m_accepted = true;
        m_transfer.send(&m_file);
    };
    m_session.dataCommand(QStringLiteral("STOR ") + (direct ? m_remote : m_temporary), true, false, m_transfer, hooks,
                          [this](const FTPTransfer::Outcome& outcome) { stored(outcome); });
}

void FTPUpload::stored(const FTPTransfer::Outcome& outcome) {
    if (outcome.reply.positive() && !outcome.readFailed) {
        m_confirmed = true;
        checkCopy(outcome);
        return;
    }
    QString why = outcome.error;
    if (!outcome.readFailed && outcome.reply.refusal())
        why = QStringLiteral("the server answered \"%1\".").arg(outcome.reply.line);
    else if (why.isEmpty())
        why = QStringLiteral("the server did not confirm the transfer.");
    const bool goOn = outcome.readFailed || outcome.reply.aboutTheFile();
    // Nothing was written: a STOR that never went out, or one the server refused before it took any data.
    if (!m_storSent || (!m_accepted && outcome.reply.refusal())) {
        finish(false, goOn, notSent(why));
        return;
    }
    if (m_direct) {
        finish(false, goOn,
               QStringLiteral("The file \"%1\" was not sent whole: %2 The server's copy of it may be incomplete.")
                   .arg(m_remote, why));
        return;
    }
    m_failure = notSent(why);
    dropPart([this, goOn](const QString& note) {
        finish(false, goOn, note.isEmpty() ? m_failure : m_failure + u' ' + note);
    });
}

// A server can confirm a transfer whose data connection it lost: its SIZE tells. Where it has no SIZE, the count
// of what went out stands. A copy the server holds whole is whole, whatever its data connection's end looked like.
void FTPUpload::checkCopy(const FTPTransfer::Outcome& outcome) {
    m_session.command(
        QStringLiteral("SIZE ") + (m_direct ? m_remote : m_temporary), true, [this, outcome](const FTPReply& size) {
            bool number = false;
            const qint64 held = size.line.mid(4).trimmed().toLongLong(&number);
            // What went out when the file was read to its end, else what the file holds.
            const qint64 length = outcome.readToEnd ? outcome.length : m_file.size();
            QString failure;
            if (size.code == 213 && number) {
                if (held != length)
                    failure =
                        QStringLiteral("the server holds %1 of its %2 bytes.").arg(FTPCount(held), FTPCount(length));
            } else if (!outcome.error.isEmpty()) {
                failure = outcome.error;
            } else if (!outcome.readToEnd) {
                failure = QStringLiteral("the server confirmed it before the whole file was sent.");
            } else if (outcome.written != outcome.length) {
                failure = QStringLiteral("only %1 of its %2 bytes went out on the data connection.")
                              .arg(FTPCount(outcome.written), FTPCount(outcome.length));
            }
            if (size.refusal())
                m_sizeRefusal = size.line;
            m_partSized = !m_direct && size.code == 213 && number;
            if (!failure.isEmpty()) {
                if (m_direct) {
                    finish(false, false,
                           QStringLiteral("The file \"%1\" was not sent whole: %2 The server's copy of "
                                          "it may be incomplete.")
                               .arg(m_remote, failure));
                    return;
                }
                m_failure = notSent(failure);
                dropPart([this](const QString& note) {
                    finish(false, false, note.isEmpty() ? m_failure : m_failure + u' ' + note);
                });
                return;
            }
            if (m_direct)
                finish(true, true);
            else if (m_existing && mayReplace() == Right::Unknown)
                learnOwner();
            else
                rename();
        });
}

// The part the account just stored shows the account's owner and group as the listing writes them.
void FTPUpload::learnOwner() {
    m_session.listName(m_temporary, [this](const FTPTransfer::Outcome& outcome, const QList<FTPRemoteEntry>& entries) {
        for (const FTPRemoteEntry& entry : entries) {
            if (RemoteFileName(entry.name) == m_temporary) {
                m_session.m_ownOwner = entry.owner;
                m_session.m_ownGroup = entry.group;
                m_session.m_ownMode = entry.mode;
                if (mayReplace() == Right::Yes)
                    rename();
                else
                    replaceDirectly();
                return;
            }
        }
        // The part is not listed: the listing leaves it out (a server that hides some names) when the server gave its
        // size just now; else it may be gone meanwhile. A hidden part cannot show the account's owner and mode.
        if (m_partSized) {
            replaceDirectly();
            return;
        }
        const QString refusal = outcome.reply.refusal() ? outcome.reply.line : m_sizeRefusal;
        m_session.probePart(partPath(), [this, refusal](FTPClient::Presence presence) {
            if (presence == FTPClient::Presence::Gone)
                finish(false, true, partGone(refusal));
            else
                replaceDirectly();
        });
    });
}

// The server's copy is not shown to be the account's to replace: the part goes, and the file goes by STOR to its
// own name, where the server's permission decides.
void FTPUpload::replaceDirectly() {
    emit m_session.message(sentDirectly());
    m_failure.clear();
    dropPart([this](const QString& note) {
        if (!note.isEmpty())
            emit m_session.message(note);
        store(true);
    });
}

QString FTPUpload::sentDirectly() const {
    return QStringLiteral("\"%1\" on the server is not shown to be this account's to replace: it is sent by STOR to "
                          "its own name.")
        .arg(m_remote);
}

QString FTPUpload::partGone(const QString& line) const {
    return notSent(QStringLiteral("its part \"%1\" is no longer on the server (\"%2\"). The server's earlier copy is "
                                  "unchanged.")
                       .arg(m_temporary, line));
}

// Renames the confirmed upload over the server's copy.
void FTPUpload::rename() {
    m_stage = Stage::Renaming;
    m_session.command(QStringLiteral("RNFR ") + m_temporary, m_session.m_currentBinary, [this](const FTPReply& from) {
        if (from.code != 350) {
            renameRefused(from);
            return;
        }
        m_stage = Stage::RenameOwed;
        m_session.command(QStringLiteral("RNTO ") + m_remote, m_session.m_currentBinary, [this](const FTPReply& to) {
            // Sent means confirmed by the server and in place under its own name, whatever follows.
            if (to.code == 250) {
                finish(true, true);
                return;
            }
            m_stage = Stage::Renaming;
            renameRefused(to);
        });
    });
}

// A refused rename leaves the whole copy under its temporary name: it goes, or is noted, like any part.
void FTPUpload::renameRefused(const FTPReply& reply) {
    const bool goOn = reply.aboutTheFile();
    m_failure =
        notSent(QStringLiteral("the server refused the rename (\"%1\"). The server's earlier copy is unchanged.")
                    .arg(reply.line));
    // The part may be gone meanwhile (deleted on the server): then there is nothing to delete or note.
    m_session.probePart(partPath(), [this, goOn, reply](FTPClient::Presence presence) {
        if (presence == FTPClient::Presence::Gone) {
            finish(false, goOn, partGone(reply.line));
            return;
        }
        dropPart([this, goOn](const QString& note) {
            finish(false, goOn, note.isEmpty() ? m_failure : m_failure + u' ' + note);
        });
    });
}

// Deletes the part, or notes it for the next logon; `then` gets the sentence that says what stayed (empty when it
// went).
void FTPUpload::dropPart(std::function<void(QString)> then) {
    m_stage = Stage::Dropping;
    m_session.deletePart(partPath(), [this, then](FTPClient::Deletion outcome, const QString& refusal) {
        then(outcome == FTPClient::Deletion::Gone ? QString()
                                                  : m_session.noteTemporary(m_folder, m_temporary, refusal));
    });
}

QString FTPUpload::stop(const QString& why) {
    const Stage stage = m_stage;
    if (stage == Stage::Done)
        return {};
    m_stage = Stage::Done;
    m_transfer.abandon();
    m_file.close();
    QString sentence;
    if (stage == Stage::RenameOwed)
        // The server may have put it in place already: its part is noted in case it did not.
        sentence = QStringLiteral("The file \"%1\" may not have been sent: %2 before the server confirmed its rename.")
                       .arg(m_remote, why);
    else if ((stage == Stage::Dropping || stage == Stage::Renaming) && !m_failure.isEmpty())
        sentence = m_failure;
    // The server confirmed the transfer: what did not come is the check of its copy, or its rename into place.
    else if (m_direct && m_confirmed)
        sentence = QStringLiteral("The file \"%1\" may not have been sent whole: %2 before its copy on the server was "
                                  "checked. The server's copy of it may be incomplete.")
                       .arg(m_remote, why);
    else if (m_confirmed)
        sentence = QStringLiteral("The file \"%1\" was not sent: %2 after the server confirmed its transfer, before it "
                                  "was put in place under its own name.")
                       .arg(m_remote, why);
    else if (m_direct && m_storSent)
        sentence = QStringLiteral("The file \"%1\" may not have been sent whole: %2 before the server confirmed it. "
                                  "The server's copy of it may be incomplete.")
                       .arg(m_remote, why);
    else if (m_storSent)
        sentence =
            QStringLiteral("The file \"%1\" was not sent: %2 before the server confirmed it.").arg(m_remote, why);
    else
        sentence = notSent(why + u'.');
    // Only a STOR of the part that went out can have left one.
    if (!m_direct && m_storSent)
        sentence += u' ' + m_session.noteTemporary(m_folder, m_temporary, {});
    return sentence;
}

} // namespace vl
