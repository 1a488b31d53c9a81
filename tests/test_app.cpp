/*
 * Runs the monitor's main window, dialogs and command-line program as a user would, against a
 * simulated modem, and checks widgets, log lines and the commands the modem received. Before each
 * test a new simulator starts, the global Config is reset to point at it and old logs are deleted.
 * A test then adjusts Config, makes a window with form() or formIn(), drives it by clicks or
 * start-up and compares the outcome. The last tests start the built executable as a separate
 * process. Config, the Translator pointer, the log folder and the message box handler are shared
 * by the whole process, so a test must set them before the step that depends on them.
 */
#include "ModemSim.h"
#include "app/AboutDialog.h"
#include "app/AllWindows.h"
#include "app/MainWindow.h"
#include "base/Cp1251.h"
#include "base/IniFile.h"
#include "i18n/Catalogue.h"
#include "i18n/Translator.h"
#include "i18n/WidgetProperties.h"
#include "log/LogFiles.h"
#include "platform/SingleInstance.h"
#include "settings/Settings.h"
#include "support/FakeClock.h"
#include "support/NoDisplay.h"
#include "support/SimSupport.h"
#include "support/SnmpSupport.h"
#include "support/TestSettings.h"
#include "terminal/TerminalWindow.h"
#include "widgets/MemoLog.h"
#include "widgets/MessageBoxes.h"
#include "widgets/Shape.h"

#include <QAbstractButton>
#include <QAbstractSpinBox>
#include <QAccessible>
#include <QAction>
#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QFrame>
#include <QHelpEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QProcess>
#include <QScopeGuard>
#include <QSystemTrayIcon>
#include <QTabBar>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolButton>
#include <QToolTip>
#include <QTreeView>
#include <QUdpSocket>
#include <QtTest>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

using modemsim::ModemSim;
using modemsim::PppState;

// The translator over the language files beside the built program, as Translator while it lives.
struct BuiltLanguages {
    TLexTranslator translator;
    BuiltLanguages()
    {
        // The directory and the property access are set before the global pointer is published, so
        // whoever reaches the translator through Translator finds it already set up.
        translator.SetDirectory(QStringLiteral(BUILT_LANGUAGE_DIR));
        translator.SetProperties(std::make_unique<WidgetProperties>());
        Translator = &translator;
    }
    // Clears the global pointer so that it does not dangle once the member is gone. Tests declare
    // this object before their windows: locals are destroyed in reverse order, so a window can
    // still use Translator while it is being destroyed.
    ~BuiltLanguages() { Translator = nullptr; }
};

// A settings dialog that makes its change and closes with OK at once.
class ConfirmingDialog final : public QDialog {
public:
    explicit ConfirmingDialog(std::function<void()> settingsChange) : change(std::move(settingsChange)) {}
    // Overrides the modal loop with a plain call: the change is made and Accepted returned without
    // an event loop. The button handler that runs the dialog therefore carries on at once, and the
    // test can check the result on the next line.
    int exec() override
    {
        change();
        return Accepted;
    }
    // Public so that a test can put in another change between two clicks and use the same dialog
    // again, as featureServicesFollowTheProgram does.
    std::function<void()> change;
};

// Holds the tests as private slots, which Qt Test runs in the order of declaration. The temporary
// folder and the clock last for the whole run, while the simulator is replaced for each test, so
// connection counts and received lines start from nothing each time.
class TestApp : public QObject {
    Q_OBJECT
    QTemporaryDir m_dir;
    // Set once in initTestCase to 4 May 2026, 10:20:30. The expected log name Tarmon_05_2026.Log
    // in exitWithUnwritableLog depends on this month and year.
    FakeClock m_clock;
    std::unique_ptr<ModemSim> m_sim;

