// The SNMP poll thread against a local snmpd and a scripted agent (also run under ThreadSanitizer).
#include "support/SnmpSupport.h"

#include "snmp/SnmpQueries.h"
#include "snmp/SnmpThread.h"
#include "support/FakeClock.h"

#include <QElapsedTimer>
#include <QLocale>
#include <QtTest>

#include <memory>

// Results crosses from the poll thread to the test's thread as a queued signal, and Qt can copy
// its argument into the event only if the type is known to its meta-type system.
Q_DECLARE_METATYPE(TSnmpResults)

#if defined(__SANITIZE_THREAD__)
// The test starts snmpd (fork and exec) while Qt's helper threads run; the child only execs.
extern "C" const char *__tsan_default_options()
{
    // ThreadSanitizer's runtime calls this hook at start-up for default options; TSAN_OPTIONS in
    // the environment still overrides what it returns.
    return "die_after_fork=0";
}
#endif

namespace {
// ifInOctets and ifOutOctets of interface index 1, then sysUpTime with its instance number .0. The
// .0 matters: defaultUptimeOidReportsTheAgentErrorOnce drops it to provoke an agent error.
const QString InLo = QStringLiteral("1.3.6.1.2.1.2.2.1.10.1");
const QString OutLo = QStringLiteral("1.3.6.1.2.1.2.2.1.16.1");
const QString UptimeInstance = QStringLiteral("1.3.6.1.2.1.1.3.0");

// Collects the hand-overs of a thread on the test's (user-interface) thread.
struct Collector {
    explicit Collector(TSnmpThread *thread)
    {
        // The thread object is also the context of the connection. It lives on the thread that
        // created it, so the lambda runs there from the event loop and Shown needs no lock. The
        // lambda holds this, so a Collector must not be moved or copied while connected.
        QObject::connect(thread, &TSnmpThread::Results, thread, [this](const TSnmpResults &r) { Shown.push_back(r); });
    }
    std::vector<TSnmpResults> Shown;
};

// The counters and up-time of an agent on a local port where none answers.
SnmpTarget localTarget()
{
    // The order is host, port and community, then the in, out and up-time OIDs. needsRestart()
    // builds the same target with one field altered, so its "same" row must repeat these values.
    return {{QStringLiteral("127.0.0.1"), 9, QStringLiteral("public")}, InLo, OutLo, UptimeInstance};
}

// No test calls a start method: polling begins by itself. A Collector is therefore attached
// straight after this call, since the tests take Shown[0] for the first poll.
std::unique_ptr<TSnmpThread> pollThread(const SnmpAgent &agent, const QString &in, const QString &out,
                                        const QString &uptime, int interval = 1000)
{
    return std::make_unique<TSnmpThread>(SnmpTarget{agent, in, out, uptime}, interval);
}
} // namespace

// Tests that call needSnmpd() read a real agent, whose values they can check only for form and
// order. Exact numbers are left to the tests with a FakeAgent, where the script fixes the counters
// and the fake clock fixes the time between polls.
class TestSnmpThread final : public QObject {
    Q_OBJECT

    LocalSnmpd m_snmpd;
    bool m_haveSnmpd = false;
    FakeClock m_clock;

    void needSnmpd()
    {
        if (!m_haveSnmpd)
            QSKIP("snmpd is not installed (./run.sh installs it)");
    }

private slots:
    void initTestCase()
    {
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
        QVERIFY(OpenNetSnmp());
        // Every reading of the boot clock is one second after the last.
        m_clock.setBoot(1000000, 1000);
        // A missing program is no failure and leaves m_haveSnmpd false. A program that is there
        // but does not answer fails the check below, so a broken agent is not taken for an absent
        // one.
        if (LocalSnmpd::Program().isEmpty())
            return;
        m_haveSnmpd = m_snmpd.Start();
        QVERIFY2(m_haveSnmpd, "snmpd is installed but did not answer on loopback");
    }
    void pollsLoopback()
    {
        needSnmpd();
        auto thread = pollThread(m_snmpd.Agent(), InLo, OutLo, UptimeInstance);
        // In, out and up-time make three; the speed is not part of the poll request.
        QCOMPARE(thread->RequestBindings(), 3);
        Collector c(thread.get());
        // Several polls are needed because the first has neither a rate nor the speed.
        QTRY_VERIFY_WITH_TIMEOUT(c.Shown.size() >= 3, 20000);
        // Ending the thread first means that nothing more is appended to Shown, so the reference
        // taken next stays valid.
        thread.reset();
        const TSnmpResults &first = c.Shown[0];
        QVERIFY(IsDigits(first.InText) && IsDigits(first.OutText));
        QCOMPARE(first.LastIn, ReadCounter(first.InText));
        QCOMPARE(first.InRate, 0.0); // the first poll computes no rate
        QCOMPARE(first.AgentErrorStatus, 0L);
        // The interface's speed, asked apart after the first poll, comes with the polls after it.
        const QString speedOid = SpeedOidOf(InLo);
        // The expected speed is asked from the same agent by a separate client, so the test does
        // not depend on what this machine reports for its loopback interface.
        const SnmpReply speed = TSnmpClient(m_snmpd.Agent()).Get(speedOid);
        QVERIFY(speed.Ok() && IsDigits(speed.Value(speedOid)));
        QCOMPARE(c.Shown.back().InSpeedBps, ReadCounter(speed.Value(speedOid)));
        // Both counters belong to interface 1, so the two directions have the same speed.
        QCOMPARE(c.Shown.back().OutSpeedBps, c.Shown.back().InSpeedBps);
        for (size_t i = 1; i < c.Shown.size(); ++i) {
            QVERIFY(ReadCounter(c.Shown[i].UptimeText) > ReadCounter(c.Shown[i - 1].UptimeText));
            // Loopback traffic is not under the test's control, so a lower bound is all that can
            // be checked.
            QVERIFY(c.Shown[i].InRate >= 0);
        }
    }

