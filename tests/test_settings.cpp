/*
 * Drives the settings dialog the way a user would and checks what ends up in its controls, in the
 * global Config and in the INI file. Settings travel in a circle: a test puts values in Config,
 * showing the form copies them into the controls, and OK validates them, writes the file and
 * updates Config. The fixture rebuilds the INI path, Config, the translator and the form before
 * each test, so a test sets Config first, then shows the form, then edits controls. Later tests
 * put the same form behind a main window, with a fake SNMP agent, a simulated modem or an HTTP
 * peer at the other end.
 */
#include "ModemSim.h"
#include "app/AboutDialog.h"
#include "app/MainWindow.h"
#include "app/SettingsDialog.h"
#include "base/FileError.h"
#include "base/IniFile.h"
#include "i18n/Components.h"
#include "i18n/Translator.h"
#include "i18n/WidgetProperties.h"
#include "line/BitsPerToneDialog.h"
#include "log/LogFiles.h"
#include "platform/Autorun.h"
#include "settings/Settings.h"
#include "snmp/InterfacePicker.h"
#include "snmp/SnmpClient.h"
#include "support/AlertPeer.h"
#include "support/SnmpSupport.h"
#include "terminal/TerminalWindow.h"
#include "widgets/ColorButton.h"
#include "widgets/IpAddressEdit.h"
#include "widgets/MessageBoxes.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFontComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMetaProperty>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolButton>
#include <QtTest>

// QtTest runs the private slots as tests. It treats initTestCase, init and cleanup as fixture
// hooks, and a slot whose name ends in _data supplies the rows for the test of the same name. The
// helpers above the slots section are not run by themselves.
class TestSettings : public QObject {
    Q_OBJECT
    QTemporaryDir m_dir;
    // Ends with a slash, so a file name can be appended directly.
    QString m_langDir;
    std::unique_ptr<TLexTranslator> m_translator;
    // Declared after the translator, so that even without cleanup the form would be destroyed
    // first.
    std::unique_ptr<TSettingsForm> m_form;
    QStringList m_errors;

    // Looks up a control by both object name and type. A miss ends the whole run through qFatal,
    // since a renamed control would otherwise turn into a null pointer in the middle of a test.
    // Callers can therefore use the result unchecked.
    template <typename T> T *child(const char *name) const
    {
        T *found = m_form->findChild<T *>(QLatin1String(name));
        if (!found)
            qFatal("no %s", name);
        return found;
    }
    // Replaces any file already at the path. QVERIFY returns only from this helper, so a failed
    // open marks the test as failed while the caller carries on.
    void writeFile(const QString &path, const QByteArray &content)
    {
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(content);
    }
    // The three values OK insists on. With them in Config, a test about something else gets past
    // validation; a test that needs incomplete settings has to undo them, for example with a
    // second LoadConfig.
    void completeModemSettings()
    {
        Config.IP = QStringLiteral("127.0.0.1");
        Config.Pass = QStringLiteral("secret");
        Config.Login = QStringLiteral("root");
    }
    // Showing the form is what fills its controls from Config, so changes to Config belong before
    // this call and changes to controls after it.
    void showForm()
    {
        m_form->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_form.get()));
    }

