#pragma once

#include "SnapshotStore.h"

#include <QObject>
#include <QThread>
#include <functional>

// The snapshots' own thread: each piece of work runs there on a store opened for it (and closed
// after it, so that a history file replaced meanwhile is found anew), then its answer on the
// keeper's thread. Work is done in the order given; the keeper waits for the work given when it goes.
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

private:
    void post(const QString &path, bool write, Work work, Done done);

    QThread m_thread;
    QObject *m_worker = nullptr; // lives on m_thread, deleted there
};
