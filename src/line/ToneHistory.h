#pragma once

#include "ToneHeatMap.h"
#include "modem/ToneReading.h"

#include <QString>
#include <QVector>
#include <functional>
#include <optional>

// What the per-tone view asks of the snapshots the monitor keeps. Each answer comes later, on
// the window's thread: the snapshots are read on a thread of their own.
class ToneHistory {
public:
    struct Entry {
        qint64 time = 0;
        std::optional<int> dsRateKbps;
        bool best = false; // the best line seen (marked, or the fastest)
    };
    struct Snapshot {
        qint64 time = 0;
        ToneReading tones;
    };
    using Error = std::function<void(const QString &error)>; // empty: done

    virtual ~ToneHistory() = default;
    // A snapshot of the line now; error tells why none was taken.
    virtual void Take(Error done) = 0;
    // The snapshots kept, oldest first.
    virtual void List(std::function<void(const QVector<Entry> &entries)> done) = 0;
    // The snapshot of time, or that of the best line; none when there is none (or it is damaged).
    virtual void Read(qint64 time, std::function<void(const std::optional<Snapshot> &snapshot)> done) = 0;
    virtual void ReadBest(std::function<void(const std::optional<Snapshot> &snapshot)> done) = 0;
    // The snapshot of time becomes the best line.
    virtual void MarkBest(qint64 time, Error done) = 0;
    // The SNR of the snapshots from..to binned into rows.
    virtual void HeatMap(qint64 from, qint64 to, int rows, std::function<void(const ToneHeatMap &map)> done) = 0;
};
