#pragma once

#include "AlertMessage.h"
#include "AlertTransfer.h"
#include "AlertWorker.h"
#include "DeliveryRules.h"
#include "settings/Settings.h"

#include <QObject>
#include <QThread>
#include <atomic>
#include <functional>
#include <memory>

// What the controller tells the channels: a raise, a clear or a notice of a rule.
struct AlertEvent {
    AlertMessage::State state = AlertMessage::State::Raised;
    AlarmRule rule = AlarmRule::LowMargin;
    AlarmSeverity severity = AlarmSeverity::None;
    QString text;
    qint64 time = 0;
};

// Forms each event into a message, picks the channels that get it (their severities, the pairing
// of a clear with its raise) and when (the quiet hours), and hands it to the outbox's thread,
// which starts when a channel is first switched on. Nothing here waits for the network or disk.
class AlertDispatcher final : public QObject {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(AlertDispatcher)
public:
    using LogFunction = std::function<void(const QString &line)>;
    // databasePath is asked when the outbox is first needed.
    AlertDispatcher(LogFunction log, std::function<QString()> databasePath, AlertRetry retry = {});
    ~AlertDispatcher() override; // waits for a delivery under way to end (it is told to)

    void Apply(const SConfig &config);
    void Tell(const AlertEvent &event, const std::optional<LineSample> &line);

private:
    AlertMessage messageOf(const AlertEvent &event, const std::optional<LineSample> &line) const;
    void start();
    void logFailure(const QString &channel, const QString &reason);

    const LogFunction m_log;
    const std::function<QString()> m_databasePath;
    const AlertRetry m_retry;
    SConfig m_config;
    AlertPairs m_pairs;
    std::atomic<bool> m_stopping{false};
    std::unique_ptr<QThread> m_thread;
    AlertWorker *m_worker = nullptr; // lives on m_thread, deleted there
};

// The test message of a settings dialog's button, sent at once on a thread of its own with the
// settings as the dialog shows them; Finished gives the answer to show.
class AlertTest final : public QObject {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(AlertTest)
public:
    AlertTest(const QString &channel, const SConfig &config);
    ~AlertTest() override;

signals:
    void Finished(const QString &answer);

private:
    AlertResult m_result; // the thread's until it finished
    std::atomic<bool> m_stopping{false};
    std::unique_ptr<QThread> m_thread;
};

// The reason of a failed delivery as the user reads it.
QString AlertFailureText(const QString &reason);
