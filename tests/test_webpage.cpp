// The web page in a real browser: Debian's chromium, headless, loads "/" from a monitor without
// windows that watches the modem simulator, in each language of the program.
#include "ModemSim.h"
#include "settings/Settings.h"
#include "support/FreePort.h"
#include "support/HttpAsk.h"
#include "support/NoDisplay.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>
#include <thread>

// The simulated modem is shared by both languages; each row starts its own monitor with its own
// home, port and browser profile.
class TestWebPage : public QObject {
    Q_OBJECT
    modemsim::ModemSim m_sim;

    // The DS rate the monitor serves, once it sampled the line (20 s at most).
    static int servedRate(int port)
    {
        // 40 tries, 500 ms apart, make the 20 s; the time the requests take comes on top.
        for (int wait = 0; wait < 40; ++wait) {
            // While the monitor is not yet listening the body is no JSON, each step of the chain
            // gives an empty value, and the loop simply tries again.
            const QJsonObject status = QJsonDocument::fromJson(httpAsk(port, "GET", "/api/v1/status").body).object();
            const QJsonValue rate =
                status.value(QStringLiteral("line")).toObject().value(QStringLiteral("ds_rate_kbps"));
            if (rate.isDouble())
                return rate.toInt();
            std::this_thread::sleep_for(std::chrono::milliseconds(500));
        }
        // 0 tells the caller that no rate came in time.
        return 0;
    }

    // The page's DOM once its script has read the API; empty when chromium gives none in 60 s.
    static QByteArray pageDom(int port, const QString &profile)
    {
        QProcess chromium;
        // The virtual time budget, in milliseconds, gives the page's script time to fetch and draw
        // before the DOM is dumped. The profile lies in the test's home, so no other chromium
        // session is involved.
        chromium.start(QStandardPaths::findExecutable(QStringLiteral("chromium")),
                       {QStringLiteral("--headless"), QStringLiteral("--no-sandbox"), QStringLiteral("--disable-gpu"),
                        QStringLiteral("--user-data-dir=") + profile, QStringLiteral("--virtual-time-budget=10000"),
                        QStringLiteral("--dump-dom"), QStringLiteral("http://127.0.0.1:%1/").arg(port)});
        if (!chromium.waitForFinished(60000)) {
            chromium.kill();
            // Waits for the killed process to end before its QProcess is destroyed.
            chromium.waitForFinished();
            return {};
        }
        return chromium.readAllStandardOutput();
    }

private slots:
    void initTestCase()
    {
        QVERIFY2(!QStandardPaths::findExecutable(QStringLiteral("chromium")).isEmpty(), "chromium is not installed");
        QVERIFY(m_sim.start());
    }

    void showsTheLineAndTheEvents_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("rateCaption");
        QTest::addColumn<QString>("unit");
        QTest::addColumn<QString>("lang");
        // The empty name means the built-in language, so no language file is copied.
        QTest::newRow("Russian") << QString() << QStringLiteral("Скорость приёма") << QStringLiteral("кбит/с")
                                 << QStringLiteral("ru");
        QTest::newRow("English") << QStringLiteral("English.lng") << QStringLiteral("Downstream rate")
                                 << QStringLiteral("kbit/s") << QStringLiteral("en");
    }
    void showsTheLineAndTheEvents()
    {
        QFETCH(QString, language);
        QFETCH(QString, rateCaption);
        QFETCH(QString, unit);
        QFETCH(QString, lang);
        QTemporaryDir home;
        if (!language.isEmpty())
            QVERIFY(QFile::copy(QStringLiteral(LANGUAGE_DIR "/") + language, home.filePath(language)));
        const int port = freePort(SOCK_STREAM);
        // The settings are written by this process and read by the monitor through --home, so
        // SaveConfig() has to come before the start.
        SetConfigPath(home.filePath(QStringLiteral("tarmon.INI")));
        LoadConfig();
        Config.IP = QStringLiteral("127.0.0.1");
        Config.Port = m_sim.port();
        Config.Pass = QStringLiteral("admin");
        // A sample every 10 s, so that one falls within the 20 s that servedRate() waits.
        Config.HistorySampleSeconds = 10;
        Config.Language = language;
        Config.WebListen = QStringLiteral("127.0.0.1:%1").arg(port);
        SaveConfig();

        QProcess monitor;
        // Takes the display out of the environment: the monitor must run without one.
        monitor.setProcessEnvironment(withoutDisplay());
        monitor.start(QStringLiteral(TARMON_EXE),
                      {QStringLiteral("--headless"), QStringLiteral("--home"), home.path()});
        QVERIFY(monitor.waitForStarted());
        const int rate = servedRate(port);
        QVERIFY(rate > 0);

        const QString dom = QString::fromUtf8(pageDom(port, home.filePath(QStringLiteral("chromium"))));
        // The DOM is already in hand, so the monitor is stopped before the texts are compared, and
        // it has to end by itself within 10 s.
        monitor.terminate();
        QVERIFY(monitor.waitForFinished(10000));
        QVERIFY2(dom.contains(QStringLiteral("<html lang=\"%1\">").arg(lang)), qPrintable(dom.left(300)));
        // The number must be the very rate the API gave, beside the caption and unit of the chosen
        // language.
        QVERIFY2(dom.contains(QStringLiteral("<div id=\"ds-rate\"><dt>%1</dt><dd>%2 %3</dd></div>")
                                  .arg(rateCaption)
                                  .arg(rate)
                                  .arg(unit)),
                 qPrintable(dom));
        // The events are found by their kind, which does not depend on the language.
        QVERIFY(dom.contains(QStringLiteral("data-kind=\"logged_in\"")));
        QVERIFY(dom.contains(QStringLiteral("data-kind=\"program_started\"")));
        QVERIFY(dom.contains(QStringLiteral("<path d=\"M"))); // the rate drawn
    }
};

QTEST_GUILESS_MAIN(TestWebPage)
#include "test_webpage.moc"
