/*
 * Runs command lists through a page of buttons and an entry line against a simulated modem, then
 * compares what the modem received, what the memo shows, what the log holds and how many errors
 * the session counted. The splitter is also tested alone, without a modem. Tests that need the
 * page build their own Rig, write Config, trigger a button or the entry line and read the results
 * back. The clock, the temporary folder and the global Config are shared between tests, so
 * settings are renewed and the log is deleted before each data row.
 */
#include "ModemSim.h"
#include "base/Cp1251.h"
#include "base/DateText.h"
#include "commands/CommandsPage.h"
#include "commands/UserCommands.h"
#include "i18n/Components.h"
#include "log/LogFiles.h"
#include "modem/ModemSession.h"
#include "settings/Settings.h"
#include "support/FakeClock.h"
#include "support/SimSession.h"
#include "support/SimSupport.h"
#include "support/TestSettings.h"
#include "widgets/MemoLog.h"

#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QToolButton>
#include <QtTest>

using modemsim::Faults;
using modemsim::ModemSim;
// QtTest stores data columns as QVariant, so Faults must be a known metatype before addColumn and
// QFETCH can use it. The macro has to stand at global scope, outside the unnamed namespace.
Q_DECLARE_METATYPE(modemsim::Faults)

namespace {

const QString Uptime = QStringLiteral("00:12:34 up 1 day,  2:03, load average: 0.00, 0.00, 0.00");
// The first entry is the echoed command itself, so the list is the complete memo text expected
// from one ps.
const QStringList PsLines{"ps", "PID  Uid     VmSize Stat Command", "1 root        284 S   init",
                          "120 root        312 S   /usr/sbin/telnetd", "412 root        540 S   pppd"};

} // namespace

class TestCommands : public QObject {
    Q_OBJECT
    QTemporaryDir m_dir;
    // The month and year here decide the log name in commandsLogPath(): 5 March 2008 gives
    // Commands_03_2008.Log. Change the two together.
    const QDateTime m_now{QDate(2008, 3, 5), QTime(10, 20, 30)};
    FakeClock m_clock;

    // The simulator, a session on it and the page on a sheet the size of the main window's.
    struct Rig : SimSession {
        // Members of a derived type are destroyed before its base, so the sheet and the owner go
        // while SimSession still exists.
        QWidget sheet;
        QObject owner;
        TCommandsPage *page = nullptr;

        explicit Rig(const Faults &faults = {}, bool logIn = true) : SimSession(faults, logIn)
        {
            // Without a session there is nothing to bind the page to, and page stays null. Tests
            // therefore verify rig.session before they touch the page or its widgets.
            if (!session)
                return;
            sheet.resize(488, 150);
            page = new TCommandsPage(&sheet, &owner, *session);
        }
        // Empty lines are dropped, so comparisons through memo() do not notice blank lines added
        // to or lost from the page.
        QStringList memo() const { return page->Memo()->toPlainText().split(QLatin1Char('\n'), Qt::SkipEmptyParts); }
        QLineEdit *edit() const { return sheet.findChild<QLineEdit *>(QStringLiteral("EditCommand")); }
        QToolButton *button(const char *name) const { return sheet.findChild<QToolButton *>(QLatin1String(name)); }
    };

    QString commandsLogPath() const { return m_dir.filePath(QStringLiteral("Commands_03_2008.Log")); }

private slots:
    void initTestCase()
    {
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
        m_clock.setNow(m_now);
        SetLogFolder(m_dir.path() + QLatin1Char('/'));
    }
    // QtTest calls this before every data row, not just once per test function, so a Config value
    // set by one row does not reach the next.
    void init()
    {
        UseFreshSettingsForSimulator(m_dir, 1);
        QFile::remove(commandsLogPath());
    }

