/*
 * Ties the modem session, its timers, the history thread, the alarms and the outlets (window,
 * metrics, web, MQTT, alerts) together. StartUp sets the parts up from the shared Config, and
 * confirmed settings run largely the same steps again. From then on a sample timer drives
 * SampleLine, whose reading passes through the sampler to lineSampled and resyncFound; SNMP
 * counters go to countTraffic and session reports to SessionReported. Alarm changes from these
 * paths meet in tellAlarms, which informs the user and the outlets and ends in showHealth.
 * Shutdown takes the parts down in a fixed order, with the history near the end so that it still
 * gets the last event.
 */
#include "Controller.h"

#include "CounterReadingOf.h"
#include "alarms/LineHealth.h"
#include "base/Clock.h"
#include "base/FileError.h"
#include "base/IniFile.h"
#include "i18n/Translator.h"
#include "line/LineDiagnostics.h"
#include "log/LogFiles.h"
#include "modem/LineSampleOf.h"
#include "platform/Paths.h"
#include "settings/Settings.h"

#include <QDateTime>
#include <QFileInfo>
#include <QScopeGuard>
#include <utility>

// The body only wires the parts together and starts no timer; the work begins with StartUp. The
// view is held by reference and must outlive the controller. The DynDNS client gets a function
// instead of a value, so login state and address are those of the moment it asks.
TarmonController::TarmonController(ControllerView &view, TModemSession::SleepFunction sleep)
    : m_view(view), m_session(view, *this, std::move(sleep)),
      m_snmp([&view](const QString &text) { view.AddLog(text); }),
      m_dynDNS(*this, [this] { return DynDNSSessionFor(m_session.LoggedIn(), m_session.State().CurrentIP); })
{
    SetLogFolder(Paths::LogFolder());
    SetLogWriteReceiver([this](const LogWriteReport &report) { showLogWrite(report); });
    connect(&m_refreshTimer, &QTimer::timeout, this, [this] { m_session.Refresh(); });
    // One connection attempt per start, not a repeating one.
    m_startupPause.setSingleShot(true);
    connect(&m_startupPause, &QTimer::timeout, this, &TarmonController::connectAtStartUp);
    connect(&m_sampleTimer, &QTimer::timeout, this, &TarmonController::SampleLine);
    connect(&m_sampler, &LineSampler::Sampled, this, &TarmonController::lineSampled);
    connect(&m_sampler, &LineSampler::ResyncFound, this, &TarmonController::resyncFound);
    connect(&m_snapshots, &SnapshotFeed::Stored, this, &TarmonController::SnapshotStored);
    connect(&m_dynDNS, &TDynDNSClient::HostAnswered, this, &TarmonController::dynDnsAnswered);
    // The meter begins afresh at the start and at the stop of the polling. The health text follows
    // each time, because its usage line depends on whether the meter is counting.
    connect(&m_snmp, &TSnmpMonitor::SnmpStarted, this, [this] {
        m_usageMeter.Reset();
        m_metrics.SnmpStarted();
        showHealth();
    });
    // The metrics get the counters of every result, also of one that countTraffic drops because it
    // makes no reading.
    connect(&m_snmp, &TSnmpMonitor::SnmpData, this, [this](const TSnmpResults &results) {
        m_metrics.SnmpCounters(results.LastIn, results.LastOut);
        countTraffic(results);
    });
    connect(&m_snmp, &TSnmpMonitor::SnmpStopped, this, [this] {
        m_usageMeter.Reset();
        m_metrics.SnmpStopped();
        showHealth();
    });
    connect(this, &TarmonController::SettingsChanged, &m_syslog, &TSyslogReceiver::SettingsChanged);
    connect(this, &TarmonController::SettingsChanged, &m_snmp, &TSnmpMonitor::SettingsChanged);
    m_unreachableTimer.setInterval(UnreachableCheckMs);
    connect(&m_unreachableTimer, &QTimer::timeout, this, &TarmonController::checkUnreachable);
    connect(&m_loginRetry, &LoginRetry::LoginDue, this, &TarmonController::retryLogin);
}

// The receiver holds this object's address; left in place, the next log failure would call a
// destroyed controller.
TarmonController::~TarmonController()
{
    SetLogWriteReceiver({});
}

