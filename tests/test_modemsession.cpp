/*
 * Runs TModemSession against a ModemSim and checks three traces: the calls the session makes on
 * its host, the lines the simulator received, and the monthly log file. FakeHost stands in for the
 * window, and FakeClock holds the time still so that file names and time stamps are predictable. A
 * test starts the simulator first, because that puts its port into the global Config. Most tests
 * then call login(), which wipes the traces of logging in, so that later comparisons see the
 * tested action alone. Pauses requested through the session's callback are recorded instead of
 * slept, while answer timeouts still pass in real time.
 */
#include "ModemSim.h"
#include "base/Cp1251.h"
#include "base/DateText.h"
#include "i18n/Translator.h"
#include "log/LogFiles.h"
#include "modem/IfconfigAnswer.h"
#include "modem/ModemSession.h"
#include "settings/Settings.h"
#include "support/FakeClock.h"
#include "support/MessageLanguage.h"
#include "support/SimSupport.h"
#include "support/TestSettings.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

using modemsim::Faults;
using modemsim::ModemSim;

using modemsim::PppState;
// QTest data tables keep their cells as meta-type values, so addColumn<Faults>() and QFETCH need
// the type declared here.
Q_DECLARE_METATYPE(modemsim::Faults)

// Records what the session asks of the window.
class FakeHost final : public SessionHost {
public:
    // One list for several kinds of call, told apart by their prefix, so a test can check the
    // order as well as the text. Button, cursor and timer calls leave no entry here.
    QStringList events;
    StatusLook look;
    ButtonStates buttons;
    bool timerEnabled = false;
    int interval = 0;
    // Counts wait-cursor calls up and down. Zero after an action means that every "on" was matched
    // by an "off", which a plain flag could not show.
    int cursorDepth = 0;

    void ShowStatus(const StatusLook &l) override
    {
        look = l;
        events << QStringLiteral("status");
    }
    void UpdateButtons(const ButtonStates &b) override { buttons = b; }
    void AddLog(const QString &text) override { events << QStringLiteral("log:") + text; }
    void AddLogLines(const QStringList &lines) override
    {
        for (const QString &line : lines)
            events << QStringLiteral("line:") + line;
    }
    void ModemSettingsMissing() override { events << QStringLiteral("settings"); }
    void ShowStatusPage() override { events << QStringLiteral("page"); }
    void SetWaitCursor(bool on) override { cursorDepth += on ? 1 : -1; }
    bool RefreshTimerEnabled() const override { return timerEnabled; }
    void SetRefreshTimerEnabled(bool enabled) override { timerEnabled = enabled; }
    void SetRefreshInterval(int ms) override { interval = ms; }

    // Keeps the text entries in their order and drops "status", "page" and "settings", so that a
    // status repaint does not disturb a comparison of messages.
    QStringList logs() const { return events.filter(QRegularExpression(QStringLiteral("^(log|line):"))); }
};

// Qt Test runs the private slots, and a slot ending in _data supplies the rows for the slot of the
// same name. The folder and the clock live for the whole run, while host, session, simulator and
// pause list start afresh for each test or row.
class TestModemSession : public QObject {
    Q_OBJECT
    QTemporaryDir m_dir;
    // The log file name used below, Tarmon_05_2026.Log, follows the month and year of this date,
    // so the two must be changed together.
    const QDateTime m_now{QDate(2026, 5, 4), QTime(10, 20, 30)};
    FakeClock m_clock;
    std::unique_ptr<ModemSim> m_sim;
    FakeHost m_host;
    std::unique_ptr<TModemSession> m_session;
    // Pauses in milliseconds, in the order the session asked for them.
    QList<int> m_sleeps;

