/*
 * Keeps one HistoryRecorder on a thread of its own by posting closures to a worker object there,
 * which runs them in the order posted. Signals, report lines and answers come back as queued calls
 * on this object's thread. The constructor waits for the event loop but not for the file, whose
 * state follows in Opened. The destructor posts the recorder's end last, so earlier work is
 * finished first.
 */
#include "HistoryRecorderThread.h"

#include "base/Clock.h"

#include <QCoreApplication>
#include <QPointer>
#include <latch>

HistoryRecorderThread::HistoryRecorderThread(const QString &path, HistoryRecorder::Report report, QObject *parent)
    : QObject(parent), m_path(path)
{
    m_thread.setObjectName(QStringLiteral("tarmon-history"));
    // No parent: an object with one cannot be moved to another thread. The destructor therefore
    // deletes it by hand, once the thread has ended.
    m_worker = new QObject;
    m_worker->moveToThread(&m_thread);
    // Nothing is posted before the thread's event loop is there to take it.
    std::latch running(1);
    connect(
        &m_thread, &QThread::started, m_worker, [&running] { running.count_down(); }, Qt::DirectConnection);
    m_thread.start();
    running.wait();
    // The lambda refers to a local of this constructor, so the connection must not outlive it.
    disconnect(&m_thread, &QThread::started, m_worker, nullptr);
    start(report);
}

HistoryRecorderThread::~HistoryRecorderThread()
{
    // After everything queued: the recorder writes what it still holds as it goes.
    post([this] {
        // The recorder's timer belongs to this thread and has to be destroyed on it, before the
        // loop quits.
        m_recorder.reset();
        m_thread.quit();
    });
    m_thread.wait();
    delete m_worker;
    // The last lines and answers, while their receivers are still there; no more signals.
    blockSignals(true);
    // Calls still queued for this object would be discarded with it, so they are delivered by
    // hand.
    QCoreApplication::sendPostedEvents(this, QEvent::MetaCall);
}

void HistoryRecorderThread::post(std::function<void()> work)
{
    QMetaObject::invokeMethod(m_worker, std::move(work), Qt::QueuedConnection);
}

void HistoryRecorderThread::start(const HistoryRecorder::Report &report)
{
    // Lines reach report on this object's thread, in their order.
    HistoryRecorder::Report forward = [this, report](const QString &line) {
        if (report)
            QMetaObject::invokeMethod(
                this, [report, line] { report(line); }, Qt::QueuedConnection);
    };
    const qint64 now = Clock::Now().toSecsSinceEpoch();
    post([this, forward, now] {
        m_recorder = std::make_unique<HistoryRecorder>(m_path, forward);
        // The recorder emits on m_thread while this object lives on another, so these connections
        // queue and the signals are emitted again on this object's thread.
        connect(m_recorder.get(), &HistoryRecorder::SampleStored, this, &HistoryRecorderThread::SampleStored);
        connect(m_recorder.get(), &HistoryRecorder::EventStored, this, &HistoryRecorderThread::EventStored);
        connect(m_recorder.get(), &HistoryRecorder::TrafficStored, this, &HistoryRecorderThread::TrafficStored);
        const std::optional<LineSample> last = m_recorder->LastSample();
        const QVector<HistoryEvent> resyncs = m_recorder->ReadEvents(0, now, {EventKind::Resync}, 1);
        const std::optional<qint64> lastResync =
            resyncs.isEmpty() ? std::nullopt : std::optional<qint64>(resyncs.constFirst().time);
        // Queued behind the report lines of the opening, so those arrive before Opened.
        QMetaObject::invokeMethod(
            this, [this, last, lastResync] { emit Opened(last, lastResync); }, Qt::QueuedConnection);
    });
}

void HistoryRecorderThread::SetKeepDays(int days)
{
    post([this, days] { m_recorder->SetKeepDays(days); });
}

void HistoryRecorderThread::SetQueueLimit(int samples)
{
    post([this, samples] { m_recorder->SetQueueLimit(samples); });
}

void HistoryRecorderThread::Store(const LineInterval &interval)
{
    // The interval is captured by value because the caller goes on before the work runs.
    post([this, interval] { m_recorder->Store(interval); });
}

void HistoryRecorderThread::RecordEvent(EventKind kind, const QString &text, qint64 time)
{
    post([this, kind, text, time] { m_recorder->RecordEvent(kind, text, time); });
}

void HistoryRecorderThread::RecordTraffic(qint64 time, quint64 in, quint64 out)
{
    post([this, time, in, out] { m_recorder->RecordTraffic(time, in, out); });
}

void HistoryRecorderThread::Prune(qint64 now)
{
    post([this, now] { m_recorder->Prune(now); });
}

void HistoryRecorderThread::Ask(QObject *context, std::function<void(HistoryReads &)> work, std::function<void()> done)
{
    // work runs even when context is gone; the pointer is tested just before done, so an object
    // destroyed during the read gets no answer.
    post([this, context = QPointer<QObject>(context), work = std::move(work), done = std::move(done)] {
        work(*m_recorder);
        QMetaObject::invokeMethod(
            this,
            [context, done] {
                if (context)
                    done();
            },
            Qt::QueuedConnection);
    });
}

void HistoryRecorderThread::Wait(const std::function<void(HistoryRecorder &)> &work)
{
    // Posting to its own thread and waiting would block the loop that has to run the work.
    if (QThread::currentThread() == &m_thread) {
        work(*m_recorder);
        return;
    }
    std::latch done(1);
    // Capturing by reference holds because this call does not return before count_down().
    post([this, &work, &done] {
        work(*m_recorder);
        done.count_down();
    });
    done.wait();
}
