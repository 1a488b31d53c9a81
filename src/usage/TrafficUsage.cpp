/*
 * Turns hourly byte counts into a usage report by day and billing period, and formats byte counts
 * and quota use as text. MakeUsageReport first lays out empty days and periods, then books each
 * hour into them, and derives the counted use and the forecast from the totals. Hours arrive as
 * UTC seconds while days and periods are local dates, so the two helpers at the top convert
 * between them. No state is kept, and the current time is always an argument.
 */
#include "TrafficUsage.h"

#include "i18n/Translator.h"

#include <algorithm>
#include <array>

namespace {

constexpr qint64 SecondsPerHour = 3600;
constexpr int ReportPeriods = 12;

qint64 localMidnight(QDate day)
{
    // startOfDay gives the day's first valid moment, so a day whose midnight is skipped by a clock
    // change still has a start.
    return day.startOfDay().toSecsSinceEpoch();
}

QDate localDayOf(qint64 utcSeconds)
{
    return QDateTime::fromSecsSinceEpoch(utcSeconds).date();
}

} // namespace

UsageDirection UsageDirectionOf(const QString &setting)
{
    if (setting.compare(QLatin1String("in"), Qt::CaseInsensitive) == 0)
        return UsageDirection::In;
    if (setting.compare(QLatin1String("out"), Qt::CaseInsensitive) == 0)
        return UsageDirection::Out;
    return UsageDirection::Both;
}

QString UsageDirectionSetting(UsageDirection direction)
{
    switch (direction) {
    case UsageDirection::In:
        return QStringLiteral("in");
    case UsageDirection::Out:
        return QStringLiteral("out");
    case UsageDirection::Both:
        break;
    }
    return QStringLiteral("both");
}

quint64 CountedBytes(quint64 in, quint64 out, UsageDirection direction)
{
    switch (direction) {
    case UsageDirection::In:
        return in;
    case UsageDirection::Out:
        return out;
    case UsageDirection::Both:
        break;
    }
    return in + out;
}

qint64 BillingPeriod::FirstSecond() const
{
    return localMidnight(first);
}

qint64 BillingPeriod::NextSecond() const
{
    return localMidnight(next);
}

BillingPeriod BillingPeriodOf(QDate day, int billingDay)
{
    // Every month has a 28th, so moving by months never shortens the date. With billing day 15, 10
    // March is before 15 March and belongs to the period from 15 February to 15 March.
    billingDay = std::clamp(billingDay, 1, 28);
    QDate first(day.year(), day.month(), billingDay);
    if (day < first)
        first = first.addMonths(-1);
    return {first, first.addMonths(1)};
}

std::pair<qint64, qint64> UsageReportRange(const QDateTime &now, int billingDay)
{
    const BillingPeriod current = BillingPeriodOf(now.date(), billingDay);
    // Goes back 11 months, as the current period is the twelfth: one that starts on 15 March 2024
    // gives 15 April 2023.
    return {localMidnight(current.first.addMonths(1 - ReportPeriods)), now.toSecsSinceEpoch()};
}

UsageReport MakeUsageReport(const QVector<TrafficHour> &hours, const QDateTime &now, const UsageSettings &settings)
{
    UsageReport report;
    report.period = BillingPeriodOf(now.date(), settings.billingDay);
    // Days without traffic get an entry too, so a day's index equals its distance from the
    // period's first day.
    for (QDate day = report.period.first; day < report.period.next; day = day.addDays(1))
        report.days.append({day, 0, 0});
    for (int n = ReportPeriods - 1; n >= 0; --n)
        report.months.append({BillingPeriodOf(report.period.first.addMonths(-n), settings.billingDay), 0, 0});
    for (const TrafficHour &hour : hours) {
        // An hour is booked whole on the local day in which it starts.
        const QDate day = localDayOf(hour.hour);
        for (PeriodUsage &month : report.months)
            if (day >= month.period.first && day < month.period.next) {
                month.in += hour.in;
                month.out += hour.out;
            }
        // Hours of earlier periods give a negative index; they count in the months above but not
        // in the current period's days and totals.
        const qint64 index = report.period.first.daysTo(day);
        if (index < 0 || index >= report.days.size())
            continue;
        report.days[index].in += hour.in;
        report.days[index].out += hour.out;
        report.in += hour.in;
        report.out += hour.out;
    }
    report.used = CountedBytes(report.in, report.out, settings.direction);
    // Both spans are real seconds, so a clock change within the period is included. 10 GiB used
    // after 5 of 30 days forecasts 10 * 30 / 5 = 60 GiB.
    const qint64 elapsed = now.toSecsSinceEpoch() - report.period.FirstSecond();
    const qint64 length = report.period.NextSecond() - report.period.FirstSecond();
    // Less than an hour of the period says nothing of its mean.
    if (elapsed >= SecondsPerHour && length > 0)
        report.forecast = quint64(double(report.used) * double(length) / double(elapsed));
    else
        report.forecast = report.used;
    return report;
}

int QuotaPercent(quint64 used, quint64 quotaBytes)
{
    if (quotaBytes == 0)
        return 0;
    // The cap keeps the value within int's range, and the cast cuts the fraction off: 999 of 1000
    // bytes is 99, not 100.
    return int(std::min(100.0 * double(used) / double(quotaBytes), 100000.0));
}

QString ByteText(quint64 bytes)
{
    static constexpr std::array units{&Msgs::UnitBytes, &Msgs::UnitKiB, &Msgs::UnitMiB, &Msgs::UnitGiB, &Msgs::UnitTiB};
    double value = double(bytes);
    size_t unit = 0;
    for (; value >= 1024 && unit + 1 < units.size(); ++unit)
        value /= 1024;
    // About three significant digits: 1536 bytes becomes 1.5 and prints as 1.50, 12.34 as 12.3,
    // 456.7 as 457.
    const int decimals = unit == 0 || value >= 100 ? 0 : value >= 10 ? 1 : 2;
    return QStringLiteral("%1 %2").arg(QString::number(value, 'f', decimals), Msg(*units[unit]));
}

QString UsageText(quint64 used, const UsageSettings &settings)
{
    if (settings.quotaBytes == 0)
        return ByteText(used);
    return Msg(Msgs::UsageOfQuota)
        .arg(ByteText(used), ByteText(settings.quotaBytes))
        .arg(QuotaPercent(used, settings.quotaBytes));
}
