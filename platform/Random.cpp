/*
 * Builds the program's one shared generator on the first programRandom() call and seeds it from
 * the clock.
 */
#include "platform/Random.h"

#include <QDateTime>

namespace platform {

void Random::seedFromClock() {
    m_state = quint32(QDateTime::currentMSecsSinceEpoch());
}

Random& programRandom() {
    static Random instance = [] {
        Random r;
        r.seedFromClock();
        return r;
    }();
    return instance;
}

} // namespace platform
