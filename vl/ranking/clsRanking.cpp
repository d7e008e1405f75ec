#include "vl/ranking/clsRanking.h"

#include "platform/DateTime.h"
#include "platform/RuntimeError.h"
#include "vl/foundation/clsPreference.h"
#include "vl/foundation/modLog.h"
#include "vl/net/frmHTTP.h"
#include "vl/projects/clsProfile.h"
#include "vl/ranking/modRanking.h"

#include <QDate>

namespace vl {

namespace {

constexpr auto CI = Qt::CaseInsensitive;

QString today() {
    return platform::formatShortDate(QDate::currentDate());
}

} // namespace

clsRanking::clsRanking(QObject* parent) : QObject(parent), m_frmRanking(new frmHTTP(this)) {
    connect(m_frmRanking, &frmHTTP::Completed, this, &clsRanking::m_frmRanking_Completed);
    connect(m_frmRanking, &frmHTTP::Cancelled, this, &clsRanking::m_frmRanking_Cancelled);
}

clsRanking::~clsRanking() {
    // A busy pool finishes its aborted requests on its own and is deleted then.
    ReleasePool(m_frmRanking, this);
}

bool clsRanking::Initialize() {
    try {
        m_colProcesser.clear();
        for (const RankingEnginePtr& engine : m_EngineRankingResult) {
            if (!engine || engine->Selected == 0)
                continue;
            auto processor = std::make_unique<clsRankingResultProcesser>();
            processor->Keyword = m_Keyword;
            processor->setProfile(m_Profile);
            processor->setRankingEngine(engine);
            // The check starts afresh: an engine that then reads no page has no list of an earlier check
            // in the report.
            QString error;
            if (!processor->RemoveLastSummary(&error))
                WriteErrorLog(QStringLiteral("clsRanking_Initialize error: ") + error);
            processor->InitializeConnectPara();
            m_colProcesser.push_back(std::move(processor));
        }
    } catch (const std::exception& e) {
        WriteErrorLog(QStringLiteral("clsRanking_Initialize error: ") + platform::describe(e));
        return false;
    }
    return !m_colProcesser.empty();
}

void clsRanking::Connect() {
    if (m_colProcesser.empty()) {
        emit Completed();
        return;
    }
    try {
        emit Progress();
        const qint16 connections = g_oPreference().Connections();
        if (connections <= 0)
            throw platform::RuntimeError::subscriptOutOfRange();
        const int count = ProcessorCount();
        const qint16 size = count < connections ? static_cast<qint16>(count) : connections;
        m_aSlotEngine.assign(static_cast<size_t>(size), 0);
        m_frmRanking->setConnections(size);
        m_frmRanking->Load();
        // Set before the first request: a request that cannot start is answered inside Connect, and
        // that answer may already hand its slot to the next engine.
        m_iNextEngine = size + 1;
        for (qint16 i = 1; i <= size; ++i) {
            m_aSlotEngine[static_cast<size_t>(i - 1)] = i;
            sendRequest(i, i);
        }
    } catch (const std::exception& e) {
        WriteErrorLog(QStringLiteral("clsRanking_connect_Error: ") + platform::describe(e));
        emit Completed();
    }
}

void clsRanking::sendRequest(qint16 index, int number) {
    // Nothing starts once the check was asked to stop.
    if (m_bCancel)
        return;
    clsRankingResultProcesser& p = *m_colProcesser[static_cast<size_t>(number - 1)];
    m_frmRanking->Connect(index, p.URL, p.SubmitMethod, p.PostData);
}

void clsRanking::Disconnect() {
    m_bCancel = true;
    m_frmRanking->Disconnect();
}

void clsRanking::m_frmRanking_Completed(qint16 Index, qint32 Status, const QString& Data) {
    try {
        if (Index < 1 || Index > static_cast<int>(m_aSlotEngine.size()))
            throw platform::RuntimeError::subscriptOutOfRange();
        const int number = m_aSlotEngine[static_cast<size_t>(Index - 1)];
        if (number < 1 || number > ProcessorCount())
            throw platform::RuntimeError::subscriptOutOfRange();
        clsRankingResultProcesser& p = *m_colProcesser[static_cast<size_t>(number - 1)];
        clsRankingEngine& e = *p.RankingEngine();

        if (!Data.isEmpty() && Status >= 200 && Status < 400) {
            p.GetResult(Data);
            const qint16 numLinks = m_Profile ? LinksPerEngine(*m_Profile) : 0;
            // Each further page must add a counted entry, so an engine asks for at most NumLinks pages.
            if (p.LastLinksCount < p.LinksCount && p.LinksCount < numLinks && p.Pages < numLinks) {
                p.LastLinksCount = p.LinksCount;
                QString next;
                if (p.URL.contains(QLatin1String("espotting"), CI)) {
                    p.SubmitMethod = QStringLiteral("GET");
                    QString keyword = m_Keyword;
                    keyword.replace(u' ', u'+');
                    QString pageNo = e.NextPage1;
                    pageNo.replace(QLatin1String("[PageNo]"), QString::number(p.Pages + 1), CI);
                    next = p.URL + QStringLiteral("?affiliateid=1&keyword=") + keyword + pageNo;
                } else {
                    next = p.getNextURL(Data);
                    if (!next.isEmpty() && next.contains(QLatin1String("anzwers"), CI))
                        next.replace(QLatin1String("b=200"), QStringLiteral("b=") + QString::number(p.LinksCount + 1),
                                     CI);
                }
                // A next link back to the page just read would only read it again.
                if (!next.isEmpty() && !m_bCancel && next.compare(p.URL, CI) != 0) {
                    p.URL = next;
                    sendRequest(Index, number);
                    return;
                }
            }
            e.Status = today();
        } else if (Status == frmHTTP::kCancelEmpty) {
            // The user stopped the check: the engine did not fail, it was not asked to the end.
            e.Status = QStringLiteral("Stopped");
        } else {
            // The pool reports a 200 without a body as kDataEmpty: an empty answer, not a failed look-up.
            if (Status != 200 && Status != frmHTTP::kDataEmpty)
                WriteErrorLog(QStringLiteral("Look up '") + e.EngineName + QStringLiteral("' Fail. errorcode=") +
                              QString::number(Status));
            e.Status = QStringLiteral("Failed");
        }

        ++m_iDoneEngines;
        emit Progress();
        if (m_bCancel)
            return;
        if (m_iNextEngine > ProcessorCount()) {
            if (m_iDoneEngines == ProcessorCount())
                emit Completed();
            return;
        }
        const int nextEngine = m_iNextEngine++;
        clsRankingResultProcesser& n = *m_colProcesser[static_cast<size_t>(nextEngine - 1)];
        n.LinksCount = 0;
        n.Pages = 0;
        m_aSlotEngine[static_cast<size_t>(Index - 1)] = nextEngine;
        sendRequest(Index, nextEngine);
    } catch (const std::exception& e) {
        WriteErrorLog(QStringLiteral("clsRanking_m_frmRanking_Completed error:  ") + platform::describe(e));
    }
}

void clsRanking::m_frmRanking_Cancelled() {
    emit Cancelled();
}

} // namespace vl
