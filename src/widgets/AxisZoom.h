#pragma once

#include <QtGlobal>

// The part of an axis a chart shows (seconds of a time axis, tones of a tone axis): the whole
// span, or a view into it zoomed by a dragged stretch or the wheel and panned. The view stays
// inside the span and at least minimumWidth wide; both ends are included.
class AxisZoom {
public:
    explicit AxisZoom(qint64 minimumWidth = 1);

    // A new whole span. A view kept where the span only moved on (the same width, overlapping):
    // one that ended at the span's end follows it, another is moved back inside; otherwise the
    // whole span is shown.
    void SetSpan(qint64 from, qint64 to);

    qint64 SpanFrom() const { return m_spanFrom; }
    qint64 SpanTo() const { return m_spanTo; }
    qint64 From() const { return m_from; } // of the view
    qint64 To() const { return m_to; }
    bool IsZoomed() const { return m_from != m_spanFrom || m_to != m_spanTo; }

    // Each returns whether the view changed.
    bool ZoomTo(qint64 from, qint64 to);       // a dragged stretch, in either direction
    bool ZoomAt(qint64 anchor, double factor); // below 1 in, above 1 out; anchor keeps its place
    bool Pan(qint64 by);                       // later for by > 0
    bool Reset();                              // the whole span

private:
    bool show(qint64 from, qint64 to); // clamped into the span, widened to the minimum

    qint64 m_minimumWidth;
    qint64 m_spanFrom = 0, m_spanTo = 0, m_from = 0, m_to = 0;
};
