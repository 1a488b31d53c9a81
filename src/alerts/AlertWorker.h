#pragma once

#include "AlertOutbox.h"
#include "settings/Settings.h"

#include <QHash>
#include <QObject>
#include <QTimer>
#include <atomic>

// How soon a channel that failed is tried again: first after firstSeconds, then twice as long
// each time, at least every lastSeconds.
struct AlertRetry {
    int firstSeconds = 30, lastSeconds = 300;
};

// The outbox and its deliveries, on a thread of their own: a message is stored first and removed
// once its channel took it; a channel that fails is tried again by the AlertRetry, while the
// others go on.
class AlertWorker final : public QObject {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(AlertWorker)
public:
    AlertWorker(QString databasePath, const std::atomic<bool> &stopping, AlertRetry retry);

    // The channels' settings; the messages of channels switched off are dropped.
    void Configure(const SConfig &config);
    void Enqueue(const QString &channel, qint64 due, const QByteArray &message);

signals:
    // For the event log: a channel's delivery failed (the first time, or for another reason than
    // the last time), works again, the outbox dropped its oldest or cannot be used.
    void Failed(const QString &channel, const QString &reason);
    void Recovered(const QString &channel);
    void Dropped(int count);
    void OutboxFailed(const QString &reason);

private:
    bool open();
    void deliver();
    // Returns false when the channel failed.
    bool send(const AlertOutbox::Entry &entry);
    void failed(const QString &channel, const QString &reason);
    QSet<QString> waiting(qint64 now) const; // the channels waiting for their retry
    void wake(qint64 now);

    const QString m_path;
    const std::atomic<bool> &m_stopping;
    const AlertRetry m_retry;
    AlertOutbox m_outbox;
    bool m_open = false;
    SConfig m_config;
    QTimer m_timer{this}; // a child: it moves to the thread with the worker
    struct Retry {
        qint64 at = 0;
        int delay = 0;
        QString reason;
    };
    QHash<QString, Retry> m_retries; // of the channels whose last delivery failed
};