    // Joins the lines of all matching log files in the folder, decoded from the ANSI code page.
    // Empty parts are skipped, so the line break that ends a file adds no blank last line and
    // last() is the last real entry. A folder that does not exist yet gives an empty list, which
    // lets programLifeCycle poll for the log before the program has made it.
    QStringList mainLog(const QString &folder) const
    {
        QStringList lines;
        for (const QString &name : QDir(folder).entryList({QStringLiteral("Tarmon_*.Log")})) {
            QFile f(folder + QLatin1Char('/') + name);
            if (f.open(QIODevice::ReadOnly))
                lines += FromAnsi(f.readAll()).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
        }
        return lines;
    }
    // Leaves out the first two lines the simulator received, so comparisons begin at the third.
    // With two lines or fewer the result is empty, so calling last() on it needs a session that
    // sent at least three.
    QStringList simLines() const
    {
        QStringList lines;
        for (const std::string &line : m_sim->receivedLines())
            lines << QString::fromStdString(line);
        return lines.mid(2);
    }
    // The simulator must already be started, as its port is read here. The port and the log switch
    // are laid over the fresh settings, so they have to come after them.
    void configure()
    {
        UseFreshSettingsForSimulator(m_dir, 2);
        Config.Port = m_sim->port();
        Config.TarselLog = true;
    }
    // Makes the window and points its log at the test folder, without showing it or starting it
    // up; the caller does that. A test that wants another log folder calls SetLogFolder again
    // before it shows the window.
    std::unique_ptr<TTarmonForm> form()
    {
        auto f = std::make_unique<TTarmonForm>();
        SetLogFolder(m_dir.path() + QLatin1Char('/'));
        return f;
    }
    // The main window with its texts in language (empty: the built-in ones).
    std::unique_ptr<TTarmonForm> formIn(BuiltLanguages &languages, const QString &language)
    {
        auto f = form();
        // The window is registered before the language is chosen, so that the change reaches its
        // texts. The translator gets only the bare pointer; the returned unique_ptr owns the
        // window.
        languages.translator.SetForms({f.get()});
        languages.translator.ChangeLanguage(language);
        return f;
    }
    // Finds a descendant by type and object name and gives null when there is none.
    // historyPagesMadeOnFirstShow relies on that null to prove a control does not exist yet;
    // callers that use the result directly need the control to be there.
    template <typename T> T *child(QWidget *form, const char *name) const
    {
        return form->findChild<T *>(QLatin1String(name));
    }
    // Each tab, once chosen, lies whole in the tab bar, clear of its scroll arrows, and on the screen.
    static void verifyEveryTabReachable(QWidget *form)
    {
        // A failed QVERIFY2 below returns only from this helper. Qt Test marks the test as failed,
        // but the caller goes on with its next line.
        auto *pages = form->findChild<QTabWidget *>(QStringLiteral("PageControl"));
        const QTabBar *tabs = pages->tabBar();
        const QRect screen = form->screen()->availableGeometry();
        for (int i = 0; i < tabs->count(); ++i) {
            // A page switched off in the settings keeps its index in the tab bar but has no tab to
            // reach, so it is passed over.
            if (!tabs->isTabVisible(i))
                continue;
            pages->setCurrentIndex(i);
            // Lets the bar scroll and lay itself out for the new choice before its rectangles are
            // read; otherwise the old positions could be measured.
            QCoreApplication::processEvents();
            const QRect tab = tabs->tabRect(i);
            QVERIFY2(tabs->rect().contains(tab), qPrintable(tabs->tabText(i)));
            // The scroll arrows are child buttons lying over the bar, so a tab can be within the
            // bar's rectangle and still be partly covered. A hidden arrow covers nothing and does
            // not count.
            for (const QToolButton *arrow : tabs->findChildren<QToolButton *>())
                QVERIFY2(!arrow->isVisible() || !arrow->geometry().intersects(tab), qPrintable(tabs->tabText(i)));
            // tabRect is in the bar's own coordinates, while the screen rectangle is global, so
            // the corner is mapped first and the size kept.
            QVERIFY2(screen.contains(QRect(tabs->mapToGlobal(tab.topLeft()), tab.size())),
                     qPrintable(tabs->tabText(i)));
        }
    }
    static void showEveryPage()
    {
        // With AutoTelnet off, start-up does not log in to the modem by itself. Call this before
        // the window is made, as the window takes its visible pages from these settings.
        Config.AutoTelnet = false;
        Config.SyslogDShow = Config.SNMPShow = Config.ShowDynDNS = Config.ShowLQ = Config.ShowCommands =
            Config.ShowIpAcc = Config.HistoryShow = Config.SNMPEnabled = true;
        Config.SNMPPort = 9; // discard: nothing answers, nothing waits
    }
    QString artifact(const QString &name) const
    {
        // mkpath also succeeds when the folder is already there, so each caller may ask for a path
        // without preparing anything. The tests do not check whether a picture was saved: the
        // pictures are for looking at and decide no result.
        QDir().mkpath(QStringLiteral(ARTIFACT_DIR));
        return QStringLiteral(ARTIFACT_DIR "/") + name;
    }

private slots:
    // Runs once before the tests. The fixed locale and time keep formatted texts and log names the
    // same on each machine and day. If Net-SNMP does not open, the failure here makes Qt Test skip
    // all the tests.
    void initTestCase()
    {
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
        m_clock.setNow(QDateTime(QDate(2026, 5, 4), QTime(10, 20, 30)));
        QVERIFY(OpenNetSnmp());
    }
    // Runs before each test and before each data row. The order matters: configure() reads the
    // port, which the simulator has only once it is started.
    void init()
    {
        m_sim = std::make_unique<ModemSim>();
        QVERIFY(m_sim->start());
        configure();
        // The folder is shared by all tests, so logs of an earlier one would spoil counts such as
        // the single start line or the two lines expected in closingBeforeLoginSendsNothing.
        for (const QString &name : QDir(m_dir.path()).entryList({QStringLiteral("*.Log")}))
            QFile::remove(m_dir.filePath(name));
    }
    // Runs after the test function has returned, also when it failed. The test's own window is
    // destroyed by then, so the simulator outlives the window that talks to it.
    void cleanup() { m_sim.reset(); }

    // clang-format off
    void statusFollowsTheSession_data()
    {
        QTest::addColumn<QString>("modem");
        QTest::addColumn<QColor>("telnetCircle");
        QTest::addColumn<QColor>("pppoeCircle");
        QTest::addColumn<QString>("address");
        QTest::addColumn<QString>("hint");
        QTest::addColumn<QString>("menu"); // PPPoEMenuStart, PPPoEMenuEnd visible
        QTest::addColumn<QString>("buttons"); // TelnetButOn TelnetButOff PPPoEButOn PPPoeButOff DynDNSButton
        const QColor red(255, 0, 0), green(0, 128, 0);
        // Each digit stands for one control in the order named at its column, 1 for visible or
        // enabled. "10000" leaves only TelnetButOn enabled; "01100" in the next row means
        // TelnetButOff and PPPoEButOn, as there is a login but no PPPoE to switch off. "00" hides
        // both menu entries.
        QTest::newRow("no connection") << "down" << red << red << "?" << "Нет соединения с Kelda" << "00" << "10000";
        QTest::newRow("logged in, no PPPoE") << "missing" << green << red << "?" << "PPPoE не активно" << "10" << "01100";
        QTest::newRow("PPPoE up") << "up" << green << green << "93.180.12.77" << "IP = 93.180.12.77" << "01" << "01011";
    }
    // clang-format on
    void statusFollowsTheSession()
    {
        QFETCH(QString, modem);
        ClosedPort closed;
        // Only "down" and "missing" change anything. The "up" row passes both conditions by and
        // runs against the simulator as it starts.
        if (modem == QLatin1String("down"))
            Config.Port = closed.port();
        if (modem == QLatin1String("missing"))
            m_sim->setPppState(PppState::Missing);
        auto f = form();
        // The checks follow without any waiting, so the handler must have finished the login and
        // the PPPoE query, or given up on the connection, by the time it returns.
        f->TelnetButOnClick();
        QTEST(child<TShape>(f.get(), "ShapeTelnet")->BrushColor(), "telnetCircle");
        QTEST(child<TShape>(f.get(), "ShapePPPoe")->BrushColor(), "pppoeCircle");
        QTEST(child<QLineEdit>(f.get(), "CurrentIPEdit")->text(), "address");
        QTEST(child<QLineEdit>(f.get(), "CurrentIPEdit1")->text(), "address");
        QTEST(f->findChild<QSystemTrayIcon *>(QStringLiteral("TrayIcon"))->toolTip(), "hint");
        // Gives "1" or "0", so that two actions join into the two-digit text of the menu column.
        const auto visible = [&](const char *name) {
            return QString::number(f->findChild<QAction *>(QLatin1String(name))->isVisible());
        };
        QTEST(visible("PPPoEMenuStart") + visible("PPPoEMenuEnd"), "menu");
        QString enabled;
        // The order of names must match the order at the buttons column, since the digits are
        // compared by position.
        for (const char *name : {"TelnetButOn", "TelnetButOff", "PPPoEButOn", "PPPoeButOff", "DynDNSButton"})
            enabled += QString::number(child<QToolButton>(f.get(), name)->isEnabled());
        QTEST(enabled, "buttons");
        // Shown only after the checks, because showing the window brings on the start-up sequence,
        // which could alter the states just compared. From here on it is only about the picture.
        f->show();
        QVERIFY(QTest::qWaitForWindowExposed(f.get()));
        f->grab().save(artifact(QStringLiteral("main-%1.png").arg(modem)));
        f->close();
    }

