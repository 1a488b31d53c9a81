#include "RangeSummary.h"

#include "i18n/Translator.h"

#include <QDateTime>
#include <QLocale>
#include <QRegularExpression>
#include <algorithm>

namespace {

constexpr qint64 Hour = 3600;

qint64 hourOf(qint64 time)
{
    return time >= 0 ? time / Hour * Hour : -((-time + Hour - 1) / Hour) * Hour;
}

std::optional<qint64> crcOf(const SampleRow &row)
{
    const std::optional<qint64> ds = row.ErrorDelta(true, SampleRow::Error::Crc),
                                us = row.ErrorDelta(false, SampleRow::Error::Crc);
    if (!ds && !us)
        return std::nullopt;
    return ds.value_or(0) + us.value_or(0);
}

QString tenthsText(int tenths)
{
    return QString::number(tenths / 10.0, 'f', 1);
}

} // namespace

int RangeSummary::CoveredPercent() const
{
    if (rangeSeconds <= 0)
        return 0;
    return int(std::clamp<qint64>(coveredSeconds * 100 / rangeSeconds, 0, 100));
}

RangeSummary SummarizeRange(const HistoryRange &range)
{
    RangeSummary summary;
    summary.from = range.from;
    summary.to = std::max(range.to, range.from);
    summary.rangeSeconds = summary.to - summary.from;
    for (const ResyncEvent &resync : range.resyncs)
        if (resync.time >= summary.from && resync.time <= summary.to)
            ++summary.resyncs;

    qint64 crcTotal = 0, crcSeconds = 0;
    qint64 worstHour = 0, worstCount = -1, hour = 0, hourCount = -1; // -1: no delta yet
    std::optional<qint64> syncStart;
    qint64 previousTime = 0;
    bool havePrevious = false;
    qsizetype nextResync = 0;
    for (const SampleRow &row : range.samples) {
        const qint64 t = row.sample.time;
        if (t < summary.from || t > summary.to)
            continue;
        // Resyncs since the previous sample: a new sync starts at this one.
        bool resynced = false;
        for (; nextResync < range.resyncs.size() && range.resyncs[nextResync].time <= t; ++nextResync)
            resynced = resynced || !havePrevious || range.resyncs[nextResync].time > previousTime;
        const bool down = row.sample.dsRateKbps && *row.sample.dsRateKbps <= 0;
        if (down || resynced)
            syncStart.reset();
        if (!down) {
            if (!syncStart)
                syncStart = t;
            if (!summary.longestSyncSeconds || t - *syncStart > *summary.longestSyncSeconds) {
                summary.longestSyncSeconds = t - *syncStart;
                summary.longestSyncStart = *syncStart;
            }
        }

        if (const std::optional<int> margin = row.sample.dsMarginTenths;
            margin && (!summary.minDsMarginTenths || *margin < *summary.minDsMarginTenths)) {
            summary.minDsMarginTenths = margin;
            summary.minDsMarginTime = t;
        }

        const std::optional<qint64> crc = crcOf(row);
        if (crc) {
            if (hourCount < 0 || hourOf(t) != hour) {
                hour = hourOf(t);
                hourCount = 0;
            }
            hourCount += *crc;
            if (hourCount > worstCount) {
                worstCount = hourCount;
                worstHour = hour;
            }
        }
        if (havePrevious && !row.afterGap) {
            summary.coveredSeconds += t - previousTime;
            if (crc) {
                crcTotal += *crc;
                crcSeconds += t - previousTime;
            }
        }
        previousTime = t;
        havePrevious = true;
    }
    if (crcSeconds > 0)
        summary.crcPerHourMean = double(crcTotal) * Hour / double(crcSeconds);
    if (worstCount >= 0) {
        summary.crcWorstHour = worstCount;
        summary.crcWorstHourStart = worstHour;
    }
    return summary;
}

QStringList SummaryTexts(const RangeSummary &summary)
{
    const QString none = Msg(Msgs::HistoryNoData);
    QStringList texts;
    texts << Msg(Msgs::HistoryResyncs).arg(summary.resyncs);
    texts << Msg(Msgs::HistoryLongestSync)
                 .arg(summary.longestSyncSeconds ? DurationText(*summary.longestSyncSeconds) : none);
    texts << Msg(Msgs::HistoryMinMargin)
                 .arg(summary.minDsMarginTenths
                          ? Msg(Msgs::HistoryMarginAt)
                                .arg(tenthsText(*summary.minDsMarginTenths), MomentText(summary.minDsMarginTime))
                          : none);
    QString crc = none;
    if (summary.crcPerHourMean && summary.crcWorstHour)
        crc = Msg(Msgs::HistoryCrcMeanWorst)
                  .arg(QString::number(*summary.crcPerHourMean, 'f', 1), QString::number(*summary.crcWorstHour),
                       MomentText(summary.crcWorstHourStart));
    else if (summary.crcWorstHour) // deltas only where the interval is unknown: no mean
        crc = Msg(Msgs::HistoryCrcMeanWorst)
                  .arg(QStringLiteral("?"), QString::number(*summary.crcWorstHour),
                       MomentText(summary.crcWorstHourStart));
    texts << Msg(Msgs::HistoryCrcPerHour).arg(crc);
    texts << Msg(Msgs::HistoryCoverage)
                 .arg(DurationText(summary.coveredSeconds), DurationText(summary.rangeSeconds))
                 .arg(summary.CoveredPercent());
    return texts;
}

QString DurationText(qint64 seconds)
{
    const qint64 minutes = std::max<qint64>(seconds, 0) / 60;
    const qint64 days = minutes / (24 * 60), hours = minutes / 60 % 24, rest = minutes % 60;
    QStringList parts;
    if (days > 0)
        parts << Msg(Msgs::HistoryDays).arg(days);
    if (hours > 0)
        parts << Msg(Msgs::HistoryHours).arg(hours);
    if (days == 0 && (rest > 0 || hours == 0))
        parts << Msg(Msgs::HistoryMinutes).arg(rest);
    return parts.join(QLatin1Char(' '));
}

QString DayMonthText(const QDate &date)
{
    // The regional short date without its year and the separator beside it.
    static const QRegularExpression year(QStringLiteral("[^dM]*y+[^dM]*"));
    QString format = QLocale().dateFormat(QLocale::ShortFormat);
    format.remove(year);
    return QLocale().toString(date, format.trimmed());
}

QString HourMinuteText(const QTime &time)
{
    return QLocale().toString(time, QLocale().timeFormat(QLocale::ShortFormat));
}

QString MomentText(qint64 time)
{
    const QDateTime moment = QDateTime::fromSecsSinceEpoch(time);
    return DayMonthText(moment.date()) + QLatin1Char(' ') + HourMinuteText(moment.time());
}