// A second call does nothing. The order matters: the recorder has to exist before the start event,
// and the settings may have to be asked for before there is a modem to log in to.
void TarmonController::StartUp()
{
    if (m_startupDone)
        return;
    WriteMainLog(Msg(Msgs::ProgramStart));
    m_startupDone = true;
    m_loginRetry.SetEnabled(Config.AutoReconnect);
    // Ahead of recordEvent below, which passes an event only to a recorder that already exists;
    // otherwise the program's start would be missing from the history.
    applyHistory();
    applyMetrics();
    m_mqtt.Apply(Config);
    m_alerts.Apply(Config);
    recordEvent(EventKind::ProgramStarted, Msg(Msgs::ProgramStart));
    if (!ModemSettingsComplete()) { // nothing to watch yet: the user is led to the modem's settings
        editSettings(true);
        // Once the user has completed the settings the login follows at once, whatever AutoTelnet
        // says and without the pause.
        if (ModemSettingsComplete())
            connectAtStartUp();
    } else if (Config.AutoTelnet) {
        // After a boot the network may need a while; the window stays responsive meanwhile.
        const int pause = m_session.StartupPauseMs();
        if (pause > 0)
            m_startupPause.start(pause);
        else
            connectAtStartUp();
    }
    // Syslog and SNMP do not wait for the start-up pause or the login; SNMP only needs an address
    // to ask.
    if (Config.SyslogDON)
        m_syslog.StartSyslog();
    if (Config.SNMPEnabled && !Config.IP.isEmpty())
        m_snmp.StartSnmp();
}

// Runs directly from StartUp or when the pause ends. The poll comes before the dial test, so that
// the test sees the polled state: it dials only when telnet is on and PPPoE is not already up.
void TarmonController::connectAtStartUp()
{
    if (m_session.LoggedIn()) // the user connected during the pause
        return;
    m_session.Login();
    m_session.PollStatus();
    m_session.ShowStatus();
    if (Config.DialOnStart && m_session.State().TelnetOn && !m_session.State().PppoeOn)
        m_session.DialOnStartUp();
}

void TarmonController::EditSettings()
{
    editSettings(false);
}

void TarmonController::editSettings(bool firstStart)
{
    // The dialog can still be open when a second request arrives; the flag keeps a second dialog
    // from opening over it.
    if (m_editingSettings) // a timer tick while the dialog is open
        return;
    m_editingSettings = true;
    // Clears the flag on every way out, an exception included; a flag left set would block the
    // settings for the rest of the run.
    const auto done = qScopeGuard([this] { m_editingSettings = false; });
    // Copied before the dialog runs, because SettingsChanged hands its receivers the old and the
    // new settings.
    const SConfig before = Config;
    if (m_view.ExecSettingsDialog(firstStart))
        settingsConfirmed(before);
}

// Runs after each confirmed dialog, also during StartUp, so the apply steps here must bear being
// repeated. applyHistory, for one, keeps a recorder that is already running.
void TarmonController::settingsConfirmed(const SConfig &before)
{
    m_dynDNS.SettingsConfirmed();
    WriteMainLog(Msg(Msgs::SettingsChanged));
    m_session.SetCommandsFromConfig(true);
    m_loginRetry.SetEnabled(Config.AutoReconnect);
    m_view.ApplyViewSettings();
    emit SettingsChanged(before, Config);
    applyHistory();
    applyMetrics();
    m_mqtt.Apply(Config);
    m_alerts.Apply(Config);
}

void TarmonController::applyMetrics()
{
    // An empty LastIP means there is no update to tell of, so LastTime is not passed on as one.
    if (!Config.LastIP.isEmpty())
        m_metrics.DynDnsUpdated(Config.LastTime);
    QStringList errors;
    m_web.Apply(Config, m_metrics, &errors);
    for (const QString &error : errors) {
        m_view.AddLog(error);
        m_view.ShowError(error);
    }
}

// Whatever could begin a new login or poll is stopped first, so nothing reconnects during the
// hang-up. The hang-up comes before CloseWorker, while the session still has its worker.
void TarmonController::Shutdown()
{
    m_startupPause.stop();
    m_loginRetry.SetEnabled(false);
    m_refreshTimer.stop();
    m_session.HangUpOnEnd();
    m_syslog.StopSyslog();
    m_snmp.StopSnmp();
    m_dynDNS.Abandon();
    m_session.CloseWorker();
    m_sampleTimer.stop();
    m_unreachableTimer.stop();
    m_web.Stop();
    m_metrics.Stop();
    m_mqtt.Finish();
    // Must stay ahead of the reset below: without a recorder the event would reach the view only.
    recordEvent(EventKind::ProgramStopped, Msg(Msgs::ProgramStop));
    m_history.reset();
    WriteMainLog(Msg(Msgs::ProgramStop));
}