    void viewSettingsHideOptionalPages()
    {
        Config.SyslogDShow = Config.SNMPShow = Config.ShowDynDNS = Config.ShowLQ = Config.ShowCommands =
            Config.ShowIpAcc = Config.HistoryShow = false;
        auto f = form();
        auto *pages = child<QTabWidget>(f.get(), "PageControl");
        QStringList shown;
        for (int i = 0; i < pages->count(); ++i)
            if (pages->isTabVisible(i))
                shown << pages->tabText(i);
        QCOMPARE(shown, QStringList({"Телнет", "Log"}));
        // Switched-off pages are hidden, not removed: all 11 stay in the tab widget while two tabs
        // show. That is why indexOf still finds a page below whatever its setting was when the
        // window was made.
        QCOMPARE(pages->count(), 11);
        QVERIFY(child<QToolButton>(f.get(), "DynDNSButton")->isHidden());
        Config.ShowLQ = Config.HistoryShow = true;
        Config.MainOnTop = true;
        f->ApplyViewSettings();
        QVERIFY(pages->isTabVisible(pages->indexOf(child<QWidget>(f.get(), "LineQ"))));
        QVERIFY(pages->isTabVisible(pages->indexOf(child<QWidget>(f.get(), "HistoryTab"))));
        // The Events page has no setting of its own here: it appears together with the History
        // page through HistoryShow.
        QVERIFY(pages->isTabVisible(pages->indexOf(child<QWidget>(f.get(), "EventsTab"))));
        QVERIFY(f->windowFlags() & Qt::WindowStaysOnTopHint);
    }

    void startUpRunsOnce_data()
    {
        QTest::addColumn<bool>("minimizeOnStart");
        QTest::newRow("shown") << false;
        QTest::newRow("minimise on start without a tray") << true;
    }
    void startUpRunsOnce()
    {
        // With the "minimise on start" row TrayStartUp still has to return false, and the start-up
        // must come from showing the window, just as in the plain row.
        QFETCH(bool, minimizeOnStart);
        Config.MinimizeOnStart = minimizeOnStart;
        auto f = form();
        QVERIFY(!f->TrayStartUp()); // no tray here: the window is shown
        f->show();
        QTRY_VERIFY(f->StartupDone());
        QVERIFY(f->Session().State().TelnetOn);
        // Showing the window a second time must not start the program again. The short wait gives
        // a wrongly queued second start-up time to leave its traces, a second start line in the
        // log or a second connection.
        f->hide();
        f->show();
        QTest::qWait(50);
        QCOMPARE(mainLog(m_dir.path()).filter(QStringLiteral("старт")).size(), 1);
        QCOMPARE(m_sim->connectionCount(), 1);
    }

    void shutdownHangsUp()
    {
        Config.HangUpOnEnd = true;
        auto f = form();
        f->StartUp();
        QVERIFY(f->Session().State().PppoeOn);
        f->close();
        // The drop command must be the last line, after both status queries: the hang-up has to go
        // out while the connection is still open. All of it has happened when close() returns, as
        // nothing waits here.
        QCOMPARE(simLines(), QStringList({"ifconfig ppp0", "ifconfig ppp0", Config.PoeDropCMD}));
        // The session's worker must be gone too when close() returns, not merely be asked to stop.
        QVERIFY(!f->Session().HasWorker());
        QVERIFY(mainLog(m_dir.path()).last().endsWith(QStringLiteral(" Tarsel Monitor стоп")));
    }

    // A second start shows the main window and the terminal window the user left open, also when
    // both were minimised; one the user closed stays closed.
    void showFromTrayShowsTheOpenTerminal()
    {
        auto f = form();
        TTelnetForm terminal;
        TTarmonForm::Dialogs dialogs;
        // Hands the window a dialog that lives on this function's stack, so the test can watch the
        // same terminal that the button opens.
        dialogs.terminal = [&terminal] { return &terminal; };
        f->SetDialogs(dialogs);
        f->show();
        // The results are only noted in the timer's function and checked later. A failing QVERIFY
        // in there would return before terminal.close() and leave the modal loop running.
        bool shown = false, restored = false;
        // The terminal runs modal: the second start comes while it is open.
        QTimer::singleShot(200, &terminal, [&] {
            terminal.showMinimized();
            f->hide(); // into the tray
            f->ShowFromTray();
            shown = f->isVisible() && terminal.isVisible();
            restored = !terminal.isMinimized();
            terminal.close();
        });
        // The terminal is the timer's context object, so this fallback disappears with it when the
        // test ends earlier, as it normally does.
        QTimer::singleShot(10000, &terminal, &QDialog::reject); // should the close above not end it
        // Returns only when the modal terminal has closed, which is why both timers are set up
        // before this call.
        f->TelnetClientButtonClick();
        QVERIFY(shown);
        QVERIFY(restored);
        // The second half: the terminal is closed by now, so coming back from the tray must bring
        // up the main window alone.
        f->hide();
        f->ShowFromTray();
        QVERIFY(!terminal.isVisible());
        f->close();
    }

    void closingBeforeLoginSendsNothing()
    {
        Config.AutoTelnet = false;
        // Hang-up is asked for on purpose: with no session open, closing must not connect just to
        // send the drop command. The connection count of 0 proves it.
        Config.HangUpOnEnd = true;
        auto f = form();
        f->StartUp();
        f->close();
        QCOMPARE(m_sim->connectionCount(), 0);
        const QStringList log = mainLog(m_dir.path());
        QCOMPARE(log.size(), 2);
        QVERIFY(log[0].endsWith(QStringLiteral(" Tarsel Monitor старт")));
        QVERIFY(log[1].endsWith(QStringLiteral(" Tarsel Monitor стоп")));
        QCOMPARE(child<TShape>(f.get(), "ShapeTelnet")->BrushColor(), QColor(255, 0, 0));
    }

