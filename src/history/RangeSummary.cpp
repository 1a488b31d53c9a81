/*
 * Folds the samples and resyncs of a range into its figures in one pass, then words them for the
 * page. SummarizeRange has VisitRange feed a RangeSummarizer, and Result completes the figures
 * that need a total. A sample is weighed against the one before it, so the interval between two
 * samples is the unit of both coverage and the CRC sums. Input has to arrive in time order: an
 * earlier sample after a later one would subtract from those sums.
 */
#include "RangeSummary.h"

#include "i18n/Translator.h"
#include "linedata/FigureText.h"

#include <QDateTime>
#include <QLocale>
#include <QRegularExpression>
#include <algorithm>
#include <utility>

namespace {

constexpr qint64 Hour = 3600;

// Rounds down before 0 too, where plain division would round towards 0: -1 gives -((1 + 3599) /
// 3600) * 3600 = -3600.
qint64 hourOf(qint64 time)
{
    return time >= 0 ? time / Hour * Hour : -((-time + Hour - 1) / Hour) * Hour;
}

std::optional<qint64> crcOf(const SampleRow &row)
{
    const std::optional<qint64> ds = row.ErrorDelta(true, SampleRow::Error::Crc),
                                us = row.ErrorDelta(false, SampleRow::Error::Crc);
    // One direction's delta is enough, the other then adds 0. With both missing the interval has
    // no CRC figure, which is not the same as 0 errors.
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
    // An empty range gives 0 instead of a division by zero. The result is rounded down: 3599 of
    // 3600 seconds show as 99.
    if (rangeSeconds <= 0)
        return 0;
    return int(std::clamp<qint64>(coveredSeconds * 100 / rangeSeconds, 0, 100));
}

RangeSummarizer::RangeSummarizer(qint64 from, qint64 to)
{
    m_summary.from = from;
    // A to before from becomes an empty range at from, so rangeSeconds is never negative.
    m_summary.to = std::max(to, from);
    m_summary.rangeSeconds = m_summary.to - m_summary.from;
}

void RangeSummarizer::Resync(const ResyncEvent &event)
{
    if (event.time >= m_summary.from && event.time <= m_summary.to)
        ++m_summary.resyncs;
    // A resync at or before the last sample's time leaves the running sync alone; a later one
    // stays pending until a sample takes it.
    m_resynced = m_resynced || !m_havePrevious || event.time > m_previousTime;
}

void RangeSummarizer::Sample(const SampleRow &row)
{
    const qint64 t = row.sample.time;
    if (t < m_summary.from || t > m_summary.to)
        return;
    const bool down = row.sample.dsRateKbps && *row.sample.dsRateKbps <= 0;
    // A down sample skips the exchange and leaves m_resynced set; the next sample that is not down
    // then merely resets an already empty m_syncStart.
    if (down || std::exchange(m_resynced, false))
        m_syncStart.reset();
    if (!down) {
        if (!m_syncStart)
            m_syncStart = t;
        // With samples at 100, 160 and 220 and a resync at 200, the first sync lasts 60 s and the
        // next starts at 220. Of equal stretches the earliest stays.
        if (!m_summary.longestSyncSeconds || t - *m_syncStart > *m_summary.longestSyncSeconds) {
            m_summary.longestSyncSeconds = t - *m_syncStart;
            m_summary.longestSyncStart = *m_syncStart;
        }
    }

    if (const std::optional<int> margin = row.sample.dsMarginTenths;
        margin && (!m_summary.minDsMarginTenths || *margin < *m_summary.minDsMarginTenths)) {
        m_summary.minDsMarginTenths = margin;
        m_summary.minDsMarginTime = t;
    }

    // After a gap nothing is added, but m_previousTime still moves on, so the next interval no
    // longer joins the end of m_hour and marks it broken.
    if (m_havePrevious && !row.afterGap) {
        m_summary.coveredSeconds += t - m_previousTime;
        crcInterval(m_previousTime, t, crcOf(row));
    }
    m_previousTime = t;
    m_havePrevious = true;
}

bool RangeSummarizer::CrcHour::Full() const
{
    // The first interval may begin before the hour: intervals that run from 3590 to 7190 span 3600
    // s and make the hour 3600 full.
    return !broken && to - from >= Hour;
}

void RangeSummarizer::crcInterval(qint64 from, qint64 to, std::optional<qint64> crc)
{
    if (crc) {
        m_crcTotal += *crc;
        m_summary.crcSeconds += to - from;
    }
    // to - 1 puts an interval that ends on the hour into the hour it closes: 7200 gives 3600, 7201
    // gives 7200.
    const qint64 hour = hourOf(to - 1);
    if (!m_hour || m_hour->start != hour) {
        if (m_hour)
            takeHour(*m_hour, m_summary);
        m_hour = CrcHour{.start = hour, .count = 0, .from = from, .to = from, .broken = false};
    }
    m_hour->broken = m_hour->broken || !crc || from != m_hour->to;
    m_hour->count += crc.value_or(0);
    m_hour->to = to;
}

void RangeSummarizer::takeHour(const CrcHour &hour, RangeSummary &summary)
{
    if (hour.Full() && (!summary.crcWorstHour || hour.count > *summary.crcWorstHour)) {
        summary.crcWorstHour = hour.count;
        summary.crcWorstHourStart = hour.start;
    }
}

RangeSummary RangeSummarizer::Result() const
{
    RangeSummary summary = m_summary;
    // 30 errors in 1800 s give a mean of 60 per hour.
    if (summary.crcSeconds > 0)
        summary.crcPerHourMean = double(m_crcTotal) * Hour / double(summary.crcSeconds);
    // The hour still open is judged on the copy, so samples may go on arriving after a call of
    // Result.
    if (m_hour)
        takeHour(*m_hour, summary);
    return summary;
}

RangeSummary SummarizeRange(const HistoryRange &range)
{
    RangeSummarizer summarizer(range.from, range.to);
    VisitRange(range, summarizer);
    return summarizer.Result();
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
    if (summary.crcPerHourMean) {
        const QString mean = QString::number(*summary.crcPerHourMean, 'f', 1),
                      measured = DurationText(summary.crcSeconds);
        crc = summary.crcWorstHour ? Msg(Msgs::HistoryCrcMeanWorst)
                                         .arg(mean, measured, QString::number(*summary.crcWorstHour),
                                              MomentText(summary.crcWorstHourStart))
                                   : Msg(Msgs::HistoryCrcMeanNoFullHour).arg(mean, measured);
    }
    texts << Msg(Msgs::HistoryCrcPerHour).arg(crc);
    texts << Msg(Msgs::HistoryCoverage)
                 .arg(DurationText(summary.coveredSeconds), DurationText(summary.rangeSeconds))
                 .arg(summary.CoveredPercent());
    return texts;
}
