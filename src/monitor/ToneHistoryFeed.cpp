/*
 * Answers the view's questions by giving the controller two callbacks: work on the snapshot store
 * and the answer to call after it. Where the work has a result, both hold it through a shared_ptr,
 * because the method may have returned before either runs. Those answers ignore the error text, so
 * after a failed read the caller gets what was filled in by then, such as an empty list or no
 * snapshot.
 */
#include "ToneHistoryFeed.h"

#include "Controller.h"
#include "record/ToneChanges.h"

#include <limits>
#include <memory>

namespace {

constexpr qint64 Earliest = std::numeric_limits<qint64>::min(), Latest = std::numeric_limits<qint64>::max();

// Passes on time and tones only; none stays none.
std::optional<ToneHistory::Snapshot> shown(const std::optional<ToneSnapshot> &snapshot)
{
    return snapshot ? std::optional<ToneHistory::Snapshot>({snapshot->time, snapshot->tones}) : std::nullopt;
}

} // namespace

void ToneHistoryFeed::Take(Error done)
{
    // A refused snapshot is answered at once, before Take returns.
    const QString error = m_controller.TakeSnapshot();
    if (!error.isEmpty()) {
        done(error);
        return;
    }
    // Answered after the write: the snapshots' work is done in order.
    m_controller.ReadSnapshots([](SnapshotStore &) { return true; }, std::move(done));
}

void ToneHistoryFeed::List(std::function<void(const QVector<Entry> &entries)> done)
{
    auto entries = std::make_shared<QVector<Entry>>();
    m_controller.ReadSnapshots(
        [entries](SnapshotStore &store) {
            const QVector<SnapshotHead> heads = store.Heads(Earliest, Latest);
            const std::optional<qsizetype> best = BestSnapshot(heads);
            // With no best, at == best is false for each entry, since a number never equals an
            // empty optional.
            for (qsizetype at = 0; at < heads.size(); ++at)
                entries->append({heads[at].time, heads[at].dsRateKbps, at == best});
            return true;
        },
        [entries, done = std::move(done)](const QString &) { done(*entries); });
}

void ToneHistoryFeed::Read(qint64 time, std::function<void(const std::optional<Snapshot> &snapshot)> done)
{
    auto snapshot = std::make_shared<std::optional<ToneSnapshot>>();
    m_controller.ReadSnapshots(
        [snapshot, time](SnapshotStore &store) {
            *snapshot = store.At(time);
            return true;
        },
        [snapshot, done = std::move(done)](const QString &) { done(shown(*snapshot)); });
}

void ToneHistoryFeed::ReadBest(std::function<void(const std::optional<Snapshot> &snapshot)> done)
{
    auto snapshot = std::make_shared<std::optional<ToneSnapshot>>();
    m_controller.ReadSnapshots(
        [snapshot](SnapshotStore &store) {
            const QVector<SnapshotHead> heads = store.Heads(Earliest, Latest);
            // Chosen from the heads, so only the winner is read with its tones.
            if (const std::optional<qsizetype> best = BestSnapshot(heads))
                *snapshot = store.At(heads[*best].time);
            return true;
        },
        [snapshot, done = std::move(done)](const QString &) { done(shown(*snapshot)); });
}

void ToneHistoryFeed::MarkBest(qint64 time, Error done)
{
    m_controller.WriteSnapshots([time](SnapshotStore &store) { return store.Mark(time); }, std::move(done));
}

void ToneHistoryFeed::HeatMap(qint64 from, qint64 to, int rows, std::function<void(const ToneHeatMap &map)> done)
{
    auto map = std::make_shared<ToneHeatMap>(from, to, rows);
    m_controller.ReadSnapshots(
        [map](SnapshotStore &store) {
            // The bounds come from the map itself, so the visit covers the range the map holds.
            store.Visit(map->From(), map->To(),
                        [&map](const ToneSnapshot &snapshot) { map->Add(snapshot.time, snapshot.tones.snrDb); });
            return true;
        },
        [map, done = std::move(done)](const QString &) { done(*map); });
}
