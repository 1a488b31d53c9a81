// The controller without any window: Qt Widgets is not linked into this test.
#include "ModemSim.h"
#include "base/Cp1251.h"
#include "history/HistoryCsv.h"
#include "history/HistoryDatabase.h"
#include "i18n/Translator.h"
#include "line/ToneStore.h"
#include "log/LogFiles.h"
#include "modem/LineSampleOf.h"
#include "monitor/Controller.h"
#include "settings/Settings.h"
#include "support/FakeClock.h"
#include "support/FreePort.h"
#include "support/LocalBroker.h"
#include "support/TestSettings.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QUdpSocket>
#include <QtTest>
#include <cerrno>
#include <cstring>
#include <functional>

// A program without windows: keeps what the tests look at.
class RecordingView final : public ControllerView {
public:
    QStringList logs;
    QStringList errors;
    int statusShown = 0;
    int viewSettingsApplied = 0;
    int dialogsShown = 0;
    QList<bool> firstStarts;                                     // each dialog's
    std::function<bool()> settingsDialog = [] { return false; }; // changes Config, tells OK

    void ShowStatus(const StatusLook &) override { ++statusShown; }
    void UpdateButtons(const ButtonStates &) override {}
    void AddLog(const QString &text) override { logs << text; }
    void AddLogLines(const QStringList &lines) override { logs << lines; }
    void ShowStatusPage() override {}
    void SetWaitCursor(bool) override {}
    void ApplyViewSettings() override { ++viewSettingsApplied; }
    bool ExecSettingsDialog(bool firstStart) override
    {
        ++dialogsShown;
        firstStarts << firstStart;
        return settingsDialog();
    }
    void ShowError(const QString &text) override { errors << text; }
    AlarmNotifier *Notifier() override { return &notifier; }
    void ShowHealth(AlarmSeverity severity, const QString &summary) override
    {
        worst = severity;
        health = summary;
    }
    // What the controller tells the desktop, each call as a line.
    struct Notices final : AlarmNotifier {
        bool enabled = true;
        QStringList told;
        void SetEnabled(bool on) override { enabled = on; }
        void Raise(const QString &key, const QString &summary, const QString &body) override
        {
            told << QStringLiteral("raise %1: %2: %3").arg(key, summary, body);
        }
        void Clear(const QString &key, const QString &summary, const QString &body) override
        {
            told << QStringLiteral("clear %1: %2: %3").arg(key, summary, body);
        }
        void Tell(const QString &summary, const QString &body) override
        {
            told << summary + QStringLiteral(": ") + body;
        }
    } notifier;
    AlarmSeverity worst = AlarmSeverity::None;
    QString health;
};

Q_DECLARE_METATYPE(modemsim::Driver)

using QuotaPolls = QList<QPair<int, int>>;

class TestController : public QObject {
    Q_OBJECT
    QTemporaryDir m_dir;
    FakeClock m_clock;
    std::unique_ptr<modemsim::ModemSim> m_sim;
    RecordingView m_view;
    std::unique_ptr<TarmonController> m_controller;

    QStringList simLines() const
    {
        QStringList lines;
        for (const std::string &line : m_sim->receivedLines())
            lines << QString::fromStdString(line);
        return lines;
    }

    // One SNMP poll at the clock's time: the interface's received bytes and the agent's up-time.
    void snmpPolled(quint32 inBytes, quint32 uptimeTicks)
    {
        TSnmpResults results;
        results.CountersRead = true;
        results.LastIn = inBytes;
        results.UptimeText = QString::number(uptimeTicks);
        emit m_controller->Snmp().SnmpData(results);
    }

    // The start, and the history file opened on its thread: the period's stored traffic is read.
    void startUpWithHistory()
    {
        m_controller->StartUp();
        QVERIFY(m_controller->History());
        QSignalSpy opened(m_controller->History(), &HistoryRecorderThread::Opened);
        QVERIFY(opened.wait());
    }

    // The value the metrics endpoint serves for a series; none when it is left out.
    std::optional<double> metric(const QString &series) const
    {
        for (const QByteArray &line : m_controller->Metrics().Text().split('\n'))
            if (line.startsWith(series.toUtf8() + ' '))
                return line.mid(series.size() + 1).toDouble();
        return std::nullopt;
    }

    // Automatic start a minute after a boot, with a pause of one second.
    void startUpAfterAFreshBoot()
    {
        Config.AutoWin = true;
        Config.StartupPause = 1;
        m_clock.setBoot(60000);
        m_controller->StartUp();
        m_clock.setBoot(3600000);
    }

private slots:
    void initTestCase()
    {
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
        m_clock.setNow(QDateTime(QDate(2026, 5, 4), QTime(10, 20, 30)));
        m_clock.setBoot(3600000);
    }
    void init()
    {
        m_sim = std::make_unique<modemsim::ModemSim>();
        QVERIFY(m_sim->start());
        UseFreshSettingsForSimulator(m_dir, 5);
        Config.Port = m_sim->port();
        Config.QueryTime = 1;
        Config.SyslogDPort = 0; // any free port
        m_view = RecordingView();
        m_controller = std::make_unique<TarmonController>(m_view, [](int) {});
        SetLogFolder(m_dir.path() + QLatin1Char('/'));
    }
    void cleanup()
    {
        m_controller.reset();
        m_sim.reset();
    }

    // Start-up logs in and polls, the refresh timer polls again, confirmed settings reach the
    // session and the receivers, and the shutdown closes everything.
    void runsTheProgramWithoutWindows()
    {
        m_controller->StartUp();
        QVERIFY(m_controller->Session().LoggedIn());
        QCOMPARE(m_controller->Session().State().CurrentIP, QString::fromStdString(m_sim->wanAddress()));
        QVERIFY(!m_controller->Syslog().Listening());

        QTRY_COMPARE_WITH_TIMEOUT(simLines().count(QStringLiteral("ifconfig ppp0")), 2, 5000); // a timer tick

        m_view.settingsDialog = [] {
            Config.SyslogDON = true;
            Config.PoeDropCMD = QStringLiteral("poe drop");
            return true;
        };
        m_controller->EditSettings();
        QCOMPARE(m_view.viewSettingsApplied, 1);
        QCOMPARE(m_controller->Session().DropCommand, QStringLiteral("poe drop\r"));
        QVERIFY(m_controller->Syslog().Listening());

        m_controller->Shutdown();
        QVERIFY(!m_controller->Syslog().Listening());
        QVERIFY(!m_controller->Session().WorkerConnected());
        QVERIFY(!m_controller->Session().LoggedIn());
    }

