// The monitor without windows, run as its own process: no display, no platform plugin.
#include "ModemSim.h"
#include "i18n/Translator.h"
#include "record/SnapshotStore.h"
#include "settings/Settings.h"
#include "support/FreePort.h"
#include "support/LocalBroker.h"
#include "support/NoDisplay.h"

#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QProcess>
#include <QScopeGuard>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <algorithm>
#include <functional>
#include <optional>

// One simulator serves all cases and keeps counting over them, and what a case sets on it stays
// for the next ones unless a scope guard puts it back. Each case gives the real executable a
// temporary home folder of its own and judges it from outside: by exit code, output, files, HTTP
// answers, MQTT topics or the commands the simulator received.
class TestHeadless : public QObject {
    Q_OBJECT
    modemsim::ModemSim m_sim;

    // A QVERIFY that fails here leaves only this helper. The calling case goes on with a process
    // that is not running and fails at its own waits.
    static void start(QProcess &process, const QString &home)
    {
        process.setProcessEnvironment(withoutDisplay());
        process.start(QStringLiteral(TARMON_EXE), {QStringLiteral("--headless"), QStringLiteral("--home"), home});
        QVERIFY(process.waitForStarted());
    }

    // The settings file is the only way values reach the program, as Config here belongs to the
    // test process. more runs after the common values and before SaveConfig, so a case can
    // override any of them and still have its changes written.
    void writeSettings(const QTemporaryDir &home, const std::function<void()> &more = {})
    {
        SetConfigPath(home.filePath(QStringLiteral("tarmon.INI")));
        LoadConfig();
        Config.IP = QStringLiteral("127.0.0.1");
        // Known only once initTestCase has started the simulator, so settings cannot be written
        // before that.
        Config.Port = m_sim.port();
        Config.Pass = QStringLiteral("admin");
        // Keeps the refresh timer quick enough for the cases that wait at most 10 s for a second
        // poll.
        Config.QueryTime = 1;
        if (more)
            more();
        SaveConfig();
    }

    // The body of a GET of url, waited for 5 s at most; empty without an answer.
    static QByteArray fetch(const QUrl &url)
    {
        QNetworkAccessManager network;
        QNetworkReply *reply = network.get(QNetworkRequest(url));
        // A loop of its own makes the asynchronous request a blocking call. A refused connection
        // also emits finished and ends it at once; the timer is for a server that takes the
        // request and never answers. The loop is the timer's receiver too, so a timer still
        // pending at the return goes with it.
        QEventLoop wait;
        connect(reply, &QNetworkReply::finished, &wait, &QEventLoop::quit);
        QTimer::singleShot(5000, &wait, &QEventLoop::quit);
        wait.exec();
        const QByteArray body = reply->readAll();
        reply->deleteLater();
        return body;
    }

    // The value of expression as Prometheus's query API gives it now; empty without one.
    static std::optional<double> query(int port, const QString &expression)
    {
        QUrl url(QStringLiteral("http://127.0.0.1:%1/api/v1/query").arg(port));
        // The expressions hold braces, quotes and an equals sign, which must be percent-encoded to
        // pass as one query value.
        url.setQuery(QStringLiteral("query=") + QString::fromLatin1(QUrl::toPercentEncoding(expression)));
        // An instant query answers with data.result, a list of series, each with a value pair of
        // time and number, the number as a string. A body that is empty or no JSON turns into
        // empty objects on the way down and ends as an empty list.
        const QJsonArray result = QJsonDocument::fromJson(fetch(url))
                                      .object()
                                      .value(QStringLiteral("data"))
                                      .toObject()
                                      .value(QStringLiteral("result"))
                                      .toArray();
        // No series yet, as before the first scrape, and an expression that matches several are
        // both no answer, so a retrying comparison simply asks again.
        if (result.size() != 1)
            return std::nullopt;
        return result[0].toObject().value(QStringLiteral("value")).toArray().at(1).toString().toDouble();
    }

