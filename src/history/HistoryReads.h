#pragma once

#include "HistoryDatabase.h"

#include <QObject>
#include <functional>

// What a page reads of the line history, on the thread that owns the file.
class HistoryReads {
public:
    virtual ~HistoryReads() = default;
    // The samples and resyncs from..to (UTC seconds, both included) to visitor, in time order.
    virtual void Visit(qint64 from, qint64 to, RangeVisitor &visitor) = 0;
    // The events from..to, newest first, of kinds (every kind when empty), at most limit.
    virtual QVector<HistoryEvent> ReadEvents(qint64 from, qint64 to, const QList<EventKind> &kinds = {},
                                             int limit = HistoryDatabase::DefaultEventLimit) = 0;
};

// Runs work with the history's reads where the file is, then done on context's thread; done is
// dropped when context is gone by then.
using HistoryAsk =
    std::function<void(QObject *context, std::function<void(HistoryReads &)> work, std::function<void()> done)>;

// Reads of no history: nothing in any range.
HistoryReads &NoHistoryReads();

// The history's reads on the asking thread itself: for a caller without a thread of the history.
HistoryAsk AskAtOnce(HistoryReads &reads);
