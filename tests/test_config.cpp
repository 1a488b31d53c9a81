/*
 * Drives the settings code against a real INI file in a temporary directory: loading, saving,
 * writing single keys and scrambling the stored secrets. The locale, the clock and the file's path
 * are set once; before each test or data row the file is deleted and the global Config goes back
 * to its defaults. The file tests mostly put exact bytes on disk, call LoadConfig, SaveConfig or
 * IniFile, and then compare Config or the bytes left behind. The scrambler tests at the end need
 * no file.
 */
#include "base/DateText.h"
#include "base/FileError.h"
#include "base/IniFile.h"
#include "base/Scrambler.h"
#include "settings/Settings.h"
#include "support/FakeClock.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>
#include <csignal>
#include <sys/resource.h>

// One object serves the whole run, so the temporary directory lives through all the tests and goes
// away with the object. What a test leaves in Config or in the file is cleared by init, not by the
// test itself.
class TestConfig : public QObject {
    Q_OBJECT
    QTemporaryDir m_dir;
    // Set in initTestCase and handed to SetConfigPath too, so tests that open an IniFile
    // themselves work on the same file as LoadConfig and SaveConfig.
    QString m_ini;
    // Has no milliseconds, so it survives being written as text to the second and read back.
    const QDateTime m_now{QDate(2026, 3, 14), QTime(15, 9, 26)};
    FakeClock m_clock;