private slots:
    // Runs once, before the first test. The fixed locale keeps number and text formatting the same
    // on any machine, and the redirected XDG_CONFIG_HOME keeps files that follow that variable out
    // of the real user's configuration. It has to be set before any code asks for that directory.
    void initTestCase()
    {
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(m_dir.filePath(QStringLiteral("xdg"))));
        SetLogFolder(m_dir.path() + QLatin1Char('/'));
    }
    void init()
    {
        // Each data row gets a directory named after its tag without the spaces: the row "case
        // differs" uses langcasediffers/. Language files written for one row therefore don't show
        // up in the list of the next. Tests without rows share lang/.
        m_langDir = m_dir.filePath(QStringLiteral("lang%1/").arg(QTest::currentDataTag()).remove(QLatin1Char(' ')));
        QDir().mkpath(m_langDir);
        // The path comes first because both the removal and LoadConfig work on the current path.
        // This also brings back a usable path after a test that pointed it at a folder that does
        // not exist.
        SetConfigPath(m_dir.filePath(QStringLiteral("tarmon.INI")));
        QFile::remove(ConfigPath());
        // With the file gone, loading resets Config to the defaults, so nothing set by the
        // previous test remains.
        LoadConfig();
        completeModemSettings();
        m_translator = std::make_unique<TLexTranslator>();
        m_translator->SetDirectory(m_langDir);
        m_translator->SetProperties(std::make_unique<WidgetProperties>());
        // The global is a plain pointer, and m_translator keeps ownership. It is set before the
        // form is built, so the form has a translator from its first moment.
        Translator = m_translator.get();
        m_form = std::make_unique<TSettingsForm>();
        m_errors.clear();
        // Validation errors are collected as "caption|text", the same form the rows of
        // validation() use for the expected result.
        m_form->ShowError = [this](const QString &caption, const QString &text) {
            m_errors << caption + QLatin1Char('|') + text;
        };
    }
    // The order matters: the form goes first while the translator still exists, then the global
    // pointer is cleared, and only then is the translator destroyed. At no point does the global
    // point at a deleted object.
    void cleanup()
    {
        m_form.reset();
        Translator = nullptr;
        m_translator.reset();
    }

    // The DynDNS page: a known service fills the server field, "other" leaves it, and a server
    // reached without TLS shows the warning; OK stores the server.
    void dynDnsServerChoice()
    {
        Config.Server = QStringLiteral("members.dyndns.org"); // an old file's bare host: http
        showForm();
        auto *provider = child<QComboBox>("ComboDNSProvider");
        auto *server = child<QLineEdit>("EditDNSServer");
        auto *warning = child<QLabel>("LabelDNSPlainHttp");
        // The bare host is recognised as the first service in the list although it has no scheme,
        // yet it still counts as a connection without TLS.
        QCOMPARE(provider->currentIndex(), 0);
        QVERIFY(!warning->isHidden());
        // "Other" is the last entry, whatever the number of known services.
        const int other = provider->count() - 1;
        // A key press makes the combo box emit activated, as a real pick does; setCurrentIndex
        // alone would not.
        QTest::keyClick(provider, Qt::Key_Down); // the next service, as a user picks it
        QVERIFY(server->text().startsWith(QStringLiteral("https://")));
        QVERIFY(warning->isHidden());
        server->setText(QStringLiteral("http://dyn.example.net"));
        // Typing an address that belongs to no known service moves the list to "other" by itself.
        QCOMPARE(provider->currentIndex(), other);
        QVERIFY(!warning->isHidden());
        provider->setCurrentIndex(other);
        // setCurrentIndex does not emit activated, so the test emits it to play the user's pick.
        // The typed address must survive that.
        emit provider->activated(other);
        QCOMPARE(server->text(), QStringLiteral("http://dyn.example.net"));
        m_form->OkBtnClick();
        QCOMPARE(Config.Server, QStringLiteral("http://dyn.example.net"));
    }

    void formShowClampsAndKeepsSizes()
    {
        // Both numbers lie outside what their spin boxes accept: 900 is shown as 600 and -3 as 0.
        // OK then saves what is shown, so the clamped values replace the originals in Config.
        Config.QueryTime = 900;
        Config.TelnetTimeOut = -3;
        Config.TelenetFontSize = 13;
        Config.SNMPBits = true;
        showForm();
        QCOMPARE(child<QSpinBox>("QueryState")->value(), 600);
        QCOMPARE(child<QSpinBox>("TimeOutEdit")->value(), 0);
        auto *size = child<QComboBox>("TelenetSizeComboBox");
        // 13 is not among the listed sizes, so no entry is selected and the number lives only in
        // the edit text. OK has to read the text, not the index, to keep it.
        QCOMPARE(size->currentIndex(), -1);
        QCOMPARE(size->currentText(), QStringLiteral("13"));
        QVERIFY(child<QRadioButton>("BitsRadioChoice1")->isChecked());
        QVERIFY(m_form->findChild<QTabWidget *>(QStringLiteral("PageControl1"))->isTabVisible(4)); // DynDNS
        m_form->OkBtnClick();
        QCOMPARE(m_form->result(), int(QDialog::Accepted));
        QCOMPARE(Config.QueryTime, 600);
        QCOMPARE(Config.TelnetTimeOut, 0);
        QCOMPARE(Config.TelenetFontSize, 13);
        QVERIFY(Config.SNMPBits);
    }

    // The size box is editable, so any text can be in it when OK is pressed. Text that does not
    // parse as a number leaves the stored 14 alone, and the dialog does not replace it with zero.
    void sizeThatIsNoNumberKeepsTheSize()
    {
        Config.TelenetFontSize = 14;
        showForm();
        child<QComboBox>("TelenetSizeComboBox")->setEditText(QStringLiteral("big"));
        m_form->OkBtnClick();
        QCOMPARE(Config.TelenetFontSize, 14);
    }

    void clickRulesWhileFilling_data()
    {
        // In each row the master switch rules the follower: turning the master on ticks the
        // follower and locks it, turning it off unlocks the follower without changing its tick.
        QTest::addColumn<QByteArray>("master");
        QTest::addColumn<QByteArray>("follower");
        QTest::newRow("syslog") << QByteArray("CheckBoxEnableSyslog") << QByteArray("CheckBoxSysLogShow");
        QTest::newRow("DynDNS") << QByteArray("CheckBoxDynDNS") << QByteArray("CheckBoxShowDynDNS");
        QTest::newRow("SNMP") << QByteArray("CheckBoxEnableSNMP") << QByteArray("CheckBoxShowSNMP");
    }
    void clickRulesWhileFilling()
    {
        QFETCH(QByteArray, master);
        QFETCH(QByteArray, follower);
        // A combination the click rule would not produce: the masters on, their followers off. It
        // can only come from saved settings.
        Config.SyslogDON = Config.UseDynDNS = true;
        Config.SyslogDShow = Config.ShowDynDNS = false;
        showForm();
        auto *m = child<QCheckBox>(master.constData());
        auto *f = child<QCheckBox>(follower.constData());
        // The SNMP row skips these checks because this test sets no SNMP switches in Config. In
        // the other two rows the master's rule ticks the follower during filling, and the
        // follower's own saved value then overrides that tick, leaving it unticked but locked.
        if (master != "CheckBoxEnableSNMP") { // filled before the switch it rules
            QVERIFY(m->isChecked());
            QVERIFY(!f->isChecked());
            QVERIFY(!f->isEnabled());
        }
        // Switching off first makes the next setChecked(true) a real change. On a box that is
        // already ticked it would emit nothing and the rule would not run.
        m->setChecked(false);
        QVERIFY(f->isEnabled());
        m->setChecked(true);
        QVERIFY(f->isChecked() && !f->isEnabled());
        m->setChecked(false);
        QVERIFY(f->isChecked() && f->isEnabled()); // keeps its state
    }

    // OK saves what the follower shows, even though it is locked and its master is on. Opening the
    // dialog and pressing OK must not turn a saved false into true.
    void syslogShownSwitchSavedFalse()
    {
        Config.SyslogDON = true;
        Config.SyslogDShow = false;
        showForm();
        m_form->OkBtnClick();
        QVERIFY(Config.SyslogDON);
        QVERIFY(!Config.SyslogDShow);
    }

    void languageList_data()
    {
        QTest::addColumn<QStringList>("files");
        QTest::addColumn<QString>("language");
        QTest::addColumn<QStringList>("listed");
        QTest::addColumn<QString>("selected");
        // The suffix is matched without regard to case, while hidden files and other suffixes are
        // left out. The saved name also matches without regard to case, so ENGLISH.LNG selects
        // English.lng.
        QTest::newRow("case differs") << QStringList({"English.lng", "german.LNG", ".hidden.lng", "notes.txt"})
                                      << "ENGLISH.LNG" << QStringList({"English.lng", "german.LNG"}) << "English.lng";
        QTest::newRow("no files") << QStringList() << "Russian.lng" << QStringList() << "";
    }
    void languageList()
    {
        QFETCH(QStringList, files);
        QFETCH(QString, language);
        for (const QString &name : files)
            writeFile(m_langDir + name, "[Messages]\r\n");
        // A folder whose name looks like a language file; it must not be listed.
        QDir().mkpath(m_langDir + QLatin1String("folder.lng"));
        Config.Language = language;
        showForm();
        auto *box = child<QComboBox>("LanguageComboBox");
        QStringList listed;
        for (int i = 0; i < box->count(); ++i)
            listed << box->itemText(i);
        // Sorted here so that the comparison does not depend on the order in which the dialog
        // lists the files.
        listed.sort(Qt::CaseInsensitive);
        QTEST(listed, "listed");
        // An index of -1 means nothing is selected, and it is compared as an empty string with the
        // row's "".
        QTEST(box->currentIndex() >= 0 ? box->itemText(box->currentIndex()) : QString(), "selected");
        m_form->OkBtnClick();
        QFETCH(QString, selected);
        // A selected entry is saved under the name it has on disk, so ENGLISH.LNG becomes
        // English.lng. With an empty list there is nothing to choose, and Russian.lng must stay in
        // Config instead of being blanked.
        QCOMPARE(Config.Language, selected.isEmpty() ? language : selected);
    }

    // clang-format off
    void validation_data()
    {
        QTest::addColumn<QString>("ip");
        QTest::addColumn<QString>("pass");
        QTest::addColumn<QString>("login");
        QTest::addColumn<QString>("error");
        // Address and password are both empty here, but only the address error is expected:
        // checking stops at the first failure, so the user sees one message at a time.
        QTest::newRow("empty address and password") << "" << "" << "root" << "Ошибка|Не задан IP Модема";
        QTest::newRow("empty password") << "10.0.0.138" << "" << "root" << "Ошибка|Не задан пароль Модема";
        QTest::newRow("empty login") << "10.0.0.138" << "pw" << "" << "Ошибка|Undefined Router login";
        QTest::newRow("all zeros pass") << "0.0.0.0" << "pw" << "root" << "";
    }
    // clang-format on
    void validation()
    {
        QFETCH(QString, ip);
        QFETCH(QString, pass);
        QFETCH(QString, login);
        QFETCH(QString, error);
        Config.IP = ip;
        Config.Pass = pass;
        Config.Login = login;
        // 30 in Config against 40 in the control shows whether OK wrote anything: after an error
        // Config still holds 30, after success it holds 40.
        Config.QueryTime = 30;
        showForm();
        child<QSpinBox>("QueryState")->setValue(40);
        m_form->OkBtnClick();
        QCOMPARE(m_errors, error.isEmpty() ? QStringList() : QStringList(error));
        // A rejected OK leaves the dialog open with the user's input; an accepted one closes it.
        QCOMPARE(m_form->isVisible(), !error.isEmpty());
        QCOMPARE(Config.QueryTime, error.isEmpty() ? 40 : 30);
        // init() removed the file, so its presence can only come from this OK.
        QCOMPARE(QFile::exists(ConfigPath()), error.isEmpty());
    }

    void okWritesEveryKeyAndCancelChangesNothing()
    {
        showForm();
        child<QLineEdit>("EditPass")->setText(QStringLiteral("new secret"));
        // Commands and the DynDNS password are trimmed of spaces and tabs at both ends; spaces
        // inside stay. "  dev dial 1 \t" is saved as "dev dial 1".
        child<QLineEdit>("EditStartPoe")->setText(QStringLiteral("  dev dial 1 \t"));
        child<QLineEdit>("EditCommand3")->setText(QStringLiteral(" ps; uptime "));
        child<QLineEdit>("EditDNSPass")->setText(QStringLiteral(" dyn "));
        // Distinct values for the three channels expose any mix-up in their order. Red is stored
        // in the lowest byte, so (1, 2, 3) becomes 3*65536 + 2*256 + 1 = 197121, which is
        // 0x030201.
        child<TColorButton>("ColorButtonIn")->SetColor(QColor(1, 2, 3));
        child<QSpinBox>("EditPort")->setValue(2323);
        m_form->OkBtnClick();
        const IniFile ini(ConfigPath());
        QCOMPARE(ini.ReadString(QStringLiteral("Settings"), QStringLiteral("IP"), {}), QStringLiteral("127.0.0.1"));
        QCOMPARE(ini.ReadString(QStringLiteral("Settings"), QStringLiteral("Port"), {}), QStringLiteral("2323"));
        QCOMPARE(ini.ReadString(QStringLiteral("EXTRA"), QStringLiteral("EncryptPass"), {}), QStringLiteral("1"));
        QCOMPARE(ini.ReadString(QStringLiteral("EXTRA"), QStringLiteral("DevDialCMD"), {}),
                 QStringLiteral("dev dial 1"));
        QCOMPARE(ini.ReadString(QStringLiteral("Commands"), QStringLiteral("UCommand3"), {}),
                 QStringLiteral("ps; uptime"));
        QCOMPARE(ini.ReadString(QStringLiteral("SNMP"), QStringLiteral("SNMPInColor"), {}), QString::number(0x030201));
        QFile file(ConfigPath());
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray text = file.readAll();
        // Neither password nor the login may appear in the file as typed. The \r ties "dyn" to the
        // end of a line, where a plain password value would stand, so other text containing those
        // letters does not trip the check.
        QVERIFY(!text.contains("secret") && !text.contains("dyn\r") && !text.contains("=root"));
        // The search below puts a line break before the key and "=" after it. Without the line
        // break "EncryptPass=" would pass for "Pass" and "LastIP=" for "IP".
        for (const char *key : {"IP",
                                "Pass",
                                "Login",
                                "Port",
                                "AutoWin",
                                "AutoTelnet",
                                "MinimizeOnStart",
                                "DialOnStart",
                                "HangUpOnEnd",
                                "TelnetTimeOut",
                                "StartupPause",
                                "QueryTime",
                                "UseDynDNS",
                                "Timeout",
                                "User",
                                "Password",
                                "Domain",
                                "Wildcard",
                                "LastIP",
                                "LastTime",
                                "StopDynDNSError",
                                "LogDynDNS",
                                "ShowDynDNS",
                                "SyslogDON",
                                "SyslogDShow",
                                "SyslogDFile",
                                "SyslogSimple",
                                "SNMPEnabled",
                                "SNMPTimer",
                                "SNMPIncoming",
                                "SNMPOutgoing",
                                "SNMPUptime",
                                "SNMPShow",
                                "SNMPCommunity",
                                "SNMPBits",
                                "SNMPCommonAxis",
                                "SNMPCountersVisible",
                                "SNMPInColor",
                                "SNMPOutColor",
                                "TarselLog",
                                "EncryptPass",
                                "TelenetFont",
                                "TelenetFontSize",
                                "DevDialCMD",
                                "PoeDropCMD",
                                "NoBlinkIcon",
                                "Language",
                                "MainOnTop",
                                "PPPConnectionTime",
                                "ShowLQ",
                                "ShowIpAcc",
                                "UCommand1",
                                "UCommand5Name",
                                "ShowCommands",
                                "LogCommands"})
            QVERIFY2(text.contains("\r\n" + QByteArray(key) + "="), key);
        // Config is wiped before loading, so the values checked next must have come from the file
        // and not from memory. This also shows that the login and passwords, unreadable in the
        // file, are restored on load.
        const SConfig saved = Config;
        Config = SConfig();
        LoadConfig();
        QCOMPARE(Config.Pass, QStringLiteral("new secret"));
        QCOMPARE(Config.Password, QStringLiteral("dyn"));
        QCOMPARE(Config.Login, QStringLiteral("root"));

        showForm();
        child<QLineEdit>("EditPass")->setText(QStringLiteral("abandoned"));
        child<QSpinBox>("QueryState")->setValue(0);
        // Escape closes the dialog as a cancel. The edited password and query time must be
        // dropped, which the comparison with the saved copy checks.
        QTest::keyClick(m_form.get(), Qt::Key_Escape);
        QCOMPARE(m_form->result(), int(QDialog::Rejected));
        QCOMPARE(Config.Pass, saved.Pass);
        QCOMPARE(Config.QueryTime, saved.QueryTime);
        showForm(); // refilled from Config
        QCOMPARE(child<QLineEdit>("EditPass")->text(), QStringLiteral("new secret"));
    }

    // Each plain control shows its setting and gives back what the user set.
    void plainControlsCarryTheirSettings()
    {
        // Gives a control a value that depends on its place in the table, so that two controls
        // wired to each other's settings are noticed. A check box at index 4 starts true and
        // changes to false, one at index 3 the other way round. A spin box goes from minimum + 1
        // to maximum - 1, both inside its range, so no clamping interferes. A text goes from "old
        // 4" to "new 4".
        const auto valueIn = [](QWidget *control, int index, bool changed) -> QVariant {
            if (qobject_cast<QCheckBox *>(control))
                return (index % 2 == 0) != changed;
            if (auto *spin = qobject_cast<QSpinBox *>(control))
                return changed ? spin->maximum() - 1 : spin->minimum() + 1;
            return QStringLiteral("%1 %2").arg(changed ? "new" : "old").arg(index);
        };
        // Reads a control back as the same kind of value that valueIn produces, so the two can be
        // compared directly. Anything other than a check box or spin box is taken to be a line
        // edit.
        const auto shown = [](QWidget *control) -> QVariant {
            if (auto *check = qobject_cast<QCheckBox *>(control))
                return check->isChecked();
            if (auto *spin = qobject_cast<QSpinBox *>(control))
                return spin->value();
            return qobject_cast<QLineEdit *>(control)->text();
        };
        // The form's own table of pairs, each joining a setting key with the control that shows
        // it. Using it here means a new pair is tested without a change to this test.
        const auto &plain = m_form->PlainControls();
        QList<QWidget *> switches;
        for (auto *check : m_form->findChildren<QCheckBox *>())
            switches << check;
        for (auto *spin : m_form->findChildren<QSpinBox *>())
            switches << spin;
        // Exactly one entry each: a missing entry would lose the user's change, and a double one
        // would tie a control to two settings. Line edits are not part of this check.
        for (QWidget *w : switches) // no switch is left out of the table
            QVERIFY2(std::ranges::count(plain, w, &std::pair<const SettingKey *, QWidget *>::second) == 1,
                     qPrintable(w->objectName()));
        // The starting values go into Config before the form is shown, because showing is what
        // copies them into the controls.
        for (int i = 0; i < int(plain.size()); ++i)
            plain[i].first->Set(Config, valueIn(plain[i].second, i, false));
        showForm();
        for (const auto &[key, control] : plain)
            QVERIFY2(shown(control) == key->Get(Config), qPrintable(key->Key));
        // The user property is checked, value or text, depending on the control. Writing it goes
        // through the normal setter, so change signals fire and the click rules run. A master that
        // ticks its follower is written first, and the follower's own value then replaces that
        // tick; in the reverse order the rule would overwrite it.
        for (int i = 0; i < int(plain.size()); ++i) // in order: a switch before what it rules
            plain[i].second->metaObject()->userProperty().write(plain[i].second, valueIn(plain[i].second, i, true));
        m_form->OkBtnClick();
        QCOMPARE(m_form->result(), int(QDialog::Accepted));
        for (int i = 0; i < int(plain.size()); ++i)
            QVERIFY2(plain[i].first->Get(Config) == valueIn(plain[i].second, i, true), qPrintable(plain[i].first->Key));
    }

    void defaultButtons()
    {
        // Values that differ from the defaults, so a button that did nothing would be noticed.
        Config.DevDialCMD = QStringLiteral("x");
        Config.TelenetFontSize = 20;
        Config.SNMPCommunity = QStringLiteral("private");
        showForm();
        // Restores the commands and the terminal font and size.
        m_form->DefaultButtonExtraClick();
        QCOMPARE(child<QLineEdit>("EditStartPoe")->text(), ConfigDefaults::DevDialCMD);
        QCOMPARE(child<QLineEdit>("EditDropPoe")->text(), ConfigDefaults::PoeDropCMD);
        QCOMPARE(child<QComboBox>("TelenetSizeComboBox")->currentText(), QStringLiteral("12"));
        QCOMPARE(child<QFontComboBox>("TelentFontComboBox")->currentText(), QStringLiteral("Terminal"));
        // A separate button restores the SNMP fields, including the two graph colours checked
        // after OK.
        m_form->DefaultsButtonClick();
        QCOMPARE(child<QLineEdit>("EditCommunity")->text(), QStringLiteral("public"));
        QCOMPARE(child<QLineEdit>("EditUptime")->text(), QStringLiteral("1.3.6.1.2.1.1.3"));
        m_form->OkBtnClick();
        // Red sits in the lowest byte, so 0x008000 is a half-bright green and 0xFF0000 is pure
        // blue, not red.
        QCOMPARE(Config.SNMPInColor, 0x008000);
        QCOMPARE(Config.SNMPOutColor, 0xFF0000);
        QCOMPARE(Config.TelenetFontSize, 12);
    }

    // The Test button asks the agent for the OIDs typed in the dialog, not the saved ones.
    void snmpTestButtonQueriesWithTheDialogsValues()
    {
        // Declared before the agent, whose callback writes into it by reference, so it outlives
        // the agent.
        QStringList asked;
        FakeAgent agent([&asked](const FakeRequest &request) {
            asked << request.Oids;
            FakeResponse response;
            // Each requested OID is answered with a counter of 42, the number looked for in the
            // report.
            for (const QString &oid : request.Oids)
                response.Vars << FakeVar{oid, ASN_COUNTER, {}, 42};
            return response;
        });
        QStringList reports;
        // The handler takes the place of a real message box, which would wait for a click, and
        // records its text.
        MessageBoxes::SetHandler([&reports](QWidget *, const MessageBoxes::Request &r) {
            reports << r.text;
            return QMessageBox::Ok;
        });
        // The handler refers to a local list, so it must be gone when the test ends. The guard
        // also covers an early return from a failed QVERIFY.
        const auto restore = qScopeGuard([] { MessageBoxes::SetHandler({}); });
        QVERIFY(OpenNetSnmp());
        // The agent picks its port at run time, and the dialog gets it through Config, so it is
        // set before the form is shown.
        Config.SNMPPort = agent.Port;
        showForm();
        child<QLineEdit>("EditIncoming")->setText(QStringLiteral("1.3.6.1.2.1.2.2.1.10.7"));
        // Emptied fields must be left out of the query, so the agent should see one OID in total
        // and not three.
        child<QLineEdit>("EditOutgoing")->clear();
        child<QLineEdit>("EditUptime")->clear();
        child<QToolButton>("TestButton")->click();
        QCOMPARE(asked, QStringList({"1.3.6.1.2.1.2.2.1.10.7"}));
        QCOMPARE(reports.size(), 1);
        QVERIFY2(reports[0].contains(QStringLiteral("42")), qPrintable(reports[0]));
    }

    // A save that fails changes nothing: neither the settings in memory nor the autorun entry.
    void failedSaveChangesNothing()
    {
        // Removes any entry left by an earlier test, so that its absence at the end means
        // something.
        RemoveAutorun();
        // The parent folders do not exist, so the file cannot be created. init() sets a usable
        // path again for the next test.
        SetConfigPath(m_dir.filePath(QStringLiteral("no/such/folder/tarmon.INI")));
        const QString dial = Config.DevDialCMD;
        showForm();
        child<QCheckBox>("CheckBoxAutoWin")->setChecked(true);
        child<QLineEdit>("EditStartPoe")->setText(QStringLiteral("dial now"));
        // The failure leaves OkBtnClick as an exception, so the caller has to deal with it. The
        // dialog must not count as accepted afterwards.
        QVERIFY_THROWS_EXCEPTION(FileError, m_form->OkBtnClick());
        QCOMPARE(Config.DevDialCMD, dial);
        QVERIFY(!Config.AutoWin);
        QVERIFY(!QFile::exists(AutorunEntryPath()));
        QVERIFY(m_form->result() != QDialog::Accepted);
    }

    void dialogKeepsOneSizeOnEveryPage()
    {
        showForm();
        auto *pages = child<QTabWidget>("PageControl1");
        const QSize size = m_form->size();
        for (int i = 0; i < pages->count(); ++i) {
            pages->setCurrentIndex(i);
            // A layout change is delivered as a posted event, so without this the size would be
            // compared before a page had a chance to resize the dialog.
            QCoreApplication::processEvents();
            QCOMPARE(m_form->size(), size);
        }
    }

    void languagePickRetranslatesAtOnce()
    {
        // A key is the path of object names from the window down to the component, followed by the
        // property. The caption of TelnetTab ends up as the text of the main window's first tab.
        writeFile(m_langDir + QLatin1String("English.lng"),
                  "[SettingsForm]\r\n.SettingsForm.Caption=Settings\r\n.SettingsForm.CancelBtn.Caption=Cancel\r\n"
                  "[TarmonForm]\r\n.TarmonForm.TelnetTab.Caption=Status\r\n");
        TTarmonForm main;
        // Both windows are registered, so a language picked in the dialog also changes the main
        // window behind it.
        m_translator->SetForms({m_form.get(), &main});
        showForm();
        auto *box = child<QComboBox>("LanguageComboBox");
        QCOMPARE(box->count(), 1);
        box->setCurrentIndex(0);
        // setCurrentIndex alone does not emit activated, the signal a user's pick would send.
        emit box->activated(0);
        QCOMPARE(m_form->windowTitle(), QStringLiteral("Settings"));
        QCOMPARE(child<QPushButton>("CancelBtn")->text(), QStringLiteral("Cancel"));
        auto *pages = main.findChild<QTabWidget *>(QStringLiteral("PageControl"));
        QCOMPARE(pages->tabText(0), QStringLiteral("Status"));
        // The pick changes the texts at once but not the setting, which still holds the default
        // until OK.
        QCOMPARE(Config.Language, QStringLiteral("Russian.lng"));
        m_form->reject();
        QCOMPARE(Config.Language, QStringLiteral("Russian.lng"));
        QCOMPARE(pages->tabText(0), QStringLiteral("Status")); // stays until the next start
    }

    // The choices filled from messages follow a language picked in the open dialog; the chosen
    // one stays chosen.
    void languagePickRetranslatesTheChoices_data()
    {
        // The first column is the value kept in the settings, the second the text the user sees
        // for it. Only the text may change with the language.
        QTest::addColumn<QString>("direction");
        QTest::addColumn<QString>("shown");
        QTest::newRow("in") << "in"
                            << "received";
        QTest::newRow("out") << "out"
                             << "sent";
        QTest::newRow("both") << "both"
                              << "received and sent";
    }
    void languagePickRetranslatesTheChoices()
    {
        QFETCH(QString, direction);
        // The file holds only the three messages behind the choices, so a match can come only from
        // them.
        writeFile(m_langDir + QLatin1String("English.lng"),
                  "[Messages]\r\nMsg802=received\r\nMsg803=sent\r\nMsg804=received and sent\r\n");
        Config.UsageDirection = direction;
        m_translator->SetForms({m_form.get()});
        showForm();
        auto *choice = child<QComboBox>("ComboUsageDirection");
        auto *box = child<QComboBox>("LanguageComboBox");
        box->setCurrentIndex(box->findText(QStringLiteral("English.lng")));
        emit box->activated(box->currentIndex());
        // The choice still shows the text for the saved direction, so refilling the list has not
        // lost the selection.
        QTEST(choice->currentText(), "shown");
        // The first entry is checked in each row, which shows that entries other than the chosen
        // one are translated too.
        QCOMPARE(choice->itemText(0), QStringLiteral("received"));
        m_form->reject();
    }

    // The plain-http warning shows once the scheme is typed whole, in a row kept for it: the
    // fields below never move under the user's next click.
    void plainHttpWarningKeepsTheFieldsInPlace()
    {
        Config.Server.clear();
        showForm();
        // isVisible() is true only when all the parents are visible too, so the page has to be the
        // current one for the warning to be seen below.
        child<QTabWidget>("PageControl1")->setCurrentWidget(child<QWidget>("DynDNSTabSheet"));
        auto *server = child<QLineEdit>("EditDNSServer");
        server->clear();
        // Lets the layout settle before the reference position is taken; otherwise a pending
        // layout pass could look like a move caused by typing.
        QCoreApplication::processEvents();
        const QRect name = child<QLineEdit>("EditDNSName")->geometry();
        QStringList shownAt;
        for (const QChar c : QStringLiteral("http://upd.example")) {
            // Typing one character at a time shows at which text the warning first appears, and
            // the position of the field below is compared after each key.
            QTest::keyClick(server, c.toLatin1());
            QCoreApplication::processEvents();
            QCOMPARE(child<QLineEdit>("EditDNSName")->geometry(), name);
            if (child<QLabel>("LabelDNSPlainHttp")->isVisible())
                shownAt << server->text();
        }
        // "http" alone could still become "https", so the warning waits for the colon. value(0)
        // gives an empty string if the warning never appeared, which fails the comparison without
        // reading past the end of the list.
        QCOMPARE(shownAt.value(0), QStringLiteral("http:"));
        m_form->reject();
    }

    void settingsButtonAppliesTheSettings()
    {
        Config.TarselLog = true;
        TTarmonForm main;
        // Log files go to the temporary directory, where the search for Tarmon_*.Log below expects
        // them.
        SetLogFolder(m_dir.path() + QLatin1Char('/'));
        // The main window gets this fixture's form as its settings dialog, so child() reaches the
        // controls of the dialog it opens. m_form remains the owner.
        main.SetDialogs({.settings = [this] { return m_form.get(); }, .about = {}, .bitsPerTone = {}, .terminal = {}});
        auto *pages = main.findChild<QTabWidget *>(QStringLiteral("PageControl"));
        auto *line = main.findChild<QWidget *>(QStringLiteral("LineQ"));
        QVERIFY(pages->isTabVisible(pages->indexOf(line)));
        // SettingsButtonClick does not return until the dialog is closed, so the user's actions
        // are queued beforehand. They run from the event loop once the dialog is open, and the
        // click on OK lets the call return.
        QTimer::singleShot(0, this, [this] {
            child<QCheckBox>("CheckBoxShowLQ")->setChecked(false);
            child<QCheckBox>("MainOnToCheckBox")->setChecked(true);
            child<QCheckBox>("CheckBoxAutoWin")->setChecked(true);
            child<QLineEdit>("EditStartPoe")->setText(QStringLiteral("dial now"));
            child<QPushButton>("OkBtn")->click();
        });
        main.SettingsButtonClick();
        QVERIFY(!pages->isTabVisible(pages->indexOf(line)));
        QVERIFY(main.windowFlags() & Qt::WindowStaysOnTopHint);
        // The session's copy of the command ends with a carriage return, which the dialog text and
        // the settings do not have.
        QCOMPARE(main.Session().DialCommand, QStringLiteral("dial now\r"));
        QVERIFY(QFile::exists(AutorunEntryPath()));
        QDir logs(m_dir.path());
        QVERIFY(!logs.entryList({QStringLiteral("Tarmon_*.Log")}).isEmpty());

        // A second round with the switch off: the autorun entry has to follow the setting in both
        // directions.
        QTimer::singleShot(0, this, [this] {
            child<QCheckBox>("CheckBoxAutoWin")->setChecked(false);
            child<QPushButton>("OkBtn")->click();
        });
        main.SettingsButtonClick();
        QVERIFY(!QFile::exists(AutorunEntryPath()));
    }

    void newUserConfiguresAndConnects()
    {
        modemsim::ModemSim sim;
        QVERIFY(sim.start());
        // Loading again also drops the address, password and login that init() filled in.
        LoadConfig(); // no INI file: every default
        TTarmonForm main;
        main.SetDialogs({.settings = [this] { return m_form.get(); }, .about = {}, .bitsPerTone = {}, .terminal = {}});
        QTimer::singleShot(0, this, [this, &sim] {
            // No login is typed, so the default one must be enough for OK to accept the settings.
            child<CEditIPAddr>("IPEdit")->setText(QStringLiteral("127.0.0.1"));
            child<QSpinBox>("EditPort")->setValue(sim.port());
            child<QLineEdit>("EditPass")->setText(QStringLiteral("admin"));
            child<QPushButton>("OkBtn")->click();
        });
        main.ReloadClick(); // settings incomplete: the dialog opens
        QVERIFY(ModemSettingsComplete());
        QVERIFY(QFile::exists(ConfigPath()));
        main.TelnetButOnClick();
        // The connection is up and the simulated modem's PPPoE state has been read by the time
        // TelnetButOnClick returns.
        QVERIFY(main.Session().State().TelnetOn);
        QVERIFY(main.Session().State().PppoeOn);
    }

    // A fresh account's first start opens the dialog at the modem's settings with a line of what
    // to fill in; OK connects without a click on Connect. The gear button later shows no such line.
    void firstStartOpensAtTheModemAndConnects()
    {
        modemsim::ModemSim sim;
        QVERIFY(sim.start());
        LoadConfig(); // no INI file: every default
        TTarmonForm main;
        main.SetDialogs({.settings = [this] { return m_form.get(); }, .about = {}, .bitsPerTone = {}, .terminal = {}});
        child<QTabWidget>("PageControl1")->setCurrentIndex(2); // where a user left it
        // Written by the queued step below, so it stays false if the dialog never opens.
        bool led = false;
        QTimer::singleShot(0, this, [this, &sim, &led] {
            // Read before the fields are filled and OK is clicked, because after that the dialog
            // is closed and nothing in it is visible.
            led = child<QLabel>("LabelFirstStart")->isVisible() &&
                  child<QTabWidget>("PageControl1")->currentWidget() == child<QWidget>("MainTabSheet");
            child<CEditIPAddr>("IPEdit")->setText(QStringLiteral("127.0.0.1"));
            child<QSpinBox>("EditPort")->setValue(sim.port());
            child<QLineEdit>("EditPass")->setText(QStringLiteral("admin"));
            child<QPushButton>("OkBtn")->click();
        });
        // Returns after the dialog has been accepted and the connection attempt is over, so the
        // login state can be checked at once.
        main.StartUp();
        QVERIFY(led);
        QVERIFY(main.Session().LoggedIn());
        // The flag is still true from the first round. If the dialog did not open this time, the
        // check below would fail instead of passing by accident.
        QTimer::singleShot(0, this, [this, &led] {
            led = child<QLabel>("LabelFirstStart")->isVisible();
            child<QPushButton>("CancelBtn")->click();
        });
        main.SettingsButtonClick();
        QVERIFY(!led);
        main.Controller().Shutdown();
    }

    // Every key of the shipped language file names a component and a text it has.
    void shippedLanguageFileFitsTheWindows()
    {
        Config.AutoTelnet = false; // shown without connecting
        TTarmonForm main;
        main.BuildAllPages(); // with the pages made on their first show
        TAboutForm about;
        TSelectIfaceForm picker;
        TTelnetForm terminal;
        // The bit table belongs to the main window's controller, so the main window is made first
        // and outlives this one.
        TBitsBinForm bits(main.Controller().BitTable());
        const QList<QObject *> forms = {&main, m_form.get(), &about, &picker, &terminal, &bits};
        const WidgetProperties properties;
        QFile file(QStringLiteral(LANGUAGE_DIR "/English.lng"));
        QVERIFY(file.open(QIODevice::ReadOnly));
        QObject *form = nullptr;
        int keys = 0;
        // Reads the file line by line, keeping the form of the current section in mind. A key is
        // resolved by walking the owned components from that form downwards.
        for (const QByteArray &raw : file.readAll().split('\n')) {
            const QString line = QString::fromLatin1(raw).trimmed();
            if (line.startsWith(QLatin1Char('['))) {
                const QString section = line.mid(1, line.size() - 2);
                form = nullptr;
                for (QObject *f : forms)
                    if (f->objectName() == section)
                        form = f;
                // A section must carry the object name of one of the windows. Messages is the one
                // exception; it leaves the form null, so its lines are skipped below.
                QVERIFY2(form || section == QLatin1String("Messages"), qPrintable(section));
                continue;
            }
            if (!form || !line.startsWith(QLatin1Char('.')))
                continue;
            // ".SettingsForm.CancelBtn.Caption=Cancel" is cut at "=" and split at the dots, and
            // the empty piece before the first dot is dropped. The last piece is the property, the
            // first must be the form's own name, and "CancelBtn" is left as the path to walk. For
            // ".SettingsForm.Caption" nothing is left, so the component is the form itself.
            QStringList path = line.section(QLatin1Char('='), 0, 0).split(QLatin1Char('.')).mid(1);
            const QString property = path.takeLast();
            QCOMPARE(path.takeFirst(), form->objectName());
            QObject *component = form;
            for (const QString &name : path) {
                QObject *next = nullptr;
                for (QObject *owned : OwnedComponents(component))
                    if (owned->objectName() == name)
                        next = owned;
                QVERIFY2(next, qPrintable(line));
                component = next;
            }
            // No value means that the component has no such text, so the translation would have
            // nothing to act on.
            QVERIFY2(properties.Get(component, property).has_value(), qPrintable(line));
            ++keys;
        }
        // A lower bound, so that a file whose sections or keys are no longer recognised cannot
        // pass by checking nothing.
        QVERIFY(keys > 50);

        m_translator->SetDirectory(QStringLiteral(LANGUAGE_DIR "/"));
        m_translator->SetForms(forms);
        m_translator->ChangeLanguage(QStringLiteral("English.lng"));
        // The space at the end belongs to the message and must survive reading, because more text
        // follows it.
        QCOMPARE(Msg(Msgs::IPChanged), QStringLiteral("IP changed - "));
        for (QWidget *w : std::initializer_list<QWidget *>{&main, m_form.get(), &about, &picker}) {
            w->show();
            QVERIFY(QTest::qWaitForWindowExposed(w));
            QDir().mkpath(QStringLiteral(ARTIFACT_DIR));
            // One picture per window, named after its object name.
            w->grab().save(QStringLiteral(ARTIFACT_DIR "/english-%1.png").arg(w->objectName()));
        }
    }

    // A language picked in the open dialog changes its texts, not the values it shows or saves.
    void languageChangeKeepsTheShownValues()
    {
        Config.TelenetFont = QStringLiteral("Liberation Mono");
        // Not one of the listed sizes, so it exists only as edit text and would be lost if a
        // language change rebuilt the list carelessly.
        Config.TelenetFontSize = 13;
        m_translator->SetDirectory(QStringLiteral(LANGUAGE_DIR "/"));
        m_translator->SetForms({m_form.get()});
        showForm();
        auto *languages = child<QComboBox>("LanguageComboBox");
        m_form->LanguageComboBoxChange(languages->findText(QStringLiteral("English.lng")));
        // Shows that the language really changed; otherwise the checks after it would prove
        // nothing.
        QCOMPARE(child<QLabel>("LabelFontSize")->text(), QStringLiteral("Size"));
        m_form->OkBtnClick();
        QCOMPARE(Config.TelenetFont, QStringLiteral("Liberation Mono"));
        QCOMPARE(Config.TelenetFontSize, 13);
    }

    // A channel's test goes with the values the page shows, not yet saved, and its answer shows
    // beside the button; a setting it cannot use is named there.
    void alertTestSendsWhatThePageShows()
    {
        if (python().isEmpty())
            QSKIP("python3 is not installed");
        AlertPeer peer(QStringLiteral("alert_http_peer.py"), {});
        // The peer greets with the port it listens on. Text that is not a number converts to 0,
        // which the next check rejects.
        const int port = peer.Greeting().toInt();
        QVERIFY(port > 0);
        showForm();
        auto *preset = child<QComboBox>("ComboWebhookPreset");
        // Found by the entry's data and not by its visible text, which depends on the language.
        preset->setCurrentIndex(preset->findData(QStringLiteral("gotify")));
        child<QLineEdit>("EditWebhookUrl")->setText(QStringLiteral("http://127.0.0.1:%1").arg(port));
        auto *answer = child<QLabel>("LabelWebhookTest");
        // The first click comes without a token, and the answer has to name that setting.
        child<QPushButton>("ButtonWebhookTest")->click();
        // The answer arrives some time after the click, so the label is polled for up to 20
        // seconds.
        QTRY_COMPARE_WITH_TIMEOUT(
            answer->text(), Msg(Msgs::AlertTestFailed).arg(Msg(Msgs::AlertBadSetting).arg(QStringLiteral("token"))),
            20000);
        child<QLineEdit>("EditWebhookToken")->setText(QStringLiteral("app-token"));
        child<QPushButton>("ButtonWebhookTest")->click();
        QTRY_COMPARE_WITH_TIMEOUT(answer->text(), Msg(Msgs::AlertTestSent), 20000);
        // One request after two clicks: the attempt without a token was stopped before anything
        // was sent.
        QCOMPARE(peer.Received().size(), 1);
        const QJsonObject request = peer.Received()[0];
        // The preset adds its own path to the bare address typed on the page.
        QCOMPARE(request.value(QStringLiteral("path")).toString(), QStringLiteral("/message"));
        // The peer reports the body as a string inside its own record, so it is parsed as JSON a
        // second time.
        const QJsonObject body =
            QJsonDocument::fromJson(request.value(QStringLiteral("body")).toString().toUtf8()).object();
        QCOMPARE(body.value(QStringLiteral("message")).toString(), Msg(Msgs::AlertTestText));
        QVERIFY(Config.WebhookToken.isEmpty()); // nothing saved
    }

    // Every page, to look at (Russian and English); the headings stay centred in both.
    void grabPages_data()
    {
        QTest::addColumn<QString>("language");
        // An empty name stands for the texts built into the program, without a language file.
        QTest::newRow("built-in") << "";
        QTest::newRow("English") << "English.lng";
    }
    void grabPages()
    {
        QFETCH(QString, language);
        m_translator->SetDirectory(QStringLiteral(LANGUAGE_DIR "/"));
        m_translator->SetForms({m_form.get()});
        m_translator->ChangeLanguage(language);
        showForm();
        auto *pages = m_form->findChild<QTabWidget *>(QStringLiteral("PageControl1"));
        QDir().mkpath(QStringLiteral(ARTIFACT_DIR));
        for (int i = 0; i < pages->count(); ++i) {
            // A hidden page has nothing to show the user, so it gets no picture.
            if (!pages->isTabVisible(i))
                continue;
            pages->setCurrentIndex(i);
            // Gives the page time to lay itself out before it is grabbed.
            QTest::qWait(20);
            // The row's tag is part of the name, so the pictures of the two languages do not
            // overwrite each other.
            m_form->grab().save(QStringLiteral(ARTIFACT_DIR "/settings-%1-%2.png")
                                    .arg(QTest::currentDataTag(), pages->widget(i)->objectName()));
        }
        pages->setCurrentIndex(0);
        for (const char *name : {"LabelRequired", "LabelStart", "LabelPPPoE", "LabelExtra"}) {
            const QLabel *heading = child<QLabel>(name);
            const int page = heading->parentWidget()->width();
            // The left margin should be half of the free width. On a page 401 wide, a heading 100
            // wide belongs at 150, and 149 to 151 is accepted, since an odd remainder cannot be
            // split evenly.
            QVERIFY2(qAbs(heading->x() - (page - heading->width()) / 2) <= 1, name);
        }
    }
};

// Supplies main() with a QApplication, which the widgets need. The moc file is included after it
// because the Q_OBJECT class is defined in a source file and not in a header.
QTEST_MAIN(TestSettings)
#include "test_settings.moc"
