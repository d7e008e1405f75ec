#include "vl/ranking/clsRanking.h"

#include "vl/net/frmHTTP.h"

namespace vl {

clsRanking::clsRanking(QObject* parent) : QObject(parent) {}

clsRanking::~clsRanking() = default;

bool clsRanking::Initialize() {
    return false;
}

void clsRanking::Connect() {
    emit Completed();
}

void clsRanking::Disconnect() {
    m_bCancel = true;
}

void clsRanking::m_frmRanking_Completed(qint16, qint32, const QString&) {}

void clsRanking::m_frmRanking_Cancelled() {
    emit Cancelled();
}

void clsRanking::sendRequest(qint16, int) {}

} // namespace vl