    // The "settings incomplete" prompt before a command is the same settings step as the
    // gear button: confirmed settings are applied, a cancelled dialog changes nothing.
    void settingsPromptTakesTheOneSettingsStep_data()
    {
        QTest::addColumn<bool>("confirmed");
        QTest::newRow("OK") << true;
        QTest::newRow("Cancel") << false;
    }
    void settingsPromptTakesTheOneSettingsStep()
    {
        QFETCH(bool, confirmed);
        Config.IP.clear();
        m_view.settingsDialog = [confirmed] {
            Config.SyslogDON = true;
            return confirmed;
        };
        m_controller->Session().Connect();
        QCOMPARE(m_view.dialogsShown, 1);
        QCOMPARE(m_view.viewSettingsApplied, confirmed ? 1 : 0);
        QCOMPARE(m_controller->Syslog().Listening(), confirmed);
    }

    // A start with no modem to watch leads to the modem's settings; OK with an address connects
    // at once (even without the automatic connect), Cancel leaves the program idle.
    void firstStartLeadsToTheModem_data()
    {
        QTest::addColumn<QString>("address");
        QTest::addColumn<bool>("confirmed");
        QTest::addColumn<bool>("loggedIn");
        QTest::newRow("filled in, OK") << QStringLiteral("127.0.0.1") << true << true;
        QTest::newRow("filled in, Cancel") << QStringLiteral("127.0.0.1") << false << false;
        QTest::newRow("left empty, OK") << QString() << true << false;
    }
    void firstStartLeadsToTheModem()
    {
        QFETCH(QString, address);
        QFETCH(bool, confirmed);
        Config.IP.clear();
        Config.AutoTelnet = false;
        m_view.settingsDialog = [&] {
            if (confirmed)
                Config.IP = address;
            return confirmed;
        };
        m_controller->StartUp();
        QCOMPARE(m_view.firstStarts, QList<bool>{true});
        QTEST(m_controller->Session().LoggedIn(), "loggedIn");
        m_controller->EditSettings(); // the gear button later: no first-start line
        QCOMPARE(m_view.firstStarts, (QList<bool>{true, false}));
    }

    // Every status poll reaches DynDNS: a new address is registered at once, an unchanged one when
    // the keep-alive is due. Nobody listens on the service's port, so each attempt fails.
    void pollReachesDynDNS_data()
    {
        QTest::addColumn<bool>("registered"); // the modem's address is the last one registered
        QTest::addColumn<int>("daysAgo");
        QTest::addColumn<int>("attempts");
        QTest::newRow("new address") << false << 1 << 1;
        QTest::newRow("keep-alive due") << true << 30 << 1;
        QTest::newRow("registered lately") << true << 1 << 0;
    }
    void pollReachesDynDNS()
    {
        QFETCH(bool, registered);
        QFETCH(int, daysAgo);
        Config.UseDynDNS = true;
        Config.User = QStringLiteral("user");
        Config.Password = QStringLiteral("secret");
        Config.Domain = QStringLiteral("home.dyndns.org");
        Config.Server = QStringLiteral("http://127.0.0.1:%1").arg(freePort(SOCK_STREAM));
        Config.Timeout = 1;
        Config.LastIP = registered ? QString::fromStdString(m_sim->wanAddress()) : QStringLiteral("1.1.1.1");
        Config.LastTime = m_clock.now().addDays(-daysAgo);
        m_controller->StartUp();
        QTRY_VERIFY_WITH_TIMEOUT(!m_controller->DynDNS().Busy(), 10000);
        QTEST(m_controller->DynDNS().DynDNSErrors(), "attempts");
    }

    // A DynDNS server that never answers holds nothing up: the syslog port opens at the start,
    // the polls go on, a datagram is taken, the one request stays under way, and the shutdown
    // drops it without waiting for its time-out.
    void silentDynDnsServerHoldsNothingUp()
    {
        QTcpServer silent; // the kernel accepts the connection; nobody ever reads or answers
        QVERIFY(silent.listen(QHostAddress::LocalHost, 0));
        Config.UseDynDNS = true;
        Config.User = QStringLiteral("user");
        Config.Password = QStringLiteral("secret");
        Config.Domain = QStringLiteral("home.dyndns.org");
        Config.Server = QStringLiteral("http://127.0.0.1:%1").arg(silent.serverPort());
        Config.Timeout = 60;
        Config.SyslogDON = true;
        QElapsedTimer elapsed;
        elapsed.start();
        m_controller->StartUp();
        QVERIFY(m_controller->DynDNS().Busy());
        QVERIFY(m_controller->Syslog().Listening());

        QSignalSpy lines(&m_controller->Syslog(), &TSyslogReceiver::LinesReceived);
        QUdpSocket modem;
        QVERIFY(modem.bind(QHostAddress::LocalHost, 0));
        modem.writeDatagram("<13>while DynDNS waits", QHostAddress::LocalHost, m_controller->Syslog().LocalPort());
        QTRY_VERIFY_WITH_TIMEOUT(lines.count() == 1, 5000);
        QTRY_VERIFY_WITH_TIMEOUT(simLines().count(QStringLiteral("ifconfig ppp0")) >= 3, 10000);
        QVERIFY(m_controller->DynDNS().Busy());
        QCOMPARE(m_controller->DynDNS().DynDNSErrors(), 0);

        m_controller->Shutdown();
        QVERIFY(!m_controller->DynDNS().Busy());
        m_controller.reset();
        QVERIFY(elapsed.elapsed() < 50000); // the request's time-out never passed
    }

    // The receiver binds its port and learns the modem's address when it starts: a change of
    // either restarts it.
    void syslogFollowsItsPortAndTheModem_data()
    {
        QTest::addColumn<bool>("newPort");
        QTest::addColumn<bool>("newModem");
        QTest::newRow("port") << true << false;
        QTest::newRow("modem") << false << true;
    }
    void syslogFollowsItsPortAndTheModem()
    {
        QFETCH(bool, newPort);
        QFETCH(bool, newModem);
        Config.SyslogDON = true;
        Config.AutoTelnet = false;
        m_controller->StartUp();
        QVERIFY(m_controller->Syslog().Listening());
        QUdpSocket free;
        QVERIFY(free.bind(QHostAddress::LocalHost, 0));
        const quint16 port = free.localPort();
        free.close();
        m_view.settingsDialog = [&] {
            if (newPort)
                Config.SyslogDPort = port;
            if (newModem)
                Config.IP = QStringLiteral("127.0.0.2");
            return true;
        };
        QSignalSpy lines(&m_controller->Syslog(), &TSyslogReceiver::LinesReceived);
        m_controller->EditSettings();
        QVERIFY(m_controller->Syslog().Listening());
        QCOMPARE(lines.count(), 2); // stopped and started again
        if (newPort)
            QCOMPARE(m_controller->Syslog().LocalPort(), port);

        // A datagram from the new modem address is taken, one from the old is not.
        QUdpSocket modem;
        QVERIFY(modem.bind(QHostAddress(newModem ? QStringLiteral("127.0.0.2") : QStringLiteral("127.0.0.1")), 0));
        modem.writeDatagram("<13>from the modem", QHostAddress::LocalHost, m_controller->Syslog().LocalPort());
        QTRY_VERIFY(lines.count() == 3);
        QVERIFY(lines.last().first().toStringList().last().endsWith(QStringLiteral("from the modem")));
    }