    // Returns the log file's entries without their time stamps. The stamp is cut by length, the
    // text of m_now plus one separator, so entries must have been written in that same stamp
    // format. A file that does not exist gives an empty list, just like a file with no entries.
    QStringList mainLog() const
    {
        QFile f(m_dir.filePath(QStringLiteral("Tarmon_05_2026.Log")));
        if (!f.open(QIODevice::ReadOnly))
            return {};
        QStringList lines;
        for (const QByteArray &line : f.readAll().split('\n'))
            if (!line.isEmpty())
                lines << FromAnsi(line).trimmed().mid(DateTimeText(m_now).size() + 1);
        return lines;
    }
    // Builds the host entry expected for a command's echo, the line of an answer that carries a
    // time stamp.
    QString stamped(const char *line) const
    {
        return QStringLiteral("line:") + DateTimeText(m_now) + QLatin1Char(' ') + QString::fromUtf8(line);
    }
    // The first two lines of a login are the user name and the password, so the default skips them
    // and leaves the commands. Pass 0 to see the login as well.
    QStringList simLines(std::size_t from = 2) const
    {
        QStringList lines;
        const auto received = m_sim->receivedLines();
        for (std::size_t i = from; i < received.size(); ++i)
            lines << QString::fromStdString(received[i]);
        return lines;
    }
    void startSim(const Faults &faults = {})
    {
        m_sim = std::make_unique<ModemSim>(faults);
        QVERIFY(m_sim->start());
        m_sim->setPppDelayPolls(1);
        // The port is read after start(). A test that wants another port must set it after calling
        // startSim().
        Config.Port = m_sim->port();
    }
    // Logs in and then forgets the messages and the log file this produced. The recorded 100 ms
    // pause and the timer state stay, so a test that compares those has to reset them itself.
    void login()
    {
        m_session->Login();
        QVERIFY(m_session->State().TelnetOn);
        m_host.events.clear();
        QFile::remove(m_dir.filePath(QStringLiteral("Tarmon_05_2026.Log")));
    }

private slots:
    void initTestCase()
    {
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
        m_clock.setNow(m_now);
        // One hour since boot, far above the 300000 ms from which StartupPauseMs() no longer asks
        // for a pause.
        m_clock.setBoot(3600000);
        SetLogFolder(m_dir.path() + QLatin1Char('/'));
    }
    void init()
    {
        // The fresh settings come first, then the overrides, and the session last, because its
        // constructor takes the dial command from Config.
        UseFreshSettingsForSimulator(m_dir, 2);
        Config.TarselLog = true;
        Config.QueryTime = 30;
        QFile::remove(m_dir.filePath(QStringLiteral("Tarmon_05_2026.Log")));
        m_host = FakeHost();
        m_sleeps.clear();
        // The callback only notes the length of the pause and returns at once. No connection is
        // made here; that waits for Login() or Connect().
        m_session = std::make_unique<TModemSession>(m_host, [this](int ms) { m_sleeps << ms; });
    }
    void cleanup()
    {
        // The session goes first, so that its connection ends while the simulator is still there
        // to serve it.
        m_session.reset();
        m_sim.reset();
    }

    void successfulLogin()
    {
        startSim();
        m_session->Login();
        // The host gets three messages but the file only two: entering command mode is shown in
        // the window and not written to the log.
        QCOMPARE(m_host.logs(),
                 QStringList({"log:Начало соединения с Tarsel", "log:Пароль принят", "log:Вход в командный режим"}));
        QCOMPARE(mainLog(), QStringList({"Начало соединения с Tarsel", "Пароль принят"}));
        QVERIFY(m_session->State().TelnetOn);
        QVERIFY(!m_session->FirstLogin);
        QVERIFY(m_host.timerEnabled);
        // QueryTime is in seconds and the timer interval in milliseconds: 30 becomes 30000.
        QCOMPARE(m_host.interval, 30000);
        QCOMPARE(m_sleeps, QList<int>({100}));
        QCOMPARE(simLines(0), QStringList({"root", "admin"}));
    }

