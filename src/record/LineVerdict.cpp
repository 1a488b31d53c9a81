/*
 * Turns quarter-hour error bins into a verdict on the line. MeasuresOf sums the bins into shares
 * and per-day figures, and VerdictOf runs these through the table from VerdictRules, in which each
 * row picks one measure and says from which values it gives a reason and a level. The small
 * functions at the top are the table's cells: they fetch a measure as an optional or format a
 * row's details. Texts are looked up while a verdict is made, whereas the rule and level names are
 * fixed strings.
 */
#include "LineVerdict.h"

#include "i18n/Translator.h"

#include <QDateTime>
#include <QLocale>
#include <algorithm>
#include <cmath>

namespace {

constexpr double DaySeconds = ErrorBin::DaySeconds;

// Counts of low-margin quarter hours per local hour of the day; the longest run of hours (the day
// wrapping round) that has them on at least half of the monitored days.
std::optional<std::pair<int, int>> recurringHours(const std::array<int, 24> &quarters, double days)
{
    // An hour passes when its low quarters, summed over the range, come to half the number of
    // days: over 10 days it takes 5.
    std::array<bool, 24> often{};
    for (int h = 0; h < 24; ++h)
        often[h] = quarters[h] > 0 && quarters[h] >= days / 2;
    if (std::all_of(often.begin(), often.end(), [](bool b) { return b; }))
        return std::nullopt; // all day long: no hours to name
    int bestStart = 0, bestLength = 0;
    for (int start = 0; start < 24; ++start) {
        // A run starts only where the hour before is not in it; for hour 0 that is hour 23. A run
        // over midnight is so found once, from its true start.
        if (!often[start] || often[(start + 23) % 24])
            continue;
        int length = 0;
        while (length < 24 && often[(start + length) % 24])
            ++length;
        // Strictly longer, so that of two equal runs the one that starts earlier in the day stays.
        if (length > bestLength) {
            bestStart = start;
            bestLength = length;
        }
    }
    if (bestLength == 0)
        return std::nullopt;
    // The end is excluded and wraps: a run of 22, 23, 0 and 1 has start 22 and length 4 and gives
    // {22, 2}.
    return std::pair{bestStart, (bestStart + bestLength) % 24};
}

QString percent(double share)
{
    // Small shares keep more digits, so that they do not read as zero: 0.004 gives "0.40", 0.042
    // gives "4.2", 0.42 gives "42".
    const double value = share * 100;
    return QLocale::c().toString(value, 'f', value < 1 ? 2 : value < 10 ? 1 : 0);
}

QString decimal(double value)
{
    // One decimal only where it tells something: 6.0 gives "6", 2.5 gives "2.5", 12.3 gives "12".
    return QLocale::c().toString(value, 'f', value == std::floor(value) || value >= 10 ? 0 : 1);
}

QString hourText(int hour)
{
    return QStringLiteral("%1:00").arg(hour, 2, 10, QLatin1Char('0'));
}

std::optional<double> resyncs(const RangeMeasures &m)
{
    return m.worstDayResyncs;
}
QStringList resyncDay(const RangeMeasures &m)
{
    // worstDay is a UTC day's start, so the date is formed in UTC too; local time could name the
    // day before.
    return {QDateTime::fromSecsSinceEpoch(m.worstDay, Qt::UTC).date().toString(Qt::ISODate)};
}
std::optional<double> lowMargin(const RangeMeasures &m)
{
    return m.lowMarginHoursPerDay;
}
QStringList lowMarginDetails(const RangeMeasures &m)
{
    // Stays an empty string when no hours stand out. It is still returned, as the second detail
    // has to fill its placeholder in the reason.
    const QString hours = m.lowMarginHours
                              ? Msg(Msgs::VerdictLowMarginHours)
                                    .arg(hourText(m.lowMarginHours->first), hourText(m.lowMarginHours->second))
                              : QString();
    return {decimal(LowMarginTenths / 10.0), hours};
}
std::optional<double> erroredSeconds(const RangeMeasures &m)
{
    return m.erroredSecondShare;
}
std::optional<double> erroredIntervals(const RangeMeasures &m)
{
    // Steps back when errored seconds were counted, so that the same errors do not give two
    // reasons.
    return m.erroredSecondShare ? std::nullopt : m.erroredIntervalShare;
}
std::optional<double> severes(const RangeMeasures &m)
{
    return m.sesPerDay;
}
std::optional<double> down(const RangeMeasures &m)
{
    return m.downShare;
}
std::optional<double> rateShare(const RangeMeasures &m)
{
    return m.rateShare;
}
std::optional<double> coverage(const RangeMeasures &m)
{
    return m.coverage;
}

} // namespace

