// SNMP logic: formats, traffic history, queries against a local snmpd and a scripted agent.
#include "support/SnmpSupport.h"

#include "i18n/Translator.h"
#include "snmp/SnmpQueries.h"
#include "snmp/SnmpThread.h"
#include "snmp/TrafficHistory.h"
#include "support/MessageLanguage.h"

#include <QLocale>
#include <QTemporaryDir>
#include <QtTest>
#include <limits>

// Tests the SNMP code against three kinds of source: plain values from data tables, a real snmpd
// started once for the whole run, and a FakeAgent whose replies are scripted by a lambda inside
// the test. The scripted agent serves for replies that a real one can't be made to give, such as a
// walk that never ends.
class TestSnmp final : public QObject {
    Q_OBJECT

    LocalSnmpd m_snmpd;
    // Stays false when snmpd isn't installed, which is no failure by itself; becomes true once the
    // agent has started.
    bool m_haveSnmpd = false;

    // Kept outside the private slots, since QtTest would otherwise run it as a test of its own.
    void needSnmpd()
    {
        if (!m_haveSnmpd)
            QSKIP("snmpd is not installed (./run.sh installs it)");
    }

private slots:
    void initTestCase()
    {
        // The default locale decides the decimal sign in FormatRate, so it is fixed here instead
        // of being taken from the machine.
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
        QVERIFY(OpenNetSnmp());
        // Leaving early lets the tests that need no agent run. An snmpd that is installed but
        // doesn't start fails below, and a failure in initTestCase keeps the other tests from
        // running.
        if (LocalSnmpd::Program().isEmpty())
            return;
        m_haveSnmpd = m_snmpd.Start();
        QVERIFY2(m_haveSnmpd, "snmpd is installed but did not answer on loopback");
    }

    // Zero stands for a reading that is missing, so a pair with a zero on either side gives no
    // traffic instead of a huge jump.
    void counterDelta_data()
    {
        QTest::addColumn<quint32>("previous");
        QTest::addColumn<quint32>("current");
        QTest::addColumn<quint32>("delta");
        QTest::newRow("rise") << 5u << 8u << 3u;
        QTest::newRow("equal") << 5u << 5u << 0u;
        QTest::newRow("both zero") << 0u << 0u << 0u;
        QTest::newRow("missing before") << 0u << 5u << 0u;
        QTest::newRow("missing now") << 5u << 0u << 0u;
        // Modulo 2^32 the difference would be 16. A counter that falls gives 0 instead, as a
        // restarted device looks just the same as a wrap.
        QTest::newRow("wrap") << 4294967290u << 10u << 0u;
        // The result is above the signed 32-bit range, so the subtraction has to stay unsigned.
        QTest::newRow("up to the top") << 1u << 4294967295u << 4294967294u;
    }
    void counterDelta()
    {
        QFETCH(quint32, previous);
        QFETCH(quint32, current);
        QTEST(TSnmpThread::CounterDelta(previous, current), "delta");
    }

    // The delta is in bytes, the ticks are milliseconds and the result is KiB per second: 10240
    // bytes over 1000 ms is 10.
    void rate_data()
    {
        QTest::addColumn<quint32>("delta");
        QTest::addColumn<quint32>("previousTick");
        QTest::addColumn<quint32>("tick");
        QTest::addColumn<double>("rate");
        QTest::newRow("10 KiB in a second") << 10240u << 5000u << 6000u << 10.0;
        // Here, unlike in CounterDelta, the wrap is followed: 1000 ms up to 2^32 and 1000 after it
        // make 2000 ms, so 2 KiB gives 1.0.
        QTest::newRow("tick count wraps") << 2048u << 4294966296u << 1000u << 1.0;
        // 4 GiB in one millisecond would be over four thousand million KiB per second; the result
        // stops at 10000000.
        QTest::newRow("capped") << 4294967295u << 0u << 1u << 10000000.0;
        // Two equal ticks would mean a division by zero; the rate is 0 instead.
        QTest::newRow("no time passed") << 1024u << 7u << 7u << 0.0;
    }
    void rate()
    {
        QFETCH(quint32, delta);
        QFETCH(quint32, previousTick);
        QFETCH(quint32, tick);
        QTEST(TSnmpThread::Rate(delta, previousTick, tick), "rate");
    }