// Runs at start and after each confirmed change of settings. The sample timer runs whether or not
// history is enabled, since alarms, metrics and web live on the samples too.
void TarmonController::applyHistory()
{
    applyAlarms();
    m_sampler.SetSampleSeconds(Config.HistorySampleSeconds);
    // Restarted only when the interval differs: start() begins the wait anew, so every confirmed
    // dialog would otherwise put off the next sample. 60 seconds make 60000 ms.
    if (const int interval = Config.HistorySampleSeconds * 1000;
        !m_sampleTimer.isActive() || m_sampleTimer.interval() != interval)
        m_sampleTimer.start(interval);
    if (!Config.HistoryEnabled) {
        m_history.reset();
        // Without this, a recorder created later would count as open before its Opened signal, and
        // observeUsage would judge a total without the stored traffic.
        m_historyOpen = false;
    } else if (!m_history) {
        // Created and connected once and then kept, so the signals are not connected twice.
        // Disabling history destroys the recorder and its connections with it.
        m_history = std::make_unique<HistoryRecorderThread>(HistoryDatabasePath(),
                                                            [this](const QString &line) { m_view.AddLog(line); });
        connect(&m_sampler, &LineSampler::Sampled, m_history.get(), &HistoryRecorderThread::Store);
        connect(m_history.get(), &HistoryRecorderThread::SampleStored, this, &TarmonController::HistorySampleStored);
        // The verdict takes rows as they are stored, not as they are sampled. Without history it
        // hears of resyncs only.
        connect(m_history.get(), &HistoryRecorderThread::SampleStored, this, [this](const SampleRow &row) {
            m_verdict.Sample(row);
            showHealth();
        });
        connect(m_history.get(), &HistoryRecorderThread::EventStored, this, &TarmonController::HistoryEventStored);
        connect(m_history.get(), &HistoryRecorderThread::TrafficStored, this, &TarmonController::TrafficStored);
        connect(m_history.get(), &HistoryRecorderThread::Opened, this,
                [this](const std::optional<LineSample> &last, const std::optional<qint64> &lastResync) {
                    // A resync while the program was not running is found too, unless a reading
                    // came before the file was open.
                    if (last && !m_sampler.Last())
                        m_sampler.ContinueFrom(*last);
                    // A resync found since the start is newer than the stored one and stays.
                    if (lastResync && !m_lastResync)
                        m_lastResync = lastResync;
                    // Set before applyUsage, because observeUsage returns early while a recorder
                    // exists that is not open.
                    m_historyOpen = true;
                    applyUsage(); // the period's stored traffic
                    seedVerdict();
                });
    }
    // Outside the branches above, so a running recorder gets a changed number of days too.
    if (m_history)
        m_history->SetKeepDays(Config.HistoryKeepDays);
    // For a recorder just created this sets the rules only; the total is observed when Opened
    // calls applyUsage again.
    applyUsage();
}

void TarmonController::applyUsage()
{
    // Shifting by 30 turns GiB into bytes: 250 becomes 268435456000. The cast comes first, since 2
    // << 30 already overflows a 32-bit int.
    m_usage.SetSettings({.quotaBytes = quint64(Config.UsageQuotaGiB) << 30,
                         .billingDay = Config.UsageBillingDay,
                         .direction = UsageDirectionOf(Config.UsageDirection)});
    // Told before observeUsage, so that the quota rules know of earlier raises when the total is
    // judged.
    m_alarms.QuotaRaisedBefore(AlarmRule::QuotaWarning, Config.UsageWarnedPeriod);
    m_alarms.QuotaRaisedBefore(AlarmRule::QuotaExceeded, Config.UsageExceededPeriod);
    observeUsage();
}

