#pragma once

#include <chrono>
#include <string>

namespace modemsim {

// The DSL driver release whose formats the statistics are printed in: Legacy is the program's
// first capture; the others follow the driver's own printf formats, release by release.
enum class Driver { Legacy, R0402, R0701, R0704, R0705, R0705Precise };

// Line statistics that move like a real line's: the error counters grow at steady rates and the
// superframe count by 58.8 a second since the line trained; a resync starts them again from
// zero with other connection rates and margins.
class LineMotion {
public:
    using Clock = std::chrono::steady_clock;

    explicit LineMotion(Clock::time_point trainedAt, Driver driver = Driver::Legacy)
        : m_trainedAt(trainedAt), m_driver(driver)
    {
    }

    void resync(Clock::time_point now);
    void setResyncEverySeconds(int seconds) { m_resyncEverySeconds = seconds; } // 0: only on request
    int resyncCount() const { return m_resyncs; }
    int dsRateKbps() const; // of the present training
    // The avsar_modem_stats answer at now; resyncs first when one is due.
    std::string statistics(Clock::time_point now);

private:
    std::string driverLines(long long usRate, long long dsRate) const; // what the release adds

    Clock::time_point m_trainedAt;
    Driver m_driver;
    int m_resyncEverySeconds = 0;
    int m_resyncs = 0;
};

} // namespace modemsim
