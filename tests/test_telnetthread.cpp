/*
 * Drives the telnet worker against a simulated modem and checks how each wait for an answer ends.
 * Open() and the send calls arm a wait with one or two markers; WaitAnswer() then returns 1 or 2
 * for the marker found, or 0 when the wait ended without one, and Answer() holds the text
 * received. One wait can be armed at a time, so a send is followed by its WaitAnswer() before the
 * next. Most tests begin with loggedIn() and inject faults into the simulator, either from its
 * start or after the login.
 */
#include "ModemSim.h"
#include "modem/Ar7Shell.h"
#include "modem/TelnetThread.h"
#include "modem/ToneReading.h"
#include "support/SimSupport.h"

#include <QElapsedTimer>
#include <QtTest>
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

using modemsim::Faults;
using modemsim::ModemSim;

namespace {

// A worker logged in to the simulator's shell.
std::unique_ptr<TTelnetThread> loggedIn(const ModemSim &sim)
{
    // Returns null when the first prompt or the shell prompt does not come, so callers check the
    // pointer before using it.
    auto worker = std::make_unique<TTelnetThread>();
    worker->Open(QStringLiteral("127.0.0.1"), QString::number(sim.port()), QStringLiteral("login"));
    if (worker->WaitAnswer(5000) != 1)
        return nullptr;
    // The marker leaves out the first letter, so it fits the prompt with a capital or a small one.
    worker->SendCommand(QStringLiteral("root"), QStringLiteral("assword"));
    // The result is not checked here: if this prompt is missing, the wait for the shell prompt
    // fails.
    worker->WaitAnswer(5000);
    worker->SendCommand(QStringLiteral("admin"), QStringLiteral("# "));
    if (worker->WaitAnswer(5000) != 1)
        return nullptr;
    return worker;
}

} // namespace

// Lets a test table hold the enum as a column and QFETCH read it back.
Q_DECLARE_METATYPE(modemsim::Driver)

class TestTelnetThread : public QObject {
    Q_OBJECT

private slots:
    void loginNegotiatesAndAnnouncesVT100()
    {
        ModemSim sim;
        QVERIFY(sim.start());
        auto worker = loggedIn(sim);
        QVERIFY(worker);
        QVERIFY(worker->IsConnected());
        // Answer() still holds the text of the last wait in loggedIn(), which is the shell's
        // greeting.
        QVERIFY(worker->Answer().contains(QStringLiteral("BusyBox")));
        QCOMPARE(sim.terminalType(), std::string("VT100"));
        // Exactly the two lines typed: the bytes of the telnet negotiation must not end up in
        // them.
        QCOMPARE(sim.receivedLines(), (std::vector<std::string>{"root", "admin"}));
    }

    void answersInChunks_data()
    {
        QTest::addColumn<int>("chunkSize");
        QTest::addColumn<int>("chunkDelayMs");
        QTest::newRow("whole") << 0 << 0;
        QTest::newRow("one byte") << 1 << 0;
        QTest::newRow("seven bytes, slow") << 7 << 2;
        QTest::newRow("prompt in a chunk of its own") << 2 << 20;
    }
    void answersInChunks()
    {
        QFETCH(int, chunkSize);
        QFETCH(int, chunkDelayMs);
        ModemSim sim;
        QVERIFY(sim.start());
        auto worker = loggedIn(sim);
        QVERIFY(worker);
        // Set after the login, which therefore runs at full speed in each row.
        Faults faults;
        faults.chunkSize = std::size_t(chunkSize);
        faults.chunkDelayMs = chunkDelayMs;
        sim.setFaults(faults);
        QVERIFY(worker->SendCommand(QStringLiteral("uptime"), QStringLiteral("# ")));
        QCOMPARE(worker->WaitAnswer(5000), 1);
        // The echo, the output and the prompt must match to the byte. With chunks of one byte the
        // marker "# " arrives in two pieces, so it can be found only in the text collected so far.
        QCOMPARE(worker->Answer(),
                 QStringLiteral("uptime\r\n 00:12:34 up 1 day,  2:03, load average: 0.00, 0.00, 0.00\r\n# "));
    }