RangeMeasures MeasuresOf(const QVector<ErrorBin> &quarterBins, int utcOffsetSeconds)
{
    RangeMeasures m;
    qint64 covered = 0, seconds = 0, down = 0, es = 0, ses = 0;
    int intervals = 0, errored = 0, lowQuarters = 0;
    // Tell a count of zero from no count at all; without them a line that never reported errored
    // seconds would show a share of 0.
    bool esCounted = false, sesCounted = false;
    double rateSum = 0, attainableSum = 0;
    int rateBins = 0;
    std::array<int, 24> lowByHour{};
    QMap<qint64, int> resyncsByDay;
    for (const ErrorBin &bin : quarterBins) {
        covered += bin.coveredSeconds;
        seconds += bin.seconds;
        down += bin.downSeconds;
        intervals += bin.intervals;
        errored += bin.erroredIntervals;
        m.resyncs += bin.resyncs;
        // Days are cut in UTC here; utcOffsetSeconds moves only the hours of the low margin below.
        if (bin.resyncs > 0)
            resyncsByDay[bin.start - bin.start % ErrorBin::DaySeconds] += bin.resyncs;
        esCounted = esCounted || bin.counts[LineSample::ErroredSeconds].has_value();
        sesCounted = sesCounted || bin.counts[LineSample::SeverelyErroredSeconds].has_value();
        es += bin.counts[LineSample::ErroredSeconds].value_or(0);
        ses += bin.counts[LineSample::SeverelyErroredSeconds].value_or(0);
        if (bin.dsMargin.min && *bin.dsMargin.min < LowMarginTenths) {
            ++lowQuarters;
            // The remainder is taken twice because a negative offset can make the first one
            // negative: start 3600 with offset -18000 gives -14400, then 72000, which is hour 20.
            ++lowByHour[((bin.start + utcOffsetSeconds) % ErrorBin::DaySeconds + ErrorBin::DaySeconds) %
                        ErrorBin::DaySeconds / 3600];
        }
        // Both sums take the same bins, so the ratio compares like with like, and the attainable
        // sum stays above zero.
        if (bin.dsRate.average && bin.dsAttainable.average && *bin.dsAttainable.average > 0) {
            rateSum += *bin.dsRate.average;
            attainableSum += *bin.dsAttainable.average;
            ++rateBins;
        }
    }
    // The map runs in order of days and the comparison is strict, so the earliest of equally bad
    // days is kept.
    for (auto day = resyncsByDay.cbegin(); day != resyncsByDay.cend(); ++day)
        if (day.value() > m.worstDayResyncs) {
            m.worstDayResyncs = day.value();
            m.worstDay = day.key();
        }
    m.monitoredDays = covered / DaySeconds;
    m.coverage = seconds > 0 ? double(covered) / double(seconds) : 0;
    // Everything below divides by the covered time. What is set so far, the resyncs among it, is
    // returned, and VerdictOf answers NoData for zero monitored days.
    if (covered == 0)
        return m;
    m.downShare = double(down) / double(covered);
    // A quarter counts 0.25 hours: 8 low quarters in 2 monitored days make 1 hour per day.
    m.lowMarginHoursPerDay = lowQuarters * 0.25 / m.monitoredDays;
    m.lowMarginHours = recurringHours(lowByHour, m.monitoredDays);
    if (rateBins > 0)
        m.rateShare = rateSum / attainableSum;
    if (esCounted)
        m.erroredSecondShare = double(es) / double(covered);
    if (intervals > 0)
        m.erroredIntervalShare = double(errored) / double(intervals);
    if (sesCounted)
        m.sesPerDay = ses / m.monitoredDays;
    return m;
}