    void split_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("pieces");
        // An escaped semicolon is held as this placeholder through the split, so that it does not
        // cut the command in two. The splitter returns it still in place; the runList row for the
        // same text shows a real semicolon reaching the modem.
        const QString held(CommandPlaceholder);
        QTest::newRow("plain") << "uptime;exit;ps" << QStringList{"uptime", "exit", "ps"};
        QTest::newRow("runs and ends") << ";;ps;;" << QStringList{"ps"};
        QTest::newRow("blanks and controls trimmed") << " \tuptime \r; ps\n" << QStringList{"uptime", "ps"};
        QTest::newRow("escaped semicolon held") << "echo a\\;b" << QStringList{"echo a" + held + "b"};
        // At either end of a piece the placeholder is trimmed away like a blank, so "echo a\;"
        // gives "echo a" and the escaped semicolon is lost.
        QTest::newRow("escaped at the end goes") << "echo a\\;" << QStringList{"echo a"};
        QTest::newRow("escaped at the start goes") << "\\; echo a" << QStringList{"echo a"};
        QTest::newRow("empty") << "" << QStringList{};
    }
    void split()
    {
        QFETCH(QString, text);
        QFETCH(QStringList, pieces);
        QCOMPARE(SplitCommandList(text), pieces);
    }

    // What the modem received and what the page shows for a command list.
    void runList_data()
    {
        QTest::addColumn<QString>("list");
        QTest::addColumn<Faults>("faults");
        QTest::addColumn<QStringList>("sent");
        QTest::addColumn<QStringList>("shown");
        // A bare exit is answered on the page and never reaches the modem, yet the list goes on:
        // of three commands two are sent. The match ignores case, as the next row shows, and
        // covers the whole command, so "exit 0" is sent.
        QTest::newRow("exit refused") << "uptime;exit;ps" << Faults{} << QStringList{"uptime", "ps"}
                                      << QStringList{"uptime", Uptime, "exit Illegal command"} + PsLines;
        QTest::newRow("exit echoed as typed")
            << "EXIT" << Faults{} << QStringList{} << QStringList{"EXIT Illegal command"};
        QTest::newRow("exit with a word is sent")
            << "exit 0" << Faults{} << QStringList{"exit 0"} << QStringList{"exit 0", "sh: exit: not found"};
        // The ps after reboot must not be sent, so the expected list stops at one command.
        QTest::newRow("reboot ends the list")
            << "reboot;ps" << Faults{} << QStringList{"reboot"}
            << QStringList{"Unrecognized answer reboot", "The system is going down NOW !!"};
        QTest::newRow("escaped semicolon")
            << "echo a\\;b" << Faults{} << QStringList{"echo a;b"} << QStringList{"echo a;b", "a;b"};
        QTest::newRow("empty pieces") << ";;ps;;" << Faults{} << QStringList{"ps"} << PsLines;
        QTest::newRow("escaped at the end")
            << "echo a\\;" << Faults{} << QStringList{"echo a"} << QStringList{"echo a", "a"};
        // An answer without a prompt is shown as unrecognized but does not stop the list, unlike
        // reboot. It is not counted as an error either, since runList() expects ErrorCount 0 for
        // this row too.
        QTest::newRow("no prompt, next still tried") << "uptime;echo b" << faultsWith([](Faults &f) {
            f.noPromptAfter = "uptime";
        }) << QStringList{"uptime", "echo b"} << QStringList{"Unrecognized answer uptime", " " + Uptime, "echo b", "b"};
    }
    void runList()
    {
        QFETCH(QString, list);
        QFETCH(Faults, faults);
        QFETCH(QStringList, sent);
        QFETCH(QStringList, shown);
        Rig rig(faults);
        QVERIFY(rig.session && rig.session->LoggedIn());
        // The array counts from zero and the buttons from one, so entry 3 belongs to UButton4.
        Config.UCommand[3] = list;
        rig.page->UButton4Click();
        QCOMPARE(rig.received(), sent);
        QCOMPARE(rig.memo(), shown);
        QCOMPARE(rig.session->State().ErrorCount, 0);
        // One row is enough for a picture of the page, and it is taken after the memo has been
        // compared, so the image shows checked content.
        if (QTest::currentDataTag() == QLatin1String("exit refused")) {
            rig.sheet.show();
            QDir().mkpath(QStringLiteral(ARTIFACT_DIR));
            QVERIFY(rig.sheet.grab().save(QStringLiteral(ARTIFACT_DIR "/commands_page.png")));
        }
        QCOMPARE(rig.session->State().ErrorCount, 0);
    }

    void commandsLog_data()
    {
        QTest::addColumn<bool>("logCommands");
        QTest::newRow("on") << true;
        QTest::newRow("off") << false;
    }
    // The whole answer, prompt included, after the date; a timed-out answer is not logged.
    void commandsLog()
    {
        QFETCH(bool, logCommands);
        Config.LogCommands = logCommands;
        Rig rig(faultsWith([](Faults &f) { f.noPromptAfter = "uptime"; }));
        QVERIFY(rig.session && rig.session->LoggedIn());
        // The good command comes first and the one that times out second, so the log must end
        // after the answer to echo hi.
        rig.edit()->setText(QStringLiteral("echo hi;uptime"));
        rig.page->ExecuteCommandButtonClick();
        QCOMPARE(rig.edit()->text(), QStringLiteral("echo hi;uptime"));
        QFile log(commandsLogPath());
        if (!logCommands) {
            // With logging off the file must not even be created. This holds only because init()
            // removed what the "on" row wrote to the same folder.
            QVERIFY(!log.exists());
            return;
        }
        QVERIFY(log.open(QIODevice::ReadOnly));
        // Compared as raw bytes, so the CR LF line ends count. After the date come the echoed
        // command, its answer "hi", the prompt "# " and a closing line end.
        QCOMPARE(log.readAll(), ToAnsi(DateTimeText(m_now)) + " echo hi\r\nhi\r\n# \r\n");
    }

    // Every command of the list fails by itself and counts an error.
    void noSession()
    {
        Rig rig({}, false);
        QVERIFY(rig.session);
        Config.UCommand[0] = QStringLiteral("uptime;ps;echo x");
        rig.page->UButton1Click();
        // Three commands give three equal lines: the first failure does not end the list, and the
        // error count and the status updates below must also reach 3.
        QCOMPARE(rig.memo(), QStringList(3, QStringLiteral("No connection with Vantor")));
        QCOMPARE(rig.session->State().ErrorCount, 3);
        QCOMPARE(rig.session->State().LastError, QStringLiteral("No connection with Vantor"));
        QCOMPARE(rig.host.statusShown, 3);
        QVERIFY(rig.sim.receivedLines().empty());
    }

    void commandLine()
    {
        Rig rig;
        QVERIFY(rig.session && rig.session->LoggedIn());
        QToolButton *execute = rig.button("ExecuteCommandButton");
        QVERIFY(!execute->isEnabled());
        // Text made only of blanks and tabs counts as empty, so the button stays disabled.
        rig.edit()->setText(QStringLiteral(" \t "));
        QVERIFY(!execute->isEnabled());
        QTest::keyClick(rig.edit(), Qt::Key_Return); // disabled: nothing runs
        QVERIFY(rig.received().isEmpty());
        rig.edit()->setText(QStringLiteral(" echo x "));
        QVERIFY(execute->isEnabled());
        QTest::keyClick(rig.edit(), Qt::Key_Return);
        // The blanks around the typed text are trimmed before sending.
        QCOMPARE(rig.received(), QStringList{"echo x"});
        // The entry line keeps its text after a run, so a click sends the same command a second
        // time.
        execute->click();
        QCOMPARE(rig.received(), (QStringList{"echo x", "echo x"}));
        QCOMPARE(rig.memo(), (QStringList{"echo x", "x", "echo x", "x"}));
    }

    void commandButtons()
    {
        Rig rig({}, false);
        QVERIFY(rig.session);
        // The five entries cover the combinations: command with name, command alone, name alone,
        // command alone again, and neither.
        Config.UCommand = {QStringLiteral("uptime"), QStringLiteral("ps;uptime"), QString(), QStringLiteral("x"),
                           QString()};
        Config.UCommandName = {QStringLiteral("Up"), QString(), QStringLiteral("Three"), QString(), QString()};
        // Button 5 has no command, so this old hint must survive SetupCommandButtons().
        rig.button("UButton5")->setToolTip(QStringLiteral("old"));
        rig.page->SetupCommandButtons();
        const char *names[] = {"UButton1", "UButton2", "UButton3", "UButton4", "UButton5"};
        const bool enabled[] = {true, true, false, true, false};
        // The hint is the name if there is one, otherwise the command text: "Up" for button 1,
        // "ps;uptime" for button 2. Button 3 is disabled and its name "Three" is not shown,
        // because a button without a command keeps the hint it had.
        const QStringList hints{"Up", "ps;uptime", "", "x", "old"};
        for (int i = 0; i < 5; ++i) {
            QToolButton *button = rig.button(names[i]);
            QCOMPARE(button->isEnabled(), enabled[i]);
            QCOMPARE(button->toolTip(), hints[i]);
            QCOMPARE(button->text(), QString::number(i + 1));
        }
        QStringList components;
        for (QObject *component : OwnedComponents(&rig.owner))
            components << component->objectName();
        // The comparison includes order as well as names, so creating the widgets in another
        // sequence can fail here.
        QCOMPARE(components, (QStringList{"Panel2", "UButton1", "UButton2", "UButton3", "UButton4", "UButton5",
                                          "EditCommand", "ExecuteCommandButton", "MemoLogCommands"}));
        QVERIFY(!rig.page->Memo()->isReadOnly());
    }
};

QTEST_MAIN(TestCommands)
#include "test_commands.moc"
