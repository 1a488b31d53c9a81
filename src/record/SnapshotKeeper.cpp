/*
 * Runs snapshot work one job at a time on a second thread and brings the results back. Write and
 * Read queue a job and signal the thread, where runOne takes one job per signal, opens a fresh
 * store, runs the work and queues an answer. giveAnswers then calls the callbacks on the keeper's
 * thread. A job without work ends the thread, which the destructor relies on.
 */
#include "SnapshotKeeper.h"

#include <QCoreApplication>

SnapshotKeeper::SnapshotKeeper(QObject *parent) : QObject(parent), m_worker(new QObject)
{
    m_thread.setObjectName(QStringLiteral("tarmon-snapshots"));
    m_worker->moveToThread(&m_thread);
    connect(
        this, &SnapshotKeeper::workPosted, m_worker, [this] { runOne(); }, Qt::QueuedConnection);
    connect(this, &SnapshotKeeper::answered, this, &SnapshotKeeper::giveAnswers, Qt::QueuedConnection);
    m_thread.start();
}

SnapshotKeeper::~SnapshotKeeper()
{
    post({}); // behind the work given before, so that it is all done
    m_thread.wait();
    {
        // The thread took the last job under the lock: all it did comes before what follows.
        const std::lock_guard lock(m_mutex);
    }
    delete m_worker;
    // Calls to giveAnswers still queued for this object run here, while its members exist.
    QCoreApplication::sendPostedEvents(this, QEvent::MetaCall);
    giveAnswers(); // the last ones
}

void SnapshotKeeper::Write(const QString &path, Work work, Done done)
{
    post({path, true, std::move(work), std::move(done)});
}

void SnapshotKeeper::Read(const QString &path, Work work, Done done)
{
    post({path, false, std::move(work), std::move(done)});
}

void SnapshotKeeper::post(Job job)
{
    {
        const std::lock_guard lock(m_mutex);
        m_jobs.push_back(std::move(job));
    }
    emit workPosted();
}

void SnapshotKeeper::runOne()
{
    Job job;
    {
        const std::lock_guard lock(m_mutex);
        if (m_jobs.empty())
            return;
        job = std::move(m_jobs.front());
        m_jobs.pop_front();
    }
    if (!job.work) {
        m_thread.quit();
        return;
    }
    SnapshotStore store;
    const bool opened = job.write ? store.OpenForWriting(job.path) : store.OpenForReading(job.path);
    // The text is copied before Close and before the store goes out of scope.
    const QString error = opened && job.work(store) ? QString() : store.ErrorText();
    store.Close();
    if (!job.done)
        return;
    {
        const std::lock_guard lock(m_mutex);
        m_answers.push_back({std::move(job.done), error});
    }
    emit answered();
}

void SnapshotKeeper::giveAnswers()
{
    // One call empties the queue, so a later queued call may find nothing and return.
    for (;;) {
        Answer answer;
        {
            const std::lock_guard lock(m_mutex);
            if (m_answers.empty())
                return;
            answer = std::move(m_answers.front());
            m_answers.pop_front();
        }
        // Called with the lock released: a callback may itself call Write or Read, which take the
        // same non-recursive mutex.
        answer.done(answer.error);
    }
}
