/*
 * Condenses a time-ordered run of line samples and resyncs into one summary per pixel column, so
 * that a plot needs no raw rows. Sample and Resync find the column through ColumnOf and update it
 * in place, while error deltas go into a table of whole hours beside the columns. Result then
 * joins the two on a copy, giving each column the worst hour it touches. ReduceToColumns drives
 * the same reducer over a range held in memory.
 */
#include "ColumnReduction.h"

#include <algorithm>

namespace {

constexpr qint64 Hour = 3600;

// Start of the hour that holds time, rounding down below zero too, where plain division would
// round up: -1 gives -3600, and -3600 stays -3600.
qint64 hourOf(qint64 time)
{
    return time >= 0 ? time / Hour * Hour : -((-time + Hour - 1) / Hour) * Hour;
}

std::optional<qint64> addTo(std::optional<qint64> sum, std::optional<qint64> value)
{
    // A missing delta leaves the sum alone, so an hour without figures stays empty and differs
    // from one that counted 0.
    if (!value)
        return sum;
    return sum.value_or(0) + *value;
}

std::optional<qint64> worse(std::optional<qint64> a, std::optional<qint64> b)
{
    if (!a)
        return b;
    if (!b)
        return a;
    return std::max(*a, *b);
}

} // namespace

std::optional<int> SeriesValue(const LineSample &sample, PlotSeries series)
{
    switch (series) {
    case PlotSeries::DsMargin:
        return sample.dsMarginTenths;
    case PlotSeries::UsMargin:
        return sample.usMarginTenths;
    case PlotSeries::DsAttenuation:
        return sample.dsAttenuationTenths;
    case PlotSeries::UsAttenuation:
        return sample.usAttenuationTenths;
    case PlotSeries::DsRate:
        return sample.dsRateKbps;
    case PlotSeries::UsRate:
        return sample.usRateKbps;
    }
    return std::nullopt;
}

qint64 ReducedRange::ColumnStart(int column) const
{
    // Rounded up: the first second whose ColumnOf is column.
    const qint64 length = to - from + 1, count = std::max(Count(), 1);
    // With from 0, to 9 and 4 columns the starts are 0, 3, 5 and 8. ColumnStart(4) gives 10, one
    // past to, which Result relies on for the end of the last column.
    return from + (qint64(column) * length + count - 1) / count;
}

int ReducedRange::ColumnOf(qint64 time) const
{
    if (time < from || time > to || columns.isEmpty())
        return -1;
    const qint64 length = to - from + 1;
    // Rounds down, the counterpart of ColumnStart: in a range of 10 seconds and 4 columns, second
    // 2 gives 8 / 10 = 0 and second 3 gives 12 / 10 = 1.
    return int((time - from) * Count() / length);
}

ColumnReducer::ColumnReducer(qint64 from, qint64 to, int columns)
{
    m_reduced.from = from;
    m_reduced.to = std::max(to, from);
    m_reduced.columns.resize(std::max(columns, 0));
    m_previousWithValue.fill(-1);
    if (m_reduced.columns.isEmpty())
        return;
    m_firstHour = hourOf(m_reduced.from);
    m_hours.resize(int((hourOf(m_reduced.to) - m_firstHour) / Hour + 1));
}

void ColumnReducer::Sample(const SampleRow &row)
{
    // Counted before the range check, so a sample left out still takes a number and breaks the
    // adjacency tested below.
    const qint64 index = m_samples++;
    const int c = m_reduced.ColumnOf(row.sample.time);
    if (c < 0)
        return;
    PlotColumn &column = m_reduced.columns[c];
    if (column.samples++ == 0)
        column.firstTime = row.sample.time;
    column.lastTime = row.sample.time;
    for (int s = 0; s < PlotSeriesCount; ++s) {
        const std::optional<int> value = SeriesValue(row.sample, PlotSeries(s));
        if (!value)
            continue;
        SeriesColumn &cell = column.series[s];
        if (!cell.present) {
            cell.present = true;
            cell.min = cell.max = cell.first = *value;
            // Set on the first value of the column only. If sample 4 has the figure, 5 lacks it
            // and 6 has it, 4 is not 6 - 1 and the line breaks. The test for >= 0 matters for
            // sample 0, where the marker -1 would otherwise equal index - 1.
            cell.joinsPrevious = m_previousWithValue[s] >= 0 && m_previousWithValue[s] == index - 1 && !row.afterGap;
        }
        cell.min = std::min(cell.min, *value);
        cell.max = std::max(cell.max, *value);
        cell.last = *value;
        m_previousWithValue[s] = index;
    }
    HourErrors &hour = m_hours[int((hourOf(row.sample.time) - m_firstHour) / Hour)];
    hour.dsCrc = addTo(hour.dsCrc, row.ErrorDelta(true, SampleRow::Error::Crc));
    hour.dsFec = addTo(hour.dsFec, row.ErrorDelta(true, SampleRow::Error::Fec));
    hour.usCrc = addTo(hour.usCrc, row.ErrorDelta(false, SampleRow::Error::Crc));
    hour.usFec = addTo(hour.usFec, row.ErrorDelta(false, SampleRow::Error::Fec));
}

void ColumnReducer::Resync(const ResyncEvent &event)
{
    const int c = m_reduced.ColumnOf(event.time);
    if (c < 0)
        return;
    PlotColumn &column = m_reduced.columns[c];
    if (column.resyncs++ == 0)
        column.resyncTime = event.time;
}

ReducedRange ColumnReducer::Result() const
{
    ReducedRange reduced = m_reduced;
    for (int c = 0; c < reduced.Count(); ++c) {
        ErrorColumn &errors = reduced.columns[c].errors;
        const qint64 start = reduced.ColumnStart(c), end = reduced.ColumnStart(c + 1) - 1;
        errors.hour = hourOf(start);
        // A column from 10:50 to 12:10 looks at the hours 10, 11 and 12 and keeps the highest
        // count of each kind.
        for (qint64 h = hourOf(start); h <= hourOf(std::max(start, end)); h += Hour) {
            const HourErrors &hour = m_hours[int((h - m_firstHour) / Hour)];
            errors.dsCrc = worse(errors.dsCrc, hour.dsCrc);
            errors.dsFec = worse(errors.dsFec, hour.dsFec);
            errors.usCrc = worse(errors.usCrc, hour.usCrc);
            errors.usFec = worse(errors.usFec, hour.usFec);
        }
    }
    return reduced;
}

ReducedRange ReduceToColumns(const HistoryRange &range, int columns)
{
    ColumnReducer reducer(range.from, range.to, columns);
    VisitRange(range, reducer);
    return reducer.Result();
}
