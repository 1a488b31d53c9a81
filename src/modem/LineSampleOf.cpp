/*
 * Converts parsed line statistics into a sample for recording, leaving out what cannot be read.
 * Error counters and superframes are copied in every case. The showtime flag needs at least one
 * readable rate, and the rates, margins and other line figures follow only while the line is up.
 */
#include "LineSampleOf.h"

#include <limits>

namespace {

// CountOf already rejects negatives and text such as "?". The further limit drops a value like
// 3000000000, which fits 32 unsigned bits but not an int.
std::optional<int> rateOf(const QString &token)
{
    const std::optional<qint64> value = CountOf(token);
    return value && *value <= std::numeric_limits<int>::max() ? std::optional(int(*value)) : std::nullopt;
}

void fillCounters(const SLineStats &stats, LineSample &sample)
{
    using T = SLineStats;
    using C = LineSample;
    const auto &tokens = stats.Tokens;
    // Counters and tokens are paired by name, so neither enum has to follow the other's order. The
    // assertion below catches a missing row, but not a counter listed twice.
    static constexpr std::pair<C::Counter, T::Token> counters[] = {
        {C::DsCrcInterleaved, T::DsCrcInterleaved},
        {C::DsFecInterleaved, T::DsFecInterleaved},
        {C::DsHecInterleaved, T::DsHecInterleaved},
        {C::DsNcdInterleaved, T::DsNcdInterleaved},
        {C::DsLcdInterleaved, T::DsLcdInterleaved},
        {C::DsCrcFast, T::DsCrcFast},
        {C::DsFecFast, T::DsFecFast},
        {C::DsHecFast, T::DsHecFast},
        {C::DsNcdFast, T::DsNcdFast},
        {C::DsLcdFast, T::DsLcdFast},
        {C::UsCrcInterleaved, T::UsCrcInterleaved},
        {C::UsFecInterleaved, T::UsFecInterleaved},
        {C::UsHecInterleaved, T::UsHecInterleaved},
        {C::UsNcdInterleaved, T::UsNcdInterleaved},
        {C::UsLcdInterleaved, T::UsLcdInterleaved},
        {C::UsCrcFast, T::UsCrcFast},
        {C::UsFecFast, T::UsFecFast},
        {C::UsHecFast, T::UsHecFast},
        {C::UsNcdFast, T::UsNcdFast},
        {C::UsLcdFast, T::UsLcdFast},
        {C::Los, T::LosErrors},
        {C::Sef, T::SefErrors},
        {C::ErroredSeconds, T::ErroredSeconds},
        {C::SeverelyErroredSeconds, T::SeverelyErroredSeconds}};
    static_assert(std::size(counters) == C::CounterCount);
    for (const auto &[counter, token] : counters)
        sample.counters[counter] = CountOf(tokens[token]);
}

} // namespace

LineSample LineSampleOf(const SLineStats &stats, qint64 time)
{
    const auto &tokens = stats.Tokens;
    LineSample sample;
    sample.time = time;
    fillCounters(stats, sample);
    sample.dsSuperframes = CountOf(tokens[SLineStats::DsSuperframes]);
    sample.usSuperframes = CountOf(tokens[SLineStats::UsSuperframes]);
    const std::optional<int> dsRate = rateOf(tokens[SLineStats::DsRate]);
    const std::optional<int> usRate = rateOf(tokens[SLineStats::UsRate]);
    // Without any rate the line is neither up nor down, so showtime is left unassigned.
    if (!dsRate && !usRate)
        return sample;
    // One readable rate is enough to decide; a rate that was not read stays empty in the sample.
    sample.showtime = !stats.LineDown();
    if (!*sample.showtime) // the margins printed are the last showtime's
        return sample;
    const LineTraining &training = stats.Training;
    sample.dsRateKbps = dsRate;
    sample.usRateKbps = usRate;
    sample.dsAttainableKbps = training.dsAttainableKbps;
    sample.usAttainableKbps = training.usAttainableKbps;
    sample.dsTransmitPowerDbm = training.dsTransmitPower;
    sample.usTransmitPowerDbm = training.usTransmitPower;
    sample.dsMarginTenths = stats.MarginDown.tenths;
    sample.usMarginTenths = stats.MarginUp.tenths;
    sample.dsAttenuationTenths = stats.AttenuationDown.tenths;
    sample.usAttenuationTenths = stats.AttenuationUp.tenths;
    return sample;
}