    // Whether standard output tells of the login within 20 s.
    static bool loggedIn(QProcess &process)
    {
        QString out;
        // The text is gathered over up to 200 reads of 100 ms. What is read here is gone from the
        // process's buffer: a case that reads standard output afterwards gets only what came after
        // the last read.
        for (int wait = 0; wait < 200 && !out.contains(QStringLiteral("Пароль принят")); ++wait) {
            process.waitForReadyRead(100);
            out += QString::fromUtf8(process.readAllStandardOutput());
        }
        return out.contains(QStringLiteral("Пароль принят"));
    }

    // Counts one command of the poll cycle in all that the simulator has received since it
    // started, so the number goes on from case to case. A case that runs after other logins must
    // compare with a count taken beforehand.
    int polls() const
    {
        const std::vector<std::string> lines = m_sim.receivedLines();
        return int(std::count(lines.begin(), lines.end(), std::string("ifconfig ppp0")));
    }

private slots:
    // When this fails Qt Test runs none of the cases, which could not log in anywhere.
    void initTestCase() { QVERIFY(m_sim.start()); }

    void withoutSettingsItNamesTheFile()
    {
        QTemporaryDir home;
        QProcess process;
        start(process, home.path());
        QVERIFY(process.waitForFinished(20000));
        QCOMPARE(process.exitCode(), 2);
        const QString err = QString::fromUtf8(process.readAllStandardError());
        QVERIFY2(err.contains(home.filePath(QStringLiteral("tarmon.INI"))), qPrintable(err));
        // One newline means the whole complaint is a single line, with no second message beside
        // it.
        QCOMPARE(err.count(QLatin1Char('\n')), 1);
    }

    // Logs in and polls, with every event-log line on standard output, then stops on SIGTERM.
    void logsInAndStopsOnSigterm()
    {
        // Declared before the process, so it is destroyed after it: if a check fails early,
        // QProcess's destructor first kills the program and only then is its folder removed.
        QTemporaryDir home;
        writeSettings(home);
        QProcess process;
        start(process, home.path());
        QVERIFY(loggedIn(process));
        // An absolute count is enough here, because no earlier case gets as far as a login.
        QTRY_VERIFY_WITH_TIMEOUT(polls() >= 2, 10000); // the refresh timer polls again
        process.terminate();
        QVERIFY(process.waitForFinished(10000));
        // A process that the signal itself ended would be reported as CrashExit, so NormalExit
        // shows that the program handled SIGTERM and returned from its own code.
        QCOMPARE(process.exitStatus(), QProcess::NormalExit);
        QCOMPARE(process.exitCode(), 0);
        QVERIFY(QFileInfo::exists(home.filePath(QStringLiteral("History.sqlite"))));
    }

    // Standard output carries the program's events, the modem's poll answers only with --verbose;
    // a language file named but not found is one warning line, and the built-in texts speak.
    void outputCarriesEventsNotPollAnswers_data()
    {
        QTest::addColumn<bool>("verbose");
        QTest::newRow("plain") << false;
        QTest::newRow("verbose") << true;
    }
    void outputCarriesEventsNotPollAnswers()
    {
        QFETCH(bool, verbose);
        QTemporaryDir home;
        writeSettings(home, [] { Config.Language = QStringLiteral("English.lng"); });
        QProcess process;
        process.setProcessEnvironment(withoutDisplay());
        QStringList arguments{QStringLiteral("--headless"), QStringLiteral("--home"), home.path()};
        if (verbose)
            arguments << QStringLiteral("--verbose");
        // The earlier cases have polled the same simulator, so only the growth from here on
        // belongs to this run.
        const int pollsBefore = polls();
        process.start(QStringLiteral(TARMON_EXE), arguments);
        QVERIFY(process.waitForStarted());
        QVERIFY(loggedIn(process));
        // Two more polls make sure that answers have come in before the output is judged;
        // otherwise their absence in the plain row would prove nothing.
        QTRY_VERIFY_WITH_TIMEOUT(polls() >= pollsBefore + 2, 10000);
        process.terminate();
        QVERIFY(process.waitForFinished(10000));
        const QString out = QString::fromUtf8(process.readAllStandardOutput());
        const QString err = QString::fromUtf8(process.readAllStandardError());
        // One comparison for both rows: the answer's text must be there with the option and must
        // be absent without it.
        QCOMPARE(out.contains(QStringLiteral("inet addr")), verbose);
        QVERIFY2(out.contains(QStringLiteral("PPP работает, адрес ")), qPrintable(out)); // a timeline entry
        QCOMPARE(err.count(QLatin1Char('\n')), 1);
        QVERIFY2(err.contains(home.filePath(QStringLiteral("English.lng"))), qPrintable(err));
    }

