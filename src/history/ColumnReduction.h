#pragma once

#include "linedata/HistoryRows.h"

#include <QVector>
#include <array>
#include <optional>

// The line figures the History page draws as lines: decibels in tenths, rates in kbit/s.
enum class PlotSeries { DsMargin, UsMargin, DsAttenuation, UsAttenuation, DsRate, UsRate };
inline constexpr int PlotSeriesCount = 6;
std::optional<int> SeriesValue(const LineSample &sample, PlotSeries series);

// One series within one pixel column: the extremes keep a short dip visible; first and last
// join the column to its neighbours.
struct SeriesColumn {
    bool present = false; // some sample of the column has the figure
    int min = 0, max = 0, first = 0, last = 0;
    // A line runs from the series' previous present column (last) to this one (first): the two
    // samples follow each other, the later one is not the first after a gap, and both have the
    // figure.
    bool joinsPrevious = false;
};

// Errors of one pixel column, per hour: the worst of the hours the column touches (hours are
// whole UTC hours; an hour holds the intervals that end in it). Empty where no interval has the
// figure.
struct ErrorColumn {
    std::optional<qint64> dsCrc, dsFec, usCrc, usFec;
    qint64 hour = 0; // start of the hour the column starts in
};

struct PlotColumn {
    int samples = 0;
    qint64 firstTime = 0, lastTime = 0; // of the column's samples
    std::array<SeriesColumn, PlotSeriesCount> series{};
    ErrorColumn errors;
    int resyncs = 0;
    qint64 resyncTime = 0; // the column's first resync
};

// A range reduced to the pixel columns of a plot. Column c covers the seconds
// [ColumnStart(c), ColumnStart(c + 1)).
struct ReducedRange {
    qint64 from = 0, to = 0;
    QVector<PlotColumn> columns;

    int Count() const { return int(columns.size()); }
    qint64 ColumnStart(int column) const;
    int ColumnOf(qint64 time) const; // -1 outside [from, to]
};

// Reduces what it is given, in time order, to the pixel columns of the range from..to; what lies
// outside is left out. Holds the columns and an hour table, never the samples.
class ColumnReducer final : public RangeVisitor {
public:
    ColumnReducer(qint64 from, qint64 to, int columns);
    void Sample(const SampleRow &row) override;
    void Resync(const ResyncEvent &event) override;
    ReducedRange Result() const;

private:
    struct HourErrors {
        std::optional<qint64> dsCrc, dsFec, usCrc, usFec;
    };

    ReducedRange m_reduced;
    // Errors per whole hour first: a column shows the worst hour it touches.
    qint64 m_firstHour = 0;
    QVector<HourErrors> m_hours;
    qint64 m_samples = 0;                                    // given so far, in the range or not
    std::array<qint64, PlotSeriesCount> m_previousWithValue; // the last sample with the figure, -1: none
};

// The same over a range in memory, from range.from to range.to.
ReducedRange ReduceToColumns(const HistoryRange &range, int columns);
