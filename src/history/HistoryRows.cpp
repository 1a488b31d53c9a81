/*
 * Merges a range's two time-ordered lists into one sequence for a visitor, and formats optional
 * figures with "?" for a missing one.
 */
#include "HistoryRows.h"

void VisitRange(const HistoryRange &range, RangeVisitor &visitor)
{
    qsizetype r = 0;
    for (const SampleRow &row : range.samples) {
        for (; r < range.resyncs.size() && range.resyncs[r].time <= row.sample.time; ++r)
            visitor.Resync(range.resyncs[r]);
        visitor.Sample(row);
    }
    // Resyncs later than the last sample, or the whole list when the range has no sample.
    for (; r < range.resyncs.size(); ++r)
        visitor.Resync(range.resyncs[r]);
}

QString FigureText(const std::optional<int> &value)
{
    return value ? QString::number(*value) : QStringLiteral("?");
}

QString DecibelText(const std::optional<int> &tenths)
{
    return tenths ? QString::number(*tenths / 10.0, 'f', 1) : QStringLiteral("?");
}
