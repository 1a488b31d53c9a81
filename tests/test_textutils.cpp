/*
 * Exercises the text helpers, the ifconfig parser, the status and button logic, the code page
 * conversion and the module loader through Qt Test. A slot ending in _data fills a table, and the
 * slot of the same name without that ending runs once per row, fetching its columns by name;
 * statusLook and codePageEdges have no table and run once. The slots share no data members. The
 * one that changes process-wide state, the default locale, restores it before checking its result.
 */
#include "base/Cp1251.h"
#include "base/DateText.h"
#include "base/OwnModule.h"
#include "base/TextUtils.h"
#include "modem/IfconfigAnswer.h"
#include "modem/StatusLook.h"
#include "settings/Settings.h"

#include <QFile>
#include <QtTest>

// FIXTURES_DIR has to be a string literal, because it is joined to "/" at compile time. Each LF
// becomes CRLF, the line ending the literal rows use, so a fixture must be stored with plain LF: a
// stored CRLF would come out as CR CR LF. A file that cannot be opened gives a null string, not a
// failure at this point.
static QString fixture(const char *name)
{
    QFile f(QStringLiteral(FIXTURES_DIR "/") + QLatin1String(name));
    return f.open(QIODevice::ReadOnly)
               ? QString::fromLatin1(f.readAll()).replace(QLatin1String("\n"), QLatin1String("\r\n"))
               : QString();
}

// Qt Test finds its tests as private slots through the meta-object, so a test moved to another
// access section would not run.
class TestTextutils : public QObject {
    Q_OBJECT
private slots:
    // clang-format off
    void parseIfconfig_data()
    {
        // QFETCH and QTEST look columns up by these names at run time, and the fetched type must
        // match the column's. A plain string literal streamed into a row is stored as a QString,
        // which is why the rows below need no conversion.
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("address");
        QTest::addColumn<QString>("peer");
        QTest::newRow("fixture up") << fixture("ifconfig_ppp0_up.txt") << "93.180.12.77" << "93.180.0.1";
        QTest::newRow("fixture no address") << fixture("ifconfig_ppp0_noaddr.txt") << "?" << "?";
        QTest::newRow("fixture missing") << fixture("ifconfig_ppp0_missing.txt") << "?" << "?";
        QTest::newRow("not found") << "sh: ifconfig: not found\r\n# " << "?" << "?";
        QTest::newRow("no addr word") << "ppp0 Link encap:Point-Point Protocol" << "?" << "?";
        // With nothing after the only keyword the address stays "?", the mark for "not found".
        QTest::newRow("keyword at the end") << "inet addr:" << "?" << "?";
        QTest::newRow("peer without address") << "P-t-P:1.2.3.4" << "?" << "1.2.3.4";
        QTest::newRow("later occurrence wins") << "addr:1.1.1.1 addr:2.2.2.2 P-t-P:3.3.3.3 P-t-P:" << "2.2.2.2" << "";
        QTest::newRow("case-sensitive") << "Addr:1.1.1.1" << "?" << "?";
        // The tab stays part of the address: the parser does not trim what follows the keyword.
        QTest::newRow("tab is no separator") << "addr:\t1.1.1.1" << "\t1.1.1.1" << "?";
    }
    // clang-format on
    void parseIfconfig()
    {
        QFETCH(QString, text);
        const IfconfigAddresses a = ParseIfconfig(text);
        QTEST(a.address, "address");
        QTEST(a.peer, "peer");
    }

