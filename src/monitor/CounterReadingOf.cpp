#include "CounterReadingOf.h"

#include "snmp/SnmpQueries.h"
#include "snmp/SnmpThread.h"

std::optional<CounterReading> CounterReadingOf(const TSnmpResults &results, qint64 timeMs)
{
    if (!results.CountersRead)
        return std::nullopt;
    CounterReading reading{.timeMs = timeMs, .in = results.LastIn, .out = results.LastOut, .uptimeTicks = {}};
    if (IsDigits(results.UptimeText))
        reading.uptimeTicks = ReadCounter(results.UptimeText);
    return reading;
}