    // Groups of three are split by a space although the default locale set in initTestCase would
    // use a comma, so this format doesn't follow the locale.
    void formatCounter_data()
    {
        QTest::addColumn<quint32>("value");
        QTest::addColumn<QString>("text");
        QTest::newRow("0") << 0u << "0";
        QTest::newRow("999") << 999u << "999";
        QTest::newRow("123456") << 123456u << "123 456";
        QTest::newRow("1234567") << 1234567u << "1 234 567";
        QTest::newRow("max") << 4294967295u << "4 294 967 295";
    }
    void formatCounter()
    {
        QFETCH(quint32, value);
        QTEST(FormatCounter(value), "text");
    }

    // The input is text in hundredths of a second. Fractions are cut off, not rounded, so 99 is
    // still 0:00:00, and the day count appears only from the first full day.
    void formatUptime_data()
    {
        QTest::addColumn<QString>("ticks");
        QTest::addColumn<QString>("text");
        QTest::newRow("empty") << ""
                               << "0:00:00";
        QTest::newRow("under a second") << "99"
                                        << "0:00:00";
        QTest::newRow("an hour") << "360000"
                                 << "1:00:00";
        QTest::newRow("one day") << "8640000"
                                 << "1 - 0:00:00";
        // 123456 whole seconds are one day of 86400 and 37056 more: 10 hours, 17 minutes and 36
        // seconds.
        QTest::newRow("days") << "12345678"
                              << "1 - 10:17:36";
        // The largest 32-bit value must be read as unsigned: 42949672 seconds are 497 days and
        // 8872 seconds, or 2:27:52.
        QTest::newRow("counter top") << "4294967295"
                                     << "497 - 2:27:52";
        QTest::newRow("not a number") << "abc12"
                                      << "?:??:??";
    }
    void formatUptime()
    {
        QFETCH(QString, ticks);
        QTEST(FormatUptime(ticks), "text");
    }

