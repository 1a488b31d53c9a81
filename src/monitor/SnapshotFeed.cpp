/*
 * Turns a per-tone reading into a snapshot, notes its time for the timing at once and hands the
 * write to the keeper, whose answer comes back as Stored or as a reported line.
 */
#include "SnapshotFeed.h"

#include "i18n/Translator.h"

void SnapshotFeed::Take(ToneSnapshot::Reason reason, const ToneReading &reading, const LineSample &sample, qint64 now,
                        const QString &path, int keepDays)
{
    m_timing.Taken(now);
    ToneSnapshot snapshot;
    snapshot.time = now;
    snapshot.reason = reason;
    if (sample.showtime == true) {
        snapshot.dsRateKbps = sample.dsRateKbps;
        snapshot.usRateKbps = sample.usRateKbps;
        snapshot.dsMarginTenths = sample.dsMarginTenths;
        snapshot.usMarginTenths = sample.usMarginTenths;
    }
    snapshot.tones = reading;
    m_keeper.Write(
        path,
        [snapshot, keepDays](SnapshotStore &store) {
            // Newest is asked before the insert, so the pruning limit is worked out from the
            // earlier snapshots; a failed insert deletes nothing.
            const std::optional<qint64> before = SnapshotPruneBefore(snapshot.time, keepDays, store.Newest());
            return store.Insert(snapshot) && (!before || store.DeleteBefore(*before));
        },
        [this, path, now](const QString &error) {
            if (error.isEmpty())
                emit Stored(now);
            else
                m_report(Msg(Msgs::SnapshotNotStored).arg(path, error));
        });
}
