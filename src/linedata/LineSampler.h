#pragma once

#include "HistoryRows.h"

#include <QObject>
#include <optional>

// A reading of the line and the interval it ends: the row, and the resync found since the reading
// before, if any.
struct LineInterval {
    SampleRow row;
    std::optional<ResyncEvent> resync;
};

// Turns each reading of the line statistics into the interval it ends (counter deltas, gap) and
// finds the resyncs between readings. The recorder, the alarm rules and the metrics each listen to
// it, so none of them depends on another being on.
class LineSampler final : public QObject {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(LineSampler)
public:
    static constexpr int DefaultSampleSeconds = 60, MinSampleSeconds = 10, MaxSampleSeconds = 3600;

    using QObject::QObject;

    // The monitor's period, 10..3600: a reading later than 2.5 periods after the one before
    // follows a gap.
    void SetSampleSeconds(int seconds);
    // The monitor stopped reading (logged out, modem unreachable): the next reading ends no interval.
    void MarkGap();
    // The last reading of an earlier run (the stored one): the first reading of this run follows a
    // gap, but a resync since then is found.
    void ContinueFrom(const LineSample &last);
    // A reading (UTC seconds; one not after the one before, the clock set back, follows a gap):
    // emits Sampled, then ResyncFound when the line trained again.
    void Take(const LineSample &sample);

    const std::optional<LineSample> &Last() const { return m_previous; }

signals:
    void Sampled(const LineInterval &interval);
    void ResyncFound(const ResyncEvent &event);

private:
    int m_sampleSeconds = DefaultSampleSeconds;
    std::optional<LineSample> m_previous; // the reading before the next
    std::optional<qint64> m_lastTime;     // of the last reading taken in this run
    bool m_gap = true;                    // the next reading follows a gap
};
