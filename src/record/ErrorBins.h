#pragma once

#include "linedata/HistoryRows.h"

#include <QVector>
#include <array>
#include <optional>

// The line's figures over one interval of wall-clock time aligned to UTC (a quarter of an hour
// or a day), as the ADSL line MIB keeps its interval counters.
struct ErrorBin {
    static constexpr qint64 QuarterSeconds = 15 * 60;
    static constexpr qint64 DaySeconds = 24 * 60 * 60;

    qint64 start = 0;   // UTC seconds, a multiple of the bin's length
    qint64 seconds = 0; // the bin's length
    // Sums of the counters' growth over the sample intervals that end in the bin, per counter
    // of LineSample (direction, path, LOS, SEF, ES, SES); empty where no interval had the figure.
    std::array<std::optional<qint64>, LineSample::CounterCount> counts{};
    // Sample intervals ending in the bin with at least one CRC in either direction: the errored
    // count of a firmware that does not count errored seconds.
    int erroredIntervals = 0;
    int intervals = 0; // sample intervals ending in the bin
    int resyncs = 0;
    qint64 coveredSeconds = 0; // of the bin, within sample intervals
    qint64 downSeconds = 0;    // of those, not in showtime
    // Over the bin's samples in showtime.
    struct Span {
        std::optional<int> min, max;
        std::optional<double> average;
    };
    Span dsMargin, usMargin, dsRate, usRate, dsAttainable, dsAttenuation, usAttenuation;

    // Every second of the bin lies in a sample interval: nothing is missing.
    bool Valid() const { return coveredSeconds >= seconds; }
    qint64 End() const { return start + seconds; }
    // A counter of both paths of a direction added; empty when neither path has it.
    std::optional<qint64> PathSum(LineSample::Counter interleaved, LineSample::Counter fast) const
    {
        if (!counts[interleaved] && !counts[fast])
            return std::nullopt;
        return counts[interleaved].value_or(0) + counts[fast].value_or(0);
    }
};

// Puts samples and resyncs, in time order, into bins of binSeconds from..to (UTC seconds, from
// included, to excluded; from and to rounded down to the bin's length). A sample interval is
// the time from one sample to the next (none across a gap); its counts go to the bin holding its
// last second, its seconds to the bins it spans. The first sample opens no interval: feed it the
// samples from a little before from so that the first bin can be whole.
class ErrorBinner final : public RangeVisitor {
public:
    static constexpr int SpanCount = 7;
    ErrorBinner(qint64 from, qint64 to, qint64 binSeconds);
    void Sample(const SampleRow &row) override;
    void Resync(const ResyncEvent &event) override;
    // The bins from..to, every one of them (an empty bin is invalid), averages worked out.
    QVector<ErrorBin> Bins() const;
    // Moves the range on, as many bins as it keeps, so that time falls in its last bin.
    void SlideTo(qint64 time);

private:
    ErrorBin *binAt(qint64 time);
    void addInterval(qint64 begin, qint64 end, bool down);

    struct Sums {
        qint64 count = 0;
        double total = 0;
    };
    qint64 m_from, m_to, m_seconds;
    QVector<ErrorBin> m_bins;
    QVector<std::array<Sums, SpanCount>> m_sums; // per bin, per Span in the order of ErrorBin's
    std::optional<qint64> m_lastTime;
};

// Quarter-hour bins gathered in bars of barSeconds (a multiple of a quarter of an hour): a bar
// is valid when all its quarters are there and valid.
QVector<ErrorBar> BarsOf(const QVector<ErrorBin> &quarterBins, qint64 barSeconds);

// The bins of a range held in memory.
QVector<ErrorBin> BinsOf(const HistoryRange &range, qint64 from, qint64 to, qint64 binSeconds);