    void isValidIP_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("valid");
        QTest::newRow("address") << "1.2.3.4" << true;
        QTest::newRow("zero") << "0.0.0.0" << false;
        QTest::newRow("question mark") << "?" << false;
        QTest::newRow("six characters") << "1.2.34" << false;
    }
    void isValidIP()
    {
        QFETCH(QString, text);
        QTEST(IsValidIP(text), "valid");
    }

    // clang-format off
    void stripEscapes_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("stripped");
        QTest::newRow("no ESC") << "plain # text" << "plain # text";
        // The literals are split because a hex escape takes in every hex digit after it: "\x1b7b"
        // would be read as one escape, not as ESC, 7, b.
        QTest::newRow("ESC 7 pairs") << "a\x1b" "7b\x1b" "7" << "ab";
        QTest::newRow("CSI whole") << "\x1b[0mok\x1b[1;31mred\x1b[K" << "okred";
        // The first ESC is dropped alone and the second starts the sequence ESC 7, so only the x
        // is left.
        QTest::newRow("ESC ESC 7") << "\x1b\x1b" "7x" << "x";
        QTest::newRow("shell's cursor query after the prompt") << "ifconfig ppp0\r\n# \x1b[6n" << "ifconfig ppp0\r\n# ";
        // The "?" and "25" are parameters and "!" is an intermediate; the sequences end at their
        // final letters l and p, so b and c survive as text.
        QTest::newRow("private CSI with intermediates") << "a\x1b[?25lb\x1b[!pc" << "abc";
        QTest::newRow("OSC ended by BEL") << "\x1b]0;root@modem: ~\x07# " << "# ";
        QTest::newRow("OSC ended by ESC backslash") << "\x1b]2;title\x1b\\# " << "# ";
        QTest::newRow("DCS string") << "a\x1bPq#0;2;0;0;0\x1b\\b" << "ab";
        // These sequences are three characters long: the B and the 0 belong to them and must not
        // show up in the text.
        QTest::newRow("charset designation") << "\x1b(Bplain\x1b)0" << "plain";
        QTest::newRow("two-character sequences") << "\x1b" "7\x1b" "8\x1b=\x1b" "cx" << "x";
        // A control character ends the unfinished sequence without being swallowed; otherwise two
        // lines would be glued together.
        QTest::newRow("CSI cut by a line break keeps the break") << "a\x1b[12\r\nb" << "a\r\nb";
        QTest::newRow("cut off at the end") << "ok\x1b[6" << "ok";
        // The ESC that cuts off the title also starts the next sequence, ESC [6n, which is removed
        // in its turn.
        QTest::newRow("unended OSC ends at the next ESC") << "\x1b]0;t\x1b[6nx" << "x";
        QTest::newRow("lone ESC before a control") << "a\x1b\rb\x1b" << "a\rb";
    }
    // clang-format on
    void stripEscapes()
    {
        QFETCH(QString, text);
        QTEST(StripEscapes(text), "stripped");
    }

    // clang-format off
    void stripPriority_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("stripped");
        // The text is cut up to and including the first ">", and the LF becomes a space while a
        // CR, as in the next row, stays.
        QTest::newRow("priority") << "<30>Jan  1 pppd: up\n" << "Jan  1 pppd: up ";
        QTest::newRow("no bracket") << "a\nb\r" << "a b\r";
        QTest::newRow("only the first") << "<1>x>y" << "x>y";
    }
    // clang-format on
    void stripPriority()
    {
        QFETCH(QString, text);
        // Works in place, so the fetched copy itself is what gets compared with the column.
        StripPriority(text);
        QTEST(text, "stripped");
    }

    void statusLook()
    {
        // One state is built up through the whole test, so the order of the steps matters: each
        // later look depends on the fields set before it.
        SessionState s;
        StatusLook down = ComputeStatusLook(s, false);
        QCOMPARE(down.telnetCircle, StatusLook::Red);
        QCOMPARE(down.pppoeCircle, StatusLook::Red);
        QCOMPARE(down.trayImage, int(StatusLook::RedLight));
        QCOMPARE(down.trayHint, QStringLiteral("Нет соединения с Kelda"));
        QVERIFY(!down.cycling && !down.menuStartVisible && !down.menuEndVisible);

        s.TelnetOn = true;
        // The address is filled in while PPPoE is still off, to show that the look then gives "?"
        // and not an address left in the state.
        s.CurrentIP = QStringLiteral("1.2.3.4");
        StatusLook noPPPoE = ComputeStatusLook(s, false);
        QCOMPARE(noPPPoE.telnetCircle, StatusLook::Green);
        QCOMPARE(noPPPoE.trayImage, int(StatusLook::Yellow));
        QCOMPARE(noPPPoE.currentIPText, QStringLiteral("?"));
        QCOMPARE(noPPPoE.trayHint, QStringLiteral("PPPoE не активно"));
        QVERIFY(noPPPoE.menuStartVisible && !noPPPoE.menuEndVisible);

        s.PppoeOn = true;
        s.Gateway = QStringLiteral("5.6.7.8");
        s.ErrorCount = 3;
        StatusLook up = ComputeStatusLook(s, false);
        QCOMPARE(up.pppoeCircle, StatusLook::Green);
        QCOMPARE(up.currentIPText, QStringLiteral("1.2.3.4"));
        QCOMPARE(up.gatewayText, QStringLiteral("5.6.7.8"));
        QCOMPARE(up.trayHint, QStringLiteral("IP = 1.2.3.4"));
        QCOMPARE(up.errorCountText, QStringLiteral("3"));
        QVERIFY(up.cycling && up.menuEndVisible && !up.menuStartVisible);
        // The same state with the second argument true: the tray picture stops cycling and stays
        // on the green light.
        StatusLook steady = ComputeStatusLook(s, true);
        QVERIFY(!steady.cycling);
        QCOMPARE(steady.trayImage, int(StatusLook::GreenLight));
    }

    void buttons_data()
    {
        QTest::addColumn<bool>("telnetOn");
        QTest::addColumn<bool>("pppoeOn");
        QTest::addColumn<QString>("enabled"); // TelnetButOn TelnetButOff PPPoEButOn PPPoeButOff DynDNSButton
        // One digit per button in the order named above; "10000" leaves only the first button
        // enabled.
        QTest::newRow("not logged in") << false << false << "10000";
        QTest::newRow("no PPPoE") << true << false << "01100";
        QTest::newRow("PPPoE up") << true << true << "01011";
    }
    void buttons()
    {
        QFETCH(bool, telnetOn);
        QFETCH(bool, pppoeOn);
        const ButtonStates b = ComputeButtons(telnetOn, pppoeOn);
        // The flags are joined into one string so that a failure shows all five buttons at once,
        // not just the first wrong one.
        const QString enabled = QString::number(b.telnetOn) + QString::number(b.telnetOff) +
                                QString::number(b.pppoeOn) + QString::number(b.pppoeOff) + QString::number(b.dynDNS);
        QTEST(enabled, "enabled");
    }

    // Times are written without the zone name the locale's long format ends or starts with.
    void timeTextWithoutZone_data()
    {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<QString>("text");
        QTest::newRow("ru_RU, zone last") << QStringLiteral("ru_RU") << QStringLiteral("13:02:03");
        QTest::newRow("en_US, after AM/PM") << QStringLiteral("en_US") << QStringLiteral("1:02:03 PM");
        QTest::newRow("zh_CN, zone first") << QStringLiteral("zh_CN") << QStringLiteral("13:02:03");
        QTest::newRow("ko_KR, words around") << QStringLiteral("ko_KR") << QStringLiteral("오후 1시 2분 3초");
    }
    void timeTextWithoutZone()
    {
        QFETCH(QString, locale);
        // A default-constructed QLocale is a copy of the current default. It is put back before
        // QTEST, because a failing QTEST returns at once and would leave the row's locale set for
        // the tests that follow.
        const QLocale saved;
        QLocale::setDefault(QLocale(locale));
        const QString text = TimeText(QTime(13, 2, 3));
        QLocale::setDefault(saved);
        QTEST(text, "text");
    }

    void codePage_data()
    {
        QTest::addColumn<QString>("text");
        // Rows for this column need an explicit QByteArray, since a bare literal would be stored
        // as a QString and not match the type.
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("ascii") << QStringLiteral("ls -l\r\n") << QByteArray("ls -l\r\n");
        QTest::newRow("russian") << QStringLiteral("Связь Ёё №5")
                                 << QByteArray("\xd1\xe2\xff\xe7\xfc \xa8\xb8 \xb9"
                                               "5");
        QTest::newRow("euro and quotes") << QStringLiteral("€ «»") << QByteArray("\x88 \xab\xbb");
        // Byte 0x98 has no character in Windows-1251; it is paired with U+0098 so that it survives
        // both directions.
        QTest::newRow("undefined byte") << QString(QChar(0x98)) << QByteArray("\x98");
    }
    void codePage()
    {
        QFETCH(QString, text);
        QFETCH(QByteArray, bytes);
        QCOMPARE(ToAnsi(text), bytes);
        QCOMPARE(FromAnsi(bytes), text);
    }

    // Every byte comes back as it was; what the code page lacks is one SUB per character.
    void codePageEdges()
    {
        // Covers all 256 byte values, so two bytes decoded to the same character would fail the
        // round trip.
        QByteArray all;
        for (int byte = 0; byte < 256; ++byte)
            all.append(char(byte));
        QCOMPARE(ToAnsi(FromAnsi(all)), all);
        // Three kinds of character the code page lacks: U+4E00, a surrogate without its partner,
        // and an emoji. The emoji takes two QChars but must give one SUB (0x1a), not two.
        const QString lacking = QStringLiteral("a\u4e00b") + QChar(0xd800) + QStringLiteral("c😀d");
        QCOMPARE(ToAnsi(lacking), QByteArray("a\x1a"
                                             "b\x1a"
                                             "c\x1a"
                                             "d"));
    }

    // The program's modules open from the build tree, also when a sanitizer stands between the
    // program and the dynamic loader; one that is not there names the file it looked for.
    void ownModules_data()
    {
        QTest::addColumn<QByteArray>("module");
        QTest::addColumn<QByteArray>("function");
        QTest::addColumn<QString>("error"); // what the reason names; empty: found
        QTest::newRow("HTTP") << QByteArray("tarmon-http") << QByteArray("tarmon_http_get") << QString();
        QTest::newRow("metrics") << QByteArray("tarmon-metrics") << QByteArray("tarmon_metrics_functions") << QString();
        QTest::newRow("report") << QByteArray("tarmon-report") << QByteArray("tarmon_report_functions") << QString();
        QTest::newRow("no function") << QByteArray("tarmon-http") << QByteArray("no_such_function")
                                     << QStringLiteral("no_such_function");
        // The file name is formed from the module's name, with "lib" in front and ".so" behind.
        QTest::newRow("no module") << QByteArray("tarmon-no-such") << QByteArray("tarmon_http_get")
                                   << QStringLiteral("libtarmon-no-such.so");
    }
    void ownModules()
    {
        QFETCH(QByteArray, module);
        QFETCH(QByteArray, function);
        QFETCH(QString, error);
        QString reason;
        // An empty error column means the function must be found; the line after it then also
        // requires that the reason was left empty.
        QCOMPARE(OwnModuleFunction(module.constData(), function.constData(), &reason) != nullptr, error.isEmpty());
        QVERIFY2(error.isEmpty() ? reason.isEmpty() : reason.contains(error), qPrintable(reason));
    }
};

// Runs on a QCoreApplication, so no display is needed. The .moc include below is required because
// the Q_OBJECT class is declared in a .cpp file.
QTEST_GUILESS_MAIN(TestTextutils)
#include "test_textutils.moc"