    // After a boot with automatic start the first connection waits for the network without
    // blocking: nothing reaches the modem during the pause, and the login follows it.
    void startupPauseComesBeforeTheFirstConnection()
    {
        startUpAfterAFreshBoot();
        QVERIFY(m_controller->StartupPauseRunning());
        QVERIFY(!m_controller->Session().HasWorker());
        QCOMPARE(m_sim->connectionCount(), 0);
        QVERIFY(m_view.logs.isEmpty()); // no connection line before the pause ends
        QTRY_VERIFY_WITH_TIMEOUT(m_controller->Session().LoggedIn(), 10000);
        QCOMPARE(m_sim->connectionCount(), 1);
    }

    // A log that cannot be written is told once and stops nothing: the start-up logs in and polls,
    // a connection works, the next line written says so, and the shutdown completes.
    void unwritableLogStopsNothing()
    {
        Config.TarselLog = true;
        const QString folder = m_dir.filePath(QStringLiteral("blocked"));
        QFile placeholder(folder); // a file where the folder should be refuses every entry, even to root
        QVERIFY(placeholder.open(QIODevice::WriteOnly));
        placeholder.close();
        SetLogFolder(folder + QLatin1Char('/'));
        const QString path = folder + QStringLiteral("/Tarmon_05_2026.Log");
        const QString reason = QString::fromLocal8Bit(std::strerror(ENOTDIR));

        m_controller->StartUp();
        QVERIFY(m_controller->Session().LoggedIn());
        QCOMPARE(m_controller->Session().State().CurrentIP, QString::fromStdString(m_sim->wanAddress()));
        m_controller->Session().Connect();
        QVERIFY(m_controller->Session().LoggedIn());
        QCOMPARE(m_sim->connectionCount(), 2);
        QCOMPARE(m_view.errors, QStringList{Msg(Msgs::LogNotWrittenAdvice).arg(path, reason, folder)});
        QCOMPARE(m_view.logs.count(Msg(Msgs::LogNotWritten).arg(path, reason)), 1);

        QVERIFY(placeholder.remove());
        QVERIFY(QDir().mkdir(folder));
        m_controller->Shutdown();
        QVERIFY(!m_controller->Session().WorkerConnected());
        QCOMPARE(m_view.logs.last(), Msg(Msgs::LogWrittenAgain).arg(path));
        QCOMPARE(m_view.errors.size(), 1);
        QFile log(path);
        QVERIFY(log.open(QIODevice::ReadOnly));
        QVERIFY(log.readAll().endsWith(ToAnsi(Msg(Msgs::ProgramStop)) + "\r\n"));
    }

    // A connection the user made during the pause is kept.
    // What the recorder gets from the Line page's parser: every figure of both firmwares.
    void lineSampleFromTheStatistics_data()
    {
        QTest::addColumn<QString>("fixture");
        QTest::addColumn<int>("dsMargin");
        QTest::addColumn<int>("usMargin");
        QTest::addColumn<int>("dsAttenuation");
        QTest::newRow("whole decibels") << "avsar_modem_stats.txt" << 110 << 150 << 400;
        QTest::newRow("tenths") << "avsar_modem_stats_precise.txt" << 110 << 155 << 405;
    }
    void lineSampleFromTheStatistics()
    {
        QFETCH(QString, fixture);
        QFile file(QStringLiteral(FIXTURES_DIR "/") + fixture);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const LineSample sample = LineSampleOf(ParseLineStats(QString::fromLatin1(file.readAll())), 1000);
        QCOMPARE(sample.time, 1000);
        QCOMPARE(sample.dsRateKbps, 7616);
        QCOMPARE(sample.usRateKbps, 448);
        QTEST(*sample.dsMarginTenths, "dsMargin");
        QTEST(*sample.usMarginTenths, "usMargin");
        QTEST(*sample.dsAttenuationTenths, "dsAttenuation");
        QCOMPARE(sample.dsSuperframes, 5529176);
        QCOMPARE(sample.LineUptimeSeconds(), 5529176 * 17 / 1000);
        const auto count = [&](LineSample::Counter counter) { return sample.counters[counter].value_or(-1); };
        QCOMPARE(count(LineSample::DsCrcInterleaved), 57);
        QCOMPARE(count(LineSample::DsFecInterleaved), 1843);
        QCOMPARE(count(LineSample::DsHecInterleaved), 3);
        QCOMPARE(count(LineSample::UsCrcInterleaved), 11);
        QCOMPARE(count(LineSample::UsHecInterleaved), 2);
        QCOMPARE(count(LineSample::DsNcdFast), 0);
        QCOMPARE(count(LineSample::Sef), 1);
        QCOMPARE(count(LineSample::Los), 0);
    }

    void decibelTokens_data()
    {
        QTest::addColumn<QString>("token");
        QTest::addColumn<int>("tenths"); // -9999: none
        QTest::newRow("whole") << "11" << 110;
        QTest::newRow("tenths") << "15.5" << 155;
        QTest::newRow("negative") << "-3.5" << -35;
        QTest::newRow("two decimals") << "1.25" << -9999;
        QTest::newRow("missing") << "?" << -9999;
        QTest::newRow("text") << "n/a" << -9999;
        QTest::newRow("plus sign") << "+12" << 120;
        QTest::newRow("too long") << "123456" << -9999;
    }
    void decibelTokens()
    {
        QFETCH(QString, token);
        QTEST(TenthsOf(token).value_or(-9999), "tenths");
    }

