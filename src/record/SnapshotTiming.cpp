#include "SnapshotTiming.h"

#include <algorithm>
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

std::optional<qint64> SnapshotPruneBefore(qint64 now, int keepDays, std::optional<qint64> newestStored)
{
    const qint64 before = now - qint64(std::max(keepDays, 1)) * 24 * 60 * 60;
    if (newestStored && *newestStored < before)
        return std::nullopt;
    return before;
}
