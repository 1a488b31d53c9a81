#pragma once

#include <chrono>
#include <string>

namespace modemsim {

// Line statistics that move like a real line's: the error counters grow at steady rates and the
// superframe count by 58.8 a second since the line trained; a resync starts them again from
// zero with other connection rates and margins.
class LineMotion {
public:
    using Clock = std::chrono::steady_clock;

    explicit LineMotion(Clock::time_point trainedAt) : m_trainedAt(trainedAt) {}

    void resync(Clock::time_point now);
    void setResyncEverySeconds(int seconds) { m_resyncEverySeconds = seconds; } // 0: only on request
    int resyncCount() const { return m_resyncs; }
    int dsRateKbps() const; // of the present training
    // The avsar_modem_stats answer at now; resyncs first when one is due.
    std::string statistics(Clock::time_point now);

private:
    Clock::time_point m_trainedAt;
    int m_resyncEverySeconds = 0;
    int m_resyncs = 0;
};

} // namespace modemsim