    // The recorder samples the simulator's moving line through the session: a resync on
    // command is one event, a logged-out tick a gap, and the CSV holds what was sampled.
    void recordsTheLineWithItsResync()
    {
        m_sim->setMovingLine();
        m_controller->StartUp();
        QVERIFY(m_controller->Session().LoggedIn());
        HistoryRecorderThread *history = m_controller->History();
        QVERIFY(history);
        QSignalSpy resyncs(&m_controller->Sampler(), &LineSampler::ResyncFound);
        const QDateTime start(QDate(2026, 5, 5), QTime(8, 0), Qt::UTC);
        const auto sampleAt = [&](int minute) {
            m_clock.setNow(start.addSecs(60 * minute));
            m_controller->SampleLine();
        };
        sampleAt(0);
        sampleAt(1);
        m_sim->resyncLine();
        sampleAt(2);
        sampleAt(3);
        m_controller->Session().EndSession();
        sampleAt(4); // logged out: a gap
        m_controller->Session().Connect();
        sampleAt(5);
        QCOMPARE(resyncs.count(), 1);

        const HistoryRange range =
            m_controller->ReadHistory(start.toSecsSinceEpoch(), start.addSecs(600).toSecsSinceEpoch());
        QCOMPARE(range.samples.size(), 5);
        QCOMPARE(range.resyncs.size(), 1);
        QCOMPARE(range.resyncs[0].time, start.addSecs(120).toSecsSinceEpoch());
        QCOMPARE(range.resyncs[0].oldDsRateKbps, 7616);
        QCOMPARE(range.resyncs[0].newDsRateKbps, 6912);
        const QList<bool> afterGap = {range.samples[0].afterGap, range.samples[1].afterGap, range.samples[4].afterGap};
        QCOMPARE(afterGap, QList<bool>({true, false, true}));
        QCOMPARE(range.samples[2].sample.dsMarginTenths, 85);

        QString csv;
        QTextStream out(&csv);
        WriteHistoryCsv(range, out);
        out.flush();
        const QStringList rows = csv.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        QCOMPARE(rows.size(), 1 + 5 + 1);
        QVERIFY(rows[0].startsWith(QLatin1String("time,event,ds_rate_kbps,us_rate_kbps,ds_margin_db,")));
        QVERIFY(rows[1].startsWith(QLatin1String("2026-05-05T08:00:00Z,,7616,448,11.0,15.5,")));
        QCOMPARE(rows.filter(QStringLiteral(",resync,")).size(), 1);
        m_controller->Shutdown();
        QVERIFY(!m_controller->History());
    }

    // Three resyncs within the hour raise the resync alarm once: a line in the event log and an
    // event on the timeline beside the program's start; switching the rule off clears it.
    void resyncsRaiseTheirAlarmOnce()
    {
        QTemporaryDir home; // a history of its own: no sample before the first
        SetConfigPath(home.filePath(QStringLiteral("none.INI")));
        Config.Alarms.notify = false;
        m_sim->setMovingLine();
        m_controller->StartUp();
        const QDateTime start(QDate(2026, 5, 6), QTime(9, 0), Qt::UTC);
        for (int minute = 0; minute < 6; ++minute) {
            m_clock.setNow(start.addSecs(60 * minute));
            m_controller->SampleLine();
            if (minute < 4)
                m_sim->resyncLine();
        }
        QCOMPARE(m_view.logs.filter(QStringLiteral("Тревога: ")).size(), 1);
        const QList<HistoryEvent> events = m_controller->ReadEvents(
            start.toSecsSinceEpoch(), start.addSecs(600).toSecsSinceEpoch(), {EventKind::AlarmRaised});
        QCOMPARE(events.size(), 1);
        QCOMPARE(events[0].time, start.addSecs(180).toSecsSinceEpoch()); // the third resync

        Config.Alarms.resyncs = false;
        m_view.settingsDialog = [] { return true; };
        m_controller->EditSettings();
        QCOMPARE(m_view.logs.filter(QStringLiteral("Тревога снята: ")).size(), 1);
        QVERIFY(!m_view.notifier.enabled);
        QCOMPARE(m_view.notifier.told.filter(QStringLiteral("Тревога")).size(), 2); // the raise and its clear
    }

    // The SNMP polls count toward the billing period: 80 % and 100 % of the quota are told once
    // each, also across a restart of the program in the same period; an agent restart counts
    // nothing and is one entry of the timeline; the tray shows the period's use.
    void trafficCountsTowardsTheQuotaOncePerPeriod()
    {
        QTemporaryDir home;
        SetConfigPath(home.filePath(QStringLiteral("tarmon.INI")));
        Config.Alarms.notify = false;
        Config.UsageQuotaGiB = 1;
        const QDateTime start(QDate(2026, 5, 6), QTime(9, 0), Qt::UTC);
        const auto poll = [&](int minute, quint32 inMiB, quint32 uptime) {
            m_clock.setNow(start.addSecs(60 * minute));
            snmpPolled(inMiB << 20, uptime);
        };
        const auto raised = [this] { return m_view.logs.filter(Msg(Msgs::AlarmRaisedTitle) + QStringLiteral(": ")); };
        startUpWithHistory();
        poll(0, 0, 0);
        poll(1, 700, 6000);  // 68 %
        poll(2, 830, 12000); // 81 %
        poll(3, 1000, 18000);
        poll(4, 1030, 24000); // 100.6 %
        poll(5, 10, 30);      // the agent restarted
        QCOMPARE(raised(), QStringList({Msg(Msgs::AlarmRaisedTitle) + QStringLiteral(": ") +
                                            Msg(Msgs::QuotaWarningRaised).arg(ByteText(830 << 20), "01.05.2026"),
                                        Msg(Msgs::AlarmRaisedTitle) + QStringLiteral(": ") +
                                            Msg(Msgs::QuotaExceededRaised).arg(ByteText(1030 << 20), "01.05.2026")}));
        QCOMPARE(m_view.worst, AlarmSeverity::Fault);
        // Under the figures the alarms held, the worst first.
        QVERIFY2(m_view.health.endsWith(
                     Msg(Msgs::HealthUsage)
                         .arg(UsageText(1030 << 20,
                                        {.quotaBytes = 1 << 30, .billingDay = 1, .direction = UsageDirection::Both})) +
                     QLatin1Char('\n') + Msg(Msgs::QuotaExceededRaised).arg(ByteText(1030 << 20), "01.05.2026") +
                     QLatin1Char('\n') + Msg(Msgs::QuotaWarningRaised).arg(ByteText(830 << 20), "01.05.2026")),
                 qPrintable(m_view.health));
        m_controller->Shutdown();
        m_controller = std::make_unique<TarmonController>(m_view, [](int) {});
        m_view.logs.clear();
        startUpWithHistory();
        poll(6, 10, 6030);
        poll(7, 20, 12030);
        QVERIFY(raised().isEmpty());
        QCOMPARE(m_controller->Alarms().Active().size(), 2); // held, not told again
        QCOMPARE(m_view.worst, AlarmSeverity::Fault);
        for (const char *rule : {"quota_warning", "quota_exceeded"})
            QCOMPARE(metric(QStringLiteral("tarmon_alarm_active{rule=\"%1\"}").arg(QLatin1String(rule))),
                     std::optional<double>(1));
        const QVector<HistoryEvent> restarts =
            m_controller->ReadEvents(0, start.addSecs(3600).toSecsSinceEpoch(), {EventKind::CountersRestarted});
        QCOMPARE(restarts.size(), 1);
        const QVector<TrafficHour> hours = m_controller->ReadTraffic(0, start.addSecs(3600).toSecsSinceEpoch());
        QCOMPARE(hours.size(), 1);
        QCOMPARE(hours[0].in, quint64(1040) << 20);
    }

