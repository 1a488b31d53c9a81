#pragma once

#include "LoginRetry.h"
#include "MetricsFeed.h"
#include "MqttFeed.h"
#include "SnapshotFeed.h"
#include "ToneHistoryFeed.h"
#include "WebFeed.h"
#include "alarms/AlarmRules.h"
#include "alarms/LinkWatch.h"
#include "alerts/AlertDispatcher.h"
#include "dyndns/DynDnsClient.h"
#include "history/HistoryRecorderThread.h"
#include "ipacc/IpAccounts.h"
#include "line/ToneStore.h"
#include "linedata/LineSampler.h"
#include "modem/BitTable.h"
#include "modem/LineStats.h"
#include "modem/ModemSession.h"
#include "notify/AlarmNotifier.h"
#include "record/VerdictWatch.h"
#include "settings/Settings.h"
#include "snmp/SnmpMonitor.h"
#include "syslog/SyslogReceiver.h"
#include "usage/UsageMeter.h"
#include "usage/UsageWatch.h"

#include <QObject>
#include <QTimer>
#include <memory>

struct LogWriteReport;
class TLineDiagnostics;

// What the controller needs of the main window beyond what the session shows; a program
// without windows gives an implementation that shows nothing.
class ControllerView : public SessionDisplay {
public:
    virtual void ApplyViewSettings() = 0;
    // The settings dialog, modal; true when it closed with OK and the settings were saved. At the
    // first start (no modem to watch yet) it opens at the modem's settings and says what to fill in.
    virtual bool ExecSettingsDialog(bool firstStart) = 0;
    // An error the user should act on while the program goes on; shown after the current step.
    virtual void ShowError(const QString &text) = 0;
    // Where alarms are told beyond the event log; none in a program without windows.
    virtual AlarmNotifier *Notifier() = 0;
    // The worst alarm held and the line's figures, for the tray icon's mark and tooltip.
    virtual void ShowHealth(AlarmSeverity worst, const QString &summary) = 0;
    // An entry of the timeline as it is recorded; the windows show the Events page instead.
    virtual void EventHappened(EventKind kind, const QString &text)
    {
        Q_UNUSED(kind);
        Q_UNUSED(text);
    }
};

// Owns the modem session, its poll timer, the feature services (syslog collector, SNMP poll,
// DynDNS registration, line history) and the data the pages show (bit table, IP accounts); runs the
// program's start-up, the one settings step and the shutdown in their order. No widgets.
class TarmonController final : public QObject, private SessionControl, private DynDNSHost {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TarmonController)
public:
    explicit TarmonController(ControllerView &view, TModemSession::SleepFunction sleep = TModemSession::defaultSleep);
    ~TarmonController() override;

    TModemSession &Session() { return m_session; }
    TSyslogReceiver &Syslog() { return m_syslog; }
    TSnmpMonitor &Snmp() { return m_snmp; }
    TDynDNSClient &DynDNS() { return m_dynDNS; }
    TBitTable &BitTable() { return m_bitTable; }
    // The last per-tone reading; KeepTones makes one the last (and writes its file, or logs why not).
    const ToneStore &Tones() const { return m_tones; }
    void KeepTones(const ToneReading &reading);
    // A snapshot of the line's tones now (the per-tone view's button, tarmon --snapshot): read from
    // the modem, kept as the last reading, written to the history on the snapshots' thread. Empty,
    // or why none was taken (also in the event log).
    QString TakeSnapshot();
    // Work on the snapshots of the history file on their thread, then done here with its error;
    // while recording is off, done hears why at once.
    void ReadSnapshots(SnapshotKeeper::Work work, SnapshotKeeper::Done done);
    void WriteSnapshots(SnapshotKeeper::Work work, SnapshotKeeper::Done done);
    ToneHistory &SnapshotHistory() { return m_toneHistory; } // for the per-tone view
    TIpAccounts &IpAccounts() { return m_ipAccounts; }
    LoginRetry &Retry() { return m_loginRetry; }
    bool StartupDone() const { return m_startupDone; }
    bool StartupPauseRunning() const { return m_startupPause.isActive(); }
    // The line history recorder on its thread; none while recording is off.
    HistoryRecorderThread *History() { return m_history.get(); }
    // HistoryAsk for the pages: the reads on the recorder's thread (none while recording is off).
    void AskHistory(QObject *context, std::function<void(HistoryReads &)> work, std::function<void()> done);
    // What the recorder holds from..to, waited for.
    HistoryRange ReadHistory(qint64 from, qint64 to);
    // One reading of the line now, for every listener of the sampler: the sample timer's tick; also
    // asks the unreachable rule again.
    void SampleLine();
    const LineSampler &Sampler() const { return m_sampler; }
    // The events from..to, newest first, waited for; none while recording is off.
    QVector<HistoryEvent> ReadEvents(qint64 from, qint64 to, const QList<EventKind> &kinds = {});
    // The traffic hours from..to, waited for (a billing period's hours are quickly read); none
    // while recording is off.
    QVector<TrafficHour> ReadTraffic(qint64 from, qint64 to);
    const UsageWatch &Usage() const { return m_usage; }
    const AlarmRules &Alarms() const { return m_alarms; }
    const LinkWatch &Link() const { return m_linkWatch; }
    const MetricsExporter &Metrics() const { return m_metrics.Exporter(); }
    AlertDispatcher &Alerts() { return m_alerts; }
    int WebPort() const { return m_web.Port(); } // the page's own listener; 0 while none

    void StartUp(); // once, after the main window first appeared (or stays in the tray)
    // Every way to the settings: the dialog, and after OK the steps that follow a change.
    void EditSettings();
    void Shutdown(); // the main window closes