    void markers()
    {
        ModemSim sim;
        QVERIFY(sim.start());
        auto worker = loggedIn(sim);
        QVERIFY(worker);
        // Both markers in the reply: the first wins.
        QVERIFY(worker->SendCommand2(QStringLiteral("echo one two"), QStringLiteral("two"), QStringLiteral("one")));
        QCOMPARE(worker->WaitAnswer(5000), 1);
        QVERIFY(worker->SendCommand2(QStringLiteral("echo one"), QStringLiteral("absent"), QStringLiteral("one")));
        QCOMPARE(worker->WaitAnswer(5000), 2);
        // An empty first marker ends the wait at the first byte; it is never "found".
        QVERIFY(worker->SendCommand(QStringLiteral("echo x"), QString()));
        QCOMPARE(worker->WaitAnswer(5000), 0);
        QTest::qWait(100); // the rest of that answer arrives and is dropped
        // An empty command sends a lone carriage return.
        QVERIFY(worker->SendCommand(QString(), QStringLiteral("#")));
        QCOMPARE(worker->WaitAnswer(5000), 1);
        // The text begins with the echo of the bare return, so nothing of the "echo x" answer has
        // leaked into it.
        QCOMPARE(worker->Answer(), QStringLiteral("\r\n# "));
        QCOMPARE(sim.receivedLines().back(), std::string());
    }

    void sendWhileArmedIsRefused()
    {
        // The delay keeps the first wait armed while the second command is tried. It slows the
        // login as well, which the 5000 ms waits there allow for.
        ModemSim sim(faultsWith([](Faults &f) { f.answerDelayMs = 300; }));
        QVERIFY(sim.start());
        auto worker = loggedIn(sim);
        QVERIFY(worker);
        QVERIFY(worker->SendCommand(QStringLiteral("ps"), QStringLiteral("#")));
        // Refused without touching the wait in progress: the answer checked below is still that of
        // ps.
        QVERIFY(!worker->SendCommand(QStringLiteral("uptime"), QStringLiteral("#")));
        QCOMPARE(worker->WaitAnswer(5000), 1);
        QVERIFY(worker->Answer().startsWith(QStringLiteral("ps\r\n")));
    }

    void latePromptAfterTimeOutIsDropped()
    {
        ModemSim sim;
        QVERIFY(sim.start());
        auto worker = loggedIn(sim);
        QVERIFY(worker);
        Faults faults;
        // The output of ps comes without its prompt, which follows 300 ms late. The wait of 100 ms
        // below has to run out first.
        faults.noPromptAfter = "ps";
        faults.latePromptMs = 300;
        sim.setFaults(faults);
        QVERIFY(worker->SendCommand(QStringLiteral("ps"), QStringLiteral("#")));
        QCOMPARE(worker->WaitAnswer(100), 0);
        QTest::qWait(500); // the late prompt arrives while no wait is armed
        faults.latePromptMs = -1;
        // The next answer is now held back by 200 ms. A wait wrongly ended by the old prompt would
        // return at once, which the check for at least 150 ms catches, with 50 ms to spare.
        faults.answerDelayMs = 200;
        sim.setFaults(faults);
        QElapsedTimer timer;
        timer.start();
        QVERIFY(worker->SendCommand(QStringLiteral("echo hi"), QStringLiteral("#")));
        QCOMPARE(worker->WaitAnswer(5000), 1);
        QVERIFY(timer.elapsed() >= 150);
        // The text starts at this command's own echo, so neither the output of ps nor its late
        // prompt is carried over.
        QCOMPARE(worker->Answer(), QStringLiteral("echo hi\r\nhi\r\n# "));
    }

    // The shell's per-tone commands: 07.x print the files, the first capture and 04.02 none.
    void perToneFiles_data()
    {
        QTest::addColumn<modemsim::Driver>("driver");
        QTest::addColumn<int>("tones");
        QTest::newRow("first capture") << modemsim::Driver::Legacy << 0;
        QTest::newRow("04.02") << modemsim::Driver::R0402 << 0;
        QTest::newRow("07.01, G.dmt") << modemsim::Driver::R0701 << 256;
        QTest::newRow("07.05, ADSL2+") << modemsim::Driver::R0705 << 512;
    }
    void perToneFiles()
    {
        QFETCH(modemsim::Driver, driver);
        QFETCH(int, tones);
        ModemSim sim;
        sim.setDriver(driver);
        QVERIFY(sim.start());
        auto worker = loggedIn(sim);
        QVERIFY(worker);
        // Sends and waits in one call, and returns the text whatever the wait gave; a shell that
        // lacks the file still yields an answer to parse.
        const auto answer = [&worker](const QString &command) {
            worker->SendCommand(command, QStringLiteral("# "));
            worker->WaitAnswer(5000);
            return worker->Answer();
        };
        // C++ does not fix which argument is evaluated first. That does no harm, as each call
        // finishes its wait before the other one sends.
        const ToneReading reading = ParseTones(answer(Ar7Shell::SnrPsds), answer(Ar7Shell::QlnPsds), QString());
        // 0 means that the answer held no tone readings, as with the two drivers that do not print
        // these files.
        QCOMPARE(reading.snrDb.size(), tones);
        QCOMPARE(reading.qlnDbmHz.size(), tones);
    }

