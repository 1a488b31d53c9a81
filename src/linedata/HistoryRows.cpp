/*
 * Merges a range's two time-ordered lists into one sequence of visitor calls in a single pass.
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
    // Resyncs after the last sample, or all when there are no samples.
    for (; r < range.resyncs.size(); ++r)
        visitor.Resync(range.resyncs[r]);
}
