#include "SnapshotKeeper.h"

SnapshotKeeper::SnapshotKeeper(QObject *parent) : QObject(parent), m_worker(new QObject)
{
    m_thread.setObjectName(QStringLiteral("tarmon-snapshots"));
    m_worker->moveToThread(&m_thread);
    connect(&m_thread, &QThread::finished, m_worker, &QObject::deleteLater);
    m_thread.start();
}

SnapshotKeeper::~SnapshotKeeper()
{
    // Queued behind the work given before, so that it is all done.
    QMetaObject::invokeMethod(m_worker, [thread = &m_thread] { thread->quit(); }, Qt::QueuedConnection);
    m_thread.wait();
}

void SnapshotKeeper::Write(const QString &path, Work work, Done done)
{
    post(path, true, std::move(work), std::move(done));
}

void SnapshotKeeper::Read(const QString &path, Work work, Done done)
{
    post(path, false, std::move(work), std::move(done));
}

void SnapshotKeeper::post(const QString &path, bool write, Work work, Done done)
{
    QMetaObject::invokeMethod(
        m_worker,
        [this, path, write, work = std::move(work), done = std::move(done)] {
            SnapshotStore store;
            const bool opened = write ? store.OpenForWriting(path) : store.OpenForReading(path);
            const QString error = opened && work(store) ? QString() : store.ErrorText();
            store.Close();
            if (done)
                // This object outlives the thread: its destructor waits.
                QMetaObject::invokeMethod(this, [done, error] { done(error); }, Qt::QueuedConnection);
        },
        Qt::QueuedConnection);
}