// Turns one SNMP result into traffic. Only a Counted step adds bytes; the other kinds add nothing,
// and three of them leave an event instead. The time is taken once, so reading and stored traffic
// share the same moment.
void TarmonController::countTraffic(const TSnmpResults &results)
{
    const QDateTime now = Clock::Now();
    const std::optional<CounterReading> reading = CounterReadingOf(results, now.toMSecsSinceEpoch());
    if (!reading)
        return;
    const UsageStep step = m_usageMeter.Take(*reading);
    switch (step.kind) {
    case UsageStep::Kind::Counted:
        // The step goes to the file and to the running total, and only then is the quota judged.
        if (m_history)
            m_history->RecordTraffic(now.toSecsSinceEpoch(), step.in, step.out);
        m_usage.Add(step.in, step.out);
        observeUsage();
        break;
    // Restarted, Gap and Jumped share one event kind and differ in their text only.
    case UsageStep::Kind::Restarted:
        recordEvent(EventKind::CountersRestarted, Msg(Msgs::CountersRestarted));
        break;
    case UsageStep::Kind::Gap:
        // Whole seconds, cut off: 125900 ms are shown as 125.
        recordEvent(EventKind::CountersRestarted, Msg(Msgs::CountersGap).arg(step.elapsedMs / 1000));
        break;
    case UsageStep::Kind::Jumped:
        recordEvent(EventKind::CountersRestarted, Msg(Msgs::CountersJumped));
        break;
    case UsageStep::Kind::First:
        showHealth();
        break;
    }
}

// Brings the billing period up to date, judges the quota and tells the outlets. Called after
// counted traffic, on each line sample and whenever the usage settings are applied.
void TarmonController::observeUsage()
{
    // The period's stored traffic is read once the file is open: the start waits for no check
    // of the file, and no quota rule hears of a total without it.
    if (m_history && !m_historyOpen)
        return;
    const QDateTime now = Clock::Now();
    // Without history the running period is counted from the program's start.
    m_usage.Follow(now, [this](qint64 from, qint64 to) { return ReadTraffic(from, to); });
    // Follow has to come first: a raise is stored under m_usage.PeriodName(), which must be the
    // current period by then.
    tellAlarms(m_alarms.UsageObserved(m_usage.Quota(), now.toSecsSinceEpoch()));
    // While the meter is not counting the web gets no quota at all, rather than a total that
    // stands still.
    m_web.Usage(m_usageMeter.Counting() ? std::optional(m_usage.Quota()) : std::nullopt);
    showHealth();
}

// The billing period of a raise outlives the program: a restart in the same period raises nothing.
void TarmonController::rememberQuotaRaise(AlarmRule rule)
{
    const bool warning = rule == AlarmRule::QuotaWarning;
    QString &stored = warning ? Config.UsageWarnedPeriod : Config.UsageExceededPeriod;
    // A reference into Config, so the mark is set in memory before the file is written. If writing
    // fails, it still holds for this run and applyUsage passes it on again.
    stored = m_usage.PeriodName();
    try {
        IniFile ini(ConfigPath());
        ini.WriteString(QStringLiteral("Usage"),
                        warning ? QStringLiteral("WarnedPeriod") : QStringLiteral("ExceededPeriod"), stored);
    } catch (const FileError &error) {
        m_view.AddLog(Msg(Msgs::UsageRaiseNotStored).arg(QString::fromUtf8(error.what())));
    }
}

// The notifier may be missing, as every use of it allows for. Its switch is set first, so changes
// that come from the new settings already follow it.
void TarmonController::applyAlarms()
{
    if (AlarmNotifier *notifier = m_view.Notifier())
        notifier->SetEnabled(Config.Alarms.notify);
    tellAlarms(m_alarms.SetSettings(Config.Alarms, Clock::Now().toSecsSinceEpoch()));
}

// m_lastSample is set before the alarms are judged, because tellChannels sends it along with each
// alert and showHealth prints it.
void TarmonController::lineSampled(const LineInterval &interval)
{
    m_lastSample = interval.row.sample;
    m_metrics.Sample(interval.row);
    m_web.Sample(interval.row);
    m_mqtt.Sample(interval.row);
    tellAlarms(m_alarms.Sample(interval.row));
    showHealth();
}

