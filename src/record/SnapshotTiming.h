#pragma once

#include "ToneSnapshot.h"

#include <optional>

// When the line's tones are kept as a snapshot: at the first reading in showtime after the
// monitor started or after showtime returned, then hourly while the line stays up.
// The time before which snapshots go once one is taken at now, kept keepDays (at least one);
// none while the newest one stored is older than that too: the clock jumped ahead, or the
// monitor was away for long, and the record is not thrown away on that.
std::optional<qint64> SnapshotPruneBefore(qint64 now, int keepDays, std::optional<qint64> newestStored);

class SnapshotTiming final {
public:
    static constexpr qint64 HourSeconds = 60 * 60;

    // A sample of the line at now (UTC seconds): the reason to take a snapshot now, if any.
    std::optional<ToneSnapshot::Reason> Sample(qint64 now, bool showtime);
    // The line trained again between two samples (a resync the sampler found).
    void Resync() { m_next = ToneSnapshot::Reason::Resync; }
    // A snapshot was taken at now: the hour counts from it. One that could not be read is not.
    void Taken(qint64 now) { m_last = now; }

private:
    std::optional<ToneSnapshot::Reason> m_next = ToneSnapshot::Reason::Start; // at the next showtime
    std::optional<qint64> m_last;
};
