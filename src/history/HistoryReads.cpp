/*
 * Serves callers without a history thread: a shared reader that finds nothing, and an ask that
 * runs work and then done before it returns.
 */
#include "HistoryReads.h"

namespace {

class NoReads final : public HistoryReads {
public:
    void Visit(qint64, qint64, RangeVisitor &) override {}
    QVector<HistoryEvent> ReadEvents(qint64, qint64, const QList<EventKind> &, int) override { return {}; }
};

} // namespace

HistoryReads &NoHistoryReads()
{
    static NoReads none;
    return none;
}

HistoryAsk AskAtOnce(HistoryReads &reads)
{
    // reads is captured by reference and has to outlive the returned function.
    return [&reads](QObject *, const std::function<void(HistoryReads &)> &work, const std::function<void()> &done) {
        work(reads);
        done();
    };
}