    void emptyOidIsNotPolled()
    {
        needSnmpd();
        auto thread = pollThread(m_snmpd.Agent(), QString(), OutLo, UptimeInstance);
        QCOMPARE(thread->RequestBindings(), 2);
        Collector c(thread.get());
        QTRY_VERIFY_WITH_TIMEOUT(!c.Shown.empty(), 10000);
        thread.reset();
        QCOMPARE(c.Shown[0].InText, QString());
        // Without an in OID its text is empty, and the counter and the speed stay 0. The out value
        // must still land in its own field and not move up into the free place.
        QCOMPARE(c.Shown[0].LastIn, 0u);
        QCOMPARE(c.Shown[0].InSpeedBps, 0u);
        QVERIFY(IsDigits(c.Shown[0].OutText));
    }

    // snmpd answers the bare sysUpTime OID with noSuchName for the whole request: one log report.
    void defaultUptimeOidReportsTheAgentErrorOnce()
    {
        needSnmpd();
        auto thread = pollThread(m_snmpd.Agent(), InLo, OutLo, QStringLiteral("1.3.6.1.2.1.1.3"));
        Collector c(thread.get());
        QTRY_VERIFY_WITH_TIMEOUT(c.Shown.size() >= 2, 20000);
        thread.reset();
        QCOMPARE(c.Shown[0].AgentErrorStatus, long(SNMP_ERR_NOSUCHNAME));
        QCOMPARE(c.Shown[0].AgentErrorOid, QStringLiteral("1.3.6.1.2.1.1.3"));
        // One bad OID voids the whole reply, so even the valid in counter reads 0 in this poll.
        QCOMPARE(c.Shown[0].LastIn, 0u);
        // The second result carries status 0 although the thread was given the same OIDs; that is
        // what keeps the log to one report.
        QCOMPARE(c.Shown[1].AgentErrorStatus, 0L);
        const QString line = AgentErrorText(c.Shown[0].AgentErrorStatus, c.Shown[0].AgentErrorOid);
        QVERIFY2(line.contains(QStringLiteral("noSuchName")) && line.endsWith(QStringLiteral("OID = 1.3.6.1.2.1.1.3")),
                 qPrintable(line));
    }

    // Each row after "same" alters one value of localTarget() or the interval of 3000. A new host,
    // port or community asks for a restart, while a new interval is taken over by the running
    // thread.
    void needsRestart_data()
    {
        QTest::addColumn<QString>("community");
        QTest::addColumn<QString>("host");
        QTest::addColumn<int>("interval");
        QTest::addColumn<int>("port");
        QTest::addColumn<bool>("restart");
        QTest::addColumn<int>("pollInterval");
        QTest::newRow("same") << "public"
                              << "127.0.0.1" << 3000 << 9 << false << 3000;
        QTest::newRow("interval only") << "public"
                                       << "127.0.0.1" << 5000 << 9 << false << 5000;
        // An interval of 0 is replaced by 1000, so the thread never polls without a pause.
        QTest::newRow("interval 0") << "public"
                                    << "127.0.0.1" << 0 << 9 << false << 1000;
        QTest::newRow("community") << "private"
                                   << "127.0.0.1" << 3000 << 9 << true << 3000;
        QTest::newRow("host") << "public"
                              << "127.0.0.2" << 3000 << 9 << true << 3000;
        QTest::newRow("port") << "public"
                              << "127.0.0.1" << 3000 << 10 << true << 3000;
    }
    void needsRestart()
    {
        QFETCH(QString, community);
        QFETCH(QString, host);
        QFETCH(int, interval);
        QFETCH(int, port);
        TSnmpThread thread(localTarget(), 3000);
        // This call must come before PollInterval() is read, because it also stores the interval:
        // with 5000 it returns false and the thread's 3000 becomes 5000.
        QTEST(thread.NeedsRestart({{host, port, community}, InLo, OutLo, UptimeInstance}, interval), "restart");
        QTEST(thread.PollInterval(), "pollInterval");
    }