    // The quota's notifications share one entry of the desktop: 100 % replaces 80 %, and the new
    // billing period clears it once. Each poll: day of May 2026 and MiB received in all, a
    // minute after the one before (or days, when the day changes).
    void quotaNotificationsShareOneEntry_data()
    {
        QTest::addColumn<QuotaPolls>("polls");
        QTest::addColumn<QStringList>("told"); // "raise" or "clear", the key
        const QString key = QString::number(int(AlarmRule::QuotaWarning));
        const QString raise = QStringLiteral("raise ") + key, clear = QStringLiteral("clear ") + key;
        QTest::newRow("80 then 100") << QuotaPolls{{6, 0}, {6, 700}, {6, 830}, {6, 1030}} << QStringList{raise, raise};
        QTest::newRow("past both in one poll") << QuotaPolls{{6, 0}, {6, 700}, {6, 1030}} << QStringList{raise, raise};
        QTest::newRow("new period clears once")
            << QuotaPolls{{6, 0}, {6, 700}, {6, 1030}, {32, 1040}, {32, 1050}} << QStringList{raise, raise, clear};
    }
    void quotaNotificationsShareOneEntry()
    {
        QFETCH(QuotaPolls, polls);
        QTemporaryDir home;
        SetConfigPath(home.filePath(QStringLiteral("tarmon.INI")));
        Config.UsageQuotaGiB = 1;
        startUpWithHistory();
        quint32 uptime = 0;
        for (const auto &[day, mib] : polls) {
            m_clock.setNow(QDateTime(QDate(2026, 5, 1).addDays(day - 1), QTime(9, 0), Qt::UTC).addSecs(uptime / 100));

            snmpPolled(quint32(mib) << 20, uptime += 6000);
        }
        QStringList told;
        for (const QString &line : m_view.notifier.told)
            if (line.startsWith(QLatin1String("raise ")) || line.startsWith(QLatin1String("clear ")))
                told << line.section(QLatin1Char(':'), 0, 0);
        QTEST(told, "told");
    }

    // The tray tells the period's traffic only while the SNMP poll counts it.
    void trayTellsTrafficOnlyWhileCounted()
    {
        QTemporaryDir home;
        SetConfigPath(home.filePath(QStringLiteral("none.INI")));
        Config.Alarms.notify = false;
        const QString traffic = Msg(Msgs::HealthUsage).arg(QString());
        startUpWithHistory();
        m_controller->SampleLine();
        QVERIFY(!m_view.health.isEmpty());
        QVERIFY2(!m_view.health.contains(traffic), qPrintable(m_view.health));
        snmpPolled(1000, 100);
        QVERIFY2(m_view.health.contains(traffic), qPrintable(m_view.health));
        emit m_controller->Snmp().SnmpStopped();
        QVERIFY2(!m_view.health.contains(traffic), qPrintable(m_view.health));
    }

    // The tray's verdict of the day holds the samples and resyncs stored before the start: eight
    // resyncs in the hours before make the line unstable from the first look on.
    void trayVerdictHoldsTheDayBeforeTheStart()
    {
        QTemporaryDir home;
        SetConfigPath(home.filePath(QStringLiteral("none.INI")));
        Config.Alarms.notify = false;
        const qint64 now = m_clock.now().toSecsSinceEpoch();
        {
            HistoryDatabase db;
            QCOMPARE(db.OpenForWriting(home.filePath(QStringLiteral("History.sqlite")), false),
                     HistoryDatabase::Opened::Ok);
            QVERIFY(db.Begin());
            for (qint64 t = now - 20 * 3600; t < now - 60; t += 60) {
                LineSample s;
                s.time = t;
                s.showtime = true;
                s.dsRateKbps = 8000;
                s.dsMarginTenths = 90;
                QVERIFY(db.InsertSample(s, t == now - 20 * 3600));
                if ((now - t) % 3600 == 0 && now - t <= 8 * 3600) {
                    ResyncEvent resync;
                    resync.time = t;
                    QVERIFY(db.InsertResync(resync));
                }
            }
            QVERIFY(db.Commit());
        }
        startUpWithHistory();
        const QString unstable = Msg(Msgs::VerdictOfTheDay).arg(Msg(Msgs::VerdictUnstable));
        QTRY_VERIFY2(m_view.health.contains(unstable), qPrintable(m_view.health));
    }

    // PPP dropped and dialled again with a new address, a resync and the modem gone are each one
    // entry of the timeline, in order; a PPP drop shorter than the hold raises nothing, and the
    // tray's summary follows the samples.
    void timelineTellsWhatHappened()
    {
        QTemporaryDir home;
        SetConfigPath(home.filePath(QStringLiteral("none.INI")));
        Config.Alarms.notify = false;
        m_sim->setMovingLine();
        const QDateTime start(QDate(2026, 5, 6), QTime(9, 0), Qt::UTC);
        const auto at = [&](int seconds, const std::function<void()> &step) {
            m_clock.setNow(start.addSecs(seconds));
            step();
        };
        TModemSession &session = m_controller->Session();
        at(0, [&] { m_controller->StartUp(); });
        const QString firstAddress = session.State().CurrentIP;
        at(5, [&] { m_controller->SampleLine(); });
        at(10, [&] {
            m_sim->setPppState(modemsim::PppState::Missing);
            session.Refresh();
        });
        at(20, [&] {
            m_sim->renewAddress();
            m_sim->setPppState(modemsim::PppState::Up);
            session.Refresh();
        });
        at(60, [&] {
            m_sim->resyncLine();
            m_controller->SampleLine();
        });
        QVERIFY(m_view.health.contains(QStringLiteral("DS/US")));
        at(70, [&] {
            m_sim->stop();
            QTRY_VERIFY_WITH_TIMEOUT(!session.WorkerConnected(), 5000);
            session.Refresh();
        });
        at(80, [&] { session.Refresh(); }); // still gone: no second entry

        const QVector<HistoryEvent> events =
            m_controller->ReadEvents(start.toSecsSinceEpoch(), start.addSecs(100).toSecsSinceEpoch());
        QStringList kinds;
        for (auto event = events.crbegin(); event != events.crend(); ++event)
            kinds << EventKindName(event->kind);
        // The trained line at the first sample; a resync that keeps its mode and far end adds none.
        QCOMPARE(kinds, (QStringList{"program_started", "logged_in", "ppp_up", "line_trained", "ppp_down", "ppp_up",
                                     "wan_address_changed", "resync", "modem_unreachable"}));
        const QString newAddress = session.State().CurrentIP == QStringLiteral("?")
                                       ? QString::fromStdString(m_sim->wanAddress())
                                       : session.State().CurrentIP;
        QVERIFY(events[2].text.contains(firstAddress + QStringLiteral(" -> ") + newAddress));
        QVERIFY(m_view.logs.filter(QStringLiteral("Тревога")).isEmpty());
        QCOMPARE(m_view.worst, AlarmSeverity::None);
    }

