/*
 * Converts an SNMP poll's results into the usage meter's reading, leaving uptime and speeds empty
 * where the poll gave no usable value.
 */
#include "CounterReadingOf.h"

#include "snmp/SnmpQueries.h"
#include "snmp/SnmpThread.h"

std::optional<CounterReading> CounterReadingOf(const TSnmpResults &results, qint64 timeMs)
{
    if (!results.CountersRead)
        return std::nullopt;
    CounterReading reading{.timeMs = timeMs,
                           .in = results.LastIn,
                           .out = results.LastOut,
                           .uptimeTicks = {},
                           .inSpeedBps = {},
                           .outSpeedBps = {}};
    if (IsDigits(results.UptimeText))
        reading.uptimeTicks = ReadCounter(results.UptimeText);
    // Zero or less counts as unknown and stays empty, so no reader takes it for a real speed.
    if (results.InSpeedBps > 0)
        reading.inSpeedBps = results.InSpeedBps;
    if (results.OutSpeedBps > 0)
        reading.outSpeedBps = results.OutSpeedBps;
    return reading;
}