    void loginWithoutQueryTimeKeepsTimerOff()
    {
        startSim();
        Config.QueryTime = 0;
        // Switched on beforehand, so the check below proves that the login turns the timer off and
        // does not merely leave it alone.
        m_host.timerEnabled = true;
        m_session->Login();
        QVERIFY(m_session->State().TelnetOn);
        QVERIFY(!m_host.timerEnabled);
        QCOMPARE(m_host.interval, 0);
    }

    // clang-format off
    void loginFailures_data()
    {
        // "log" is the last message on the host and "expectedMain" the last line in the file,
        // where empty means that nothing followed the opening line. Only the refused connection
        // raises the error count; the other failures leave it at 0.
        QTest::addColumn<QString>("failure");
        QTest::addColumn<QString>("log");
        QTest::addColumn<QString>("expectedMain");
        QTest::addColumn<int>("errorCount");
        QTest::newRow("refused connection") << "refused" << "log:No connection with Kelda" << "" << 1;
        QTest::newRow("no login prompt") << "noLoginPrompt" << "log:Непонятный ответ " << "" << 0;
        QTest::newRow("login failed") << "refuseLogin" << "log:Неправильный логин" << "Неправильный логин" << 0;
        QTest::newRow("password asked again") << "refusePassword" << "log:Неправильный пароль" << "Неправильный пароль" << 0;
        QTest::newRow("banner without BusyBox") << "noBusyBox" << "log:Непонятный ответ \r\n\r\n\r\nWelcome to the router\r\n\r\n# " << "" << 0;
        QTest::newRow("no answer to the password") << "slowPassword" << "log:Timeout" << "" << 0;
    }
    // clang-format on
    void loginFailures()
    {
        QFETCH(QString, failure);
        QFETCH(QString, log);
        QFETCH(QString, expectedMain);
        Faults faults;
        // Each row switches on at most one fault. "refused" matches none of them and works through
        // the port instead.
        faults.noLoginPrompt = failure == QLatin1String("noLoginPrompt");
        faults.refuseLogin = failure == QLatin1String("refuseLogin");
        faults.refusePassword = failure == QLatin1String("refusePassword");
        faults.noBusyBox = failure == QLatin1String("noBusyBox");
        // An answer after 1500 ms comes too late for the timeout of 1 second set below, so the
        // login ends with "Timeout".
        faults.answerDelayMs = failure == QLatin1String("slowPassword") ? 1500 : 0;
        Config.TelnetTimeOut = 1;
        startSim(faults);
        ClosedPort closed;
        // Must follow startSim(), which would otherwise overwrite the closed port with the
        // simulator's own.
        if (failure == QLatin1String("refused"))
            Config.Port = closed.port();
        m_session->Login();
        QVERIFY(!m_session->State().TelnetOn);
        QVERIFY(!m_host.timerEnabled);
        const QStringList logs = m_host.logs();
        QCOMPARE(logs.first(), QStringLiteral("log:Начало соединения с Tarsel"));
        QCOMPARE(logs.last(), log);
        QCOMPARE(mainLog().last(),
                 expectedMain.isEmpty() ? QStringLiteral("Начало соединения с Tarsel") : expectedMain);
        QTEST(m_session->State().ErrorCount, "errorCount");
        if (m_session->State().ErrorCount)
            QCOMPARE(m_session->State().LastError, QStringLiteral("No connection with Kelda"));
        // Whatever the failure, the password must show up neither in the window's messages nor in
        // the file.
        for (const QString &line : logs + mainLog())
            QVERIFY(!line.contains(Config.Pass));
        // The connection may still be closing when Login() returns, so this waits for it instead
        // of checking once.
        QTRY_VERIFY(!m_session->WorkerConnected());
    }