    // A modem gone for longer than the hold raises "unreachable" once, from the controller's own
    // check while nothing polls; the user's disconnect never does.
    void unreachableModemRaisesOnceButTheUsersDisconnectNever_data()
    {
        QTest::addColumn<bool>("userEnds");
        QTest::newRow("modem gone") << false;
        QTest::newRow("user disconnects") << true;
    }
    void unreachableModemRaisesOnceButTheUsersDisconnectNever()
    {
        QFETCH(bool, userEnds);
        QTemporaryDir home;
        SetConfigPath(home.filePath(QStringLiteral("none.INI")));
        Config.Alarms.notify = false;
        Config.Alarms.unreachableSeconds = 60;
        m_controller->StartUp();
        QVERIFY(m_controller->Session().LoggedIn());
        if (userEnds) {
            m_controller->Session().EndSession();
        } else {
            m_sim->stop();
            QTRY_VERIFY_WITH_TIMEOUT(!m_controller->Session().WorkerConnected(), 5000);
            m_controller->Session().Refresh();
        }
        for (int minute = 1; minute <= 3; ++minute) {
            m_clock.setNow(m_clock.now().addSecs(60));
            m_controller->SampleLine();
        }
        QCOMPARE(m_view.logs.filter(QStringLiteral("Тревога: ")).size(), userEnds ? 0 : 1);
        QCOMPARE(m_view.worst, userEnds ? AlarmSeverity::None : AlarmSeverity::Fault);
    }

    // The user's PPPoE stop is no fault, also while the modem takes a few polls to drop it; PPP up
    // again by the user's start and then lost is.
    void usersPppStopIsNoFaultUntilUpAgain()
    {
        QTemporaryDir home;
        SetConfigPath(home.filePath(QStringLiteral("none.INI")));
        Config.Alarms.notify = false;
        m_sim->setPppDelayPolls(3);
        m_controller->StartUp();
        TModemSession &session = m_controller->Session();
        const auto pollFor = [&](int minutes) {
            for (int minute = 0; minute < minutes; ++minute) {
                m_clock.setNow(m_clock.now().addSecs(60));
                session.Refresh();
            }
        };
        const auto raised = [this] { return m_view.logs.filter(Msg(Msgs::AlarmRaisedTitle) + QStringLiteral(": ")); };
        QVERIFY(session.State().PppoeOn);
        session.StopPPPoE();
        QVERIFY(!session.State().PppoeOn);
        pollFor(3);
        QCOMPARE(raised(), QStringList());
        QCOMPARE(m_view.worst, AlarmSeverity::None);

        session.StartPPPoE();
        QVERIFY(session.State().PppoeOn);
        m_sim->setPppDelayPolls(0);
        m_sim->setPppState(modemsim::PppState::Missing);
        pollFor(3);
        QCOMPARE(raised().size(), 1);
        QCOMPARE(m_view.worst, AlarmSeverity::Fault);
    }

    // The metrics endpoint serves the stored samples' figures and a resync count that rose, and no
    // line figure once the modem is gone.
    void metricsFollowTheLine()
    {
        QTemporaryDir home;
        SetConfigPath(home.filePath(QStringLiteral("none.INI")));
        Config.Alarms.notify = false;
        Config.MetricsListen = QStringLiteral("127.0.0.1:0");
        m_sim->setMovingLine();
        m_controller->StartUp();
        QVERIFY(m_controller->Metrics().IsListening());
        m_controller->SampleLine();
        m_sim->resyncLine();
        m_clock.setNow(m_clock.now().addSecs(60));
        m_controller->SampleLine();
        const auto value = [this](const QString &series) { return metric(series); };
        const QString dsRate = QStringLiteral("tarmon_dsl_rate_bytes_per_second{direction=\"down\"}");
        QCOMPARE(value(QStringLiteral("tarmon_dsl_resyncs_total")), std::optional<double>(1));
        QCOMPARE(value(dsRate), std::optional<double>(m_sim->dsRateKbps() * 125.0));
        QCOMPARE(value(QStringLiteral("tarmon_modem_reachable")), std::optional<double>(1));
        QCOMPARE(value(QStringLiteral("tarmon_ppp_up")), std::optional<double>(1));

        m_sim->stop();
        QTRY_VERIFY_WITH_TIMEOUT(!m_controller->Session().WorkerConnected(), 5000);
        m_controller->Session().Refresh();
        QCOMPARE(value(QStringLiteral("tarmon_modem_reachable")), std::optional<double>(0));
        QCOMPARE(value(dsRate), std::nullopt);
        m_controller->Shutdown();
        QVERIFY(!m_controller->Metrics().IsListening());
    }

    // The desktop's settings step: MQTT switched off in the dialog takes the device off the broker.
    void mqttDeviceGoesWithItsSettings()
    {
        if (!LocalBroker::Installed())
            QSKIP("mosquitto and mosquitto-clients are not installed");
        LocalBroker broker;
        QVERIFY(broker.Start());
        MqttWatch watch(broker.Port());
        QTemporaryDir home;
        SetConfigPath(home.filePath(QStringLiteral("none.INI")));
        Config.Alarms.notify = false;
        Config.MqttHost = QStringLiteral("127.0.0.1");
        Config.MqttPort = broker.Port();
        m_sim->setMovingLine();
        m_controller->StartUp();
        m_controller->SampleLine();
        const HomeAssistantDevice device(Config.MqttTopicPrefix, MqttFeed::HostName(), {});
        QTRY_COMPARE_WITH_TIMEOUT(watch.Last(device.StateTopic(MqttEntity::DsRate)),
                                  QString::number(m_sim->dsRateKbps()), 10000);
        QVERIFY(!watch.Last(device.ConfigTopic(MqttEntity::DsRate)).isEmpty());
        m_view.settingsDialog = [] {
            Config.MqttHost.clear();
            return true;
        };
        m_controller->EditSettings();
        QTRY_VERIFY_WITH_TIMEOUT(watch.Saw("0 " + device.ConfigTopic(MqttEntity::DsRate) + "="), 10000);
        QVERIFY(watch.Saw("0 " + device.StatusTopic() + "="));
        m_controller->Shutdown();
    }

