#pragma once

#include "ColumnReduction.h"
#include "RangeSummary.h"

// What the History page shows of a range, made in one pass over it: the pixel columns of the
// plots and the summary under them.
class PlotData final : public RangeVisitor {
public:
    PlotData(qint64 from, qint64 to, int columns) : m_columns(from, to, columns), m_summary(from, to) {}

    void Sample(const SampleRow &row) override
    {
        m_columns.Sample(row);
        m_summary.Sample(row);
    }
    void Resync(const ResyncEvent &event) override
    {
        m_columns.Resync(event);
        m_summary.Resync(event);
    }

    ReducedRange Columns() const { return m_columns.Result(); }
    RangeSummary Summary() const { return m_summary.Result(); }

private:
    ColumnReducer m_columns;
    RangeSummarizer m_summary;
};