const QVector<VerdictRule> &VerdictRules()
{
    using L = VerdictLevel;
    // The columns follow VerdictRule: name, measure, share, badWhenLow, reasonAt, level,
    // unstableAt, reason, details, advice. The first row gives its reason from 2 resyncs in a day,
    // as Marginal, and turns Unstable from 6. Rows at Stable without a second threshold add a
    // reason and advice but cannot worsen the level.
    static const QVector<VerdictRule> rules{
        {"resyncs", resyncs, false, false, 2, L::Marginal, 6, Msgs::VerdictResyncs, resyncDay, &Msgs::AdviceWiring},
        {"low_ds_margin", lowMargin, false, false, 0.5, L::Marginal, 4, Msgs::VerdictLowMargin, lowMarginDetails,
         &Msgs::AdviceLowerProfile},
        {"errored_seconds", erroredSeconds, true, false, 0.001, L::Marginal, 0.01, Msgs::VerdictErroredSeconds, nullptr,
         &Msgs::AdviceWiring},
        {"errored_intervals", erroredIntervals, true, false, 0.05, L::Marginal, 0.2, Msgs::VerdictErroredIntervals,
         nullptr, &Msgs::AdviceWiring},
        {"severely_errored_seconds", severes, false, false, 10, L::Marginal, 100, Msgs::VerdictSeveres, nullptr,
         &Msgs::AdviceLowerProfile},
        {"not_in_showtime", down, true, false, 0.001, L::Marginal, 0.01, Msgs::VerdictDown, nullptr,
         &Msgs::AdviceCallIsp},
        {"rate_of_attainable", rateShare, true, true, 0.7, L::Stable, std::nullopt, Msgs::VerdictRateShare, nullptr,
         &Msgs::AdviceProfile},
        {"coverage", coverage, true, true, 0.5, L::Stable, std::nullopt, Msgs::VerdictCoverage, nullptr,
         &Msgs::AdviceKeepWatching},
    };
    return rules;
}

Verdict VerdictOf(const RangeMeasures &measures)
{
    Verdict verdict;
    if (measures.monitoredDays <= 0)
        return verdict;
    // From here the level can only rise.
    verdict.level = VerdictLevel::Stable;
    for (const VerdictRule &rule : VerdictRules()) {
        const std::optional<double> value = rule.measure(measures);
        // A missing value reaches nothing. The limit itself counts for the rows that are bad when
        // high, but not for those bad when low: a rate share of exactly 0.7 gives no reason.
        const auto reaches = [&](double at) { return value && (rule.badWhenLow ? *value < at : *value >= at); };
        if (!reaches(rule.reasonAt))
            continue;
        const VerdictLevel level = rule.unstableAt && reaches(*rule.unstableAt) ? VerdictLevel::Unstable : rule.level;
        // Relies on the order of VerdictLevel, from NoData up to Unstable; reordering the enum
        // would change verdicts.
        verdict.level = std::max(verdict.level, level);
        QString reason = Msg(rule.reason).arg(rule.share ? percent(*value) : decimal(*value));
        // Each detail fills the lowest placeholder left, so their order must match %2, %3 in the
        // text.
        if (rule.details)
            for (const QString &detail : rule.details(measures))
                reason = reason.arg(detail);
        verdict.reasons << reason;
        verdict.rules << QString::fromLatin1(rule.name);
        const QString advice = rule.advice ? Msg(*rule.advice) : QString();
        // Several rows share an advice, such as the one on wiring; it is listed once, where it
        // first came up.
        if (!advice.isEmpty() && !verdict.advice.contains(advice))
            verdict.advice << advice;
    }
    // An unstable line gets this advice whichever rule made it so, unless the showtime row has
    // already given it.
    if (verdict.level == VerdictLevel::Unstable && !verdict.advice.contains(Msg(Msgs::AdviceCallIsp)))
        verdict.advice << Msg(Msgs::AdviceCallIsp);
    return verdict;
}

QString VerdictLevelText(VerdictLevel level)
{
    switch (level) {
    case VerdictLevel::Stable:
        return Msg(Msgs::VerdictStable);
    case VerdictLevel::Marginal:
        return Msg(Msgs::VerdictMarginal);
    case VerdictLevel::Unstable:
        return Msg(Msgs::VerdictUnstable);
    case VerdictLevel::NoData:
        break;
    }
    // Reached by NoData, and by a value outside the enum.
    return Msg(Msgs::VerdictNoData);
}

const char *VerdictLevelName(VerdictLevel level)
{
    // These go into the CSV and JSON, so they are not translated; programs that read those files
    // depend on the spelling.
    switch (level) {
    case VerdictLevel::Stable:
        return "stable";
    case VerdictLevel::Marginal:
        return "marginal";
    case VerdictLevel::Unstable:
        return "unstable";
    case VerdictLevel::NoData:
        break;
    }
    return "no_data";
}