    // The first command must start after the shell's first prompt, not on a stale one.
    void firstPollAfterSlowBanner_data()
    {
        QTest::addColumn<Faults>("faults");
        QTest::newRow("1-byte chunks") << faultsWith([](Faults &f) {
            f.chunkSize = 1;
            f.chunkDelayMs = 2;
        });
        QTest::newRow("prompt 300 ms after the banner") << faultsWith([](Faults &f) { f.bannerPromptDelayMs = 300; });
    }
    void firstPollAfterSlowBanner()
    {
        QFETCH(Faults, faults);
        // Leaves enough time for a banner that trickles in byte by byte or whose prompt comes
        // late.
        Config.TelnetTimeOut = 4;
        startSim(faults);
        login();
        m_session->PollStatus();
        // If the poll took the login's prompt for the end of its own answer, it would find no
        // address in it.
        QCOMPARE(m_session->State().CurrentIP, QStringLiteral("93.180.12.77"));
        QCOMPARE(mainLog(), QStringList({"Новый IP - 93.180.12.77"}));
    }

    // A line-editing shell ends every prompt with its cursor-position query: no part of it reaches
    // the event log or the parsers.
    void cursorQueryAfterThePrompt()
    {
        startSim(faultsWith([](Faults &f) { f.afterPrompt = "\x1b[6n"; }));
        login();
        m_session->PollStatus();
        QCOMPARE(m_session->State().CurrentIP, QStringLiteral("93.180.12.77"));
        const QStringList logs = m_host.logs();
        // Without this check the loop below would pass on an empty list. The loop also looks for
        // "[6n" by itself, to catch a query that lost only its escape character.
        QVERIFY(!logs.isEmpty());
        for (const QString &line : logs)
            QVERIFY2(!line.contains(QChar(0x1b)) && !line.contains(QLatin1String("[6n")), qPrintable(line));
    }

    // A login without a prompt leaves the error count at 0, so the single error here comes from
    // the poll. The poll must report the missing connection and not try to parse leftovers of the
    // failed login as an answer.
    void pollAfterGivenUpLoginCountsNoConnection()
    {
        Config.TelnetTimeOut = 1;
        startSim(faultsWith([](Faults &f) { f.noLoginPrompt = true; }));
        m_session->Login();
        m_session->PollStatus();
        QCOMPARE(m_session->State().ErrorCount, 1);
        QCOMPARE(m_session->State().LastError, QStringLiteral("No connection with Kelda"));
        QCOMPARE(m_host.logs().filter(QStringLiteral("Unrecognized")), QStringList());
    }

    void startupPause_data()
    {
        QTest::addColumn<bool>("autoWin");
        QTest::addColumn<qint64>("bootMs");
        QTest::addColumn<int>("pauseMs");
        // The limit itself is outside the pause: 299999 ms after boot gives 60000, 300000 gives 0.
        // Without autorun even a boot one second ago gives no pause.
        QTest::newRow("fresh boot with autorun") << true << qint64(299999) << 60000;
        QTest::newRow("up five minutes") << true << qint64(300000) << 0;
        QTest::newRow("no autorun") << false << qint64(1000) << 0;
    }
    void startupPause()
    {
        QFETCH(bool, autoWin);
        QFETCH(qint64, bootMs);
        startSim();
        Config.AutoWin = autoWin;
        m_clock.setBoot(bootMs);
        QTEST(m_session->StartupPauseMs(), "pauseMs");
        QCOMPARE(m_session->StartupPauseMs(), 0); // only the first login of a run
        m_session->Login();
        // The clock is shared by all tests and init() does not reset it, so the hour from
        // initTestCase() is put back here.
        m_clock.setBoot(3600000);
        QCOMPARE(m_sleeps, QList<int>({100})); // a login itself never pauses
    }

