#pragma once

#include "vl/net/FTPClient.h"
#include "vl/net/FTPTransfer.h"

#include <QBuffer>
#include <QFile>
#include <QObject>
#include <QString>

#include <functional>
#include <optional>

// One file of an upload run, from its opening to its place on the server: its commands and the replies they wait
// for, its data transfer, its part and what became of each. The session (FTPClient) carries its commands one at a
// time and tells it when the session ends; it tells the session once, through FTPClient::fileEnded, whether the
// file was sent and, when not, why.
//
//   The local file is opened first: one that cannot be read is said, and no command goes out for it.
//   The server's copy is looked at (LIST of its name; SIZE where the listing does not show it). A file that a rename
//   may replace (none there; one with the account's owner and group and the mode of its new files, with the owner's
//   write bit) goes up under a temporary name (STOR), is checked (SIZE) and renamed over the server's copy (RNFR,
//   RNTO) only once the server confirmed the whole transfer, so that a cut never leaves a partial file in place of a
//   whole one. Where the listing does not show the account's owner and mode yet, the part's own listing line shows
//   them. A listing may show every file as the account's (a server that hides owners): before a copy is replaced
//   through a rename, the server says whether the account may write it, by an append of nothing to it (APPE). Any
//   other goes by STOR to its own name: the server's permission decides, and its copy keeps its owner and mode.
//   A file that fails deletes its part (DELE; where the server does not say it deleted it, a listing of its folder
//   tells whether it is gone) or notes it for the next logon.
namespace vl {

class FTPUpload : public QObject {
    Q_OBJECT
public:
    FTPUpload(FTPClient& session, const QString& localPath);
    ~FTPUpload() override;

    void start();
    // The session ends now (no answer in time, the server gone, Disconnect, the window closing), `why` as the start
    // of a clause: what became of the file, as a sentence, its part noted where one may stay. Nothing of it runs
    // afterwards. Empty when the file's end was told already.
    QString stop(const QString& why);

    QString localPath() const { return m_path; }

private:
    enum class Stage { Starting, Storing, Renaming, RenameOwed, Dropping, Done };
    enum class Right { Yes, No, Unknown };

    void probe();
    void route();
    Right mayReplace() const;
    void askWrite();
    void store(bool direct);
    void stored(const FTPTransfer::Outcome& outcome);
    void checkCopy(const FTPTransfer::Outcome& outcome);
    void learnOwner();
    void replaceDirectly();
    void rename();
    void renameRefused(const FTPReply& reply);
    void dropPart(std::function<void(QString)> then);
    void finish(bool sent, bool goOn, const QString& sentence = {});
    QString notSent(const QString& why) const;
    QString partGone(const QString& line) const;
    QString sentDirectly() const;
    QString partPath() const;

    FTPClient& m_session;
    QString m_path;
    QString m_remote;
    QFile m_file;
    // What the append that asks the server goes with: nothing.
    QBuffer m_nothing;
    FTPTransfer m_transfer;
    Stage m_stage = Stage::Starting;
    // The server's folder it goes to, and the temporary name of its part there.
    QString m_folder;
    QString m_temporary;
    // The server's copy as its listing shows it; or known there only from its SIZE.
    std::optional<FTPRemoteEntry> m_existing;
    bool m_existsUnlisted = false;
    // It goes by STOR to its own name, not through a part.
    bool m_direct = false;
    // The STOR went out; the server accepted it (its 125 or 150): only then can it have written anything.
    bool m_storSent = false;
    bool m_accepted = false;
    // The server's final reply to the STOR confirmed the transfer.
    bool m_confirmed = false;
    // Why it was not sent, while its part is being deleted.
    QString m_failure;
    // The server's refusal of the part's SIZE, the first sign of a part gone; or its size, a sign it is there.
    QString m_sizeRefusal;
    bool m_partSized = false;
};

} // namespace vl
