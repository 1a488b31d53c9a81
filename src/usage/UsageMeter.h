#pragma once

#include <QtGlobal>
#include <optional>

// One successful poll's octet counters as the usage count reads them.
struct CounterReading {
    qint64 timeMs = 0; // UTC milliseconds of the poll
    quint32 in = 0, out = 0;
    std::optional<quint32> uptimeTicks; // the agent's up-time, when it is polled
    // The speed (ifSpeed, bit/s) of each counter's interface, where the agent gives it.
    std::optional<quint32> inSpeedBps, outSpeedBps;
};

// What one poll adds to the traffic totals.
struct UsageStep {
    enum class Kind {
        Counted,   // in and out bytes since the poll before
        First,     // the poll began: nothing to count yet
        Restarted, // the agent's up-time fell: the agent restarted, nothing counted
        Gap,       // too long since the poll before to tell how often a counter wrapped
        Jumped,    // a counter went back without an up-time to tell a wrap, or stepped further than
                   // its interface carries (a counter reset): nothing counted
    };
    Kind kind = Kind::First;
    quint64 in = 0, out = 0;
    qint64 elapsedMs = 0; // since the poll before
};

// Turns consecutive counter readings into byte counts per direction, never inventing bytes: a
// counter that went back counts as wrapped only while the agent's up-time rose, and a step counts
// only as far as the counter's interface carries (its ifSpeed, else the modem's fastest port).
class UsageMeter final {
public:
    // 100 Mbit/s: the modem's Ethernet port, faster than any DSL line it trains.
    static constexpr quint64 MaxBytesPerSecond = 12'500'000;
    // A counter wraps in under six minutes at that rate: a longer interval cannot be told.
    static constexpr qint64 MaxGapMs = 300'000;
    // An agent serves counters a few seconds old (net-snmp refreshes its interface table every
    // ~3 s), so one step may hold that much more traffic than its interval.
    static constexpr qint64 AgentRefreshMs = 5'000;

    UsageStep Take(const CounterReading &reading);
    void Reset();                                            // the poll stopped: the next reading begins anew
    bool Counting() const { return m_previous.has_value(); } // a reading since the poll began

private:
    std::optional<CounterReading> m_previous;
};
