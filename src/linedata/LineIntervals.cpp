#include "LineIntervals.h"

namespace {

// The driver's counters are 32-bit: they wrap to 0 after 2^32 - 1.
constexpr qint64 CounterRange = qint64(1) << 32;

bool fell(const std::optional<qint64> &before, const std::optional<qint64> &after)
{
    return before && after && *after < *before;
}

bool changed(const std::optional<int> &before, const std::optional<int> &after)
{
    return before && after && *after != *before;
}

// In showtime, out of it, or not known (a reading without the rates).
std::optional<bool> upOf(const LineSample &sample)
{
    if (sample.showtime)
        return sample.showtime;
    if (sample.dsRateKbps)
        return *sample.dsRateKbps > 0;
    return std::nullopt;
}

// The superframe count, which restarts at every training, fell; empty where a side lacks it.
std::optional<bool> superframesFell(const LineSample &before, const LineSample &after)
{
    if (before.dsSuperframes && after.dsSuperframes)
        return *after.dsSuperframes < *before.dsSuperframes;
    if (before.usSuperframes && after.usSuperframes)
        return *after.usSuperframes < *before.usSuperframes;
    return std::nullopt;
}

// The line trained again between two readings: a connection rate changed or the superframe count
// fell; where the firmware gives no count, a counter fell.
bool retrained(const LineSample &before, const LineSample &after)
{
    if (changed(before.dsRateKbps, after.dsRateKbps) || changed(before.usRateKbps, after.usRateKbps))
        return true;
    if (const std::optional<bool> fellBack = superframesFell(before, after))
        return *fellBack;
    for (int c = 0; c < LineSample::CounterCount; ++c)
        if (fell(before.counters[c], after.counters[c]))
            return true;
    return false;
}

// A counter that fell by less than half its range while the line kept its training wrapped.
bool wrapped(qint64 old, qint64 now)
{
    return old < CounterRange && now < old && now + CounterRange - old < CounterRange / 2;
}

} // namespace

std::optional<qint64> SampleRow::ErrorDelta(bool downstream, Error error) const
{
    const int offset = error == Error::Crc ? 0 : error == Error::Fec ? 1 : 2;
    const int interleaved = (downstream ? LineSample::DsCrcInterleaved : LineSample::UsCrcInterleaved) + offset;
    const int fast = (downstream ? LineSample::DsCrcFast : LineSample::UsCrcFast) + offset;
    const std::optional<qint64> &a = deltas[interleaved];
    const std::optional<qint64> &b = deltas[fast];
    if (!a && !b)
        return std::nullopt;
    return a.value_or(0) + b.value_or(0);
}

std::optional<ResyncEvent> FindResync(const LineSample &before, const LineSample &after)
{
    const std::optional<bool> wasUp = upOf(before), isUp = upOf(after);
    bool resync = false;
    if (isUp == false)
        resync = wasUp != false; // the drop; the training that follows is the same resync
    else if (wasUp != false)
        resync = retrained(before, after);
    if (!resync)
        return std::nullopt;
    ResyncEvent event;
    event.time = after.time;
    event.oldDsRateKbps = before.dsRateKbps;
    event.oldUsRateKbps = before.usRateKbps;
    event.newDsRateKbps = after.dsRateKbps;
    event.newUsRateKbps = after.usRateKbps;
    event.dsMarginBeforeTenths = before.dsMarginTenths;
    event.usMarginBeforeTenths = before.usMarginTenths;
    event.dsMarginAfterTenths = after.dsMarginTenths;
    event.usMarginAfterTenths = after.usMarginTenths;
    return event;
}

std::array<std::optional<qint64>, LineSample::CounterCount> CounterDeltas(const LineSample &before,
                                                                          const LineSample &after)
{
    const bool sameTraining = superframesFell(before, after) == false && !retrained(before, after);
    std::array<std::optional<qint64>, LineSample::CounterCount> deltas{};
    for (int c = 0; c < LineSample::CounterCount; ++c) {
        const std::optional<qint64> &old = before.counters[c];
        const std::optional<qint64> &now = after.counters[c];
        if (!old || !now)
            continue;
        if (*now >= *old)
            deltas[c] = *now - *old;
        else if (sameTraining && wrapped(*old, *now))
            deltas[c] = *now + CounterRange - *old;
        else // restarted
            deltas[c] = *now;
    }
    return deltas;
}

SampleRow MakeSampleRow(const LineSample *before, const LineSample &after, bool afterGap)
{
    SampleRow row;
    row.sample = after;
    row.afterGap = afterGap || !before;
    if (!row.afterGap)
        row.deltas = CounterDeltas(*before, after);
    return row;
}