    void stopCutsThePauseShort()
    {
        QElapsedTimer timer;
        timer.start();
        {
            // The closing brace destroys the thread long before its interval of 600000 is over.
            // The limit of 60000 below is a tenth of that, so a destructor that sat out the pause
            // would fail.
            TSnmpThread thread(localTarget(), 600000);
            QThread::msleep(50);
        }
        QVERIFY(timer.elapsed() < 60000);
    }

    // The poll thread waits in its hand-over while this thread never runs its events.
    void stopWhileHandOverQueued()
    {
        FakeAgent agent([](const FakeRequest &request) {
            FakeResponse response;
            for (const QString &oid : request.Oids)
                response.Vars << counterVar(oid, 5);
            return response;
        });
        auto thread = pollThread(agent.Agent(), InLo, OutLo, UptimeInstance);
        Collector c(thread.get());
        // Plain sleeps, not QTRY_VERIFY: that macro runs events and would deliver the hand-over
        // that has to stay queued here.
        for (int i = 0; i < 100 && agent.Requests() == 0; ++i)
            QThread::msleep(50);
        QVERIFY(agent.Requests() > 0);
        // Time for the thread to read the reply and enter its hand-over.
        QThread::msleep(200);
        thread.reset();           // must not lock up
        QVERIFY(c.Shown.empty()); // queued hand-overs of a stopping thread show nothing
        // While the first result waits, the thread sends neither the speed request nor a second
        // poll.
        QCOMPARE(agent.Requests(), 1);
    }

    // Counter readings through the thread, one second apart.
    void ratesOfScriptedReadings_data()
    {
        QTest::addColumn<QList<quint32>>("readings"); // 0: the agent leaves the value out
        QTest::addColumn<QList<double>>("rates");
        // Rates are in units of 1024 bytes per second: (11240 - 1000) / 1024 = 10 over one second
        // of the fake clock.
        QTest::newRow("steady") << QList<quint32>{1000, 11240, 21480} << QList<double>{0, 10, 10};
        // 100 is below 4294967000, so the rate is 0 and not the 396 bytes of a 32-bit wrap. The
        // next poll counts from 100 again: (1124 - 100) / 1024 = 1.
        QTest::newRow("wrap counts as no traffic") << QList<quint32>{4294967000u, 100, 1124} << QList<double>{0, 0, 1};
        // The missing value is kept as 0. The poll after it has no earlier reading to compare with
        // and also gives 0; only 3072 - 2048 gives 1.
        QTest::newRow("missing value: two polls of 0")
            << QList<quint32>{1024, 0, 2048, 3072} << QList<double>{0, 0, 0, 1};
    }
    void ratesOfScriptedReadings()
    {
        QFETCH(QList<quint32>, readings);
        QFETCH(QList<double>, rates);
        // The agent answers on a thread of its own, so the counter its script advances is atomic.
        std::atomic<int> poll{0};
        FakeAgent agent([&](const FakeRequest &request) {
            FakeResponse response;
            // The speed request is answered before poll is advanced; otherwise it would use up a
            // reading and shift all later rates.
            if (IsSpeedRequest(request)) {
                response.Vars << counterVar(request.Oids[0], 8000000, ASN_GAUGE);
                return response;
            }
            // Polls beyond the script repeat the last reading, so a late extra poll cannot run
            // past the list.
            const quint32 value = readings.value(std::min(int(poll++), int(readings.size()) - 1));
            if (value != 0)
                response.Vars << counterVar(request.Oids.value(0), value);
            // The out OID is empty in this test, so the request holds just the in counter and, at
            // index 1, the up-time.
            response.Vars << counterVar(request.Oids.value(1), 77, ASN_TIMETICKS);
            return response;
        });
        auto thread = pollThread(agent.Agent(), InLo, QString(), UptimeInstance);
        Collector c(thread.get());
        QTRY_VERIFY_WITH_TIMEOUT(c.Shown.size() >= size_t(readings.size()), 20000);
        thread.reset();
        for (qsizetype i = 0; i < rates.size(); ++i) {
            QCOMPARE(c.Shown[size_t(i)].InRate, rates[i]);
            QCOMPARE(c.Shown[size_t(i)].LastIn, readings[i]);
        }
        QCOMPARE(c.Shown[0].UptimeText, QStringLiteral("77"));
        QCOMPARE(c.Shown.back().InSpeedBps, 8000000u);
    }
};

QTEST_GUILESS_MAIN(TestSnmpThread)
#include "test_snmpthread.moc"
