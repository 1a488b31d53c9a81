#pragma once

#include <QtGlobal>
#include <optional>

// One successful poll's octet counters as the usage count reads them.
struct CounterReading {
    qint64 timeMs = 0; // UTC milliseconds of the poll
    quint32 in = 0, out = 0;
    std::optional<quint32> uptimeTicks; // the agent's up-time, when it is polled
};

// What one poll adds to the traffic totals.
struct UsageStep {
    enum class Kind {
        Counted,   // in and out bytes since the poll before
        First,     // the poll began: nothing to count yet
        Restarted, // the agent restarted or a counter went back: nothing counted
        Gap,       // too long since the poll before to tell how often a counter wrapped
    };
    Kind kind = Kind::First;
    quint64 in = 0, out = 0;
    qint64 elapsedMs = 0; // since the poll before
};

// Turns consecutive counter readings into byte counts per direction, never inventing bytes: a
// counter that went back counts as wrapped only while the agent's up-time rose and the bytes fit
// the fastest interface of the modem; otherwise nothing is counted for that interval.
class UsageMeter final {
public:
    // 100 Mbit/s: the modem's Ethernet port, faster than any DSL line it trains.
    static constexpr quint64 MaxBytesPerSecond = 12'500'000;
    // A counter wraps in under six minutes at that rate: a longer interval cannot be told.
    static constexpr qint64 MaxGapMs = 300'000;

    UsageStep Take(const CounterReading &reading);
    void Reset(); // the poll stopped: the next reading begins anew

private:
    std::optional<quint64> delta(quint32 previous, quint32 current, bool agentRan, qint64 elapsedMs) const;

    std::optional<CounterReading> m_previous;
};
