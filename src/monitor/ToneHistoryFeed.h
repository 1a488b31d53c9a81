#pragma once

#include "line/ToneHistory.h"

class TarmonController;

// The per-tone view's questions answered from the snapshots of the controller's history file,
// on the snapshots' thread.
class ToneHistoryFeed final : public ToneHistory {
public:
    explicit ToneHistoryFeed(TarmonController &controller) : m_controller(controller) {}

    void Take(Error done) override;
    void List(std::function<void(const QVector<Entry> &entries)> done) override;
    void Read(qint64 time, std::function<void(const std::optional<Snapshot> &snapshot)> done) override;
    void ReadBest(std::function<void(const std::optional<Snapshot> &snapshot)> done) override;
    void MarkBest(qint64 time, Error done) override;
    void HeatMap(qint64 from, qint64 to, int rows, std::function<void(const ToneHeatMap &map)> done) override;

private:
    TarmonController &m_controller;
};