    // The line reaches the alarm rules, the metrics and the usage count whether history is
    // recorded or not.
    void lineServicesWorkWithHistoryOnOrOff_data()
    {
        QTest::addColumn<bool>("history");
        QTest::newRow("history on") << true;
        QTest::newRow("history off") << false;
    }
    void lineServicesWorkWithHistoryOnOrOff()
    {
        QFETCH(bool, history);
        QTemporaryDir home;
        SetConfigPath(home.filePath(QStringLiteral("tarmon.INI")));
        Config.HistoryEnabled = history;
        Config.Alarms.notify = false;
        Config.Alarms.marginDb = 100; // every margin is low
        Config.MetricsListen = QStringLiteral("127.0.0.1:0");
        m_sim->setMovingLine();
        m_controller->StartUp();
        QCOMPARE(bool(m_controller->History()), history);
        const QDateTime start(QDate(2026, 5, 7), QTime(9, 0), Qt::UTC);
        for (int minute = 0; minute < 3; ++minute) {
            m_clock.setNow(start.addSecs(60 * minute));
            m_controller->SampleLine();
        }
        m_sim->resyncLine();
        m_clock.setNow(start.addSecs(180));
        m_controller->SampleLine();

        const QVector<ActiveAlarm> active = m_controller->Alarms().Active();
        QCOMPARE(active.size(), 1);
        QCOMPARE(active[0].rule, AlarmRule::LowMargin);
        const QByteArray metrics = m_controller->Metrics().Text();
        QVERIFY2(metrics.contains("\ntarmon_dsl_resyncs_total 1\n"), metrics.constData());
        QVERIFY(metrics.contains("\ntarmon_dsl_margin_db{direction=\"down\"} "));
        QVERIFY(metrics.contains("\ntarmon_alarm_active{rule=\"low_margin\"} 1\n"));

        snmpPolled(0, 100);
        m_clock.setNow(start.addSecs(240));
        snmpPolled(5 << 20, 6100);
        QCOMPARE(m_controller->Usage().Quota().used, quint64(5) << 20);
    }

    // After the network lost the modem the controller logs in again by itself, says so once and
    // clears "unreachable" at the login; a refused password, the user's disconnect, the terminal
    // and the setting switched off leave it logged out.
    void logsInAgainByItself_data()
    {
        QTest::addColumn<QString>("loss");
        QTest::addColumn<bool>("retries");
        QTest::newRow("modem gone while logged in") << "gone" << true;
        QTest::newRow("modem gone at the start") << "gone at start" << true;
        QTest::newRow("user connects again to a gone modem") << "user connects" << true;
        QTest::newRow("password refused") << "password" << false;
        QTest::newRow("user disconnects") << "user ends" << false;
        QTest::newRow("terminal takes the modem") << "terminal" << false;
        QTest::newRow("switched off") << "off" << false;
    }
    void logsInAgainByItself()
    {
        QFETCH(QString, loss);
        QFETCH(bool, retries);
        QTemporaryDir home;
        SetConfigPath(home.filePath(QStringLiteral("none.INI")));
        Config.Alarms.notify = false;
        Config.Alarms.unreachableSeconds = 60;
        Config.QueryTime = 60;
        Config.AutoReconnect = loss != QLatin1String("off");
        const quint16 port = m_sim->port();
        TModemSession &session = m_controller->Session();
        m_controller->Retry().SetFirstWaitMs(20);
        const auto modemGone = [&] { m_sim.reset(); };
        if (loss == QLatin1String("password"))
            m_sim->setCredentials("root", "another");
        if (loss == QLatin1String("gone at start") || loss == QLatin1String("user connects"))
            modemGone();
        m_controller->StartUp();
        if (loss == QLatin1String("gone") || loss == QLatin1String("off") || loss == QLatin1String("terminal")) {
            QVERIFY(session.LoggedIn());
            modemGone();
            QTRY_VERIFY_WITH_TIMEOUT(!session.WorkerConnected(), 5000);
            session.Refresh();
        } else if (loss == QLatin1String("user connects")) {
            QVERIFY(m_controller->Retry().Pending());
            session.EndSession();
            QVERIFY(!m_controller->Retry().Pending());
            m_view.logs.clear();
            session.Connect();
        } else if (loss == QLatin1String("user ends")) {
            session.EndSession();
            modemGone();
            session.RunCommand(Ar7Shell::LineStats, false); // fails: logged out
        }
        if (loss == QLatin1String("terminal")) {
            QVERIFY(m_controller->Retry().Pending());
            m_view.logs.clear();
            QVERIFY(!session.SuspendSession());
        }
        QCOMPARE(m_controller->Retry().Pending(), retries);
        // A few failed retries: the wait grows, the log says it once, the modem stays unreachable.
        QTest::qWait(300);
        m_clock.setNow(m_clock.now().addSecs(120));
        m_controller->SampleLine();
        QCOMPARE(m_view.logs.filter(Msg(Msgs::LoginRetrying).section(QLatin1Char(':'), 0, 0)).size(), retries ? 1 : 0);
        if (retries)
            QVERIFY(m_controller->Retry().WaitMs() > 20);
        if (m_sim) { // the password: one login, never tried again
            QCOMPARE(m_sim->connectionCount(), 1);
            QVERIFY(!session.LoggedIn());
            return;
        }
        if (retries)
            QCOMPARE(m_controller->Alarms().Active().size(), 1);

        m_sim = std::make_unique<modemsim::ModemSim>();
        QVERIFY(m_sim->start(port));
        if (retries) {
            QTRY_VERIFY_WITH_TIMEOUT(session.LoggedIn(), 10000);
            QCOMPARE(m_sim->connectionCount(), 1);
            QVERIFY(!m_controller->Link().Unreachable());
            QVERIFY(m_controller->Alarms().Active().isEmpty());
            QCOMPARE(m_controller->Retry().WaitMs(), 20); // a login starts the waits over
            QCOMPARE(session.State().CurrentIP, QString::fromStdString(m_sim->wanAddress()));
        } else {
            QTest::qWait(300);
            QCOMPARE(m_sim->connectionCount(), 0);
            QVERIFY(!session.LoggedIn());
        }
    }