    // No GUI, D-Bus or network library (nor libcurl, alerts being off) is mapped; net-snmp (with the OpenSSL it brings)
    // only while SNMP is on, the metrics web server only while it serves: the monitor's memory is what it uses.
    void mapsOnlyTheLibrariesItUses_data()
    {
        QTest::addColumn<bool>("on");
        QTest::newRow("SNMP, metrics and MQTT off") << false;
        QTest::newRow("SNMP, metrics and MQTT on") << true;
    }
    void mapsOnlyTheLibrariesItUses()
    {
        QFETCH(bool, on);
        const int metricsPort = freePort(SOCK_STREAM);
        QTemporaryDir home;
        writeSettings(home, [on, metricsPort] {
            Config.SNMPEnabled = on;
            Config.MetricsListen = on ? QStringLiteral("127.0.0.1:%1").arg(metricsPort) : QString();
            Config.MqttHost = on ? QStringLiteral("127.0.0.1") : QString(); // no broker needed for the module
            Config.MqttPort = metricsPort;
        });
        QProcess process;
        start(process, home.path());
        QVERIFY(loggedIn(process));
        // The kernel lists each mapped file with its path. The leading slash in the names ties the
        // match to the start of a file name, while the open end lets a version suffix follow. A
        // file that cannot be opened counts as not mapped.
        const auto mapped = [&process](const char *library) {
            QFile maps(QStringLiteral("/proc/%1/maps").arg(process.processId()));
            return maps.open(QIODevice::ReadOnly) && maps.readAll().contains(library);
        };
        // Only this library is waited for, since it may be loaded some time after the login. The
        // checks below look once, so they rely on this wait in the row that has everything on.
        QTRY_COMPARE_WITH_TIMEOUT(mapped("/libnetsnmp.so"), on, 10000);
        QCOMPARE(mapped("/libcrypto.so"), on);
        for (const char *library : {"/libprometheus-cpp-core.so", "/libcivetweb.so", "/libtarmon-metrics.so",
                                    "/libmosquitto.so", "/libtarmon-mqtt.so"})
            QVERIFY2(mapped(library) == on, library);
        // These must be missing in both rows, even while the metrics server and MQTT are in use.
        for (const char *library : {"/libQt6Gui.so", "/libQt6Widgets.so", "/libQt6DBus.so", "/libQt6Network.so",
                                    "/libcurl.so", "/libtarmon-alerts.so"})
            QVERIFY2(!mapped(library), library);
        process.terminate();
        QVERIFY(process.waitForFinished(10000));
        QCOMPARE(process.exitCode(), 0);
    }

