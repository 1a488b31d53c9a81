#pragma once

#include "LineMetrics.h"

#include <array>
#include <map>
#include <mutex>
#include <optional>
#include <string>

enum SnmpDirection { SnmpIn, SnmpOut, SnmpDirectionCount };

// What a scrape serves. The counters in it are the served totals already (never below the kept
// ones).
struct MetricsState {
    std::string version;
    bool reachable = false;
    std::optional<LineMetrics> line;
    std::array<std::array<LineMetrics::PerPath, LineMetrics::DirectionCount>, LineMetrics::ErrorKindCount> errorKept{};
    std::optional<quint64> resyncKept;
    std::optional<bool> pppUp;
    std::string wanAddress;
    std::map<std::string, bool> alarms; // by rule, sorted so that scrapes list them alike
    std::array<quint64, SnmpDirectionCount> snmpBytes{};
    bool snmpShown = false;
    std::optional<double> dynDnsSeconds;
};

// The state the setters change and the web server's threads read, each whole under the mutex:
// a scrape never sees half a change.
class SharedMetricsState {
public:
    MetricsState Copy() const
    {
        std::lock_guard lock(m_mutex);
        return m_state;
    }
    template <typename Change> void Update(Change &&change)
    {
        std::lock_guard lock(m_mutex);
        change(m_state);
    }

private:
    mutable std::mutex m_mutex;
    MetricsState m_state;
};
