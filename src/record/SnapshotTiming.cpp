#include "SnapshotTiming.h"

#include <utility>

std::optional<ToneSnapshot::Reason> SnapshotTiming::Sample(qint64 now, bool showtime)
{
    if (!showtime) {
        if (m_next != ToneSnapshot::Reason::Start) // a start not yet seen in showtime stays one
            m_next = ToneSnapshot::Reason::Resync;
        return std::nullopt;
    }
    if (m_next)
        return std::exchange(m_next, std::nullopt);
    // A clock set back starts the hour again.
    if (!m_last || now - *m_last >= HourSeconds || now < *m_last)
        return ToneSnapshot::Reason::Hourly;
    return std::nullopt;
}