    // Writes the bytes as they are, without text mode, because many tests depend on exact line
    // ends. The file is closed on return, so a following load sees all of it. A failed QVERIFY
    // leaves this helper, not the calling test.
    void writeIni(const QByteArray &content)
    {
        QFile f(m_ini);
        QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(content);
    }
    // A file that can't be opened reads as empty, so a test for a missing file has to ask
    // QFile::exists.
    QByteArray readIni() const
    {
        QFile f(m_ini);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

private slots:
    void initTestCase()
    {
        // A default QLocale follows this setting and not the machine's, ahead of the tests that
        // compare dates as text, such as 3/14/26 3:09:26 PM.
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
        // Must come before the first load: a LastTime that is missing or unreadable becomes the
        // clock's time, and the tests expect m_now there.
        m_clock.setNow(m_now);
        m_ini = m_dir.filePath(QStringLiteral("tarmon.INI"));
        SetConfigPath(m_ini);
    }
    // QtTest calls this before each test function and again before each data row, so no row sees
    // the file or the values of the one before.
    void init()
    {
        QFile::remove(m_ini);
        Config = SConfig();
    }

    void missingFileGivesDefaultsAndCreatesNothing()
    {
        LoadConfig();
        // Loading must not write: the file appears with the first save.
        QVERIFY(!QFile::exists(m_ini));
        const SConfig &c = Config;
        QCOMPARE(c.Login, QStringLiteral("root"));
        QCOMPARE(c.IP, QString());
        QCOMPARE(c.Pass, QString());
        QCOMPARE(c.Port, 23);
        QVERIFY(!c.AutoWin && c.AutoTelnet && !c.MinimizeOnStart && !c.DialOnStart && !c.HangUpOnEnd);
        QCOMPARE(c.TelnetTimeOut, 5);
        QCOMPARE(c.StartupPause, 60);
        QCOMPARE(c.QueryTime, 60);
        QVERIFY(!c.UseDynDNS && !c.Wildcard && c.StopDynDNSError && c.LogDynDNS && !c.ShowDynDNS);
        QCOMPARE(c.Timeout, 60);
        QCOMPARE(c.LastTime, m_now);
        QCOMPARE(c.Server, QStringLiteral("https://members.dyndns.org")); // a new file: TLS
        QCOMPARE(c.RefreshDays, 25);
        QVERIFY(c.StoppedBy.isEmpty());
        QVERIFY(!c.SyslogDON && c.SyslogDShow && c.SyslogDFile && !c.SyslogSimple);
        QCOMPARE(c.SyslogDPort, 514);
        QVERIFY(!c.SNMPEnabled && c.SNMPShow && !c.SNMPBits && c.SNMPCommonAxis && c.SNMPCountersVisible);
        QCOMPARE(c.SNMPTimer, 1);
        QCOMPARE(c.SNMPIncoming, QStringLiteral("1.3.6.1.2.1.2.2.1.10.1"));
        QCOMPARE(c.SNMPOutgoing, QStringLiteral("1.3.6.1.2.1.2.2.1.16.1"));
        QCOMPARE(c.SNMPUptime, QStringLiteral("1.3.6.1.2.1.1.3"));
        QCOMPARE(c.SNMPCommunity, QStringLiteral("public"));
        QCOMPARE(c.SNMPInColor, 32768);
        QCOMPARE(c.SNMPOutColor, 16711680);
        QCOMPARE(c.SNMPPort, 161);
        QVERIFY(!c.TarselLog && !c.EncryptPass && !c.MainOnTop && !c.NoBlinkIcon && c.ShowLQ && c.ShowIpAcc);
        QCOMPARE(c.TelenetFont, QStringLiteral("Terminal"));
        QCOMPARE(c.TelenetFontSize, 12);
        QCOMPARE(c.DevDialCMD, QStringLiteral("echo \"begin;connection0:pppoe:command/start;end\" | cm_cli"));
        QCOMPARE(c.PoeDropCMD, QStringLiteral("echo \"begin;connection0:pppoe:command/stop;end\" | cm_cli"));
        QCOMPARE(c.Language, QStringLiteral("Russian.lng"));
        QCOMPARE(c.PPPConnectionTime, 10);
        QVERIFY(c.ShowCommands && !c.LogCommands);
        // The login has a default, but the address and the password are empty, so the modem
        // settings can't be complete yet.
        QVERIFY(!ModemSettingsComplete());
    }

    // clang-format off
    void valueForms_data()
    {
        // The field is the name under which valueForms lists the loaded value, not necessarily the
        // key in the file: SampleSeconds stands for Config.HistorySampleSeconds. A new name here
        // needs an entry there.
        QTest::addColumn<QByteArray>("ini");
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("expected");
        // The default is false, so the 1 shows that the value was read. It prints as 1 and not 2
        // because the field is a bool.
        QTest::newRow("bool 2 reads true") << QByteArray("[EXTRA]\nTarselLog=2\n") << "TarselLog" << "1";
        QTest::newRow("bool word keeps default") << QByteArray("[Settings]\nAutoTelnet=yes\n") << "AutoTelnet" << "1";
        QTest::newRow("hex int") << QByteArray("[EXTRA]\nTelenetFontSize=0x0C\n") << "TelenetFontSize" << "12";
        // 0X1a is 16 + 10 = 26. It differs from the default of 12, so the row proves that the
        // prefix and the digits are read in either case.
        QTest::newRow("hex upper X") << QByteArray("[EXTRA]\nTelenetFontSize=0X1a\n") << "TelenetFontSize" << "26";
        QTest::newRow("short 0x is not hex") << QByteArray("[Settings]\nPort=0x\n") << "Port" << "23";
        QTest::newRow("int garbage") << QByteArray("[Settings]\nPort=23a\n") << "Port" << "23";
        // The number is beyond the range of an int. It falls back to the default instead of
        // wrapping round or stopping at the largest int.
        QTest::newRow("int overflow") << QByteArray("[Settings]\nPort=99999999999\n") << "Port" << "23";
        // Loading doesn't limit this key to positive numbers, so code that uses QueryTime can meet
        // a negative one.
        QTest::newRow("negative int") << QByteArray("[Settings]\nQueryTime=-5\n") << "QueryTime" << "-5";
        QTest::newRow("IP trimmed") << QByteArray("[Settings]\nIP= \t192.168.1.1\t \n") << "IP" << "192.168.1.1";
        QTest::newRow("case-insensitive names") << QByteArray("[settings]\nip=10.0.0.1\n") << "IP" << "10.0.0.1";
        // The default login is plain text. It must not go through the unscrambler just because the
        // file says that its secrets are scrambled.
        QTest::newRow("EncryptPass without Login") << QByteArray("[EXTRA]\nEncryptPass=1\n") << "Login" << "root";
        QTest::newRow("plain Pass") << QByteArray("[Settings]\nPass=secret\n[EXTRA]\nEncryptPass=0\n") << "Pass" << "secret";
        QTest::newRow("scrambled Pass") << QByteArray("[Settings]\nPass=BPAKBFBHBHFE\n[EXTRA]\nEncryptPass=1\n") << "Pass" << "secret";
        // Two letters make one character, so three letters are damaged. The result is empty, not
        // the part that could still be read.
        QTest::newRow("damaged Pass") << QByteArray("[Settings]\nPass=BPA\n[EXTRA]\nEncryptPass=1\n") << "Pass" << "";
        QTest::newRow("scrambled Login") << QByteArray("[Settings]\nLogin=BOAABJBB\n[EXTRA]\nEncryptPass=1\n") << "Login" << "root";
        QTest::newRow("Login plain") << QByteArray("[Settings]\nLogin=admin\n") << "Login" << "admin";
        QTest::newRow("unreadable LastTime is now") << QByteArray("[DynDNS]\nLastTime=yesterday\n") << "LastTime" << "3/14/26 3:09:26 PM";
        QTest::newRow("LastTime read") << QByteArray("[DynDNS]\nLastTime=1/2/25 7:08:09 AM\n") << "LastTime" << "1/2/25 7:08:09 AM";
        // The first value counts, both against a repeated key and against a repeated section.
        QTest::newRow("first duplicate wins") << QByteArray("[Settings]\nPort=1\nPort=2\n[Settings]\nPort=3\n") << "Port" << "1";
        QTest::newRow("CR-only line ends") << QByteArray("[Settings]\rPort=24\r") << "Port" << "24";
        QTest::newRow("no trailing newline") << QByteArray("[Settings]\r\nPort=25") << "Port" << "25";
        // The length is given because the bytes start with a NUL, which would end a C string. The
        // NUL inside the first header makes it another section, so its Port=7 is ignored.
        QTest::newRow("NUL and garbage") << (QByteArray("\x00\xff\xfe", 3) + "[Sett" + QByteArray(1, '\0') + "ings]\nPort=7\n[Settings]\nPort=26\n") << "Port" << "26";
        // The value is 2 << 20 = 2097152 bytes long. The key after it must still be found, so a
        // line may not be cut at some buffer's size.
        QTest::newRow("megabyte line") << (QByteArray("[Settings]\nIP=") + QByteArray(2 << 20, 'x') + "\nPort=27\n") << "Port" << "27";
        QTest::newRow("cp1251 text") << QByteArray("[Commands]\nUCommand1Name=\xcf\xf0\xe8\xe2\xe5\xf2\n") << "UCommand1Name" << "Привет";
        // Without skipping the mark, the first line would not start with a bracket and the whole
        // section would be lost.
        QTest::newRow("UTF-8 byte-order mark") << QByteArray("\xEF\xBB\xBF[Settings]\r\nPort=28\r\n") << "Port" << "28";
        QTest::newRow("no colour reads as default") << QByteArray("[SNMP]\nSNMPInColor=-1\n") << "SNMPInColor" << "32768";
        // The value is above 0xFFFFFF, the highest colour the next row accepts. Like -1 it gives
        // the default and is not cut down to 24 bits.
        QTest::newRow("system colour reads as default") << QByteArray("[SNMP]\nSNMPInColor=0xFF00000F\n") << "SNMPInColor" << "32768";
        QTest::newRow("white is a colour") << QByteArray("[SNMP]\nSNMPInColor=16777215\n") << "SNMPInColor" << "16777215";
        QTest::newRow("sample period read") << QByteArray("[History]\nSampleSeconds=10\n") << "SampleSeconds" << "10";
        // 10 is accepted above, while 9 here and 3601 below give the default of 60, not the
        // nearest allowed period.
        QTest::newRow("sample period too short") << QByteArray("[History]\nSampleSeconds=9\n") << "SampleSeconds" << "60";
        QTest::newRow("sample period too long") << QByteArray("[History]\nSampleSeconds=3601\n") << "SampleSeconds" << "60";
        QTest::newRow("sample period not a number") << QByteArray("[History]\nSampleSeconds=often\n") << "SampleSeconds" << "60";
    }
    // clang-format on
    void valueForms()
    {
        QFETCH(QByteArray, ini);
        QFETCH(QString, field);
        QFETCH(QString, expected);
        writeIni(ini);
        LoadConfig();
        // Built after the load, with each field as text, so that one comparison serves all types.
        const QHash<QString, QString> fields = {
            {"TarselLog", QString::number(Config.TarselLog)},
            {"AutoTelnet", QString::number(Config.AutoTelnet)},
            {"TelenetFontSize", QString::number(Config.TelenetFontSize)},
            {"Port", QString::number(Config.Port)},
            {"QueryTime", QString::number(Config.QueryTime)},
            {"IP", Config.IP},
            {"Login", Config.Login},
            {"Pass", Config.Pass},
            {"LastTime", DateTimeText(Config.LastTime)},
            {"UCommand1Name", Config.UCommandName[0]},
            {"SNMPInColor", QString::number(Config.SNMPInColor)},
            {"SampleSeconds", QString::number(Config.HistorySampleSeconds)},
        };
        // A name missing from the table gives an empty text, which a row expecting an empty value
        // would accept.
        QCOMPARE(fields.value(field), expected);
    }

    // clang-format off
    void modemSettingsComplete_data()
    {
        QTest::addColumn<QString>("ip");
        QTest::addColumn<QString>("pass");
        QTest::addColumn<QString>("login");
        QTest::addColumn<bool>("complete");
        // Seven characters are the shortest a dotted IPv4 address can have. The rows below take
        // away one thing each: length, password or login.
        QTest::newRow("seven characters") << "1.2.3.4" << "p" << "root" << true;
        QTest::newRow("five characters") << "1.2.3" << "p" << "root" << false;
        QTest::newRow("no password") << "192.168.1.1" << "" << "root" << false;
        QTest::newRow("no login") << "192.168.1.1" << "p" << "" << false;
    }
    // clang-format on
    void modemSettingsComplete()
    {
        QFETCH(QString, ip);
        QFETCH(QString, pass);
        QFETCH(QString, login);
        // The fields are set directly, as the check looks at Config and needs no file.
        Config.IP = ip;
        Config.Pass = pass;
        Config.Login = login;
        QTEST(ModemSettingsComplete(), "complete");
    }

    void saveWritesEverySectionInOrderAndScrambles()
    {
        // The file starts with its password in plain text and scrambling off, so the test also
        // covers the move of an old file to scrambled secrets.
        writeIni("[Settings]\r\nPass=secret\r\n[EXTRA]\r\nEncryptPass=0\r\n");
        LoadConfig();
        Config.Password = QStringLiteral("dyn");
        Config.WebPassword = QStringLiteral("webword");
        Config.MqttPassword = QStringLiteral("broker-secret");
        // The array counts from 0 and the keys from 1, so this is UCommand5 in the file.
        Config.UCommand[4] = QStringLiteral("ps");
        // The blanks around the name are dropped on saving, as the check for Language below shows.
        Config.Language = QStringLiteral("  English.lng ");
        Config.WebhookToken = QStringLiteral("hooktoken");
        Config.MailPassword = QStringLiteral("mailword");
        SaveConfig();
        // Saving turns the flag on by itself. It has to match the scrambled text, or the next load
        // would take that text for the password.
        QVERIFY(Config.EncryptPass);
        const QByteArray saved = readIni();
        QVERIFY(saved.contains("Pass=BPAKBFBHBHFE\r\n"));
        QVERIFY(saved.contains("Login=BOAABJBB\r\n"));
        QVERIFY(saved.contains("EncryptPass=1\r\n"));
        QVERIFY(saved.contains("Language=English.lng\r\n"));
        QVERIFY(saved.contains("SNMPInColor=32768\r\n"));
        // The equals sign matters: the default DynDNS server's address contains "dyn", so the bare
        // word would be found even with the password scrambled.
        QVERIFY(!saved.contains("secret") && !saved.contains("=dyn") && !saved.contains("webword"));
        // The key has to be there while its value isn't readable, so the check can't pass because
        // the password was simply not written.
        QVERIFY(saved.contains("MqttPassword=") && !saved.contains("broker"));
        QVERIFY(!saved.contains("hooktoken") && !saved.contains("mailword"));
        QStringList sections;
        for (const QByteArray &line : saved.split('\n'))
            if (line.startsWith('['))
                sections << QString::fromLatin1(line.trimmed());
        // [EXTRA] comes second because the file already had it: sections that exist keep their
        // place and the missing ones follow in the fixed order. A fresh file has [EXTRA] after
        // [SNMP].
        QCOMPARE(sections, QStringList({"[Settings]", "[EXTRA]", "[DynDNS]", "[SyslogD]", "[SNMP]", "[Commands]",
                                        "[History]", "[Alarms]", "[Usage]", "[Metrics]", "[Web]", "[MQTT]", "[Webhook]",
                                        "[Mail]", "[Alerts]"}));
        QVERIFY(saved.indexOf("UCommand5=ps") < saved.indexOf("ShowCommands="));
        QVERIFY(saved.indexOf("SNMPShow=") < saved.indexOf("SNMPCommunity="));
        QVERIFY(saved.indexOf("SNMPOutColor=") < saved.indexOf("SNMPPort="));

        const SConfig before = Config;
        // Config is emptied so that the values checked below can come from nowhere but the file.
        Config = SConfig();
        LoadConfig();
        QCOMPARE(Config.Pass, QStringLiteral("secret"));
        QCOMPARE(Config.Password, QStringLiteral("dyn"));
        QCOMPARE(Config.WebPassword, QStringLiteral("webword"));
        QCOMPARE(Config.MqttPassword, QStringLiteral("broker-secret"));
        QCOMPARE(Config.WebhookToken, QStringLiteral("hooktoken"));
        QCOMPARE(Config.MailPassword, QStringLiteral("mailword"));
        QCOMPARE(Config.Login, QStringLiteral("root"));
        QCOMPARE(Config.UCommand[4], QStringLiteral("ps"));
        QCOMPARE(Config.LastTime, before.LastTime);
    }

    void freshFileHasTheDocumentedOrder()
    {
        // There is no file yet, so this fills Config with the defaults that are then saved.
        LoadConfig();
        SaveConfig();
        QStringList written;
        // Keeps a header whole and cuts a key's line at its first equals sign, so that the list
        // holds names and no values.
        for (const QByteArray &line : readIni().split('\n'))
            if (!line.trimmed().isEmpty())
                written << QString::fromLatin1(line.trimmed().split('=').first());
        const QStringList expected =
            QStringLiteral(
                "[Settings] IP Pass Login Port AutoWin AutoTelnet MinimizeOnStart DialOnStart HangUpOnEnd "
                "TelnetTimeOut StartupPause QueryTime AutoReconnect "
                "[DynDNS] UseDynDNS Timeout User Password Domain Wildcard LastIP LastTime StopDynDNSError "
                "LogDynDNS ShowDynDNS Server RefreshDays StoppedBy "
                "[SyslogD] SyslogDON SyslogDShow SyslogDFile SyslogSimple SyslogDPort SyslogDAnySender SyslogDFileMB "
                "[SNMP] SNMPEnabled SNMPTimer SNMPIncoming SNMPOutgoing SNMPUptime SNMPShow SNMPCommunity "
                "SNMPBits SNMPCommonAxis SNMPCountersVisible SNMPInColor SNMPOutColor SNMPPort "
                "[EXTRA] TarselLog EncryptPass TelenetFont TelenetFontSize DevDialCMD PoeDropCMD "
                "NoBlinkIcon Language MainOnTop PPPConnectionTime ShowLQ ShowIpAcc WindowLeft WindowTop WindowWidth "
                "WindowHeight "
                "[Commands] UCommand1 UCommand1Name UCommand2 UCommand2Name UCommand3 UCommand3Name "
                "UCommand4 UCommand4Name UCommand5 UCommand5Name ShowCommands LogCommands "
                "[History] Enabled SampleSeconds KeepDays Show "
                "[Alarms] MarginDb HoldSamples ResyncsPerHour CrcPerMinute PppDownSeconds "
                "UnreachableSeconds LowMargin Resyncs Errors PppDown ModemUnreachable WanAddressChanged "
                "DynDnsRefused Notify Quota80 Quota100 "
                "[Usage] QuotaGiB BillingDay Direction WarnedPeriod ExceededPeriod "
                "[Metrics] Listen "
                "[Web] Listen User Password MetricsNeedLogin "
                "[MQTT] MqttHost MqttPort MqttTLS MqttUser MqttPassword MqttTopicPrefix MqttStateMinutes MqttResyncs "

                "[Webhook] WebhookOn WebhookPreset WebhookUrl WebhookToken WebhookChat WebhookNotices "
                "WebhookWarnings WebhookFaults "
                "[Mail] MailOn MailServer MailPort MailSecurity MailUser MailPassword MailFrom MailTo MailNotices "
                "MailWarnings MailFaults "
                "[Alerts] AlertQuietStart AlertQuietEnd AlertOutboxLimit AlertCaFile")
                .split(u' ');
        // Compares the complete list, so a key or section that is added, removed or moved in the
        // settings code needs the same change in the text above.
        QCOMPARE(written, expected);
    }

    // Each key holds a value of its own that is no default.
    void everyKeySurvivesSaveAndLoad()
    {
        // Works from the table of keys itself, so a new key is covered without a change here.
        const std::vector<SettingKey> &keys = SettingKeys();
        // Gives the same value for the same key and index, so the loop that checks can work it out
        // again without storing it. The index keeps neighbours apart: two keys that swap their
        // values would be noticed.
        const auto valueOf = [&](const SettingKey &key, int index) -> QVariant {
            // The type comes from the field of a default SConfig, since the key itself is read and
            // written through QVariant.
            switch (key.Get(SConfig()).typeId()) {
            case QMetaType::Bool:
                // EncryptPass becomes true this way, which agrees with SaveConfig turning it on.
                return !key.Default.toBool();
            case QMetaType::Int:
                // With a default of 60 and index 3 this is 64. The maximum caps it, as a larger
                // value would be refused on loading and come back as the default.
                return std::min(key.Default.toInt() + index + 1, key.Maximum);
            case QMetaType::QDateTime:
                // Three days back, so it can't be mistaken for the clock's time, which a LastTime
                // that failed to load would get.
                return m_now.addDays(-3).addSecs(index);
            default:
                // The Cyrillic word takes the text through the file's encoding, and for secrets
                // through the scrambler as well.
                return QStringLiteral("v%1 Ключ").arg(index);
            }
        };
        for (int i = 0; i < int(keys.size()); ++i)
            keys[i].Set(Config, valueOf(keys[i], i));
        SaveConfig();
        Config = SConfig();
        LoadConfig();
        // Compares after a reset and a load. The message names the key, as the index alone would
        // say little.
        for (int i = 0; i < int(keys.size()); ++i)
            QVERIFY2(keys[i].Get(Config) == valueOf(keys[i], i), qPrintable(keys[i].Key));
        QVERIFY(!readIni().contains("Ключ")); // cp1251 in the file, not UTF-8
    }

    void storeDynDNSRegistrationTouchesOnlyItsKeys()
    {
        // Mixes what a careless rewrite would tidy up: a comment, blanks around an equals sign, an
        // unknown key, a bare line feed and a last line without an end.
        const QByteArray original = "; my settings\r\n[Settings]\r\nIP = 10.0.0.138 \r\nUnknown=1\n\n"
                                    "[DynDNS]\r\nLastIP=1.1.1.1\r\nUser=me\r\n\r\n[EXTRA]\r\nX=y";
        writeIni(original);
        // Called without a load, so Config still holds defaults. Had it saved the whole Config,
        // the file's own address and user would be gone.
        StoreDynDNSRegistration(QStringLiteral("93.180.12.77"));
        QCOMPARE(Config.LastIP, QStringLiteral("93.180.12.77"));
        // LastIP is replaced where it stands. LastTime is new, so it goes after the section's last
        // key and before the blank line, with the clock's time.
        QCOMPARE(readIni(), QByteArray("; my settings\r\n[Settings]\r\nIP = 10.0.0.138 \r\nUnknown=1\n\n"
                                       "[DynDNS]\r\nLastIP=93.180.12.77\r\nUser=me\r\n"
                                       "LastTime=3/14/26 3:09:26 PM\r\n\r\n[EXTRA]\r\nX=y"));
    }

    // clang-format off
    void writeKeepsEveryOtherByte_data()
    {
        QTest::addColumn<QByteArray>("before");
        QTest::addColumn<QByteArray>("after");
        // A null array stands for no file at all, as distinct from an empty file.
        QTest::newRow("no file") << QByteArray() << QByteArray("[Settings]\r\nIP=1.2.3.4\r\n");
        // The last line is ended first. Otherwise the new header would be glued to its value.
        QTest::newRow("no trailing newline") << QByteArray("[A]\nk=v") << QByteArray("[A]\nk=v\r\n[Settings]\r\nIP=1.2.3.4\r\n");
        // The key's line is written anew, with the caller's spelling and without the blanks, but
        // it keeps its own line end. The header stays in lower case.
        QTest::newRow("LF only, replace") << QByteArray("[A]\n[settings]\nip = old \nz=1\n") << QByteArray("[A]\n[settings]\nIP=1.2.3.4\nz=1\n");
        // An added line ends in CR LF whatever the file uses, and goes before the blank line that
        // closes the section.
        QTest::newRow("CR only, append to section") << QByteArray("[Settings]\rz=1\r\r[B]\r") << QByteArray("[Settings]\rz=1\rIP=1.2.3.4\r\n\r[B]\r");
        // The IP in the second section is left alone. Reading takes the first section, so a value
        // changed in the second would never be seen.
        QTest::newRow("duplicate sections, first wins") << QByteArray("[Settings]\nz=1\n[Settings]\nIP=x\n") << QByteArray("[Settings]\nz=1\nIP=1.2.3.4\r\n[Settings]\nIP=x\n");
        QTest::newRow("byte-order mark kept") << QByteArray("\xEF\xBB\xBF[Settings]\r\nIP=old\r\n") << QByteArray("\xEF\xBB\xBF[Settings]\r\nIP=1.2.3.4\r\n");
        // Lines of blanks and tabs count as empty here: the new key goes above all three of them,
        // next to the section's other keys.
        QTest::newRow("blank lines after the section's keys") << QByteArray("[Settings]\nz=1\n\n \n\t\n[B]\n") << QByteArray("[Settings]\nz=1\nIP=1.2.3.4\r\n\n \n\t\n[B]\n");
        QTest::newRow("blank lines before the key") << QByteArray("[Settings]\r\n\r\n  \r\nip=old\r\n\r\n") << QByteArray("[Settings]\r\n\r\n  \r\nIP=1.2.3.4\r\n\r\n");
        QTest::newRow("blank lines first") << QByteArray("\n\n[Settings]\n") << QByteArray("\n\n[Settings]\nIP=1.2.3.4\r\n");
        QTest::newRow("blanks without a line end last") << QByteArray("[Settings]\nz=1\n  ") << QByteArray("[Settings]\nz=1\nIP=1.2.3.4\r\n  ");
        // The lengths are given because the data starts with a NUL: 5 bytes of garbage, 12 for the
        // header's line and 3 for the key make 20. The old value is a single NUL. The last line
        // had no end and gets none.
        QTest::newRow("binary garbage kept") << (QByteArray("\x00\x01\xff\r\n[Settings]\r\nIP=", 20) + QByteArray(1, '\0')) << QByteArray("\x00\x01\xff\r\n[Settings]\r\nIP=1.2.3.4", 27);
    }
    // clang-format on
    void writeKeepsEveryOtherByte()
    {
        QFETCH(QByteArray, before);
        QFETCH(QByteArray, after);
        // Asks for null and not for empty, so that a row could still test an empty file.
        if (!before.isNull())
            writeIni(before);
        IniFile ini(m_ini);
        ini.WriteString(QStringLiteral("Settings"), QStringLiteral("IP"), QStringLiteral("1.2.3.4"));
        QCOMPARE(readIni(), after);
        if (before.isNull()) { // a created file may hold secrets: owner only
            const QFileDevice::Permissions others =
                QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ReadOther | QFileDevice::WriteOther;
            // Neither the group nor others may read or write the file, whatever the user's umask
            // allows.
            QVERIFY(!(QFile::permissions(m_ini) & others));
        }
    }

    // A file beyond the bound is no settings file: not read, and never replaced. One just within
    // it is read to its end.
    void oversizeFileIsLeftAlone()
    {
        const QByteArray key("[Settings]\r\nIP=1.2.3.4\r\n");
        // Fills the file to exactly MaxBytes with the key at the very end, so finding it proves
        // that the limit itself is allowed and nothing is cut off.
        writeIni(QByteArray(IniFile::MaxBytes - key.size(), '\n') + key);
        QCOMPARE(IniFile(m_ini).ReadString(QStringLiteral("Settings"), QStringLiteral("IP"), {}),
                 QStringLiteral("1.2.3.4"));
        QVERIFY(LoadConfig());

        // One more line feed makes the file MaxBytes + 1 long, the smallest size that is refused.
        const QByteArray large = QByteArray(IniFile::MaxBytes - key.size() + 1, '\n') + key;
        writeIni(large);
        IniFile ini(m_ini);
        QVERIFY(ini.TooLarge());
        QCOMPARE(ini.ReadString(QStringLiteral("Settings"), QStringLiteral("IP"), QStringLiteral("none")),
                 QStringLiteral("none"));
        // An unread file looks empty to the writer, so going on would replace the user's data with
        // a single key.
        QVERIFY_THROWS_EXCEPTION(FileError, ini.WriteString(QStringLiteral("Settings"), QStringLiteral("IP"), {}));
        QVERIFY(!LoadConfig());
        // After the refused load Config holds defaults, and saving them would wipe the file. The
        // comparison below shows that not a byte has changed.
        QVERIFY_THROWS_EXCEPTION(FileError, SaveConfig());
        QCOMPARE(readIni(), large);
    }

    void failedWriteKeepsOldFile()
    {
        writeIni("[Settings]\r\nIP=1.2.3.4\r\n");
        IniFile ini(m_ini);
        // The file-size limit makes the temporary file's write fail, even for root.
        std::signal(SIGXFSZ, SIG_IGN);
        rlimit old{};
        // SIGXFSZ is ignored above because by default it ends the process. Ignored, it lets a
        // write beyond the limit fail with an error the code can report.
        getrlimit(RLIMIT_FSIZE, &old);
        rlimit small = old;
        // Lowers the soft limit alone. An ordinary user can't raise a lowered hard limit again,
        // and the old value has to be put back below.
        small.rlim_cur = 4096;
        setrlimit(RLIMIT_FSIZE, &small);
        bool thrown = false;
        try {
            // 100000 characters are far beyond the 4096 bytes allowed, so the write can't succeed.
            ini.WriteString(QStringLiteral("Settings"), QStringLiteral("Pass"), QString(100000, QLatin1Char('x')));
        } catch (const FileError &e) {
            // The message must name the settings file, so that the user learns which file couldn't
            // be written.
            thrown = QString::fromUtf8(e.what()).contains(m_ini);
        }
        // Put back before the checks, since a failed QVERIFY leaves the function and the limit
        // would stay for the rest of the process.
        setrlimit(RLIMIT_FSIZE, &old);
        QVERIFY(thrown);
        QCOMPARE(readIni(), QByteArray("[Settings]\r\nIP=1.2.3.4\r\n"));
    }

    // clang-format off
    void scramble_data()
    {
        QTest::addColumn<QString>("plain");
        QTest::addColumn<QString>("scrambled");
        QTest::newRow("empty") << "" << "";
        QTest::newRow("DM example") << "P" << "DM";
        QTest::newRow("secret") << "secret" << "BPAKBFBHBHFE";
        // Sixteen characters give 32 letters, two for each, so the length of a secret can be told
        // from its stored form.
        QTest::newRow("L+1 uses the second key character twice") << "0123456789abcdef" << "FMFOEEFGEGBFFPFJBIHDBEAMAGEFDFAK";
        // Six letters give twelve, so the text is scrambled as cp1251 with one byte a letter.
        // UTF-8 would take two bytes each and give 24.
        QTest::newRow("Cyrillic in cp1251") << "Пароль" << "KDIPIGILJJNM";
    }
    // clang-format on
    void scramble()
    {
        QFETCH(QString, plain);
        QFETCH(QString, scrambled);
        QCOMPARE(Scramble(plain), scrambled);
        // The way back is checked from the expected text and not from the result above, so two
        // mistakes that cancel out would not pass.
        QCOMPARE(Unscramble(scrambled), plain);
    }

    // clang-format off
    void unscrambleOddInput_data()
    {
        QTest::addColumn<QString>("scrambled");
        QTest::addColumn<QString>("plain");
        QTest::newRow("three letters") << "BPA" << "";
        // Z lies 25 after A, so the pair makes 25 * 16 + 25 = 425, which leaves 169 in a byte
        // before the key is applied. Such letters still give a character, not an error.
        QTest::newRow("letters beyond P wrap modulo 256") << "ZZ" << "Е";
    }
    // clang-format on
    void unscrambleOddInput()
    {
        QFETCH(QString, scrambled);
        QTEST(Unscramble(scrambled), "plain");
    }

    void otherKeyGivesOtherTextOfSameLength()
    {
        const QByteArray plain = "secret";
        const QByteArray stored = ScrambleBytes(plain, "Plover in June!");
        // Sixteen letters stand for the values of half a byte, so a stored secret has no line
        // ends, blanks or equals signs that could upset the INI file.
        for (char c : stored)
            QVERIFY(c >= 'A' && c <= 'P');
        // A wrong key isn't noticed: the result has the right length but another text, so a caller
        // can't tell from it that the key was wrong.
        const QByteArray read = UnscrambleBytes(stored, "another key");
        QCOMPARE(read.size(), plain.size());
        QVERIFY(read != plain);
    }
};

QTEST_GUILESS_MAIN(TestConfig)
#include "test_config.moc"
