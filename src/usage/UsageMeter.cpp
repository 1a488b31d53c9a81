#include "UsageMeter.h"

#include <utility>

UsageStep UsageMeter::Take(const CounterReading &reading)
{
    const std::optional<CounterReading> previous = std::exchange(m_previous, reading);
    if (!previous)
        return {};
    const qint64 elapsedMs = reading.timeMs - previous->timeMs;
    if (elapsedMs <= 0 || elapsedMs > MaxGapMs)
        return {.kind = UsageStep::Kind::Gap, .elapsedMs = elapsedMs};
    const bool uptimeFell =
        reading.uptimeTicks && previous->uptimeTicks && *reading.uptimeTicks < *previous->uptimeTicks;
    if (uptimeFell)
        return {.kind = UsageStep::Kind::Restarted, .elapsedMs = elapsedMs};
    const bool agentRan = reading.uptimeTicks && previous->uptimeTicks;
    const std::optional<quint64> in = delta(previous->in, reading.in, agentRan, elapsedMs);
    const std::optional<quint64> out = delta(previous->out, reading.out, agentRan, elapsedMs);
    if (!in || !out)
        return {.kind = UsageStep::Kind::Restarted, .elapsedMs = elapsedMs};
    return {.kind = UsageStep::Kind::Counted, .in = *in, .out = *out, .elapsedMs = elapsedMs};
}

void UsageMeter::Reset()
{
    m_previous.reset();
}

std::optional<quint64> UsageMeter::delta(quint32 previous, quint32 current, bool agentRan, qint64 elapsedMs) const
{
    // Without the up-time a counter that went back may as well have been reset.
    if (current < previous && !agentRan)
        return std::nullopt;
    const quint64 bytes = quint32(current - previous);
    // A rate no interface of the modem reaches: the counter was reset, not wrapped.
    if (bytes > MaxBytesPerSecond * quint64(elapsedMs) / 1000 + MaxBytesPerSecond)
        return std::nullopt;
    return bytes;
}
