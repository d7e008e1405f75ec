#pragma once

#include "lumora/engine/Filing.h"
#include "lumora/engine/Pop3Session.h"
#include "lumora/engine/Servers.h"

#include <QElapsedTimer>

// The filer a receive pass gives the session of one server pair while the program runs: each message
// is scored, flagged and filed into In or Junk of the account it is for, and the Brain learns it.
// The messages are stored in batches: their records wait in memory, and each folder's index is written
// once for a batch, a few times a second, so that a message costs the same however large its folder.
namespace lumora {

class FilingMailFiler : public DownloadedMailFiler {
public:
    // The stores stay the caller's and must outlive the session.
    FilingMailFiler(FilingStores& stores, const ServerPair& pair, int origin);
    ~FilingMailFiler() override;
    bool fileDownloadedEmail(Email& email, MimePart& root) override;
    bool commitDue() const override;
    bool takesAhead(qint64 messageBytes, int ahead) const override;
    bool readyToStore(std::function<void()> ready) override;
    QList<bool> commitTaken(int taken) override;
    std::function<void()> writesAside() override;
    void dropTaken(int taken) override;
    QList<StorePlace> takenPlaces(int taken) override;
    QString storeFailure() const override { return m_failure; }
    void sessionEnded() override;
    // The Brain learns what is stored and still waits for the filing's end (see Filing_LearnStored).
    void learnStored();

    // A batch is stored once it holds `messages` messages or 1 MB of records, or its first one waited
    // `milliseconds` (or twice as long as the last commit took, when that is longer).
    void setBatchLimits(int messages, int milliseconds);

private:
    FilingStores& m_stores;
    ServerPair m_pair;
    int m_origin = 0;
    QString m_failure;
    FilingBatch m_batch;
    QList<bool> m_takenWaits; // per message taken since the last commit: whether it waits in the batch
    QElapsedTimer m_batchAge;
    qint64 m_lastCommitMs = 0;
    int m_batchMessages = 2000;
    int m_batchMilliseconds = 150;
};

} // namespace lumora
