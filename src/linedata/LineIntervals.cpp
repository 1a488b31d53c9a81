#include "LineIntervals.h"

namespace {

bool fell(const std::optional<qint64> &before, const std::optional<qint64> &after)
{
    return before && after && *after < *before;
}

bool changed(const std::optional<int> &before, const std::optional<int> &after)
{
    return before && after && *after != *before;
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
    bool resync = fell(before.dsSuperframes, after.dsSuperframes) || fell(before.usSuperframes, after.usSuperframes) ||
                  changed(before.dsRateKbps, after.dsRateKbps) || changed(before.usRateKbps, after.usRateKbps);
    for (int c = 0; c < LineSample::CounterCount && !resync; ++c)
        resync = fell(before.counters[c], after.counters[c]);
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
    std::array<std::optional<qint64>, LineSample::CounterCount> deltas{};
    for (int c = 0; c < LineSample::CounterCount; ++c) {
        const std::optional<qint64> &old = before.counters[c];
        const std::optional<qint64> &now = after.counters[c];
        if (old && now)
            deltas[c] = *now < *old ? *now : *now - *old;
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