    // A Prometheus server scrapes the monitor every second: its query API gives the simulator's DS
    // rate in bytes per second, and a resync count that rises by one with the simulator's resync.
    void prometheusScrapesTheMonitor()
    {
        const QString prometheus = QStandardPaths::findExecutable(QStringLiteral("prometheus"));
        if (prometheus.isEmpty())
            QSKIP("prometheus is not installed");
        const int metricsPort = freePort(SOCK_STREAM), prometheusPort = freePort(SOCK_STREAM);
        m_sim.setMovingLine();
        QTemporaryDir home;
        writeSettings(home, [metricsPort] {
            Config.MetricsListen = QStringLiteral("127.0.0.1:%1").arg(metricsPort);
            Config.HistorySampleSeconds = 10;
        });
        QProcess monitor;
        start(monitor, home.path());
        QVERIFY(loggedIn(monitor));

        // Holds the server's configuration and its database. It outlives the server object
        // declared below, so nothing is deleted under a running process.
        QTemporaryDir data;
        QFile config(data.filePath(QStringLiteral("prometheus.yml")));
        QVERIFY(config.open(QIODevice::WriteOnly));
        config.write(QStringLiteral("global: {scrape_interval: 1s, evaluation_interval: 1s}\n"
                                    "scrape_configs:\n"
                                    "  - job_name: tarmon\n"
                                    "    static_configs: [{targets: ['127.0.0.1:%1']}]\n")
                         .arg(metricsPort)
                         .toUtf8());
        // Closing writes out what QFile still buffers, so the server finds the complete file when
        // it starts.
        config.close();
        QProcess server;
        server.start(prometheus, {QStringLiteral("--config.file=") + config.fileName(),
                                  QStringLiteral("--storage.tsdb.path=") + data.filePath(QStringLiteral("tsdb")),
                                  QStringLiteral("--web.listen-address=127.0.0.1:%1").arg(prometheusPort),
                                  QStringLiteral("--log.level=warn")});
        QVERIFY(server.waitForStarted());

        const QString dsRate = QStringLiteral("tarmon_dsl_rate_bytes_per_second{direction=\"down\"}");
        const QString resyncs = QStringLiteral("tarmon_dsl_resyncs_total");
        // The simulator counts in kbit/s and the metric in bytes per second: 1000 / 8 = 125, so
        // 8000 kbit/s would be 1000000. The long limit covers the start of the server, the
        // monitor's first sample and the first scrape.
        QTRY_COMPARE_WITH_TIMEOUT(query(prometheusPort, dsRate), std::optional<double>(m_sim.dsRateKbps() * 125.0),
                                  60000);
        // The count is compared with this reading, not with a fixed number, so it does not matter
        // where it stands now.
        const std::optional<double> before = query(prometheusPort, resyncs);
        QVERIFY(before);
        m_sim.resyncLine();
        QTRY_COMPARE_WITH_TIMEOUT(query(prometheusPort, resyncs), std::optional<double>(*before + 1), 60000);
        // The simulator's rate is asked again, so if the resync changed it, the metric must have
        // followed.
        QTRY_COMPARE_WITH_TIMEOUT(query(prometheusPort, dsRate), std::optional<double>(m_sim.dsRateKbps() * 125.0),
                                  10000);

        // Both are told to stop before either is waited for, so their shutdowns overlap.
        monitor.terminate();
        server.terminate();
        QVERIFY(monitor.waitForFinished(10000));
        QVERIFY(server.waitForFinished(10000));
        QCOMPARE(monitor.exitCode(), 0);
    }

