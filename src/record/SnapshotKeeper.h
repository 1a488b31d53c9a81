#pragma once

#include "SnapshotStore.h"

#include <QObject>
#include <QThread>
#include <deque>
#include <functional>
#include <mutex>

// The snapshots' own thread: each piece of work runs there on a store opened for it (and closed
// after it, so that a history file replaced meanwhile is found anew), then its answer on the
// keeper's thread. Work is done in the order given; the keeper waits for the work given when it
// goes, and gives the answers still due. Work and answers are handed over in queues under a lock
// of this object's own.
class SnapshotKeeper final : public QObject {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(SnapshotKeeper)
public:
    using Work = std::function<bool(SnapshotStore &store)>;
    using Done = std::function<void(const QString &error)>; // empty when the work succeeded

    explicit SnapshotKeeper(QObject *parent = nullptr);
    ~SnapshotKeeper() override;

    // work on the store opened at path to write (the table made if need be), or to read only.
    void Write(const QString &path, Work work, Done done = {});
    void Read(const QString &path, Work work, Done done = {});

signals:
    void workPosted(); // to the thread: a job waits
    void answered();   // to the keeper: an answer waits

private:
    struct Job {
        QString path;
        bool write = false;
        Work work; // none: the thread ends
        Done done;
    };
    struct Answer {
        Done done;
        QString error;
    };

    void post(Job job);
    void runOne();      // on the thread
    void giveAnswers(); // on the keeper's thread

    QThread m_thread;
    QObject *m_worker = nullptr; // lives on m_thread
    std::mutex m_mutex;          // guards both queues
    std::deque<Job> m_jobs;
    std::deque<Answer> m_answers;
};