    void formatRate()
    {
        // Values above a thousand get no group separator, as the next check shows, unlike those
        // from FormatCounter.
        QCOMPARE(FormatRate(8 * 10.5, 1), QStringLiteral("84.0"));
        QCOMPARE(FormatRate(12345.678, 2), QStringLiteral("12345.68"));
        // The comma in the result shows that the default locale is asked at each call. It holds
        // for the whole process, so it is put back afterwards for the tests that follow.
        QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia));
        QCOMPARE(FormatRate(0.25, 1), QStringLiteral("0,3"));
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    }

    // IsCounterText may rewrite the text it is given, so each row also states what the text must
    // be afterwards.
    void counterText_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("accepted");
        QTest::addColumn<QString>("after");
        QTest::newRow("number") << "123" << true << "123";
        // A counter reported as signed is turned into the unsigned value with the same 32 bits: -1
        // becomes 4294967295 and -2147483648 becomes 2147483648.
        QTest::newRow("-1") << "-1" << true << "4294967295";
        QTest::newRow("signed minimum") << "-2147483648" << true << "2147483648";
        // Accepted text must fit the signed range, so the very value the row above produces is
        // refused as input. Refused text is left unchanged.
        QTest::newRow("above signed range") << "2147483648" << false << "2147483648";
        QTest::newRow("empty") << "" << false << "";
        QTest::newRow("text") << "lo" << false << "lo";
    }
    void counterText()
    {
        QFETCH(QString, text);
        QTEST(IsCounterText(text), "accepted");
        // Must follow the call above, which takes the same variable and may change it.
        QTEST(text, "after");
    }

    void digitsAndReadings()
    {
        // IsDigits looks at characters, not at a number: a leading zero passes, while a sign, a
        // space or an empty text doesn't.
        QVERIFY(IsDigits(QStringLiteral("0123")));
        QVERIFY(!IsDigits(QString()));
        QVERIFY(!IsDigits(QStringLiteral("-1")));
        QVERIFY(!IsDigits(QStringLiteral("12 ")));
        QCOMPARE(ReadCounter(QStringLiteral("4294967295")), 4294967295u);
        // ReadCounter takes the digits at the start and ignores what follows. Text without leading
        // digits gives 0, as does the first value past 32 bits.
        QCOMPARE(ReadCounter(QStringLiteral("12abc")), 12u);
        QCOMPARE(ReadCounter(QStringLiteral("4294967296")), 0u);
        QCOMPARE(ReadCounter(QStringLiteral("x1")), 0u);
    }

    // The interface speed asked beside a counter: only for a counter of the interface table.
    void speedOid_data()
    {
        QTest::addColumn<QString>("counter");
        QTest::addColumn<QString>("speed");
        // The column number, 10 here and 16 below, is replaced by 5 and the interface index is
        // kept. A leading dot is accepted but doesn't appear in the result.
        QTest::newRow("ifInOctets") << "1.3.6.1.2.1.2.2.1.10.1"
                                    << "1.3.6.1.2.1.2.2.1.5.1";
        QTest::newRow("ifOutOctets, leading dot") << ".1.3.6.1.2.1.2.2.1.16.12"
                                                  << "1.3.6.1.2.1.2.2.1.5.12";
        QTest::newRow("the column alone") << "1.3.6.1.2.1.2.2.1.10"
                                          << "";
        // An interface index is a single number, so an OID with two arcs after the column is not
        // taken for a cell of this table.
        QTest::newRow("an index of two arcs") << "1.3.6.1.2.1.2.2.1.10.1.2"
                                              << "";
        // This counter belongs to a different table, whose column 5 would not be the speed; the
        // empty result means no speed is asked for.
        QTest::newRow("ifHCInOctets") << "1.3.6.1.2.1.31.1.1.1.6.1"
                                      << "";
        QTest::newRow("not numeric") << "ifInOctets.1"
                                     << "";
    }
    void speedOid()
    {
        QFETCH(QString, counter);
        QTEST(SpeedOidOf(counter), "speed");
    }

    void profileWindowAndScale()
    {
        TProfileData history(4, true, true);
        // Starting from -1 shows that GetStats writes all four values even when there is no
        // traffic yet.
        double inMax = -1, inAvg = -1, outMax = -1, outAvg = -1, s[4];
        history.GetStats(inMax, inAvg, outMax, outAvg);
        QCOMPARE(QList<double>({inMax, inAvg, outMax, outAvg}), QList<double>({0, 0, 0, 0}));
        history.GetScales(s[0], s[1], s[2], s[3]);
        QCOMPARE(QList<double>(s, s + 4), QList<double>({1, 1, 1, 1}));

        // The window always holds four values, zeros at first; a new one enters at the back and
        // the oldest leaves at the front.
        history.AddSample(4, 0);
        QCOMPARE(history.InData(), std::vector<double>({0, 0, 0, 4}));
        for (int i = 0; i < 3; ++i)
            history.AddSample(0, 0);
        QCOMPARE(history.InData(), std::vector<double>({4, 0, 0, 0}));
        // s holds the tops for incoming traffic in bytes and in bits, then the same for outgoing.
        // The largest value of 4 gets a top of 5, and 8 * 4 = 32 bits gets 50.
        history.GetScales(s[0], s[1], s[2], s[3]);
        QCOMPARE(s[0], 5.0);
        QCOMPARE(s[1], 50.0);
        history.GetStats(inMax, inAvg, outMax, outAvg);
        QCOMPARE(inMax, 4.0);
        // The average is over the whole window, zeros included: 4 / 4 = 1.
        QCOMPARE(inAvg, 1.0);
        // With only zeros left the top falls back to 1, so the scale follows what is in the window
        // and not the highest value ever seen.
        history.AddSample(0, 0); // the 4 leaves the window
        history.GetScales(s[0], s[1], s[2], s[3]);
        QCOMPARE(s[0], 1.0);
    }

    // Tops run 1, 2, 5, 10 and so on up to 1000000, and the one chosen is the first strictly above
    // the largest value; that is why exactly 1 gives 2 and exactly 100 gives 200. The bits top is
    // found the same way from eight times the value: 0.5 gives 4 and so 5, 150 gives 1200 and so
    // 2000.
    void profileScaleTops_data()
    {
        QTest::addColumn<double>("largest");
        QTest::addColumn<double>("scale");
        QTest::addColumn<double>("scaleBits");
        QTest::newRow("0.5") << 0.5 << 1.0 << 5.0;
        QTest::newRow("exactly 1") << 1.0 << 2.0 << 10.0;
        QTest::newRow("7") << 7.0 << 10.0 << 100.0;
        QTest::newRow("exactly 100") << 100.0 << 200.0 << 1000.0;
        QTest::newRow("150") << 150.0 << 200.0 << 2000.0;
        QTest::newRow("300000") << 300000.0 << 500000.0 << 1.0; // 8x is off the table: bits top stays
        QTest::newRow("600000") << 600000.0 << 1000000.0 << 1.0;
        // Both the value and its eightfold lie past the last top, so both scales keep the 1 they
        // started with.
        QTest::newRow("2000000") << 2000000.0 << 1.0 << 1.0;
    }
    void profileScaleTops()
    {
        QFETCH(double, largest);
        TProfileData history(229, true, false);
        history.AddSample(largest, 0);
        double s[4];
        history.GetScales(s[0], s[1], s[2], s[3]);
        QTEST(s[0], "scale");
        QTEST(s[1], "scaleBits");
        QCOMPARE(s[2], 1.0); // a series not in use is not rescaled
    }

    void profileUseAndClear()
    {
        TProfileData history(10, true, true);
        history.AddSample(100, 50);
        double inMax, inAvg, outMax, outAvg;
        history.GetStats(inMax, inAvg, outMax, outAvg);
        // One sample of 100 in a window of ten gives 100 / 10 = 10.
        QCOMPARE(inAvg, 10.0);
        // Turning a series off fills it with zeros at once, while the one still in use keeps its
        // samples.
        history.SetUsed(false, true);
        QCOMPARE(history.InData(), std::vector<double>(10, 0.0));
        QCOMPARE(history.OutData().back(), 50.0);
        history.GetStats(inMax, inAvg, outMax, outAvg);
        QCOMPARE(inMax, 0.0);
        // Repeating the same setting must not wipe the series in use.
        history.SetUsed(false, true);
        QCOMPARE(history.OutData().back(), 50.0);
        history.ClearHistory();
        history.GetStats(inMax, inAvg, outMax, outAvg);
        QCOMPARE(outMax, 0.0);
        double s[4];
        history.GetScales(s[0], s[1], s[2], s[3]);
        // 200 is the first top above 100, and 100 the first above 50. ClearHistory empties the
        // figures but doesn't work out the scales again.
        QCOMPARE(s[0], 200.0); // scale tops stay until the next sample
        QCOMPARE(s[2], 100.0);
    }

    // Against the real agent.
    void testOidAgainstSnmpd_data()
    {
        QTest::addColumn<QString>("oid");
        QTest::addColumn<QString>("community");
        QTest::addColumn<QString>("pattern");
        // Patterns are anchored at both ends so that nothing may surround the line. The dots in
        // the OIDs are not escaped and match any character, which is loose but enough here.
        QTest::newRow("counter") << "1.3.6.1.2.1.2.2.1.10.1"
                                 << "public"
                                 << "^OID\\(1.3.6.1.2.1.2.2.1.10.1\\) = \\d+\\(OK\\)$";
        QTest::newRow("up-time") << "1.3.6.1.2.1.1.3.0"
                                 << "public"
                                 << "^OID\\(1.3.6.1.2.1.1.3.0\\) = \\d+\\(OK\\)$";
        // The request succeeds and the value is shown; the Russian note at the end says that it is
        // not an integer.
        QTest::newRow("text") << "1.3.6.1.2.1.1.1.0"
                              << "public"
                              << "^OID\\(1.3.6.1.2.1.1.1.0\\) = .+ \\(Не является целым числом\\)$";
        // Without the closing .0 this names the object and not its instance, and a GET needs the
        // instance.
        QTest::newRow("default up-time OID") << "1.3.6.1.2.1.1.3"
                                             << "public"
                                             << "^SNMPGet Error OID = 1.3.6.1.2.1.1.3$";
        // The line is the same as for an OID that can't be read, so the message doesn't tell a
        // wrong community from a missing value.
        QTest::newRow("wrong community") << "1.3.6.1.2.1.1.3.0"
                                         << "secret"
                                         << "^SNMPGet Error OID = 1.3.6.1.2.1.1.3.0$";
        // Symbolic names are not looked up; only numeric OIDs work.
        QTest::newRow("not an OID") << "ifInOctets.1"
                                    << "public"
                                    << "^SNMPGet Error OID = ifInOctets.1$";
    }
    void testOidAgainstSnmpd()
    {
        needSnmpd();
        QFETCH(QString, oid);
        QFETCH(QString, community);
        QFETCH(QString, pattern);
        const QString line = TestOid(oid, m_snmpd.Agent(community));
        QVERIFY2(QRegularExpression(pattern).match(line).hasMatch(), qPrintable(line));
    }

    void silentAgentFailsWithinTimeOut()
    {
        // A port picked as free, with no agent started on it. Both calls must come back by
        // themselves, one with its error line and the other with the table still empty.
        const SnmpAgent silent{QStringLiteral("127.0.0.1"), freeUdpPort(), QStringLiteral("public")};
        QCOMPARE(TestOid(QStringLiteral("1.3.6.1.2.1.1.3.0"), silent),
                 QStringLiteral("SNMPGet Error OID = 1.3.6.1.2.1.1.3.0"));
        STableVector table;
        WalkColumn(IfIndexColumn, silent, table);
        QVERIFY(table.empty());
    }

    void testReport()
    {
        needSnmpd();
        const SnmpAgent agent = m_snmpd.Agent();
        // Empty OIDs are skipped without a line of their own, so three of them give an empty
        // report.
        QCOMPARE(TestReport({}, {}, {}, agent), QString());
        const QString onlyOut = TestReport({}, QStringLiteral("1.3.6.1.2.1.2.2.1.16.1"), {}, agent);
        // The line break belongs to the outgoing line and is there even when no incoming line
        // comes before it.
        QVERIFY2(onlyOut.startsWith(QStringLiteral("\nOID(1.3.6.1.2.1.2.2.1.16.1) = ")), qPrintable(onlyOut));
        const QStringList lines =
            TestReport(QStringLiteral("1.3.6.1.2.1.2.2.1.10.1"), QStringLiteral("1.3.6.1.2.1.2.2.1.16.1"),
                       QStringLiteral("1.3.6.1.2.1.1.3.0"), agent)
                .split(QLatin1Char('\n'));
        // With all three OIDs the report has exactly three lines, so it neither starts nor ends
        // with an empty one.
        QCOMPARE(lines.size(), 3);
        for (const QString &line : lines)
            QVERIFY2(line.endsWith(QStringLiteral("(OK)")), qPrintable(line));
    }

    void walkAndInterfacesOfSnmpd()
    {
        needSnmpd();
        const SnmpAgent agent = m_snmpd.Agent();
        STableVector table;
        WalkColumn(IfIndexColumn, agent, table);
        // The agent's own interface count is the reference, so the test holds on a machine with
        // any number of interfaces.
        QCOMPARE(int(table.size()), GetSnmpInteger(QStringLiteral("1.3.6.1.2.1.2.1.0"), agent)); // ifNumber
        for (const TTableEntry &entry : table)
            QCOMPARE(entry.EntryOid, QStringLiteral("1.3.6.1.2.1.2.2.1.1.") + entry.EntryValue);

        QStringList failures;
        // Values that can't be read are passed to the callback and the listing goes on; a healthy
        // agent must cause no such call.
        const std::vector<SIfaceInfo> interfaces = ListInterfaces(agent, [&](const QString &t) { failures << t; });
        QCOMPARE(failures, QStringList());
        const auto lo =
            std::find_if(interfaces.begin(), interfaces.end(), [](const SIfaceInfo &i) { return i.IfName == u"lo"; });
        QVERIFY(lo != interfaces.end());
        QVERIFY(lo->IfUp);
        // A counter is shown while it fits the signed 32-bit range; the loopback's counters of a
        // machine up for a while may have passed it.
        TSnmpClient client(agent);
        for (const auto &[shown, oid] : {std::pair{lo->IfInOctets, IncomingOidOf(lo->IfIndex)},
                                         std::pair{lo->IfOutOctets, OutgoingOidOf(lo->IfIndex)}}) {
            const SnmpReply reply = client.Get(oid);
            QVERIFY(reply.Ok() && !reply.Bindings.empty());
            // Read as 64 bits, so a counter above the signed 32-bit limit is compared correctly
            // instead of failing to convert.
            const bool fits = reply.Bindings.front().Value.toLongLong() <= std::numeric_limits<qint32>::max();
            QVERIFY2(fits ? IsDigits(shown) : shown == u"?", qPrintable(shown));
        }
    }

    void getSnmpIntegerErrors()
    {
        needSnmpd();
        const SnmpAgent agent = m_snmpd.Agent();
        QCOMPARE(GetSnmpInteger(QStringLiteral("1.3.6.1.2.1.2.2.1.7.1"), agent), 1);
        // Turns the exception into its text so that messages can be compared; an empty string
        // means that nothing was thrown.
        const auto failure = [&](const QString &oid) {
            try {
                GetSnmpInteger(oid, agent);
            } catch (const SnmpError &e) {
                return QString::fromUtf8(e.what());
            }
            return QString();
        };
        QCOMPARE(failure(QStringLiteral("1.3.6.1.2.1.99.0")),
                 QStringLiteral("Не могу получить значение 1.3.6.1.2.1.99.0"));
        // The message quotes the system description, which differs between machines, so only its
        // beginning and end are checked.
        const QString notInteger = failure(QStringLiteral("1.3.6.1.2.1.1.1.0"));
        QVERIFY2(notInteger.startsWith(QStringLiteral("Значение 1.3.6.1.2.1.1.1.0 = ")) &&
                     notInteger.endsWith(QStringLiteral(" , не целое число")),
                 qPrintable(notInteger));
    }

    // Answers no real agent gives on demand.
    void walkEnds_data()
    {
        QTest::addColumn<QString>("afterLast"); // what the agent answers after interface 2
        QTest::newRow("repeats the last OID") << "1.3.6.1.2.1.2.2.1.1.2";
        // As plain text this OID begins with that of the walked column, since .10 starts with .1.
        // The walk has to compare whole numbers between the dots to see that it has left.
        QTest::newRow("jumps to a column whose number starts the same") << "1.3.6.1.2.1.2.2.1.10.1";
        QTest::newRow("leaves the table") << "1.3.6.1.2.1.4.1.0";
    }
    void walkEnds()
    {
        QFETCH(QString, afterLast);
        // The script follows the walk: the column itself leads to interface 1, that to interface
        // 2, and anything else to the answer under test.
        FakeAgent agent([&](const FakeRequest &request) {
            FakeResponse response;
            const QString asked = request.Oids.value(0);
            if (asked == IfIndexColumn)
                response.Vars << counterVar(QStringLiteral("1.3.6.1.2.1.2.2.1.1.1"), 1, ASN_INTEGER);
            else if (asked == u"1.3.6.1.2.1.2.2.1.1.1")
                response.Vars << counterVar(QStringLiteral("1.3.6.1.2.1.2.2.1.1.2"), 2, ASN_INTEGER);
            else
                response.Vars << counterVar(afterLast, 7, ASN_INTEGER);
            return response;
        });
        STableVector table;
        WalkColumn(IfIndexColumn, agent.Agent(), table);
        QCOMPARE(int(table.size()), 2);
        QCOMPARE(table[1].EntryOid, QStringLiteral("1.3.6.1.2.1.2.2.1.1.2"));
        // Three requests for two entries: the walk stops at the first answer that doesn't lead on,
        // without asking again.
        QCOMPARE(agent.Requests(), 3);
    }

    void walkOfAnEndlessTableIsBounded()
    {
        FakeAgent agent([](const FakeRequest &request) {
            FakeResponse response;
            // Each answer lies below the OID asked for, so it is new, comes later in order and
            // stays inside the column. None of the usual ends applies, and only the limit on
            // entries can stop the walk.
            response.Vars << counterVar(request.Oids.value(0) + QStringLiteral(".1"), 1, ASN_INTEGER);
            return response;
        });
        STableVector table;
        WalkColumn(QStringLiteral("1.3.6.1.2.1.2.2.1.1"), agent.Agent(), table);
        QVERIFY(table.size() <= size_t(MaxWalkEntries));
    }

    void interfaceListOfOddAgent()
    {
        // Interface 3: counters reported as signed -1 and as text; no description for it.
        FakeAgent agent([](const FakeRequest &request) {
            FakeResponse response;
            const QString asked = request.Oids.value(0);
            // The walk arrives as GETNEXT and the single values as GET, so the command decides
            // which part of the script answers. The second step of the walk leads out of the table
            // and leaves interface 3 as the only one.
            if (request.Command == SNMP_MSG_GETNEXT) {
                if (asked == IfIndexColumn)
                    response.Vars << counterVar(QStringLiteral("1.3.6.1.2.1.2.2.1.1.3"), 3, ASN_INTEGER);
                else
                    response.Vars << counterVar(QStringLiteral("1.3.6.1.2.1.3.1.0"), 0, ASN_INTEGER);
            } else if (asked == u"1.3.6.1.2.1.2.2.1.7.3") {
                response.Vars << counterVar(asked, 2, ASN_INTEGER);
            } else if (asked == u"1.3.6.1.2.1.2.2.1.10.3") {
                response.Vars << FakeVar{asked, ASN_INTEGER, {}, -1};
            } else if (asked == u"1.3.6.1.2.1.2.2.1.16.3") {
                response.Vars << textVar(asked, "many");
            } else {
                // The way an SNMPv1 agent refuses an unknown OID: an error status, the position of
                // the binding at fault, and that binding sent back with a null value.
                response.ErrorStatus = SNMP_ERR_NOSUCHNAME;
                response.ErrorIndex = 1;
                response.Vars << FakeVar{asked, ASN_NULL, {}, 0};
            }
            return response;
        });
        QStringList failures;
        const std::vector<SIfaceInfo> list = ListInterfaces(agent.Agent(), [&](const QString &t) { failures << t; });
        // Only the description that was refused is reported. The counter sent as text did arrive,
        // so it becomes "?" without a message.
        QCOMPARE(failures, QStringList{QStringLiteral("Не могу получить значение 1.3.6.1.2.1.2.2.1.2.3")});
        QCOMPARE(int(list.size()), 1);
        QCOMPARE(list[0].IfIndex, 3);
        QCOMPARE(list[0].IfName, QStringLiteral("?"));
        QVERIFY(!list[0].IfUp);
        // The signed -1 is shown as the unsigned value with the same bits.
        QCOMPARE(list[0].IfInOctets, QStringLiteral("4294967295"));
        QCOMPARE(list[0].IfOutOctets, QStringLiteral("?"));
    }

    void interfaceStatusNotInteger()
    {
        FakeAgent agent([](const FakeRequest &request) {
            FakeResponse response;
            const QString asked = request.Oids.value(0);
            if (request.Command == SNMP_MSG_GETNEXT)
                response.Vars << counterVar(asked == IfIndexColumn ? QStringLiteral("1.3.6.1.2.1.2.2.1.1.1")
                                                                   : QStringLiteral("1.3.6.2"),
                                            1, ASN_INTEGER);
            else
                response.Vars << textVar(asked, "up");
            return response;
        });
        // A status that isn't a number ends the listing with an exception, whereas a missing
        // description or an odd counter only costs its own field.
        QVERIFY_THROWS_EXCEPTION(SnmpError, ListInterfaces(agent.Agent(), [](const QString &) {}));
    }

    // The error box names the agent's odd index in the user's language.
    void interfaceIndexNotInteger()
    {
        QTemporaryDir dir;
        // Kept in a named variable, so that the message text is in force until the end of the
        // test.
        const MessageLanguage language(dir.path(), "Msg608=Index '%1' is no number\r\n");
        FakeAgent agent([](const FakeRequest &request) {
            FakeResponse response;
            if (request.Oids.value(0) == IfIndexColumn)
                response.Vars << textVar(QStringLiteral("1.3.6.1.2.1.2.2.1.1.1"), "eth0");
            else
                response.Vars << counterVar(QStringLiteral("1.3.6.2"), 1, ASN_INTEGER);
            return response;
        });
        // Written out instead of using the throw macro because the text of the exception is what
        // matters; QFAIL covers the case that nothing is thrown.
        try {
            ListInterfaces(agent.Agent(), [](const QString &) {});
            QFAIL("no error");
        } catch (const SnmpError &e) {
            QCOMPARE(QString::fromStdString(e.what()), QStringLiteral("Index 'eth0' is no number"));
        }
    }

    void clientValueTexts()
    {
        FakeAgent agent([](const FakeRequest &request) {
            FakeResponse response;
            // The reply holds four bindings though one OID was asked for, which lets one request
            // cover four types of value. Counters and time ticks must come out unsigned, plain
            // integers with their sign.
            response.Vars << counterVar(request.Oids.value(0), 4294967295u, ASN_COUNTER)
                          << counterVar(QStringLiteral("1.3.6.1.9.2"), 4294967295u, ASN_TIMETICKS)
                          << FakeVar{QStringLiteral("1.3.6.1.9.3"), ASN_INTEGER, {}, -5}
                          << textVar(QStringLiteral("1.3.6.1.9.4"), "\xcf\xf0\xe8\xe2\xe5\xf2"); // CP1251
            return response;
        });
        TSnmpClient client(agent.Agent());
        // Asked with a leading dot but looked up without one, and the other way round two lines
        // on: both spellings have to find the same binding.
        const SnmpReply reply = client.Get(QStringLiteral(".1.3.6.1.9.1"));
        QVERIFY(reply.Ok());
        QCOMPARE(reply.Value(QStringLiteral("1.3.6.1.9.1")), QStringLiteral("4294967295"));
        QCOMPARE(reply.Value(QStringLiteral(".1.3.6.1.9.2")), QStringLiteral("4294967295"));
        QCOMPARE(reply.Value(QStringLiteral("1.3.6.1.9.3")), QStringLiteral("-5"));
        QCOMPARE(reply.Value(QStringLiteral("1.3.6.1.9.4")), QStringLiteral("Привет"));
        // An OID that isn't in the reply gives an empty string, not an error.
        QCOMPARE(reply.Value(QStringLiteral("1.3.6.1.9.5")), QString());
    }

    // Inside means strictly below the column, compared number by number: column 10 is not part of
    // column 1, and the column isn't inside itself. Text that isn't a numeric OID is never inside.
    void oidSubtree_data()
    {
        QTest::addColumn<QString>("oid");
        QTest::addColumn<bool>("inside");
        QTest::newRow("cell") << "1.3.6.1.2.1.2.2.1.1.4" << true;
        QTest::newRow("leading dot") << ".1.3.6.1.2.1.2.2.1.1.4" << true;
        QTest::newRow("longer column number") << "1.3.6.1.2.1.2.2.1.10.1" << false;
        QTest::newRow("the column itself") << "1.3.6.1.2.1.2.2.1.1" << false;
        QTest::newRow("garbage") << "1.3.x" << false;
    }
    void oidSubtree()
    {
        QFETCH(QString, oid);
        QTEST(OidInSubtree(oid, IfIndexColumn), "inside");
    }
};

QTEST_GUILESS_MAIN(TestSnmp)
#include "test_snmp.moc"
