// The monitor without windows, run as its own process: no display, no platform plugin.
#include "ModemSim.h"
#include "settings/Settings.h"

#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <algorithm>

class TestHeadless : public QObject {
    Q_OBJECT
    modemsim::ModemSim m_sim;

    static QProcessEnvironment withoutDisplay()
    {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        for (const char *name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
            environment.remove(QString::fromLatin1(name));
        return environment;
    }

    static void start(QProcess &process, const QString &home)
    {
        process.setProcessEnvironment(withoutDisplay());
        process.start(QStringLiteral(TARMON_EXE), {QStringLiteral("--headless"), QStringLiteral("--home"), home});
        QVERIFY(process.waitForStarted());
    }

    void writeSettings(const QTemporaryDir &home)
    {
        SetConfigPath(home.filePath(QStringLiteral("tarmon.INI")));
        LoadConfig();
        Config.IP = QStringLiteral("127.0.0.1");
        Config.Port = m_sim.port();
        Config.Pass = QStringLiteral("admin");
        Config.QueryTime = 1;
        SaveConfig();
    }

    // Whether standard output tells of the login within 20 s.
    static bool loggedIn(QProcess &process)
    {
        QString out;
        for (int wait = 0; wait < 200 && !out.contains(QStringLiteral("Пароль принят")); ++wait) {
            process.waitForReadyRead(100);
            out += QString::fromUtf8(process.readAllStandardOutput());
        }
        return out.contains(QStringLiteral("Пароль принят"));
    }

    int polls() const
    {
        const std::vector<std::string> lines = m_sim.receivedLines();
        return int(std::count(lines.begin(), lines.end(), std::string("ifconfig ppp0")));
    }

private slots:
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
        QCOMPARE(err.count(QLatin1Char('\n')), 1);
    }

    // Logs in and polls, with every event-log line on standard output, then stops on SIGTERM.
    void logsInAndStopsOnSigterm()
    {
        QTemporaryDir home;
        writeSettings(home);
        QProcess process;
        start(process, home.path());
        QVERIFY(loggedIn(process));
        QTRY_VERIFY_WITH_TIMEOUT(polls() >= 2, 10000); // the refresh timer polls again
        process.terminate();
        QVERIFY(process.waitForFinished(10000));
        QCOMPARE(process.exitStatus(), QProcess::NormalExit);
        QCOMPARE(process.exitCode(), 0);
        QVERIFY(QFileInfo::exists(home.filePath(QStringLiteral("History.sqlite"))));
    }

    void secondMonitorOfAFolderIsRefused()
    {
        QTemporaryDir home;
        writeSettings(home);
        QProcess first, second;
        start(first, home.path());
        QVERIFY(loggedIn(first));
        start(second, home.path());
        QVERIFY(second.waitForFinished(20000));
        QCOMPARE(second.exitCode(), 1);
        first.terminate();
        QVERIFY(first.waitForFinished(10000));
    }
};

QTEST_GUILESS_MAIN(TestHeadless)
#include "test_headless.moc"