    // A log that cannot be written makes one box for many lines and one line on the log page;
    // Exit, in the window or the tray, still ends the program.
    void exitWithUnwritableLog_data()
    {
        // Holds object names. The first is a tool button and the second a menu action, which is
        // why the test looks the control up as a plain QObject.
        QTest::addColumn<QString>("exit");
        QTest::newRow("window") << "ExitButton";
        QTest::newRow("tray") << "ExitMenu";
    }
    void exitWithUnwritableLog()
    {
        QFETCH(QString, exit);
        QStringList boxes;
        // Takes the place of real message boxes, which would wait for a click, and collects their
        // texts to be counted.
        MessageBoxes::SetHandler([&boxes](QWidget *, const MessageBoxes::Request &request) {
            boxes << request.text;
            return QMessageBox::Ok;
        });
        // Puts the default handling back on each way out, including a failed check, because the
        // handler refers to the local list. It is declared before the window, so the window is
        // destroyed first and a late box still lands in the list.
        const auto restore = qScopeGuard([] { MessageBoxes::SetHandler({}); });
        QTemporaryDir home;
        const QString folder = home.filePath(QStringLiteral("Logs"));
        QFile placeholder(folder); // a file where the folder should be refuses every entry, even to root
        QVERIFY(placeholder.open(QIODevice::WriteOnly));
        placeholder.close();
        auto f = form();
        // Overrides the folder that form() has just set, before showing the window writes the
        // first entry.
        SetLogFolder(folder + QLatin1Char('/'));
        f->show();
        QTRY_VERIFY(f->StartupDone());
        f->TelnetButOnClick();
        QVERIFY(f->Session().State().TelnetOn);
        QCoreApplication::processEvents();
        const QString path = folder + QStringLiteral("/Tarmon_05_2026.Log");
        // Opening a path that runs through a plain file fails with ENOTDIR. The text is built from
        // the system's own message, so the comparison holds whatever language that message is in.
        const QString reason = QString::fromLocal8Bit(std::strerror(ENOTDIR));
        QCOMPARE(boxes, QStringList{Msg(Msgs::LogNotWrittenAdvice).arg(path, reason, folder)});
        QCOMPARE(child<TMemoLog>(f.get(), "LogMemo")->toPlainText().count(Msg(Msgs::LogNotWritten).arg(path, reason)),
                 1);

        QObject *exitControl = f->findChild<QObject *>(exit);
        // A button is clicked and an action triggered, so both rows go through the control's own
        // signal and not through a direct call of the handler.
        if (auto *button = qobject_cast<QToolButton *>(exitControl))
            button->click();
        else
            qobject_cast<QAction *>(exitControl)->trigger();
        QVERIFY(!f->isVisible());
        QVERIFY(!f->Session().HasWorker());
        // Lets a queued box come up before the count: the stop entry written on exit fails as well
        // and must not lead to a second box.
        QCoreApplication::processEvents();
        QCOMPARE(boxes.size(), 1);
    }

    // The syslog collector and the SNMP poll start with the program, feed their pages, follow
    // confirmed settings and stop with the program.
    void featureServicesFollowTheProgram()
    {
        // Answers each requested OID with the same time value, whatever was asked. One answer is
        // enough to show on the page that the poll runs.
        FakeAgent agent([](const FakeRequest &request) {
            FakeResponse response;
            for (const QString &oid : request.Oids)
                response.Vars << FakeVar{oid, ASN_TIMETICKS, {}, 12345678};
            return response;
        });
        Config.AutoTelnet = false;
        Config.SyslogDON = true;
        Config.SyslogDPort = 0; // any free port
        Config.SNMPEnabled = true;
        Config.SNMPPort = agent.Agent().Port;
        auto f = form();
        TarmonController &controller = f->Controller();
        // Making the window must start neither service; only StartUp() may.
        QVERIFY(!controller.Syslog().Listening() && !controller.Snmp().SnmpThread());
        f->StartUp();
        QVERIFY(controller.Syslog().Listening());
        QVERIFY(controller.Snmp().SnmpThread());

        QUdpSocket modem;
        QVERIFY(modem.bind(QHostAddress::LocalHost, 0));
        // The datagram is sent only after the collector was seen listening, as UDP would drop it
        // silently otherwise. The port is asked for because the setting of 0 left the choice to
        // the system.
        modem.writeDatagram("<13>pppd: up", QHostAddress::LocalHost, controller.Syslog().LocalPort());
        QTRY_VERIFY(child<TMemoLog>(f.get(), "SyslogDMemo")->toPlainText().endsWith(QStringLiteral("pppd: up")));
        // Time ticks are hundredths of a second: 12345678 is 123456 whole seconds, which is 1 day
        // (86400) and 37056 seconds, or 10 hours, 17 minutes and 36 seconds.
        QTRY_COMPARE_WITH_TIMEOUT(child<QLabel>(f.get(), "LabelUptime")->text(), QStringLiteral("1 - 10:17:36"), 10000);

        ConfirmingDialog settings([] {
            Config.SyslogDON = false;
            Config.SNMPEnabled = false;
        });
        // Only the settings dialog is supplied; the other entries stay empty, so their buttons
        // must not be used in this test.
        f->SetDialogs({.settings = [&settings] { return &settings; }, .about = {}, .bitsPerTone = {}, .terminal = {}});
        f->SettingsButtonClick();
        QVERIFY(!controller.Syslog().Listening());
        QVERIFY(!controller.Snmp().SnmpThread());
        QCOMPARE(child<QLabel>(f.get(), "LabelUptime")->text(), QStringLiteral("Stop"));

        // Switches only the collector back on, so that closing the window below has a running
        // service to stop. SNMP stays off from the first change.
        settings.change = [] { Config.SyslogDON = true; };
        f->SettingsButtonClick();
        QVERIFY(controller.Syslog().Listening());
        f->close();
        QVERIFY(!controller.Syslog().Listening());
    }

    // Every page's tab can be brought into view, in Russian and in English; the window is mapped
    // at its first size, not laid out again after its first frame.
    void everyTabFits_data()
    {
        // An empty name keeps the texts built into the program; the other row loads a language
        // file. Two other tests use these same rows.
        QTest::addColumn<QString>("language");
        QTest::newRow("built-in") << "";
        QTest::newRow("English") << "English.lng";
    }
    void everyTabFits()
    {
        QFETCH(QString, language);
        showEveryPage();
        BuiltLanguages languages;
        auto f = formIn(languages, language);
        f->show();
        // Read straight after show(), before the window is on the screen. The comparison after
        // exposure then catches a layout that widens the window once it has been drawn.
        const int shownWidth = f->width();
        QVERIFY(QTest::qWaitForWindowExposed(f.get()));
        QCOMPARE(f->width(), shownWidth);
        f->grab().save(artifact(QStringLiteral("tabs-%1.png").arg(QTest::currentDataTag())));
        verifyEveryTabReachable(f.get());
        // The error caption and the error text side by side, not on top of each other.
        child<QLabel>(f.get(), "LabelLastError")->setText(QStringLiteral("No connection with Kelda"));
        // The longer text has to go through the layout before the geometry is read, or the labels
        // would be measured where the old text put them.
        QCoreApplication::processEvents();
        QVERIFY(child<QLabel>(f.get(), "LabelLastErrMain")->geometry().right() <
                child<QLabel>(f.get(), "LabelLastError")->geometry().left());
        f->close();
    }