    void execCommand()
    {
        startSim();
        login();
        // The last argument asks for the answer to be copied to the host. The echo gets a time
        // stamp, the following lines go over as they came, and the prompt is left out.
        QVERIFY(m_session->ExecCommand(QStringLiteral("uptime"), QStringLiteral("#"), true));
        QCOMPARE(m_host.logs(),
                 QStringList({stamped("uptime"), "line:   00:12:34 up 1 day,  2:03, load average: 0.00, 0.00, 0.00"}));
        m_host.events.clear();
        // Only the echo and the prompt: the prompt is skipped.
        QVERIFY(m_session->ExecCommand(QStringLiteral("echo"), QStringLiteral("#"), true));
        QCOMPARE(m_host.logs(), QStringList({stamped("echo")}));
        m_host.events.clear();
        // An empty first line: only the prompt follows, so nothing is time-stamped.
        QVERIFY(m_session->ExecCommand(QString(), QStringLiteral("#"), true));
        QCOMPARE(m_host.logs(), QStringList());
        // Not copied when not asked.
        QVERIFY(m_session->ExecCommand(QStringLiteral("ps"), QStringLiteral("#"), false));
        QCOMPARE(m_host.logs(), QStringList());
        QVERIFY(mainLog().isEmpty()); // the exchange writes no file itself
    }

    // ExecCommand() stops at the first occurrence of the awaited text, even inside the echoed
    // command. With one byte per chunk the wait for "#" in "echo a#b" ends exactly after "echo
    // a#"; larger chunks could bring in the rest as well.
    void hashInTheEchoEndsTheWaitEarly()
    {
        startSim();
        login();
        m_sim->setFaults(faultsWith([](Faults &f) {
            f.chunkSize = 1;
            f.chunkDelayMs = 2;
        }));
        QVERIFY(m_session->ExecCommand(QStringLiteral("echo a#b"), QStringLiteral("#"), false));
        QCOMPARE(m_session->RawAnswer(), QStringLiteral("echo a#"));
    }

    void execCommandFailures()
    {
        startSim();
        login();
        Config.TelnetTimeOut = 1;
        m_sim->setFaults(faultsWith([](Faults &f) { f.noPromptAfter = "ps"; }));
        QVERIFY(!m_session->ExecCommand(QStringLiteral("ps"), QStringLiteral("#"), true));
        QVERIFY(m_host.logs().last().startsWith(QStringLiteral("log:Unrecognized answer ps\r\n  PID")));
        // A missing prompt fails the command but does not end the session: TelnetOn stays set and
        // the next command is still sent.
        QVERIFY(m_session->State().TelnetOn);

        m_sim->setFaults(faultsWith([](Faults &f) { f.closeMidAnswer = "uptime"; }));
        QVERIFY(!m_session->ExecCommand(QStringLiteral("uptime"), QStringLiteral("#"), true));
        QVERIFY(m_host.logs().last().startsWith(QStringLiteral("log:Unrecognized answer upt")));

        // Without a session: nothing is sent, each try counts an error.
        m_host.events.clear();
        QVERIFY(!m_session->ExecCommand(QStringLiteral("ps"), QStringLiteral("#"), true));
        QVERIFY(!m_session->ExecCommand(QStringLiteral("ps"), QStringLiteral("#"), true));
        QCOMPARE(m_session->State().ErrorCount, 2);
        QCOMPARE(m_session->State().LastError, QStringLiteral("No connection with Kelda"));
        QVERIFY(!m_session->State().TelnetOn);
        // Each try repaints the status once and adds no message.
        QCOMPARE(m_host.events, QStringList({"status", "status"}));
        QCOMPARE(m_host.look.telnetCircle, StatusLook::Red);
        m_sim->setFaults({});
        m_session->Login();
        // A successful login sets the error count back to 0.
        QCOMPARE(m_session->State().ErrorCount, 0);
    }