// The verdict of the day from the samples stored before the start too, read on the history's
// thread. Everything stored before the read is in it; what is stored after reaches m_verdict
// after it; a resync the sampler tells meanwhile is given again.
void TarmonController::seedVerdict()
{
    // Shared by both functions below: the first fills it, the second copies it into m_verdict. The
    // live verdict is not touched while the stored samples are being read.
    auto seeded = std::make_shared<VerdictWatch>();
    // An empty list, not none: its presence tells resyncFound that a seeding is running.
    m_resyncsWhileSeeding.emplace();
    const qint64 from = Clock::Now().toSecsSinceEpoch() - VerdictWatch::WindowSeconds;
    AskHistory(
        &m_answersContext,
        [seeded, from](HistoryReads &reads) { reads.Visit(from, HistoryDatabase::LatestTime, *seeded); },
        [this, seeded] {
            // Replaces the whole verdict, including resyncs it took during the read; the loop
            // below gives those again.
            m_verdict = *seeded;
            // Takes the list and ends the seeding in one step, so later resyncs go to m_verdict
            // alone.
            for (const ResyncEvent &event :
                 std::exchange(m_resyncsWhileSeeding, std::nullopt).value_or(QVector<ResyncEvent>()))
                m_verdict.Resync(event);
            showHealth();
        });
}

// The time is kept before the alarms and the health text use it. During a seeding the event goes
// both to the current verdict and to the list, since the current one is about to be replaced.
void TarmonController::resyncFound(const ResyncEvent &event)
{
    m_lastResync = event.time;
    m_verdict.Resync(event);
    if (m_resyncsWhileSeeding)
        m_resyncsWhileSeeding->append(event);
    m_tonesDue = true;
    m_snapshots.Timing().Resync();
    m_metrics.Resync(event.time);
    m_web.Resync(event.time);
    m_mqtt.Resync();
    tellAlarms(m_alarms.Resync(event.time));
    showHealth();
}

// Each session report passes through the link watch first; the outlets then read its updated state
// through feedLink.
void TarmonController::SessionReported(const SessionReport &report)
{
    tellOutcome(m_linkWatch.Report(report, m_session.State(), Clock::Now().toSecsSinceEpoch()));
    feedLink();
    // Acts only when the timer's state differs from the wanted one. Starting it on every report
    // would begin the wait anew each time and could put the check off without end.
    if (m_linkWatch.Unreachable() != m_unreachableTimer.isActive()) {
        if (m_linkWatch.Unreachable())
            m_unreachableTimer.start();
        else
            m_unreachableTimer.stop();
    }
    // True when a retry has been planned; the wait is shown in seconds, so 30000 ms read as 30.
    if (m_loginRetry.Reported(report.kind))
        m_view.AddLog(Msg(Msgs::LoginRetrying).arg(m_loginRetry.WaitMs() / 1000));
    if (m_loginRetry.Pending()) // the retry polls again after its login; no "no connection" per tick meanwhile
        m_refreshTimer.stop();
    if (report.kind == SessionReport::Kind::Polled)
        m_dynDNS.AddressPolled();
}

// The modem may be back: a login as at start-up, unless the user logged in meanwhile.
void TarmonController::retryLogin()
{
    // During the start-up pause connectAtStartUp is about to log in itself, and without complete
    // settings there is no modem to log in to.
    if (m_session.LoggedIn() || m_startupPause.isActive() || !ModemSettingsComplete())
        return;
    m_session.Login();
    if (m_session.LoggedIn())
        m_session.PollStatus();
    // Shown after a failed login too, so that the display follows the outcome.
    m_session.ShowStatus();
}

// An empty code is written as "?" in the event only; the alarm rules get it unchanged.
void TarmonController::dynDnsAnswered(const QString &host, const QString &code)
{
    const qint64 now = Clock::Now().toSecsSinceEpoch();
    recordEvent(EventKind::DynDnsAnswer,
                Msg(Msgs::EventDynDnsAnswer).arg(code.isEmpty() ? QStringLiteral("?") : code, host));
    tellAlarms(m_alarms.DynDnsAnswered(code, host, now));
    // Passes on the time kept in Config, not the time of this answer: an answer that changed
    // nothing gives the same time again.
    if (!Config.LastIP.isEmpty())
        m_metrics.DynDnsUpdated(Config.LastTime);
}

// What the modem said is served only while the session is logged in: nothing stale.
void TarmonController::feedLink()
{
    m_metrics.Link(m_session.LoggedIn(), m_linkWatch.PppUp(), m_linkWatch.WanAddress());
    m_web.Link(m_session.LoggedIn(), m_linkWatch.PppUp(), m_linkWatch.WanAddress());
    m_mqtt.Link(m_session.LoggedIn(), m_linkWatch.PppUp(), m_linkWatch.WanAddress());
}