    // Every driver release's statistics reach the metrics as the driver means them: stock 04.02
    // keeps its files in /proc/tiatm/, whole-dB firmware prints a negative margin unsigned.
    void readsEveryDriverRelease_data()
    {
        QTest::addColumn<modemsim::Driver>("driver");
        QTest::addColumn<QString>("dsRate");   // bytes per second
        QTest::addColumn<QString>("dsMargin"); // after the resync
        QTest::addColumn<QString>("attainable");
        QTest::addColumn<QString>("driverRelease"); // tarmon_dsl_info's label
        QTest::newRow("04.02") << modemsim::Driver::R0402 << "864000"
                               << "8"
                               << ""
                               << "4.02.04.00";
        QTest::newRow("07.01") << modemsim::Driver::R0701 << "864000"
                               << "8"
                               << "950375"
                               << "7.01.00.10";
        QTest::newRow("07.04, too high") << modemsim::Driver::R0704 << "1664000"
                                         << "-2"
                                         << "1830375"
                                         << "7.04.03.00";
        QTest::newRow("07.05 in tenths") << modemsim::Driver::R0705Precise << "1664000"
                                         << "-1.5"
                                         << "1830375"
                                         << "7.05.01.00";
    }
    void readsEveryDriverRelease()
    {
        QFETCH(modemsim::Driver, driver);
        QTemporaryDir home;
        SetConfigPath(home.filePath(QStringLiteral("tarmon.INI")));
        Config.Alarms.notify = false;
        Config.MetricsListen = QStringLiteral("127.0.0.1:0");
        m_sim->setDriver(driver);
        m_sim->setMovingLine();
        m_controller->StartUp();
        m_controller->SampleLine();
        m_sim->resyncLine();
        m_clock.setNow(m_clock.now().addSecs(60));
        m_controller->SampleLine();
        const QByteArray metrics = m_controller->Metrics().Text();
        const auto value = [&metrics](const char *series) {
            for (const QByteArray &line : metrics.split('\n'))
                if (line.startsWith(QByteArray(series) + ' '))
                    return QString::fromLatin1(line.mid(qsizetype(qstrlen(series)) + 1));
            return QString();
        };
        QTEST(value("tarmon_dsl_rate_bytes_per_second{direction=\"down\"}"), "dsRate");
        QTEST(value("tarmon_dsl_margin_db{direction=\"down\"}"), "dsMargin");
        QTEST(value("tarmon_dsl_attainable_rate_bytes_per_second{direction=\"down\"}"), "attainable");
        QCOMPARE(value("tarmon_dsl_up"), QStringLiteral("1"));
        QCOMPARE(value("tarmon_dsl_resyncs_total"), QStringLiteral("1"));
        const QString now = QString::number(m_clock.now().toSecsSinceEpoch());
        QCOMPARE(value("tarmon_last_sample_timestamp_seconds"), now);
        QCOMPARE(value("tarmon_dsl_last_resync_timestamp_seconds"), now);
        QCOMPARE(value("tarmon_dsl_transmit_power_dbm{direction=\"down\"}"), QStringLiteral("-2"));
        QVERIFY2(metrics.contains("\ntarmon_dsl_info{"), metrics.constData());
        QFETCH(QString, driverRelease);
        QVERIFY2(metrics.contains(",driver=\"" + driverRelease.toLatin1() + "\"") ||
                     metrics.contains("{driver=\"" + driverRelease.toLatin1() + "\""),
                 metrics.constData());
    }

    // Each fixture line served as it is, read through the monitor: the metrics, the history CSV
    // and the per-tone CSV say what the fixture means.
    void readsEveryFixtureLine_data()
    {
        QTest::addColumn<modemsim::Driver>("driver");
        QTest::addColumn<QString>("line");
        using D = modemsim::Driver;
        QTest::newRow("ADSL1") << D::R0701 << "adsl1_interleaved_0701";
        QTest::newRow("ADSL2+ in tenths") << D::R0705 << "adsl2plus_precise_0705";
        QTest::newRow("negative margins") << D::R0704 << "negative_margin_0704";
        QTest::newRow("training") << D::R0705 << "line_training_0705";
        QTest::newRow("04.02 in /proc/tiatm") << D::R0402 << "driver_0402";
    }
    void readsEveryFixtureLine()
    {
        QFETCH(modemsim::Driver, driver);
        QFETCH(QString, line);
        QFile file(QStringLiteral(FIXTURES_DIR "/ar7/") + line + QStringLiteral("/meaning.json"));
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QJsonObject meaning = QJsonDocument::fromJson(file.readAll()).object();
        const auto figure = [&meaning](const char *key) { return meaning.value(QLatin1String(key)).toDouble(); };
        const bool up = meaning.value(QLatin1String("training_state")).toString() == QLatin1String("SHOWTIME");
        QTemporaryDir home;
        SetConfigPath(home.filePath(QStringLiteral("tarmon.INI")));
        Config.MetricsListen = QStringLiteral("127.0.0.1:0");
        m_sim->setDriver(driver);
        m_sim->setFixtureLine(line.toStdString());
        m_controller->StartUp();
        m_controller->SampleLine();

        QCOMPARE(metric(QStringLiteral("tarmon_dsl_up")), std::optional<double>(up ? 1 : 0));
        const QString down = QStringLiteral("{direction=\"down\"}");
        if (up) {
            // Printed as the tenths' own decimal: 8.7, never 8.700000000000001.
            QCOMPARE(metric(QStringLiteral("tarmon_dsl_margin_db") + down), figure("ds_margin_t") / 10);
            QCOMPARE(metric(QStringLiteral("tarmon_dsl_rate_bytes_per_second") + down), figure("ds_rate") * 125);
            QCOMPARE(metric(QStringLiteral("tarmon_dsl_transmit_power_dbm") + down),
                     std::floor(figure("ds_txpower_db")));
        } else {
            QCOMPARE(metric(QStringLiteral("tarmon_dsl_margin_db") + down), std::nullopt);
        }

        QString csv;
        QTextStream out(&csv);
        WriteHistoryCsv(m_controller->ReadHistory(0, std::numeric_limits<qint64>::max()), out);
        out.flush();
        const QStringList rows = csv.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        QCOMPARE(rows.size(), 2);
        const QStringList header = rows[0].split(QLatin1Char(','));
        const QStringList fields = rows[1].split(QLatin1Char(','));
        const auto column = [&](const char *name) { return fields.value(header.indexOf(QLatin1String(name))); };
        QCOMPARE(column("showtime"), QString::number(int(up)));
        QCOMPARE(column("ds_margin_db"), up ? QString::number(figure("ds_margin_t") / 10, 'f', 1) : QString());
        QCOMPARE(column("ds_tx_power_dbm"), up ? QString::number(std::floor(figure("ds_txpower_db"))) : QString());
        QCOMPARE(column("line_uptime_s"), QString::number(figure("uptime_s")));

        // The tones are read at the first sample in showtime, and only then.
        const QString tonesPath = m_controller->Tones().Path();
        QCOMPARE(QFileInfo::exists(tonesPath), up && meaning.value(QLatin1String("driver")) != QLatin1String("04.02"));
        if (!QFileInfo::exists(tonesPath))
            return;
        QCOMPARE(QFile::permissions(tonesPath) & 0077, QFileDevice::Permissions());
        QString tones, errors;
        QTextStream toneOut(&tones), toneErr(&errors);
        QCOMPARE(ToneCsvCommand(tonesPath, toneOut, toneErr), 0);
        const QStringList toneRows = tones.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        QCOMPARE(toneRows.size(), 1 + figure("us_tones") + figure("ds_tones"));
        QCOMPARE(toneRows.filter(QRegularExpression(QStringLiteral("^\\d+,up,\\d+,,$"))).size(),
                 qsizetype(figure("us_tones")));
        const int commands = simLines().size();
        m_clock.setNow(m_clock.now().addSecs(60));
        m_controller->SampleLine();
        QCOMPARE(simLines().size(), commands + 1); // the statistics alone
    }

    void connectionDuringThePauseIsKept()
    {
        startUpAfterAFreshBoot();
        m_controller->Session().Connect();
        QVERIFY(m_controller->Session().LoggedIn());
        QTRY_VERIFY_WITH_TIMEOUT(!m_controller->StartupPauseRunning(), 10000);
        QCOMPARE(m_sim->connectionCount(), 1);
    }
};

QTEST_GUILESS_MAIN(TestController)
#include "test_controller.moc"