    // The monitor as a Home Assistant device at a real broker: its states, its last will when it is
    // killed, and a resync count that goes on from where the killed run left it.
    void mqttDeviceOutlivesTheProgram()
    {
        if (!LocalBroker::Installed())
            QSKIP("mosquitto and mosquitto-clients are not installed");
        LocalBroker broker;
        QVERIFY(broker.Start());
        // The watcher is there before the monitor starts, so it can see the states from the first
        // one on.
        MqttWatch watch(broker.Port());
        m_sim.setMovingLine();
        QTemporaryDir home;
        writeSettings(home, [&broker] {
            Config.MqttHost = QStringLiteral("127.0.0.1");
            Config.MqttPort = broker.Port();
            Config.HistorySampleSeconds = 10;
        });
        // The topics carry the home folder's name in lower case: a folder Abc1 gives
        // tarmon/tarmon_abc1/ds_rate. As each run of the case has a new folder, its topics are its
        // own.
        const QString base = QStringLiteral("tarmon/tarmon_") + QDir(home.path()).dirName().toLower() + u'/';
        const auto state = [&](const char *entity) { return watch.Last(base + QLatin1String(entity)); };
        QProcess monitor;
        start(monitor, home.path());
        QTRY_COMPARE_WITH_TIMEOUT(state("ds_rate"), QString::number(m_sim.dsRateKbps()), 30000);
        // Looked at once, without a retry: by the time the rate is out, these two states must be
        // out as well. The PPP state below may come later and gets a wait of its own.
        QCOMPARE(state("status"), QStringLiteral("online"));
        QCOMPARE(state("line_up"), QStringLiteral("ON"));
        QTRY_COMPARE_WITH_TIMEOUT(state("ppp_up"), QStringLiteral("ON"), 10000);
        const int before = state("resyncs").toInt();
        m_sim.resyncLine();
        QTRY_COMPARE_WITH_TIMEOUT(state("resyncs"), QString::number(before + 1), 60000);

        // A killed process cannot say goodbye, so the offline state that follows can only come
        // from the broker.
        monitor.kill();
        QVERIFY(monitor.waitForFinished(10000));
        QTRY_COMPARE_WITH_TIMEOUT(state("status"), QStringLiteral("offline"), 10000); // the will

        // The same QProcess may start again because the wait above has seen its end. The home
        // folder is also the same, which is what lets the count go on.
        start(monitor, home.path());
        QTRY_COMPARE_WITH_TIMEOUT(state("status"), QStringLiteral("online"), 30000);
        QCOMPARE(state("resyncs"), QString::number(before + 1));
        m_sim.resyncLine();
        // This proves that the count was continued: one begun anew would show 1 after this resync,
        // while before + 2 is at least 2.
        QTRY_COMPARE_WITH_TIMEOUT(state("resyncs"), QString::number(before + 2), 60000);
        monitor.terminate();
        QVERIFY(monitor.waitForFinished(10000));
        QCOMPARE(monitor.exitCode(), 0);
        // Here the offline state must follow an orderly exit, not a kill.
        QTRY_COMPARE_WITH_TIMEOUT(state("status"), QStringLiteral("offline"), 10000);
    }

    // With history off nothing is recorded, but the line still raises its alarms and is served.
    void lineServicesRunWithHistoryOff()
    {
        const int metricsPort = freePort(SOCK_STREAM);
        QTemporaryDir home;
        writeSettings(home, [metricsPort] {
            Config.HistoryEnabled = false;
            Config.HistorySampleSeconds = 10;
            // A limit high enough that the simulated line's margin counts as too low, so the alarm
            // needs no change of the line.
            Config.Alarms.marginDb = 100;
            Config.Alarms.holdSamples = 1;
            Config.MetricsListen = QStringLiteral("127.0.0.1:%1").arg(metricsPort);
        });
        QProcess monitor;
        start(monitor, home.path());
        QVERIFY(loggedIn(monitor));
        const QString raised = Msg(Msgs::AlarmRaisedTitle) + QStringLiteral(": ");
        QString out;
        // With a sample each 10 s the second one is due well within these 400 waits of 100 ms, 40
        // s in all.
        for (int wait = 0; wait < 400 && !out.contains(raised); ++wait) { // the second sample decides
            monitor.waitForReadyRead(100);
            out += QString::fromUtf8(monitor.readAllStandardOutput());
        }
        QVERIFY2(out.contains(raised), qPrintable(out));
        const QByteArray metrics = fetch(QUrl(QStringLiteral("http://127.0.0.1:%1/metrics").arg(metricsPort)));
        // The newline in front ties the match to the start of a line, so the HELP and TYPE comment
        // lines, which also name the metric, do not count.
        QVERIFY2(metrics.contains("\ntarmon_dsl_rate_bytes_per_second{direction=\"down\"} "), metrics.constData());
        QVERIFY(metrics.contains("\ntarmon_alarm_active{rule=\"low_margin\"} 1\n"));
        monitor.terminate();
        QVERIFY(monitor.waitForFinished(10000));
        QCOMPARE(monitor.exitCode(), 0);
        QVERIFY(!QFileInfo::exists(home.filePath(QStringLiteral("History.sqlite"))));
    }