// Events go first, so the timeline shows what happened before the alarm it led to.
void TarmonController::tellOutcome(const LinkWatch::Outcome &outcome)
{
    for (const HistoryEvent &event : outcome.events)
        recordEvent(event.kind, event.text);
    tellAlarms(outcome.changes);
}

// Gathers line, verdict, usage and held alarms into one text and its worst severity. It is called
// from many places, often several times for one sample, so it has to stay cheap when nothing has
// changed.
void TarmonController::showHealth()
{
    // The period's traffic only while the poll counts it: without SNMP it would be a made-up 0.
    const std::optional<Verdict> verdict = m_verdict.Current(QDateTime::currentDateTime().offsetFromUtc());
    m_web.Verdict(verdict);
    QStringList lines{LineHealthText(m_lastSample, m_lastResync), VerdictWatch::LineOf(verdict),
                      m_usageMeter.Counting() ? m_usage.HealthLine() : QString()};
    lines += HeldAlarmLines(m_alarms.Active());
    // Parts with nothing to say are empty strings; removing them avoids blank lines in the text.
    lines.removeAll(QString());
    std::pair health{m_alarms.WorstActive(), lines.join(QLatin1Char('\n'))};
    // The view is updated only on a change of severity or text; the web got the verdict above in
    // any case.
    if (health == m_shownHealth)
        return;
    m_shownHealth = health;
    m_view.ShowHealth(health.first, health.second);
}

namespace {
// The desktop shows one notification per key: the quota's 100 % replaces its 80 %.
QString notificationKey(AlarmRule rule)
{
    return rule == AlarmRule::QuotaExceeded ? QString::number(int(AlarmRule::QuotaWarning))
                                            : QString::number(int(rule));
}
} // namespace

// Spreads alarm changes to log, timeline, desktop and alert channels, then gives the outlets the
// list of alarms now held. An empty list of changes is normal and still refreshes that list.
void TarmonController::tellAlarms(const QVector<AlarmChange> &changes)
{
    AlarmNotifier *notifier = m_view.Notifier();
    QStringList clearedKeys; // a notification shared by two rules is cleared once
    for (const AlarmChange &change : changes) {
        const QString key = notificationKey(change.rule);
        switch (change.type) {
        case AlarmChange::Type::Raised:
            // Only the two quota rules are remembered across restarts, each under its own setting.
            if (change.rule == AlarmRule::QuotaWarning || change.rule == AlarmRule::QuotaExceeded)
                rememberQuotaRaise(change.rule);
            m_view.AddLog(Msg(Msgs::AlarmRaisedTitle) + QStringLiteral(": ") + change.text);
            recordEvent(EventKind::AlarmRaised, change.text);
            if (notifier)
                notifier->Raise(key, Msg(Msgs::AlarmRaisedTitle), change.text);
            tellChannels(AlertMessage::State::Raised, change);
            break;
        case AlarmChange::Type::Cleared:
            m_view.AddLog(Msg(Msgs::AlarmClearedTitle) + QStringLiteral(": ") + change.text);
            recordEvent(EventKind::AlarmCleared, change.text);
            // When both quota rules clear in one batch, the second skips only the desktop; log,
            // event and channels still get it.
            if (notifier && !clearedKeys.contains(key))
                notifier->Clear(key, Msg(Msgs::AlarmClearedTitle), change.text);
            clearedKeys << key;
            tellChannels(AlertMessage::State::Cleared, change);
            break;
        // A notice has no key and no end: it is not written to the timeline and nothing clears it
        // later.
        case AlarmChange::Type::Notice:
            m_view.AddLog(change.text);
            if (notifier)
                notifier->Tell(Msg(Msgs::AlarmNoticeTitle), change.text);
            tellChannels(AlertMessage::State::Notice, change);
            break;
        }
    }
    // Also without a change: a quota alarm of an earlier run in this period is held again untold.
    m_metrics.Alarms(m_alarms.Active());
    m_web.Alarms(m_alarms.Active());
    m_mqtt.Alarms(m_alarms.Active());
    showHealth();
}

// m_lastSample may still be empty, when an alarm comes before the first sample.
void TarmonController::tellChannels(AlertMessage::State state, const AlarmChange &change)
{
    m_alerts.Tell(
        {.state = state, .rule = change.rule, .severity = change.severity, .text = change.text, .time = change.time},
        m_lastSample);
}

