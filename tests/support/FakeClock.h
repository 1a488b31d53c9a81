#pragma once

// The test's own wall-clock and boot time. Each part is replaced once set; the real clock is
// back when the object goes.
#include "base/Clock.h"

#include <QDateTime>
#include <atomic>

class FakeClock final {
public:
    FakeClock() = default;
    FakeClock(const FakeClock &) = delete;
    FakeClock &operator=(const FakeClock &) = delete;
    ~FakeClock() { useRealClock(); }

    QDateTime now() const { return m_now; }
    void setNow(const QDateTime &now)
    {
        m_now = now;
        Clock::SetNowSource([this] { return m_now; });
    }

    // Every reading first advances the boot time by stepPerReadingMs (readings from a worker
    // thread included).
    void setBoot(qint64 ms, qint64 stepPerReadingMs = 0)
    {
        m_bootMs = ms;
        m_bootStepMs = stepPerReadingMs;
        Clock::SetBootMillisecondsSource([this] { return m_bootMs += m_bootStepMs; });
    }

    void useRealClock()
    {
        Clock::SetNowSource({});
        Clock::SetBootMillisecondsSource({});
    }

private:
    QDateTime m_now;
    std::atomic<qint64> m_bootMs{0};
    std::atomic<qint64> m_bootStepMs{0};
};