    // The real program keeps the tones of a fixture line at its first sample, and --tones-csv
    // prints them; without a reading it says so and fails.
    void keepsTheTonesForTonesCsv()
    {
        QTemporaryDir home;
        // Runs the command to its end and returns its exit code, or -1 for a timeout, which no
        // check expects. Both output streams are joined, so a check finds a message on either and
        // a stray warning would upset the row count below.
        const auto tonesCsv = [&home](QString &out) {
            QProcess program;
            program.setProcessEnvironment(withoutDisplay());
            program.start(QStringLiteral(TARMON_EXE),
                          {QStringLiteral("--tones-csv"), QStringLiteral("--home"), home.path()});
            if (!program.waitForFinished(20000))
                return -1;
            out = QString::fromUtf8(program.readAllStandardOutput() + program.readAllStandardError());
            return program.exitCode();
        };
        QString out;
        QCOMPARE(tonesCsv(out), 1);
        QVERIFY2(out.contains(home.filePath(QStringLiteral("Tones.csv"))), qPrintable(out));

        m_sim.setDriver(modemsim::Driver::R0705);
        m_sim.setFixtureLine("adsl2plus_precise_0705");
        // Runs also when a failed check leaves the case early, so the cases after this one get
        // their usual line and driver back.
        const auto plainLine = qScopeGuard([this] {
            m_sim.setFixtureLine({});
            m_sim.setDriver(modemsim::Driver::Legacy);
        });
        const int webPort = freePort(SOCK_STREAM);
        writeSettings(home, [webPort] {
            Config.HistorySampleSeconds = 10;
            Config.WebListen = QStringLiteral("127.0.0.1:%1").arg(webPort);
        });
        QProcess monitor;
        start(monitor, home.path());
        QVERIFY(loggedIn(monitor));
        QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(home.filePath(QStringLiteral("Tones.csv"))), 30000);
        const QJsonObject served =
            QJsonDocument::fromJson(fetch(QUrl(QStringLiteral("http://127.0.0.1:%1/api/v1/tones").arg(webPort))))
                .object();
        QCOMPARE(served.value(QStringLiteral("bits")).toArray().size(), 512);
        QCOMPARE(served.value(QStringLiteral("bits")).toArray().at(6).toInt(), 12);  // upstream
        QCOMPARE(served.value(QStringLiteral("bits")).toArray().at(33).toInt(), 11); // downstream
        QCOMPARE(served.value(QStringLiteral("snr_db")).toArray().at(33).toDouble(), 43.0);
        monitor.terminate();
        QVERIFY(monitor.waitForFinished(10000));

