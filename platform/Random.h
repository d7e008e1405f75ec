#pragma once

#include <QtGlobal>

// The program's pseudo-random numbers: the classic C library's 15-bit linear congruential generator.
namespace platform {

class Random {
public:
    static constexpr int Max = 32767;

    explicit Random(quint32 seed = 1) : m_state(seed) {}

    void seed(quint32 seed) { m_state = seed; }
    // Seeds from the millisecond clock, as programs do once at start-up.
    void seedFromClock();

    // The next value, 0..32767: state = state * 214013 + 2531011 (mod 2^32), value = bits 16..30.
    int next() {
        m_state = m_state * 214013u + 2531011u;
        return int((m_state >> 16) & 0x7FFF);
    }

private:
    quint32 m_state;
};

// The one generator every part of a program draws from, seeded from the clock when first used.
// Tests seed it to get a known sequence.
Random& programRandom();

} // namespace platform