    // Walks one session through the address changes and compares the log at the end. From "?" to
    // an address is logged as new, from one address to another as a change, from an address to
    // none as a loss, and an unchanged state adds no line. The steps build on each other, so
    // moving one changes the lines expected after it.
    void pollStatusTracksTheAddress()
    {
        startSim();
        login();
        m_session->PollStatus();
        QVERIFY(m_session->State().PppoeOn);
        QCOMPARE(m_session->State().CurrentIP, QStringLiteral("93.180.12.77"));
        QCOMPARE(m_session->State().Gateway, QStringLiteral("93.180.0.1"));
        QCOMPARE(m_host.buttons, ComputeButtons(true, true));
        m_session->PollStatus(); // unchanged: no line
        m_sim->renewAddress();
        m_session->PollStatus();
        m_sim->setPppState(PppState::Missing);
        m_session->PollStatus();
        QVERIFY(!m_session->State().PppoeOn);
        m_sim->setPppState(PppState::NoAddress);
        m_session->PollStatus(); // "?" again: no line
        m_sim->setPppState(PppState::Up);
        m_session->CountLostConnection(QStringLiteral("lost")); // a poll that succeeds while not logged in
        m_session->PollStatus();
        // An answer cut off halfway says nothing about the address. PppoeOn goes off, but
        // CurrentIP keeps its last value, and the log gets the command mode line instead of a lost
        // address.
        m_sim->setFaults(faultsWith([](Faults &f) { f.closeMidAnswer = "ifconfig ppp0"; }));
        m_session->PollStatus();
        QVERIFY(!m_session->State().PppoeOn);
        QCOMPARE(m_session->State().CurrentIP, QStringLiteral("93.180.12.78"));
        QCOMPARE(mainLog(),
                 QStringList({"Новый IP - 93.180.12.77", "Смена IP - 93.180.12.77->93.180.12.78", "Потеря IP - ?",
                              "Коммандный режим +", "Новый IP - 93.180.12.78", "Коммандный режим ???"}));
    }

    void startPPPoEComesUpAtTheThirdPoll()
    {
        startSim();
        // StartPPPoE() checks the state first and would stop there if the link were already up.
        m_sim->setPppState(PppState::Missing);
        m_sim->setPppDelayPolls(3);
        login();
        m_host.timerEnabled = true;
        // Drops the 100 ms pause of the login, so that only the pauses between polls are compared.
        m_sleeps.clear();
        m_session->StartPPPoE();
        QVERIFY(m_session->State().PppoeOn);
        // First the check, then the dial command with an empty line after it, then one ifconfig
        // for each 1000 ms pause until the third reports an address.
        QCOMPARE(simLines(), QStringList({"ifconfig ppp0", Config.DevDialCMD, "", "ifconfig ppp0", "ifconfig ppp0",
                                          "ifconfig ppp0"}));
        QCOMPARE(m_sleeps, QList<int>({1000, 1000, 1000}));
        QCOMPARE(m_host.look.pppoeCircle, StatusLook::Green);
        QCOMPARE(m_host.look.currentIPText, QStringLiteral("93.180.12.78"));
        QVERIFY(m_host.timerEnabled); // restored
        QCOMPARE(m_host.cursorDepth, 0);
        QCOMPARE(mainLog().first(), QStringLiteral("Кнопка <Начать PPPoE>"));
    }

