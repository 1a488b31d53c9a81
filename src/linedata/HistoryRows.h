#pragma once

#include "LineSample.h"

#include <QString>
#include <QVector>

// A stored sample and the interval that ends at it.
struct SampleRow {
    LineSample sample;
    // The first sample after a gap (program not running, modem unreachable, not logged in)
    // ends no interval: its deltas stay empty.
    bool afterGap = true;
    // Growth of each counter since the sample before; after a resync (the counter fell) the
    // new value itself. Empty after a gap and where either side lacks the figure.
    std::array<std::optional<qint64>, LineSample::CounterCount> deltas{};

    enum class Error { Crc, Fec, Hec };
    // The interval's errors of one direction, both paths added; empty when no path has a delta.
    std::optional<qint64> ErrorDelta(bool downstream, Error error) const;
};

// The line trained again between two consecutive samples.
struct ResyncEvent {
    qint64 time = 0; // the later sample's
    std::optional<int> oldDsRateKbps, oldUsRateKbps, newDsRateKbps, newUsRateKbps;
    std::optional<int> dsMarginBeforeTenths, usMarginBeforeTenths, dsMarginAfterTenths, usMarginAfterTenths;
};

// What a time range holds, both in time order.
struct HistoryRange {
    qint64 from = 0, to = 0; // UTC seconds, both included
    QVector<SampleRow> samples;
    QVector<ResyncEvent> resyncs;
};

// Takes a range's samples and resyncs one at a time, merged in time order; a resync comes before
// the sample of the same time (the sample that found it). A row lives only during the call.
class RangeVisitor {
public:
    virtual ~RangeVisitor() = default;
    virtual void Sample(const SampleRow &row) = 0;
    virtual void Resync(const ResyncEvent &event) = 0;
};

// The errors of one interval of wall-clock time aligned to UTC, a bar of the History page's strip.
struct ErrorBar {
    qint64 start = 0, seconds = 0;        // UTC seconds; the bar's length
    bool valid = false;                   // every second of it lies in a sample interval
    qint64 coveredSeconds = 0;            // of it, within sample intervals
    std::optional<qint64> erroredSeconds; // ES, where the firmware counts them
    int erroredIntervals = 0;             // sample intervals with at least one CRC
    int intervals = 0;
    std::optional<qint64> crc; // both directions and paths
    int resyncs = 0;
};

// Sums a range up in one line of text as it is visited (the History page's verdict).
class RangeNote : public RangeVisitor {
public:
    virtual QString Text() const = 0;
    // The range's errors in bars of barSeconds (a quarter of an hour or a day), in time order.
    virtual QVector<ErrorBar> Bars(qint64 barSeconds) const = 0;
};

// Hands a range held in memory to visitor in that order.
void VisitRange(const HistoryRange &range, RangeVisitor &visitor);
