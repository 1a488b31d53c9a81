/*
 * Keeps a view inside a span of whole numbers, with both ends of each counted in. ZoomTo, ZoomAt
 * and a view kept by SetSpan end in show, which fits the wanted range to the minimum width and the
 * span; Pan and Reset set ends that already fit.
 */
#include "AxisZoom.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace {

// Far beyond any axis shown, and room for the sums below.
constexpr qint64 Limit = qint64(1) << 60;

} // namespace

AxisZoom::AxisZoom(qint64 minimumWidth) : m_minimumWidth(std::max<qint64>(minimumWidth, 1)) {}

void AxisZoom::SetSpan(qint64 from, qint64 to)
{
    if (to < from)
        std::swap(from, to);
    from = std::clamp(from, -Limit, Limit);
    to = std::clamp(to, -Limit, Limit);
    // Read before the span's ends are replaced, since IsZoomed compares the view with them.
    const bool zoomed = IsZoomed();
    const bool moved = to - from == m_spanTo - m_spanFrom && from <= m_to && m_from <= to;
    const bool atEnd = m_to == m_spanTo;
    const qint64 shift = to - m_spanTo;
    m_spanFrom = from;
    m_spanTo = to;
    if (!zoomed || !moved) {
        Reset();
        return;
    }
    const qint64 width = m_to - m_from;
    if (atEnd)
        show(m_from + shift, m_from + shift + width);
    else
        show(m_from, m_to);
}

bool AxisZoom::show(qint64 from, qint64 to)
{
    const qint64 spanWidth = m_spanTo - m_spanFrom;
    // A range from a to b holds b - a + 1 values, hence the minus one; a span narrower than the
    // minimum lowers it to its own width. With minimum 10 in 0 to 100, 50 to 52 becomes 47 to 56.
    qint64 width = std::clamp(to - from, std::min(m_minimumWidth - 1, spanWidth), spanWidth);
    // Widened about the middle, then moved back inside the span.
    qint64 start = from + (to - from) / 2 - width / 2;
    start = std::clamp(start, m_spanFrom, m_spanTo - width);
    const bool changed = start != m_from || start + width != m_to;
    m_from = start;
    m_to = start + width;
    return changed;
}

bool AxisZoom::ZoomTo(qint64 from, qint64 to)
{
    if (to < from)
        std::swap(from, to);
    return show(std::clamp(from, -Limit, Limit), std::clamp(to, -Limit, Limit));
}

bool AxisZoom::ZoomAt(qint64 anchor, double factor)
{
    // Written as a negation so that NaN is refused too.
    if (!(factor > 0) || !std::isfinite(factor))
        return false;
    anchor = std::clamp(anchor, m_from, m_to);
    const double before = double(anchor - m_from), after = double(m_to - anchor);
    const double spanWidth = double(m_spanTo - m_spanFrom);
    // Capped at the span's width before rounding, so a huge factor can't overflow the integer.
    const auto scaled = [&](double part) { return qint64(std::llround(std::min(part * factor, spanWidth))); };
    const qint64 from = anchor - scaled(before), to = anchor + scaled(after);
    if (to - from < m_minimumWidth - 1) {
        // As narrow as allowed, with the anchor where it was in the view.
        const double share = m_to > m_from ? before / double(m_to - m_from) : 0.5;
        // In a view of 0 to 100 with minimum 21, anchor 25 and factor 0.1 give 20 to 40: the
        // anchor stays a quarter in.
        const qint64 left = qint64(std::llround(share * double(m_minimumWidth - 1)));
        return show(anchor - left, anchor - left + m_minimumWidth - 1);
    }
    return show(from, to);
}

bool AxisZoom::Pan(qint64 by)
{
    const qint64 width = m_to - m_from;
    // The step is bounded first so that the sum can't overflow.
    const qint64 start = std::clamp(m_from + std::clamp(by, -2 * Limit, 2 * Limit), m_spanFrom, m_spanTo - width);
    if (start == m_from)
        return false;
    m_from = start;
    m_to = start + width;
    return true;
}

bool AxisZoom::Reset()
{
    const bool changed = IsZoomed();
    m_from = m_spanFrom;
    m_to = m_spanTo;
    return changed;
}