    // clang-format off
    void startPPPoEVariants_data()
    {
        QTest::addColumn<int>("connectionTime");
        QTest::addColumn<bool>("afterDialog");
        QTest::addColumn<QString>("devDial");
        QTest::addColumn<QStringList>("lines");
        // With a connection time of 0 no ifconfig follows the dial command; with 1 a single one
        // does.
        QTest::newRow("no polls") << 0 << false << "" << QStringList({"ifconfig ppp0", "dev dial 1", ""});
        QTest::newRow("built-in command") << 1 << false << "" << QStringList({"ifconfig ppp0", "dev dial 1", "", "ifconfig ppp0"});
        // An empty command means two things: a new session falls back to its built-in "dev dial
        // 1", while SetCommandsFromConfig() keeps the command the session already had.
        QTest::newRow("emptied in the dialog: unchanged") << 1 << true << "" << QStringList({"ifconfig ppp0", ConfigDefaults::DevDialCMD, "", "ifconfig ppp0"});
        // A command taken over from the dialog is followed by two empty lines, where the one from
        // the start is followed by one.
        QTest::newRow("after the settings dialog") << 1 << true << "dial it" << QStringList({"ifconfig ppp0", "dial it", "", "", "ifconfig ppp0"});
    }
    // clang-format on
    void startPPPoEVariants()
    {
        QFETCH(int, connectionTime);
        QFETCH(bool, afterDialog);
        QFETCH(QString, devDial);
        startSim();
        m_sim->setPppState(PppState::Missing);
        Config.PPPConnectionTime = connectionTime;
        Config.DevDialCMD = devDial;
        // The session from init() was built with the default command, so a new one is needed for
        // the changed Config to count as its starting value.
        if (!afterDialog) { // the commands as the main window starts with them
            m_session = std::make_unique<TModemSession>(m_host, [this](int ms) { m_sleeps << ms; });
        }
        login();
        if (afterDialog)
            m_session->SetCommandsFromConfig(true);
        m_session->StartPPPoE();
        // A stale prompt may end the last poll's wait before the simulator has logged its line.
        QFETCH(QStringList, lines);
        QTRY_COMPARE(simLines(), lines);
    }

    void startWhileUpAndStopWhileDown()
    {
        startSim();
        login();
        m_session->StartPPPoE();
        // The check's answer reaches the host line by line, followed by the message that the link
        // is already up.
        QCOMPARE(m_host.logs(),
                 QStringList({stamped("ifconfig ppp0"), "line:   ppp0      Link encap:Point-Point Protocol",
                              "line:   inet addr:93.180.12.77  P-t-P:93.180.0.1  Mask:255.255.255.255",
                              "line:   UP POINTOPOINT RUNNING NOARP MULTICAST  MTU:1492  Metric:1",
                              "line:   RX packets:598120 errors:0 dropped:0 overruns:0 frame:0",
                              "line:   TX packets:412233 errors:0 dropped:0 overruns:0 carrier:0",
                              "line:   collisions:0 txqueuelen:3",
                              "line:   RX bytes:731204557 (697.3 MiB)  TX bytes:48822145 (46.5 MiB)",
                              "log:PPPoE сессия уже активна"}));
        m_sim->setPppState(PppState::Missing);
        m_host.events.clear();
        m_session->StopPPPoE();
        QCOMPARE(m_host.logs().last(), QStringLiteral("log:PPPoE сессия неактивна"));
        // Two checks and nothing else: neither the dial nor the drop command is sent when the link
        // is already in the wanted state.
        QCOMPARE(simLines(), QStringList({"ifconfig ppp0", "ifconfig ppp0"}));
    }

    void stopPPPoE()
    {
        startSim();
        login();
        m_session->StopPPPoE();
        QVERIFY(!m_session->State().PppoeOn);
        QCOMPARE(simLines(), QStringList({"ifconfig ppp0", Config.PoeDropCMD, "", "ifconfig ppp0"}));
        // The new address is logged before the button because login() does no poll: the check at
        // the start of StopPPPoE() is the first to see the address.
        QCOMPARE(mainLog(), QStringList({"Новый IP - 93.180.12.77", "Кнопка <Разорвать PPPoE>", "Потеря IP - ?"}));
        QCOMPARE(m_host.look.trayImage, int(StatusLook::Yellow));

        // Marks the session as not logged in, after which StopPPPoE() ends with the message that
        // there is no connection.
        m_session->CountLostConnection(QStringLiteral("lost"));
        m_session->StopPPPoE();
        QCOMPARE(m_host.logs().last(), QStringLiteral("log:Нет TELNET соединения с модемом"));
    }