// The view hears of every event, the history only when there is one. The event is stored with the
// time of this call.
void TarmonController::recordEvent(EventKind kind, const QString &text)
{
    m_view.EventHappened(kind, text);
    if (m_history)
        m_history->RecordEvent(kind, text, Clock::Now().toSecsSinceEpoch());
}

// Being unreachable for long shows by time passing, not by a new report, so the link watch is
// asked again by its own timer and on each sample.
void TarmonController::checkUnreachable()
{
    tellOutcome(m_linkWatch.StillUnreachable(Clock::Now().toSecsSinceEpoch()));
}

// One tick of the sample timer: read the statistics if logged in, hand them to the sampler, then
// read the tones if they are due.
void TarmonController::SampleLine()
{
    checkUnreachable();
    observeUsage(); // a new billing period begins without traffic too
    // Never while the terminal has the modem: the session is logged out then.
    std::optional<SLineStats> stats;
    TLineDiagnostics diagnostics(m_session, m_bitTable);
    if (m_session.LoggedIn())
        stats = diagnostics.ReadStatistics(false);
    if (stats) {
        m_metrics.Training(*stats);
        noteTraining(*stats);
        emit LineRead(*stats);
    }
    // Without statistics this is a sample with no figures, so a session that is logged out ends in
    // MarkGap just as a useless answer does.
    const LineSample sample = stats ? LineSampleOf(*stats, Clock::Now().toSecsSinceEpoch()) : LineSample();
    // An answer without the line's figures (another firmware, a cut answer) is no sample.
    if (!sample.dsRateKbps && !sample.dsSuperframes)
        m_sampler.MarkGap();
    else
        m_sampler.Take(sample);
    // After Take, because a resync found there marks the tones as due for this same sample.
    readTones(diagnostics, sample);
}

// The timeline keeps the trained line (mode, annex, path, far end, driver) whenever it changes, so
// that a report of a past period can name it.
void TarmonController::noteTraining(const SLineStats &stats)
{
    // A line that is down leaves m_trainingText as it was, so coming back with the same training
    // adds no event.
    if (stats.LineDown())
        return;
    const LineTraining &t = stats.Training;
    // One arg() call with all five values fills the places in a single pass, so a percent sign
    // inside a value is not taken for a place.
    const QString text = Msg(Msgs::LineTrainedText).arg(t.mode, t.annex, t.path, t.farEnd, stats.Driver.driverVersion);
    // Stores the new text and compares it with the old one in one step.
    if (text != std::exchange(m_trainingText, text))
        recordEvent(EventKind::LineTrained, text);
}

void TarmonController::readTones(TLineDiagnostics &diagnostics, const LineSample &sample)
{
    // An answer without figures tells nothing of showtime: no snapshot is due or given up then.
    const std::optional<ToneSnapshot::Reason> due =
        sample.showtime ? m_snapshots.Timing().Sample(sample.time, *sample.showtime) : std::nullopt;
    // The tones of each training once, at its first sample: a resync found above makes them due.
    if (sample.showtime != true) {
        // Also when showtime is unknown. The tones are then read at the next sample that shows the
        // line up.
        m_tonesDue = true;
        return;
    }
    // exchange comes first, so the flag is cleared even when a snapshot is due as well and one
    // reading serves both. The modem is asked for the bit table only if one of them needs it.
    if (!(std::exchange(m_tonesDue, false) || (due && m_history)) || !diagnostics.ReadBitTable(false))
        return;
    const ToneReading reading = diagnostics.ReadTones();
    KeepTones(reading);
    if (due && m_history && !reading.Empty())
        m_snapshots.Take(*due, reading, sample, sample.time, m_history->Path(), Config.HistoryKeepDays);
}

// Returns an empty string when the snapshot was handed over, otherwise the refusal, which is
// logged as well. Whether the line is up is judged by the last sample, not by a new reading.
QString TarmonController::TakeSnapshot()
{
    const auto refused = [this](const MessageText &why) {
        m_view.AddLog(Msg(why));
        return Msg(why);
    };
    if (!m_history)
        return refused(Msgs::SnapshotNoHistory);
    if (!m_session.LoggedIn() || !m_lastSample || m_lastSample->showtime != true)
        return refused(Msgs::SnapshotLineDown);
    TLineDiagnostics diagnostics(m_session, m_bitTable);
    // The bit table has to be read before the tones; if that fails, the empty reading leads to the
    // refusal below.
    const ToneReading reading = diagnostics.ReadBitTable(false) ? diagnostics.ReadTones() : ToneReading();
    if (reading.Empty())
        return refused(Msgs::SnapshotNoTones);
    KeepTones(reading);
    // The snapshot carries the time of the request, while its line figures are those of the last
    // sample, which is somewhat older.
    m_snapshots.Take(ToneSnapshot::Reason::Asked, reading, *m_lastSample, Clock::Now().toSecsSinceEpoch(),
                     m_history->Path(), Config.HistoryKeepDays);
    m_view.AddLog(Msg(Msgs::SnapshotTaken));
    return {};
}