    // In Russian with every page on, the window opens whole on the screen, every tab within reach
    // (run on the offscreen default screen and on a 1024x768 one); it grows and shrinks, never
    // below its designed size, and the next start opens it where it closed.
    void wholeWindowOnScreen()
    {
        showEveryPage();
        Config.WindowWidth = Config.WindowHeight = 0; // a first start
        const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
        BuiltLanguages languages;
        auto f = formIn(languages, QString());
        f->show();
        QVERIFY(QTest::qWaitForWindowExposed(f.get()));
        // frameGeometry includes the title bar and borders, so the window has to fit with its
        // frame and not just with its contents.
        QVERIFY2(screen.contains(f->frameGeometry()),
                 qPrintable(QStringLiteral("%1,%2 %3x%4").arg(f->x()).arg(f->y()).arg(f->width()).arg(f->height())));
        f->grab().save(artifact(QStringLiteral("window-%1x%2.png").arg(screen.width()).arg(screen.height())));
        verifyEveryTabReachable(f.get());
        const QSize smallest = f->minimumSize();
        // Asks for 50 pixels less each way than allowed. Qt holds a resize at the minimum size, so
        // exactly the smallest size must come out, and the tabs must still be reachable there.
        f->resize(smallest - QSize(50, 50));
        QCOMPARE(f->size(), smallest);
        verifyEveryTabReachable(f.get());
        // A place and size unlike those of the first opening, so that the second window can match
        // them only by taking over what the first one stored on closing.
        f->setGeometry(QRect(screen.topLeft() + QPoint(30, 40), smallest + QSize(100, 80)));
        const QRect closedAt = f->geometry();
        f->close();
        auto again = formIn(languages, QString());
        again->show();
        QVERIFY(QTest::qWaitForWindowExposed(again.get()));
        QCOMPARE(again->geometry(), closedAt);
        // The log page is brought to the front so that its box is laid out; the height of a box on
        // a page not yet shown would say little.
        child<QTabWidget>(again.get(), "PageControl")->setCurrentWidget(child<QWidget>(again.get(), "LogTab"));
        QCoreApplication::processEvents();
        const int logHeight = child<TMemoLog>(again.get(), "LogMemo")->height();
        again->resize(again->size() + QSize(0, 100));
        QCoreApplication::processEvents();
        // The whole 100 pixels must go to the log box. Any other part of the window that grew
        // along would make this number smaller.
        QCOMPARE(child<TMemoLog>(again.get(), "LogMemo")->height(), logHeight + 100);
        again->close();
        Config.WindowWidth = 0;
    }

    // The tray menu opens the window at the History or the Events page, while they are shown.
    void trayMenuOpensTheHistoryPages_data()
    {
        QTest::addColumn<QString>("action");
        QTest::addColumn<QString>("page");
        QTest::newRow("history") << "OpenHistoryMenu"
                                 << "HistoryTab";
        QTest::newRow("events") << "OpenEventsMenu"
                                << "EventsTab";
    }
    void trayMenuOpensTheHistoryPages()
    {
        QFETCH(QString, action);
        QFETCH(QString, page);
        Config.AutoTelnet = false;
        Config.HistoryShow = true;
        auto f = form();
        auto *item = f->findChild<QAction *>(action);
        QVERIFY(item && item->isVisible());
        // The window has never been shown at this point, so the menu entry has to show it as well
        // as choose the page.
        item->trigger();
        QVERIFY(f->isVisible());
        QCOMPARE(child<QTabWidget>(f.get(), "PageControl")->currentWidget()->objectName(), page);
        // Both menu entries depend on HistoryShow, like the pages they lead to. The change takes
        // effect with ApplyViewSettings, without a new window.
        Config.HistoryShow = false;
        f->ApplyViewSettings();
        QVERIFY(!item->isVisible());
        f->close();
    }

    // A screen reader names every toolbar button by its hint and the status boxes by their
    // captions, in the chosen language.
    void controlsHaveAccessibleNames_data() { everyTabFits_data(); }
    void controlsHaveAccessibleNames()
    {
        QFETCH(QString, language);
        Config.AutoTelnet = false;
        BuiltLanguages languages;
        auto f = formIn(languages, language);
        // Asks Qt's accessibility layer for the name, as a screen reader would. A control without
        // an interface gives an empty name and so counts as nameless below.
        const auto nameOf = [](QWidget *control) {
            QAccessibleInterface *accessible = QAccessible::queryAccessibleInterface(control);
            return accessible ? accessible->text(QAccessible::Name) : QString();
        };
        const QList<QToolButton *> buttons = child<QFrame>(f.get(), "ToolPanel")->findChildren<QToolButton *>();
        // Pins the number of buttons, so that the loop cannot pass just because it found none to
        // check.
        QCOMPARE(buttons.size(), 10);
        for (QToolButton *button : buttons)
            QCOMPARE(nameOf(button), button->toolTip());
        QCOMPARE(nameOf(child<QToolButton>(f.get(), "ExitButton")),
                 language.isEmpty() ? QStringLiteral("Выход") : QStringLiteral("Exit"));
        QCOMPARE(nameOf(child<QLineEdit>(f.get(), "CurrentIPEdit")), child<QLabel>(f.get(), "LabelCurIP")->text());
        QCOMPARE(nameOf(child<QLineEdit>(f.get(), "EditGate")), child<QLabel>(f.get(), "LabelGate")->text());
        auto *pages = child<QTabWidget>(f.get(), "PageControl");
        for (int i = 0; i < pages->count(); ++i) // every page as a user opens it
            pages->setCurrentIndex(i);
        QStringList nameless;
        // Looks only at buttons, line edits, spin boxes and combo boxes. Controls without an
        // object name and those whose name begins with "qt_", which Qt gives to its own inner
        // parts, are left out.
        for (QWidget *control : f->findChildren<QWidget *>())
            if ((qobject_cast<QAbstractButton *>(control) || qobject_cast<QLineEdit *>(control) ||
                 qobject_cast<QAbstractSpinBox *>(control) || qobject_cast<QComboBox *>(control)) &&
                !control->objectName().isEmpty() && !control->objectName().startsWith(QLatin1String("qt_")) &&
                nameOf(control).isEmpty())
                nameless << control->objectName();
        // Comparing the joined names with an empty text makes a failure print which controls are
        // at fault.
        QCOMPARE(nameless.join(u' '), QString());
    }

