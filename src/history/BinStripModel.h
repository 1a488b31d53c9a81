#pragma once

#include "linedata/HistoryRows.h"

#include <QString>
#include <QVector>

// What the History page's strip of error bins shows of a range: the bin length its span gets
// (quarter hours for a short span, days for a long one) and, per bar, its level (the colour),
// its height and its read-out. The height is the errored seconds where the firmware counts them,
// else the CRC, on a logarithmic scale against the worst bar of the range.
class BinStripModel {
public:
    static constexpr qint64 QuarterSeconds = 15 * 60, DaySeconds = 24 * 60 * 60;
    // Up to three days in quarter hours (at most 288 bars), longer spans in days.
    static constexpr qint64 QuarterBarsUpTo = 3 * DaySeconds;
    // The height of a bar without errors, of the strip's.
    static constexpr double CleanHeight = 0.15;

    enum class Level { Clean, Errored, Bad, Unknown };
    struct Look {
        Level level = Level::Unknown;
        double height = 0;    // of the strip's, 0..1
        bool hatched = false; // an invalid bar: samples missing
    };

    // The bar length of a range span seconds long.
    static qint64 BarSeconds(qint64 span);
    // A bar's level: Bad from a resync, 1 % errored seconds or 20 % errored intervals on.
    static Level LevelOf(const ErrorBar &bar);

    // from..to: UTC seconds, both included.
    void SetBars(QVector<ErrorBar> bars, qint64 from, qint64 to);
    const QVector<ErrorBar> &Bars() const { return m_bars; }
    qint64 From() const { return m_from; }
    qint64 To() const { return m_to; }

    Look LookOf(int index) const;
    int BarAt(qint64 time) const; // -1: none there
    // "02.01.27 14:00–14:15: errored seconds (ES): 12; CRC: 340; resyncs: 1", the times placed by
    // utcOffsetSeconds.
    QString TextOf(int index, int utcOffsetSeconds) const;

private:
    QVector<ErrorBar> m_bars;
    qint64 m_from = 0, m_to = 0;
    qint64 m_worstSeconds = 0, m_worstCrc = 0; // of the valid and invalid bars alike
};