signals:
    // After the settings dialog saved: each service compares its own part of before and after.
    void SettingsChanged(const SConfig &before, const SConfig &after);
    // Each reading of the line statistics at the sample period, for a page to show.
    void LineRead(const SLineStats &stats);
    void HistorySampleStored();
    void HistoryEventStored();
    void TrafficStored();
    void SnapshotStored();

private:
    static constexpr int UnreachableCheckMs = 15000;
    void connectAtStartUp();
    void editSettings(bool firstStart);
    void settingsConfirmed(const SConfig &before);
    void showLogWrite(const LogWriteReport &report);
    void applyHistory(); // the sample period, and the recorder started, changed or stopped
    void applyAlarms();
    void applyUsage();
    void countTraffic(const TSnmpResults &results);
    void observeUsage(); // the quota rules and the tray's line
    void rememberQuotaRaise(AlarmRule rule);
    void tellAlarms(const QVector<AlarmChange> &changes); // event log, timeline, notification
    void recordEvent(EventKind kind, const QString &text);
    void tellChannels(AlertMessage::State state, const AlarmChange &change); // webhook, e-mail
    void tellOutcome(const LinkWatch::Outcome &outcome);
    void showHealth();
    void checkUnreachable();
    void retryLogin();
    void dynDnsAnswered(const QString &host, const QString &code);
    // Serves the endpoint where [Metrics] Listen says and the page where [Web] Listen says, or stops them.
    void applyMetrics();
    void feedLink();
    void lineSampled(const LineInterval &interval);
    void resyncFound(const ResyncEvent &event);
    void seedVerdict();
    void noteTraining(const SLineStats &stats);
    // The tones of a sample in showtime: at its training's first sample, and for a snapshot due.
    void readTones(TLineDiagnostics &diagnostics, const LineSample &sample);

    // SessionControl
    void SessionReported(const SessionReport &report) override;
    void LoginStarting() override { m_loginRetry.LoginStarting(); }
    void ModemSettingsMissing() override { EditSettings(); }
    bool RefreshTimerEnabled() const override { return m_refreshTimer.isActive(); }
    void SetRefreshTimerEnabled(bool enabled) override;
    void SetRefreshInterval(int milliseconds) override { m_refreshTimer.setInterval(milliseconds); }
    // DynDNSHost
    void AddLog(const QString &text) override { m_view.AddLog(text); }

    ControllerView &m_view;
    QTimer m_refreshTimer;
    QTimer m_startupPause;
    QTimer m_sampleTimer;
    QTimer m_unreachableTimer; // asks the rule again while the modem is unreachable
    LoginRetry m_loginRetry;
    TModemSession m_session;
    TSyslogReceiver m_syslog;
    TSnmpMonitor m_snmp;
    TDynDNSClient m_dynDNS;
    TBitTable m_bitTable; // the program-wide bits-per-tone table
    ToneStore m_tones;
    bool m_tonesDue = true; // the per-tone files are read at the next sample in showtime
    QString m_trainingText; // the trained line last put in the timeline
    TIpAccounts m_ipAccounts;
    LineSampler m_sampler;
    std::unique_ptr<HistoryRecorderThread> m_history;
    bool m_historyOpen = false; // its start-up check is done: short reads wait for it no longer
    AlarmRules m_alarms;
    LinkWatch m_linkWatch{m_alarms};
    MetricsFeed m_metrics;
    AlertDispatcher m_alerts{[this](const QString &line) { m_view.AddLog(line); }, HistoryDatabasePath};
    WebFeed m_web{this, [this](const QString &text) { m_view.AddLog(text); }};
    MqttFeed m_mqtt{[this](const QString &text) { m_view.AddLog(text); }};
    SnapshotFeed m_snapshots{[this](const QString &text) { m_view.AddLog(text); }};
    ToneHistoryFeed m_toneHistory{*this};
    std::optional<LineSample> m_lastSample;
    std::optional<qint64> m_lastResync;
    VerdictWatch m_verdict; // of the samples stored, for the tray
    // Found while the day before the start is read for m_verdict: given again to what was read.
    std::optional<QVector<ResyncEvent>> m_resyncsWhileSeeding;
    UsageMeter m_usageMeter;
    UsageWatch m_usage;
    std::optional<std::pair<AlarmSeverity, QString>> m_shownHealth;
    bool m_startupDone = false;
    bool m_editingSettings = false;
    // The context of the controller's own questions to the history's thread: the last member, so
    // that it is gone before what the answers touch (the thread hands its answers out as it goes).
    QObject m_answersContext;
};
