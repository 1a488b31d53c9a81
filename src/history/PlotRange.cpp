/*
 * Resolves the range a page shows into two ends. A fixed span is kept as a length and measured
 * back from the now the caller passes, so it moves along with time; a custom range keeps its own
 * ends and ignores now.
 */
#include "PlotRange.h"

#include <utility>

PlotRange PlotRange::Last(Span span)
{
    PlotRange range;
    range.m_span = span;
    return range;
}

PlotRange PlotRange::Between(qint64 from, qint64 to)
{
    PlotRange range;
    range.m_span = Span::Custom;
    if (to < from)
        std::swap(from, to);
    range.m_from = from;
    range.m_to = to;
    return range;
}

qint64 PlotRange::SpanSeconds(Span span)
{
    constexpr qint64 hour = 3600, day = 24 * hour;
    switch (span) {
    case Span::Hours6:
        return 6 * hour;
    case Span::Hours24:
        return day;
    case Span::Days7:
        return 7 * day;
    case Span::Days30:
        return 30 * day;
    case Span::Custom:
        break;
    }
    return 0;
}

qint64 PlotRange::From(qint64 now) const
{
    return m_span == Span::Custom ? m_from : now - SpanSeconds(m_span);
}

qint64 PlotRange::To(qint64 now) const
{
    return m_span == Span::Custom ? m_to : now;
}

bool PlotRange::IncludesNow(qint64 now) const
{
    // True at any time for a fixed span, which ends at now; a custom range qualifies only while
    // now lies between its ends.
    return From(now) <= now && now <= To(now);
}
