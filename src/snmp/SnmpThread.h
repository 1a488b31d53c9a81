#pragma once

#include "SnmpClient.h"

#include <QString>
#include <QThread>
#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>

// What one successful poll leaves for the display.
struct TSnmpResults {
    QString InText, OutText, UptimeText;
    double InRate = 0, OutRate = 0; // KiB/s
    quint32 LastIn = 0, LastOut = 0;
    // The agent answered both counters polled with numbers: LastIn and LastOut are read.
    bool CountersRead = false;
    // The speed (ifSpeed, bit/s) of each counter's interface; 0 where the agent gives none.
    quint32 InSpeedBps = 0, OutSpeedBps = 0;
    // The first error reply of this thread (0: none to report now) and the OID at its index.
    long AgentErrorStatus = 0;
    QString AgentErrorOid;
};

// What a poll asks and of whom; an empty OID is not asked.
struct SnmpTarget {
    SnmpAgent agent;
    QString inOid, outOid, uptimeOid;
    bool operator==(const SnmpTarget &) const = default;
};

// Polls the agent's two octet counters and up-time at a fixed interval and turns each pair of
// counter readings into a rate. The speed of a counter's interface (a counter of the interface
// table) is asked apart, since an agent without it refuses the whole request: after the first
// poll and every SpeedEveryPolls polls after, as a DSL line trains anew. After every successful poll it
// runs ShowResults on the thread that created it and waits for it. Starts at construction; the
// destructor stops and waits.
class TSnmpThread final : public QThread {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TSnmpThread)
public:
    static constexpr int MinPollInterval = 1000;
    static constexpr double MaxRate = 10000000.0;
    static constexpr int SpeedEveryPolls = 60;

    TSnmpThread(const SnmpTarget &target, int interval);
    ~TSnmpThread() override;

    // True when the target differs; otherwise takes the interval.
    bool NeedsRestart(const SnmpTarget &target, int interval);
    // The hand-over, on the creating thread: emits Results under PollLock unless stopping.
    void ShowResults();
    int PollInterval() const { return m_pollInterval; }
    int RequestBindings() const { return int(SnmpClient->PreparedOids().size()); }

    // 0 when exactly one reading is 0 or the counter went back (wrap or reset).
    static quint32 CounterDelta(quint32 previous, quint32 current);
    // KiB/s over the tick difference (modulo 2^32), capped at MaxRate; 0 over no time.
    static double Rate(quint32 delta, quint32 previousTick, quint32 tick);

signals:
    void Results(const TSnmpResults &results);

protected:
    void run() override { Execute(); }

private:
    void Execute();
    bool pause();
    void takeReply(const SnmpReply &reply, quint32 tick);
    void askSpeeds();
    static quint32 speedOf(TSnmpClient *client);

    const SnmpTarget m_target;
    std::atomic<int> m_pollInterval;
    std::unique_ptr<TSnmpClient> SnmpClient;
    // Each asks the ifSpeed of a counter's interface; none when the counter is of another table.
    std::unique_ptr<TSnmpClient> m_inSpeed, m_outSpeed;
    int m_pollsToSpeed = 0; // poll thread only
    std::atomic<bool> Stopping{false};

    // Wakes the pause early when the thread is stopped.
    std::mutex m_pauseLock;
    std::condition_variable m_wake;
    bool m_stopRequested = false;

    // Guarded by PollLock.
    std::mutex PollLock;
    quint32 LastTick = 0;
    bool FirstPoll = true;
    bool m_errorReported = false;
    TSnmpResults m_results;
};