// Without history there is no file to read: done gets the refusal before this call returns. It may
// be an empty function, and calling one would throw.
void TarmonController::ReadSnapshots(SnapshotKeeper::Work work, SnapshotKeeper::Done done)
{
    if (m_history)
        m_snapshots.Read(m_history->Path(), std::move(work), std::move(done));
    else if (done)
        done(Msg(Msgs::SnapshotNoHistory));
}

// Behaves as ReadSnapshots does when there is no history; work is then not run.
void TarmonController::WriteSnapshots(SnapshotKeeper::Work work, SnapshotKeeper::Done done)
{
    if (m_history)
        m_snapshots.Write(m_history->Path(), std::move(work), std::move(done));
    else if (done)
        done(Msg(Msgs::SnapshotNoHistory));
}

void TarmonController::KeepTones(const ToneReading &reading)
{
    // An empty reading must not replace the tones kept from the last good one.
    if (reading.Empty())
        return;
    m_web.Tones(reading, Clock::Now().toSecsSinceEpoch());
    // Keep returns the error text, empty on success. The web already has the tones, so a failed
    // write costs only the kept copy.
    if (const QString error = m_tones.Keep(reading); !error.isEmpty())
        m_view.AddLog(Msg(Msgs::ToneNotKept).arg(m_tones.Path(), error));
}

// The function given to Wait fills a local by reference, so this relies on Wait returning only
// once it has run. Without history the list is empty.
QVector<HistoryEvent> TarmonController::ReadEvents(qint64 from, qint64 to, const QList<EventKind> &kinds)
{
    QVector<HistoryEvent> events;
    if (m_history)
        m_history->Wait([&](HistoryRecorder &recorder) { events = recorder.ReadEvents(from, to, kinds); });
    return events;
}

// Also serves observeUsage, where an empty answer makes the total begin at zero.
QVector<TrafficHour> TarmonController::ReadTraffic(qint64 from, qint64 to)
{
    QVector<TrafficHour> hours;
    if (m_history)
        m_history->Wait([&](HistoryRecorder &recorder) { hours = recorder.ReadTraffic(from, to); });
    return hours;
}

HistoryRange TarmonController::ReadHistory(qint64 from, qint64 to)
{
    // Preset with the bounds asked for, so that without history the caller gets an empty range
    // with the right limits.
    HistoryRange range{.from = from, .to = to, .samples = {}, .resyncs = {}};
    if (m_history)
        m_history->Wait([&](HistoryRecorder &recorder) { range = recorder.Read(from, to); });
    return range;
}

// Without history the same work runs on NoHistoryReads, so callers need no case of their own and
// done is still passed along.
void TarmonController::AskHistory(QObject *context, std::function<void(HistoryReads &)> work,
                                  std::function<void()> done)
{
    if (m_history) {
        m_history->Ask(context, std::move(work), std::move(done));
        return;
    }
    AskAtOnce(NoHistoryReads())(context, std::move(work), std::move(done));
}

// A write that works again is only logged; a failure also opens an error message naming the
// folder, so /a/b.log leads the user to /a.
void TarmonController::showLogWrite(const LogWriteReport &report)
{
    if (!report.failed) {
        m_view.AddLog(Msg(Msgs::LogWrittenAgain).arg(report.path));
        return;
    }
    m_view.AddLog(Msg(Msgs::LogNotWritten).arg(report.path, report.reason));
    m_view.ShowError(
        Msg(Msgs::LogNotWrittenAdvice).arg(report.path, report.reason, QFileInfo(report.path).absolutePath()));
}

void TarmonController::SetRefreshTimerEnabled(bool enabled)
{
    // Uses the interval the timer already has. A call while it runs begins the wait anew.
    if (enabled)
        m_refreshTimer.start();
    else
        m_refreshTimer.stop();
}
