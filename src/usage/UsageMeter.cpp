#include "UsageMeter.h"

#include <utility>

namespace {

// The most bytes the interface carries in the step's interval, its counters' age included.
quint64 mostBytes(std::optional<quint32> speedBps, qint64 elapsedMs)
{
    const quint64 perSecond = speedBps && *speedBps > 0 ? *speedBps / 8 : UsageMeter::MaxBytesPerSecond;
    return perSecond * quint64(elapsedMs + UsageMeter::AgentRefreshMs) / 1000;
}

// The bytes of one counter's step; none when the step cannot be this interface's traffic.
std::optional<quint64> bytesOf(quint32 previous, quint32 current, bool agentRan, quint64 most)
{
    if (current < previous && !agentRan) // without the up-time, as likely reset as wrapped
        return std::nullopt;
    const quint64 bytes = quint32(current - previous);
    if (bytes > most)
        return std::nullopt;
    return bytes;
}

} // namespace

UsageStep UsageMeter::Take(const CounterReading &reading)
{
    const std::optional<CounterReading> previous = std::exchange(m_previous, reading);
    if (!previous)
        return {};
    const qint64 elapsedMs = reading.timeMs - previous->timeMs;
    if (elapsedMs <= 0 || elapsedMs > MaxGapMs)
        return {.kind = UsageStep::Kind::Gap, .elapsedMs = elapsedMs};
    const bool agentRan = reading.uptimeTicks && previous->uptimeTicks;
    if (agentRan && *reading.uptimeTicks < *previous->uptimeTicks)
        return {.kind = UsageStep::Kind::Restarted, .elapsedMs = elapsedMs};
    const std::optional<quint64> in =
        bytesOf(previous->in, reading.in, agentRan, mostBytes(reading.inSpeedBps, elapsedMs));
    const std::optional<quint64> out =
        bytesOf(previous->out, reading.out, agentRan, mostBytes(reading.outSpeedBps, elapsedMs));
    if (!in || !out)
        return {.kind = UsageStep::Kind::Jumped, .elapsedMs = elapsedMs};
    return {.kind = UsageStep::Kind::Counted, .in = *in, .out = *out, .elapsedMs = elapsedMs};
}

void UsageMeter::Reset()
{
    m_previous.reset();
}
