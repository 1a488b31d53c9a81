#pragma once

#include "linedata/HistoryRows.h"

#include <QDateTime>
#include <QStringList>
#include <optional>

// What a range amounts to, as the History page writes it under its plots.
struct RangeSummary {
    qint64 from = 0, to = 0;
    int resyncs = 0;
    // The longest stretch the line was seen in sync: from the first sample of the range, or the
    // sample of a resync, to the last sample before the next resync or before a sample that shows
    // the line down (rate 0). Gaps without a resync count as sync. Empty without samples.
    std::optional<qint64> longestSyncSeconds;
    qint64 longestSyncStart = 0;

    std::optional<int> minDsMarginTenths;
    qint64 minDsMarginTime = 0; // the first sample of the minimum

    // CRC errors of both directions per hour of data: the mean over the intervals that have a CRC
    // delta (crcSeconds of them), and the worst full UTC hour: one whose intervals (those that end
    // in it, its start excluded, its end included) follow each other with CRC deltas for an hour.
    std::optional<double> crcPerHourMean;
    qint64 crcSeconds = 0;
    std::optional<qint64> crcWorstHour; // none without a full hour
    qint64 crcWorstHourStart = 0;

    // The intervals between consecutive samples (a sample after a gap ends none) against the range.
    qint64 coveredSeconds = 0;
    qint64 rangeSeconds = 0;
    int CoveredPercent() const;
};

// Sums up what it is given, in time order, for the range from..to; what lies outside is left out.
class RangeSummarizer final : public RangeVisitor {
public:
    RangeSummarizer(qint64 from, qint64 to);
    void Sample(const SampleRow &row) override;
    void Resync(const ResyncEvent &event) override;
    RangeSummary Result() const;

private:
    // The intervals of one UTC hour so far.
    struct CrcHour {
        qint64 start = 0, count = 0;
        qint64 from = 0, to = 0; // the first interval's start, the last one's end
        bool broken = false;     // a gap or an interval without a CRC delta
        bool Full() const;
    };
    void crcInterval(qint64 from, qint64 to, std::optional<qint64> crc);
    static void takeHour(const CrcHour &hour, RangeSummary &summary);

    RangeSummary m_summary;
    qint64 m_crcTotal = 0;
    std::optional<CrcHour> m_hour;
    std::optional<qint64> m_syncStart;
    qint64 m_previousTime = 0; // of the last sample in the range
    bool m_havePrevious = false;
    bool m_resynced = false; // since that sample: a new sync starts at the next one
};

// The same over a range in memory, from range.from to range.to.
RangeSummary SummarizeRange(const HistoryRange &range);

// The summary as the page shows it, one entry per figure, in the present language:
// resyncs, longest sync, minimum DS margin, CRC per hour, coverage.
QStringList SummaryTexts(const RangeSummary &summary);