        // The monitor has ended by now, so the figures printed can only come from what it kept in
        // the folder.
        QCOMPARE(tonesCsv(out), 0);
        const QStringList rows = out.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        // One header, 32 upstream rows for tones 0 to 31, then 512 downstream rows from tone 0
        // again. So downstream tone 33 is at 1 + 32 + 33 = 66, and the two commas that end the row
        // of upstream tone 6 are its empty SNR and noise fields.
        QCOMPARE(rows.size(), 1 + 32 + 512);
        QCOMPARE(rows[0], QStringLiteral("tone,direction,bits,snr_db,qln_dbm_hz"));
        QCOMPARE(rows[1 + 6], QStringLiteral("6,up,12,,"));
        QCOMPARE(rows[1 + 32 + 33], QStringLiteral("33,down,11,43.0,-44.0"));
    }

    // tarmon --snapshot asks the running monitor, which has kept one at its first sample already;
    // --tones-csv --best and --at print them; without a monitor the request is refused.
    void snapshotsOfTheRunningMonitor()
    {
        QTemporaryDir home;
        const auto tarmon = [&home](const QStringList &arguments, QString &out) {
            QProcess program;
            program.setProcessEnvironment(withoutDisplay());
            program.start(QStringLiteral(TARMON_EXE), arguments + QStringList{QStringLiteral("--home"), home.path()});
            if (!program.waitForFinished(90000))
                return -1;
            out = QString::fromUtf8(program.readAllStandardOutput() + program.readAllStandardError());
            return program.exitCode();
        };
        QString out;
        QCOMPARE(tarmon({QStringLiteral("--snapshot")}, out), 1);
        QVERIFY2(out.contains(home.path()), qPrintable(out));

        m_sim.setDriver(modemsim::Driver::R0705);
        m_sim.setFixtureLine("adsl2plus_precise_0705");
        const auto plainLine = qScopeGuard([this] {
            m_sim.setFixtureLine({});
            m_sim.setDriver(modemsim::Driver::Legacy);
        });
        writeSettings(home, [] { Config.HistorySampleSeconds = 10; });
        QProcess monitor;
        start(monitor, home.path());
        QVERIFY(loggedIn(monitor));
        QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(home.filePath(QStringLiteral("Tones.csv"))), 30000);
        // The monitor has kept a snapshot of its own before this, so the folder now holds at least
        // two, the asked one last.
        QCOMPARE(tarmon({QStringLiteral("--snapshot")}, out), 0);
        monitor.terminate();
        QVERIFY(monitor.waitForFinished(10000));

        QString last, best;
        QCOMPARE(tarmon({QStringLiteral("--tones-csv")}, last), 0);
        QCOMPARE(tarmon({QStringLiteral("--tones-csv"), QStringLiteral("--best")}, best), 0);
        // All snapshots come from the same fixture line, so the best and the last print the same
        // figures.
        QCOMPARE(best, last);
        // A date after all snapshots picks the newest. A date before them finds none and gives 1,
        // while a text that is no date gives 2, as a wrong use of the option.
        QCOMPARE(tarmon({QStringLiteral("--tones-csv"), QStringLiteral("--at"), QStringLiteral("2999-01-01")}, out), 0);
        QCOMPARE(out, last);
        QCOMPARE(tarmon({QStringLiteral("--tones-csv"), QStringLiteral("--at"), QStringLiteral("2000-01-01")}, out), 1);
        QCOMPARE(tarmon({QStringLiteral("--tones-csv"), QStringLiteral("--at"), QStringLiteral("yesterday")}, out), 2);
        SnapshotStore store;
        QVERIFY(store.OpenForReading(home.filePath(QStringLiteral("History.sqlite"))));
        const QVector<SnapshotHead> heads = store.Heads(0, std::numeric_limits<qint64>::max());
        QVERIFY(!heads.isEmpty());
        QCOMPARE(heads.constLast().reason, ToneSnapshot::Reason::Asked);
    }

    void secondMonitorOfAFolderIsRefused()
    {
        QTemporaryDir home;
        writeSettings(home);
        QProcess first, second;
        start(first, home.path());
        // The first must be running and in possession of the folder before the second starts, or
        // either of them could be the one refused.
        QVERIFY(loggedIn(first));
        start(second, home.path());
        QVERIFY(second.waitForFinished(20000));
        QCOMPARE(second.exitCode(), 1);
        first.terminate();
        QVERIFY(first.waitForFinished(10000));
    }
};

// Creates a QCoreApplication without a GUI, so the test itself needs no display either.
QTEST_GUILESS_MAIN(TestHeadless)
#include "test_headless.moc"