    // The history's pages are made when their tab is first shown, in the chosen language; until
    // then the window holds none of their controls.
    void historyPagesMadeOnFirstShow_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("caption");
        QTest::newRow("built-in") << QString() << QStringLiteral("24 ч");
        QTest::newRow("English") << QStringLiteral("English.lng") << QStringLiteral("24 h");
    }
    void historyPagesMadeOnFirstShow()
    {
        QFETCH(QString, language);
        QFETCH(QString, caption);
        Config.AutoTelnet = false;
        BuiltLanguages languages;
        auto f = formIn(languages, language);
        f->show();
        QVERIFY(QTest::qWaitForWindowExposed(f.get()));
        // Looks for any widget of these names, so a control counts as present whatever its class.
        for (const char *control : {"HistoryRange24h", "EventsRange24h", "EventsList", "UsageBars"})
            QVERIFY2(!child<QWidget>(f.get(), control), control);
        auto *pages = child<QTabWidget>(f.get(), "PageControl");
        pages->setCurrentWidget(child<QWidget>(f.get(), "EventsTab"));
        // Opening the Events page must make that page's controls only; the History range button is
        // still absent after it and appears with its own page.
        QVERIFY(child<QTreeView>(f.get(), "EventsList"));
        QCOMPARE(child<QToolButton>(f.get(), "EventsRange24h")->text(), caption);
        QVERIFY(!child<QWidget>(f.get(), "HistoryRange24h"));
        pages->setCurrentWidget(child<QWidget>(f.get(), "HistoryTab"));
        QCOMPARE(child<QToolButton>(f.get(), "HistoryRange24h")->text(), caption);
        f->close();
    }

    // The traffic page shows its period and totals as soon as it is first opened, before any poll.
    void usagePageFilledWhenFirstShown()
    {
        Config.AutoTelnet = false;
        Config.HistoryShow = Config.SNMPEnabled = true;
        Config.SNMPPort = 9; // discard: nothing answers, nothing waits
        auto f = form();
        f->show();
        QVERIFY(QTest::qWaitForWindowExposed(f.get()));
        child<QTabWidget>(f.get(), "PageControl")->setCurrentWidget(child<QWidget>(f.get(), "UsageTab"));
        // No agent answers on the chosen port, so the texts found here cannot come from a poll;
        // they must be filled in when the page is made.
        for (const char *name : {"UsagePeriodLabel", "UsageTotalsLabel", "UsageQuotaLabel", "UsageForecastLabel"})
            QVERIFY2(!child<QLabel>(f.get(), name)->text().isEmpty(), name);
        f->close();
    }

    // A screen reader hears which page is selected.
    void pageTabsReportSelection()
    {
        Config.AutoTelnet = false;
        auto f = form();
        auto *pages = child<QTabWidget>(f.get(), "PageControl");
        QAccessibleInterface *tabs = QAccessible::queryAccessibleInterface(pages->tabBar());
        QVERIFY(tabs);
        // Collects all selected tabs and not just the first, so the comparison also fails when a
        // tab left earlier still reports itself as selected.
        const auto selectedTabs = [&] {
            QList<int> selected;
            for (int i = 0; i < pages->count(); ++i)
                if (tabs->child(i)->state().selected)
                    selected << i;
            return selected;
        };
        QCOMPARE(selectedTabs(), QList<int>{pages->currentIndex()});
        pages->setCurrentIndex(1);
        QCOMPARE(selectedTabs(), QList<int>{1});
    }

    // The pages after their buttons ran against the simulator, to look at (Russian and English).
    void grabEveryPage_data() { everyTabFits_data(); }
    void grabEveryPage()
    {
        QFETCH(QString, language);
        Config.SyslogDShow = Config.SNMPShow = Config.ShowDynDNS = Config.ShowLQ = Config.ShowCommands =
            Config.ShowIpAcc = true;
        Config.UCommand[0] = QStringLiteral("uptime;ps");
        BuiltLanguages languages;
        auto f = formIn(languages, language);
        f->ApplyViewSettings();
        f->show();
        QVERIFY(QTest::qWaitForWindowExposed(f.get()));
        // The login comes first, since the buttons clicked below need a session with the simulator
        // to fetch their values.
        f->TelnetButOnClick();
        child<QToolButton>(f.get(), "ButtonGetLQ")->click();
        child<QToolButton>(f.get(), "GetAcButton")->click();
        child<QToolButton>(f.get(), "UButton1")->click();
        auto *pages = child<QTabWidget>(f.get(), "PageControl");
        for (int i = 0; i < pages->count(); ++i) {
            pages->setCurrentIndex(i);
            // The picture's name joins the data row and the page's object name, so the Russian and
            // the English set do not overwrite each other.
            f->grab().save(artifact(
                QStringLiteral("page-%1-%2.png").arg(QTest::currentDataTag(), pages->widget(i)->objectName())));
        }
        // A question mark is the text of a value not yet read, so this proves that the line
        // quality answer reached its page.
        QVERIFY(child<QLabel>(f.get(), "LnoiseupV")->text() != QLatin1String("?"));
        f->close();
    }

    // The DynDNS button's hint names the host of the configured update server.
    void dynDNSHintNamesTheConfiguredServer()
    {
        Config.AutoTelnet = false;
        Config.ShowDynDNS = true;
        // Has a scheme, a port and a path around the host, so the hint must pick out
        // dyn.example.net alone and show it in brackets.
        Config.Server = QStringLiteral("https://dyn.example.net:8443/base");
        auto f = form();
        f->show();
        QVERIFY(QTest::qWaitForWindowExposed(f.get()));
        auto *button = child<QToolButton>(f.get(), "DynDNSButton");
        // Sends the help request to the button directly, as if the mouse had rested on it, with
        // the same point in the button's and in the screen's coordinates.
        QHelpEvent hint(QEvent::ToolTip, QPoint(5, 5), button->mapToGlobal(QPoint(5, 5)));
        QCoreApplication::sendEvent(button, &hint);
        QTRY_VERIFY(QToolTip::isVisible());
        QVERIFY2(QToolTip::text().contains(QStringLiteral("(dyn.example.net)")), qPrintable(QToolTip::text()));
        // Tooltips belong to the whole application, so it is hidden here and cannot linger into a
        // later test.
        QToolTip::hideText();
        f->close();
    }

    // Dialogs of one fixed size offer no maximise button: their frame hints are in force.
    void fixedDialogsCannotBeMaximised()
    {
        TarmonForms forms;
        for (QWidget *dialog :
             std::initializer_list<QWidget *>{&forms.SettingsForm(), &forms.AboutForm(), &forms.BitsBinForm()}) {
            const Qt::WindowFlags flags = dialog->windowFlags();
            // Both flags are needed. Without CustomizeWindowHint Qt puts in its default title bar
            // buttons, and leaving out the maximise flag would have no effect.
            QVERIFY2(flags.testFlag(Qt::CustomizeWindowHint) && !flags.testFlag(Qt::WindowMaximizeButtonHint),
                     qPrintable(dialog->objectName()));
        }
    }

    // Only the main window is made at start; a dialog made on its first use speaks the language in
    // use and follows a later change.
    void dialogsAreMadeOnFirstUseInTheLanguageInUse()
    {
        BuiltLanguages languages;
        TLexTranslator &translator = languages.translator;
        TarmonForms forms;
        translator.SetForms(forms.Translated());
        QCOMPARE(forms.Translated(), QList<QObject *>{&forms.mainForm});
        QVERIFY(forms.mainForm.findChildren<QDialog *>().isEmpty());
        translator.ChangeLanguage(QStringLiteral("English.lng"));
        // SetForms is not called again after this first use, yet the dialog must open in English
        // and follow the change to Russian below. Making it has to bring it to the translator by
        // itself.
        TAboutForm &about = forms.AboutForm();
        QCOMPARE(forms.Translated().size(), 2);
        QCOMPARE(about.windowTitle(), QStringLiteral("About"));
        QCOMPARE(&forms.AboutForm(), &about); // kept: opens again at once
        const QString english = about.windowTitle();
        translator.ChangeLanguage(QStringLiteral("Russian.lng"));
        QVERIFY(about.windowTitle() != english);
    }

    // A user who picked English gets every built-in text back with Russian.lng.
    void russianLanguageFileRestoresTheBuiltInTexts()
    {
        Config.AutoTelnet = false;
        BuiltLanguages languages;
        TLexTranslator &translator = languages.translator;
        TarmonForms forms;
        // Makes all dialogs before Translated() is asked, because that list holds only the forms
        // made so far.
        forms.All();
        translator.SetForms(forms.Translated());
        // Saves the current texts of all forms into one file and returns its bytes, so two
        // languages can be compared as a whole. A file that cannot be read gives an empty array;
        // the check that English differs from the built-in texts would then fail and not let empty
        // equal empty.
        const auto texts = [&](const QString &name) {
            const QString path = m_dir.filePath(name);
            for (QObject *form : forms.Translated())
                translator.SaveFormTranslationTo(path, form);
            QFile file(path);
            return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
        };
        const QByteArray builtIn = texts(QStringLiteral("builtin.ln1"));
        translator.ChangeLanguage(QStringLiteral("English.lng"));
        QVERIFY(texts(QStringLiteral("english.ln1")) != builtIn);
        translator.ChangeLanguage(QStringLiteral("Russian.lng"));
        QCOMPARE(texts(QStringLiteral("russian.ln1")), builtIn);
        // The fallback text passed in is empty, so the Russian text has to come from the
        // translator.
        QCOMPARE(translator.GetMsgString(128, QString()), QStringLiteral("Вызов Telnet клиента"));
    }

    // Every built-in text has an English one: each key of Russian.lng (window texts and messages)
    // and each message number with a Russian text (a number of several texts is not in Russian.lng).
    void englishCoversEveryText()
    {
        QFile russian(QStringLiteral(BUILT_LANGUAGE_DIR "Russian.lng"));
        QVERIFY(russian.open(QIODevice::ReadOnly));
        QStringList keys; // "Section/Key"
        QString section;
        for (const QString &line : FromAnsi(russian.readAll()).split(QLatin1Char('\n'))) {
            // Trimming removes the carriage return left by the split: "[Messages]\r" becomes
            // "[Messages]", then "Messages". A following line "Msg128=..." is kept as
            // "Messages/Msg128". Lines with neither a bracket at the start nor an equals sign are
            // ignored.
            if (line.startsWith(QLatin1Char('[')))
                section = line.trimmed().mid(1).chopped(1);
            else if (line.contains(QLatin1Char('=')))
                keys << section + QLatin1Char('/') + line.section(QLatin1Char('='), 0, 0);
        }
        // Guards against a file that was read but not understood: with hardly any keys the search
        // for missing texts would pass without having checked much.
        QVERIFY(keys.size() > 100);
        for (const MessageText &message : AllMessages()) {
            const QByteArray text(message.text);
            // A byte above 127 marks a text with non-ASCII letters. The cast matters because char
            // may be signed, and such bytes would then be negative and never exceed 127.
            if (std::any_of(text.begin(), text.end(), [](char c) { return uchar(c) > 127; }))
                keys << QStringLiteral("Messages/Msg%1").arg(message.number);
        }
        keys.removeDuplicates();
        const IniFile english(QStringLiteral(BUILT_LANGUAGE_DIR "English.lng"));
        QStringList missing;
        // The first part before the slash is the section and all the rest is the key, so a key
        // that has a slash itself stays whole. An absent key reads as the empty default and is
        // reported like an empty text.
        for (const QString &key : keys)
            if (english.ReadString(key.section(QLatin1Char('/'), 0, 0), key.section(QLatin1Char('/'), 1), {}).isEmpty())
                missing << key;
        QVERIFY2(missing.isEmpty(),
                 qPrintable(QStringLiteral("No English text for ") + missing.join(QStringLiteral(", "))));
    }

    void aboutBox()
    {
        TAboutForm about;
        about.show();
        QVERIFY(QTest::qWaitForWindowExposed(&about));
        auto *number = about.findChild<QLabel *>(QStringLiteral("RxLabelVerNum"));
        auto *version = about.findChild<QLabel *>(QStringLiteral("VersionLabel"));
        QCOMPARE(number->text(), QStringLiteral("0.02"));
        QVERIFY(version->toolTip().startsWith(QStringLiteral("https://")));
        // The second round shows that leaving the label really puts it back, so that entering it
        // again works as it did the first time.
        for (int i = 0; i < 2; ++i) {
            about.VersionLabelMouseEnter();
            QVERIFY(version->font().underline());
            about.VersionLabelMouseLeave();
            QVERIFY(!version->font().underline());
        }
        about.grab().save(artifact(QStringLiteral("about.png")));
    }

    void failedLanguageFileFailsTheProgram_data()
    {
        QTest::addColumn<QString>("platform");
        QTest::newRow("offscreen") << "offscreen";
        QTest::newRow("minimal") << "minimal";
    }
    // The build step's program ends by itself with a failure code and says why on standard error:
    // no message box waits for a click nobody can give.
    void failedLanguageFileFailsTheProgram()
    {
        QFETCH(QString, platform);
        QTemporaryDir dir;
        // A plain file stands where the path needs a folder, so writing Russian.lng below it has
        // to fail whatever rights the user has.
        const QString notAFolder = dir.filePath(QStringLiteral("file"));
        QFile file(notAFolder);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.close();
        const QString path = notAFolder + QStringLiteral("/Russian.lng");
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), platform);
        QProcess program;
        program.setProcessEnvironment(env);
        program.start(QStringLiteral(TARMON_EXE), {QStringLiteral("--write-language-file"), path});
        // A program stuck in a message box would never finish. After the limit it is killed and
        // waited for, so that no process outlives the test, and the test fails with a clear
        // reason.
        if (!program.waitForFinished(30000)) {
            program.kill();
            program.waitForFinished();
            QFAIL("the program did not end by itself");
        }
        // Checked before the exit code, which means nothing after a crash: the program must have
        // ended on its own and reported the failure.
        QCOMPARE(program.exitStatus(), QProcess::NormalExit);
        QVERIFY(program.exitCode() != 0);
        QVERIFY(QString::fromLocal8Bit(program.readAllStandardError()).contains(path));
    }

    void textsWithoutDisplay_data()
    {
        QTest::addColumn<QStringList>("arguments"); // after --home <folder>
        QTest::addColumn<QString>("written");       // in the folder
        QTest::newRow("translation template")
            << QStringList{QStringLiteral("--save-translation")} << QStringLiteral("Save.ln1");
        // The "@" stands for the full path of the file to write. The test fills it in, because the
        // folder does not exist yet when the rows are made.
        QTest::newRow("language file") << QStringList{QStringLiteral("--write-language-file"), QStringLiteral("@")}
                                       << QStringLiteral("Russian.lng");
    }
    // The texts are written on a server without a display, as the build does.
    void textsWithoutDisplay()
    {
        QFETCH(QStringList, arguments);
        QFETCH(QString, written);
        QTemporaryDir home;
        arguments.replaceInStrings(QStringLiteral("@"), home.filePath(written));
        QProcess program;
        program.setProcessEnvironment(withoutDisplay());
        program.start(QStringLiteral(TARMON_EXE), QStringList{QStringLiteral("--home"), home.path()} + arguments);
        if (!program.waitForFinished(60000)) {
            program.kill();
            program.waitForFinished();
            QFAIL("the program did not end by itself");
        }
        QCOMPARE(program.exitStatus(), QProcess::NormalExit);
        QCOMPARE(program.exitCode(), 0);
        // A missing file has size 0, so this covers both a file that was never written and one
        // that holds next to nothing.
        QVERIFY(QFileInfo(home.filePath(written)).size() > 1000);
    }

    // The real program: a second start hands over and ends; SIGTERM runs the shutdown sequence.
    void programLifeCycle()
    {
        QTemporaryDir home;
        const QString exe = home.filePath(QStringLiteral("tarmon"));
        // A private copy keeps the settings and logs beside it in the test folder, away from those
        // of the built program.
        QVERIFY(QFile::copy(QStringLiteral(TARMON_EXE), exe));
        Config.HangUpOnEnd = true;
        SetConfigPath(home.filePath(QStringLiteral("tarmon.INI")));
        // The child process cannot see this test's Config, so the settings, with the simulator's
        // port and the hang-up switch among them, reach it through the INI file. They must be
        // saved before the first start.
        SaveConfig();
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        env.insert(QStringLiteral("TMPDIR"), home.path()); // the single-instance socket inside the test folder
        // A socket left behind by a crashed copy must not block the start.
        const QByteArray stale = QFile::encodeName(home.filePath(SingleInstance::NameFor(home.path())));
        // bind() creates the socket file and closing the descriptor does not remove it. What stays
        // is a file nobody listens on, as after a crash.
        const int staleFd = ::socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        // Copies no more than the field holds and ends it with a zero. A path too long for a
        // socket address is cut short, and the check that the expected file exists then fails.
        qstrncpy(address.sun_path, stale.constData(), sizeof address.sun_path);
        QCOMPARE(::bind(staleFd, reinterpret_cast<sockaddr *>(&address), sizeof address), 0);
        ::close(staleFd);
        QVERIFY(QFile::exists(QFile::decodeName(stale)));

        QProcess first;
        first.setProcessEnvironment(env);
        first.start(exe, {});
        QVERIFY(first.waitForStarted());
        const QString logs = home.filePath(QStringLiteral("Logs"));
        // The log line about a new address shows that the first copy is past its login and PPPoE
        // query. Only then is a second start, or a signal, a test of the running program.
        QTRY_VERIFY_WITH_TIMEOUT(mainLog(logs).filter(QStringLiteral("Новый IP")).size() == 1, 10000);

        QProcess second;
        second.setProcessEnvironment(env);
        second.start(exe, {});
        QVERIFY(second.waitForFinished(10000));
        QCOMPARE(second.exitStatus(), QProcess::NormalExit);
        QCOMPARE(second.exitCode(), 0);
        // Still one connection: the second copy ended without logging in to the modem itself.
        QCOMPARE(m_sim->connectionCount(), 1);

        ::kill(pid_t(first.processId()), SIGTERM);
        QVERIFY(first.waitForFinished(10000));
        // SIGTERM unhandled would kill the process at once. A code of 0, the stop line in the log
        // and the drop command as the modem's last line together show the orderly shutdown.
        QCOMPARE(first.exitCode(), 0);
        const QStringList log = mainLog(logs);
        QCOMPARE(log.filter(QStringLiteral("старт")).size(), 1);
        QVERIFY(log.last().endsWith(QStringLiteral(" Tarsel Monitor стоп")));
        QCOMPARE(simLines().last(), Config.PoeDropCMD);
    }
};

// Makes the QApplication and runs the slots above. The moc output is included after it because a
// class with Q_OBJECT defined in a source file needs its generated code in that same file.
QTEST_MAIN(TestApp)
#include "test_app.moc"