    void droppedConnectionEndsTheWait()
    {
        ModemSim sim(faultsWith([](Faults &f) { f.closeMidAnswer = "cat /proc/avalanche/avsar_modem_stats"; }));
        QVERIFY(sim.start());
        auto worker = loggedIn(sim);
        QVERIFY(worker);
        QElapsedTimer timer;
        timer.start();
        QVERIFY(worker->SendCommand(QStringLiteral("cat /proc/avalanche/avsar_modem_stats"), QStringLiteral("#")));
        // The lost connection itself ends the wait: the time checked next is under half of the
        // 10000 ms allowed.
        QCOMPARE(worker->WaitAnswer(10000), 0);
        QVERIFY(timer.elapsed() < 5000);
        QVERIFY(!worker->IsConnected());
        // What arrived before the break is kept and can still be read.
        QVERIFY(worker->Answer().startsWith(QStringLiteral("cat /proc")));
        QVERIFY(!worker->SendCommand(QStringLiteral("ps"), QStringLiteral("#")));
    }

    void refusedConnection()
    {
        // Supplies a port on which nobody listens, so the connection is refused at once and the
        // wait need not run its full 10000 ms.
        ClosedPort closed;
        TTelnetThread worker;
        QElapsedTimer timer;
        timer.start();
        worker.Open(QStringLiteral("127.0.0.1"), QString::number(closed.port()), QStringLiteral("login"));
        QCOMPARE(worker.WaitAnswer(10000), 0);
        QVERIFY(timer.elapsed() < 5000);
        QVERIFY(!worker.IsConnected());
    }

    void closeWhileWaiting()
    {
        ModemSim sim;
        QVERIFY(sim.start());
        auto worker = loggedIn(sim);
        QVERIFY(worker);
        // The marker does not occur in the reply, so no answer can end this wait before Close()
        // does.
        QVERIFY(worker->SendCommand(QStringLiteral("echo x"), QStringLiteral("never")));
        worker->Close();
        QCOMPARE(worker->WaitAnswer(10000), 0);
        QVERIFY(!worker->IsConnected());
    }

    void destruction()
    {
        { // never started: the destructor does not start it
            TTelnetThread worker;
            // Without Open() a send is refused and a wait gives 0.
            QVERIFY(!worker.SendCommand(QStringLiteral("ps"), QStringLiteral("#")));
            QCOMPARE(worker.WaitAnswer(10), 0);
        }
        // A peer that accepts nothing: the worker is still connecting or waiting for "login".
        const int listener = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in addr{};
        // The port stays 0, so the system picks a free one; getsockname() below reads it back for
        // Open().
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        QCOMPARE(::bind(listener, reinterpret_cast<sockaddr *>(&addr), sizeof addr), 0);
        // The system completes a connection without accept(), so a worker can get connected and
        // then wait for a "login" that is never sent. Finished connections stay in the short
        // queue, so a later worker may not get past connecting.
        QCOMPARE(::listen(listener, 1), 0);
        socklen_t len = sizeof addr;
        ::getsockname(listener, reinterpret_cast<sockaddr *>(&addr), &len);
        // The delays catch the worker at different stages, from right after Open() to 20 ms into
        // its work.
        for (int delayMs : {0, 1, 20}) {
            QElapsedTimer timer;
            timer.start();
            {
                TTelnetThread worker;
                worker.Open(QStringLiteral("127.0.0.1"), QString::number(ntohs(addr.sin_port)),
                            QStringLiteral("login"));
                if (delayMs)
                    QThread::msleep(ulong(delayMs));
            }
            // The destructor has to break off the connecting or the wait; nothing from the other
            // side will end it.
            QVERIFY(timer.elapsed() < 2000);
        }
        ::close(listener);
    }
};

QTEST_GUILESS_MAIN(TestTelnetThread)
#include "test_telnetthread.moc"
