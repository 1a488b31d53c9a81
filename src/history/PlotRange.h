#pragma once

#include <QtGlobal>

// The time range the History page shows: the last hours or days up to now, or a range the user
// set. Times are UTC seconds, both ends included.
class PlotRange {
public:
    enum class Span { Hours6, Hours24, Days7, Days30, Custom };

    PlotRange() = default;
    static PlotRange Last(Span span);
    static PlotRange Between(qint64 from, qint64 to); // swapped when to < from

    Span Kind() const { return m_span; }
    qint64 From(qint64 now) const;
    qint64 To(qint64 now) const;
    // A new sample (stored at now) falls inside: the page has to read again.
    bool IncludesNow(qint64 now) const;

    static qint64 SpanSeconds(Span span); // 0 for Custom

private:
    Span m_span = Span::Hours24;
    qint64 m_from = 0, m_to = 0; // Custom only
};
