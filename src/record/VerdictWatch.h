#pragma once

#include "ErrorBins.h"
#include "LineVerdict.h"

#include <algorithm>

// The verdict of the last 24 hours, kept up to date from the samples as they are stored: the
// tray's tooltip shows it. Holds a day of quarter-hour bins, no samples.
class VerdictWatch final : public RangeVisitor {
public:
    static constexpr qint64 WindowSeconds = ErrorBin::DaySeconds;

    void Sample(const SampleRow &row) override;
    void Resync(const ResyncEvent &event) override;
    // The verdict of the window; empty before the first sample.
    std::optional<Verdict> Current(int utcOffsetSeconds) const;
    // "Line, 24 h: marginal (DS margin under 6 dB ...)"; empty before the first sample.
    QString Line(int utcOffsetSeconds) const { return LineOf(Current(utcOffsetSeconds)); }
    static QString LineOf(const std::optional<Verdict> &verdict);

private:
    ErrorBinner m_bins{0, WindowSeconds, ErrorBin::QuarterSeconds};
    bool m_started = false;
};

// The verdict of a range read for the History page, a visitor of its rows: the level and the
// reasons, and its error bars. Its range is from..to, UTC seconds, both included, of which the last
// MaxDays count (the bins of a longer range would take much memory); utcOffsetSeconds places the
// hours. The verdict is of the whole quarter hours; the bars show the last one cut by to too.
class RangeVerdict final : public RangeNote {
public:
    static constexpr qint64 MaxDays = 400;

    RangeVerdict(qint64 from, qint64 to, int utcOffsetSeconds)
        : m_bins(std::max(from, to - MaxDays * ErrorBin::DaySeconds), to + 1, ErrorBin::QuarterSeconds),
          m_tail(to + 1, to + 1 + ErrorBin::QuarterSeconds, ErrorBin::QuarterSeconds), m_to(to),
          m_utcOffset(utcOffsetSeconds)
    {
    }
    void Sample(const SampleRow &row) override
    {
        m_bins.Sample(row);
        m_tail.Sample(row);
    }
    void Resync(const ResyncEvent &event) override
    {
        m_bins.Resync(event);
        m_tail.Resync(event);
    }
    QString Text() const override;
    QVector<ErrorBar> Bars(qint64 barSeconds) const override;

private:
    ErrorBinner m_bins;
    ErrorBinner m_tail; // the quarter hour holding to, when to cuts it
    qint64 m_to;
    int m_utcOffset;
};

// "marginal: DS margin under ...; rate ..." of a verdict: its level and its reasons.
QString VerdictText(const Verdict &verdict);