    void endSession()
    {
        startSim();
        login();
        m_session->PollStatus();
        m_session->EndSession();
        QVERIFY(!m_session->State().TelnetOn && !m_session->State().PppoeOn);
        QCOMPARE(m_session->State().CurrentIP, QStringLiteral("?"));
        QVERIFY(m_host.logs().contains(QStringLiteral("log:Конец соединения с Kelda")));
        QCOMPARE(m_host.look.telnetCircle, StatusLook::Red);
        QCOMPARE(m_host.look.currentIPText, QStringLiteral("?"));
        QVERIFY(!m_host.timerEnabled);
        QTRY_VERIFY(!m_session->WorkerConnected());
        // The end-of-session message appears on the host, while the file ends with the line for
        // the button.
        QCOMPARE(mainLog().last(), QStringLiteral("Кнопка <Закончить Telnet>"));
    }

    // clang-format off
    void sessionTextsFollowTheLanguage_data()
    {
        QTest::addColumn<bool>("noAnswer");
        QTest::addColumn<QString>("log");
        QTest::newRow("session end") << false << "log:Session over";
        QTest::newRow("no answer to the password") << true << "log:No answer";
    }
    // clang-format on
    void sessionTextsFollowTheLanguage()
    {
        QFETCH(bool, noAnswer);
        QFETCH(QString, log);
        // Replaces two built-in texts: 602 is shown when the session ends, 603 when the password
        // gets no answer in time, where loginFailures() sees "Timeout".
        const MessageLanguage language(m_dir.path(), "Msg602=Session over\r\nMsg603=No answer\r\n");
        Faults faults;
        if (noAnswer) {
            faults.answerDelayMs = 1500;
            Config.TelnetTimeOut = 1;
        }
        startSim(faults);
        m_session->Login();
        if (!noAnswer)
            m_session->EndSession();
        QVERIFY2(m_host.logs().contains(log), qPrintable(m_host.logs().join(QLatin1Char('|'))));
    }

    void refreshAndIncompleteSettings()
    {
        startSim();
        m_session->Refresh();
        QCOMPARE(m_host.logs(), QStringList({"log:Нет TELNET соединения с модемом"}));
        // With no password, each of the five actions below only reports the missing settings. The
        // expected list has one entry per action, so its length must follow the list of actions.
        Config.Pass.clear();
        m_host.events.clear();
        for (auto action : {&TModemSession::Refresh, &TModemSession::Connect, &TModemSession::EndSession,
                            &TModemSession::StartPPPoE, &TModemSession::StopPPPoE})
            (m_session.get()->*action)();
        QCOMPARE(m_host.events, QStringList(5, QStringLiteral("settings")));
        // Covers the first Refresh() too: without a session it reports that and does not connect
        // by itself.
        QCOMPARE(m_sim->connectionCount(), 0);
    }

    void connectButton()
    {
        startSim();
        m_session->Connect();
        // The test makes no poll of its own, so PppoeOn and the address show that Connect() polls
        // right after the login.
        QVERIFY(m_session->State().TelnetOn && m_session->State().PppoeOn);
        QCOMPARE(mainLog(), QStringList({"Кнопка <Начать Telnet>", "Начало соединения с Tarsel", "Пароль принят",
                                         "Новый IP - 93.180.12.77"}));
        QCOMPARE(m_host.cursorDepth, 0);
        QCOMPARE(m_host.look.trayHint, QStringLiteral("IP = 93.180.12.77"));
    }

    void hangUpOnClose()
    {
        startSim();
        Config.HangUpOnEnd = true;
        login();
        m_session->HangUpOnEnd();
        // Closing sends the check and the drop command, without the empty line and the second
        // check that StopPPPoE() adds.
        QCOMPARE(simLines(), QStringList({"ifconfig ppp0", Config.PoeDropCMD}));
        QVERIFY(!m_session->State().TelnetOn);
        // Ending the session leaves the worker to be removed by this separate call.
        m_session->CloseWorker();
        QVERIFY(!m_session->HasWorker());
    }
};

// No window is created, so the main function without a GUI is enough. The moc output is included
// below because the Q_OBJECT class is defined in this source and not in a header.
QTEST_GUILESS_MAIN(TestModemSession)
#include "test_modemsession.moc"
