#include "LineSampleOf.h"

#include <QRegularExpression>

namespace {

std::optional<qint64> countOf(const QString &token)
{
    bool ok = false;
    const qint64 value = token.toLongLong(&ok, 10);
    return ok && value >= 0 ? std::optional(value) : std::nullopt;
}

std::optional<int> rateOf(const QString &token)
{
    const std::optional<qint64> value = countOf(token);
    return value && *value <= std::numeric_limits<int>::max() ? std::optional(int(*value)) : std::nullopt;
}

} // namespace

std::optional<int> TenthsOf(const QString &token)
{
    static const QRegularExpression decibels(QStringLiteral("^([+-]?)(\\d{1,4})(?:\\.(\\d))?$"));
    const QRegularExpressionMatch match = decibels.match(token);
    if (!match.hasMatch())
        return std::nullopt;
    const int tenths = match.captured(2).toInt() * 10 + (match.hasCaptured(3) ? match.captured(3).toInt() : 0);
    return match.captured(1) == QLatin1String("-") ? -tenths : tenths;
}

LineSample LineSampleOf(const SLineStats &stats, qint64 time)
{
    using T = SLineStats;
    using C = LineSample;
    const auto &tokens = stats.Tokens;
    LineSample sample;
    sample.time = time;
    sample.dsRateKbps = rateOf(tokens[T::DsRate]);
    sample.usRateKbps = rateOf(tokens[T::UsRate]);
    sample.dsMarginTenths = TenthsOf(tokens[T::DsMargin]);
    sample.usMarginTenths = TenthsOf(tokens[T::UsMargin]);
    sample.dsAttenuationTenths = TenthsOf(tokens[T::DsAttenuation]);
    sample.usAttenuationTenths = TenthsOf(tokens[T::UsAttenuation]);
    sample.dsSuperframes = countOf(tokens[T::DsSuperframes]);
    sample.usSuperframes = countOf(tokens[T::UsSuperframes]);
    static constexpr std::pair<C::Counter, T::Token> counters[] = {{C::DsCrcInterleaved, T::DsCrcInterleaved},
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
                                                                   {C::Sef, T::SefErrors}};
    static_assert(std::size(counters) == C::CounterCount);
    for (const auto &[counter, token] : counters)
        sample.counters[counter] = countOf(tokens[token]);
    return sample;
}
