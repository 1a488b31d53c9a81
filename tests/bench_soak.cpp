// Soak: the real modem session for many exchanges against the simulator, watching memory.
//
// The simulator runs as a process of its own, so only this process's memory is measured.
// The exchanges rotate through the status poll and the commands whose answers the pages
// parse (line statistics, bit table, IP accounting), each answer through its parser.
// Then as many syslog datagrams from 127.0.0.1 go through the real receiver at a steady rate,
// and as many SNMP polls (the traffic poll's request) go to a local snmpd when it is installed.
// Printed for each: resident memory at the start, after 1,000 and at the end, and the CPU
// time of this process per exchange or datagram (the sender of the datagrams included).
//
// Last, a tour of the whole program with every feature on (status poll, SNMP each second,
// syslog): every window (terminal, bits per tone, interface list, settings, About) opened and
// closed, then a burst of datagrams, round after round; resident memory after each round.
//
// bench_soak [exchanges, default 10000] [path of modemsim] [tour rounds, default 200]
#include "app/AllWindows.h"
#include "ipacc/IpAccounts.h"
#include "log/LogFiles.h"
#include "modem/Ar7Shell.h"
#include "modem/BitTable.h"
#include "modem/LineStats.h"
#include "modem/ModemSession.h"
#include "platform/FreedMemory.h"
#include "settings/Settings.h"
#include "support/RecordingHost.h"
#include "support/SimProcess.h"
#include "support/SnmpSupport.h"
#include "syslog/SyslogReceiver.h"
#include "terminal/TerminalWidget.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QUdpSocket>
#include <cstdio>
#include <functional>
#include <sys/resource.h>

namespace {

// A figure of /proc/self/status in KiB: VmRSS, RssAnon (the heap and stacks, not the mapped
// files and the X server's shared images).
long statusKiB(const char *key)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray prefix = QByteArray(key) + ':';
    for (const QByteArray &line : status.readAll().split('\n'))
        if (line.startsWith(prefix))
            return line.mid(prefix.size()).trimmed().split(' ').first().toLong();
    return -1;
}

long residentKiB()
{
    return statusKiB("VmRSS");
}

double cpuSeconds()
{
    rusage usage{};
    ::getrusage(RUSAGE_SELF, &usage);
    const auto seconds = [](const timeval &t) { return double(t.tv_sec) + double(t.tv_usec) / 1e6; };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

void printFigures(const char *what, int count, int failed, long startKiB, long after1000KiB, double cpu)
{
    const long endKiB = residentKiB();
    std::printf("%d %s, %d failed\n", count, what, failed);
    std::printf("  RSS start %ld KiB, after 1000 %ld KiB, end %ld KiB; growth 1000 -> end %ld KiB\n", startKiB,
                after1000KiB, endKiB, endKiB - after1000KiB);
    std::printf("  CPU %.1f us each (this process)\n", cpu / count * 1e6);
}

// Runs step(0) .. step(count - 1) and prints memory and CPU time; false when a step failed.
bool soak(const char *what, int count, const std::function<bool(int)> &step)
{
    const long startKiB = residentKiB();
    long after1000KiB = 0;
    const double startCpu = cpuSeconds();
    int failed = 0;
    for (int n = 0; n < count; ++n) {
        if (!step(n))
            ++failed;
        if (n + 1 == 1000)
            after1000KiB = residentKiB();
    }
    printFigures(what, count, failed, startKiB, after1000KiB, cpuSeconds() - startCpu);
    return failed == 0;
}

// Counts the lines the receiver hands on.
struct CountingView {
    int count = 0;
    explicit CountingView(const TSyslogReceiver &receiver)
    {
        QObject::connect(&receiver, &TSyslogReceiver::LinesReceived,
                         [this](const QStringList &lines) { count += int(lines.size()); });
    }
};

QByteArray syslogPayload(int n)
{
    return "<30>Jan  1 00:01:16 pppd[412]: local  IP address 93.180.12." + QByteArray::number(n % 256);
}

// count datagrams to the port, DatagramsPerTick every TickMs, the event loop running between
// the ticks; returns when the view has shown them all, or 5 s after the last one was sent.
bool sendAtRate(quint16 port, const CountingView &view, int count)
{
    constexpr int TickMs = 10, DatagramsPerTick = 10; // 1,000 datagrams a second
    QUdpSocket sender;
    const int before = view.count;
    int sent = 0;
    bool sendFailed = false;
    QEventLoop loop;
    QTimer ticks;
    QTimer::singleShot(count / DatagramsPerTick * TickMs + 5000, &loop, &QEventLoop::quit);
    QObject::connect(&ticks, &QTimer::timeout, [&] {
        for (int i = 0; i < DatagramsPerTick && sent < count; ++i, ++sent) {
            const QByteArray payload = syslogPayload(sent);
            sendFailed |= sender.writeDatagram(payload, QHostAddress::LocalHost, port) != payload.size();
        }
        if (view.count - before >= count)
            loop.quit();
    });
    ticks.start(TickMs);
    loop.exec();
    return !sendFailed && view.count - before == count;
}

// One exchange of the rotation; false when the modem did not answer.
bool exchange(TModemSession &session, int n, TBitTable &bits, TIpAccounts &accounts)
{
    switch (n % 4) {
    case 0:
        session.PollStatus();
        return session.LoggedIn();
    case 1:
        if (!session.RunCommand(Ar7Shell::LineStats, false))
            return false;
        return ParseLineStats(session.StrippedAnswer()).Tokens[SLineStats::DsRate] != QLatin1String("?");
    case 2:
        if (!session.RunCommand(Ar7Shell::BitTable, false))
            return false;
        bits.ParseBitTable(session.StrippedAnswer());
        return bits.MeasureBitTable();
    default:
        return ReadIpAccounts(session, accounts);
    }
}

bool exchangesSoak(int exchanges)
{
    RecordingHost host;
    TModemSession session(host);
    session.Login();
    if (!session.LoggedIn()) {
        std::fprintf(stderr, "the session did not log in\n");
        return false;
    }
    TBitTable bits;
    TIpAccounts accounts;
    return soak("exchanges (status poll, line statistics, bit table, IP accounting in turn)", exchanges, [&](int n) {
        host.logs.clear(); // the log page's memory is not the session's
        return exchange(session, n, bits, accounts);
    });
}

bool syslogSoak(int datagrams)
{
    Config.SyslogDPort = 0; // any free port
    TSyslogReceiver receiver;
    receiver.StartSyslog();
    if (!receiver.Listening())
        return false;
    CountingView view(receiver); // the datagrams' lines only
    const long startKiB = residentKiB();
    const double startCpu = cpuSeconds();
    const bool firstShown = sendAtRate(receiver.LocalPort(), view, 1000);
    const long after1000KiB = residentKiB();
    const bool restShown = sendAtRate(receiver.LocalPort(), view, datagrams - 1000);
    printFigures("syslog datagrams, 1,000 a second", datagrams, datagrams - view.count, startKiB, after1000KiB,
                 cpuSeconds() - startCpu);
    return firstShown && restShown;
}

bool snmpSoak(const LocalSnmpd &snmpd, int polls)
{
    TSnmpClient client(snmpd.Agent());
    client.PrepareGet({QStringLiteral("1.3.6.1.2.1.2.2.1.10.1"), QStringLiteral("1.3.6.1.2.1.2.2.1.16.1"),
                       QStringLiteral("1.3.6.1.2.1.1.3.0")});
    return soak("SNMP polls (two counters and up-time, local snmpd)", polls,
                [&](int) { return client.SendPrepared().Ok(); });
}

// Shows a modal window through open() and closes it as its title bar's button does, once ready()
// holds or after 10 s; false when it did not become ready.
bool openAndClose(
    QDialog &window, const std::function<void()> &open, const std::function<bool()> &ready = [] { return true; })
{
    bool wasReady = false;
    QElapsedTimer shown;
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, [&] {
        if (!window.isVisible())
            return;
        if (!shown.isValid())
            shown.start();
        wasReady = ready();
        if (wasReady || shown.elapsed() > 10000)
            window.close();
    });
    watch.start(10);
    open();
    return wasReady;
}

// count datagrams as fast as they go, then the events until the receiver has been quiet for a
// while (what the kernel dropped is reported, not shown).
void burst(quint16 port, const CountingView &view, int count)
{
    QUdpSocket sender;
    for (int n = 0; n < count; ++n) {
        const QByteArray payload = syslogPayload(n);
        sender.writeDatagram(payload, QHostAddress::LocalHost, port);
    }
    QElapsedTimer waited;
    waited.start();
    int seen = -1;
    while (seen != view.count && waited.elapsed() < 30000) {
        seen = view.count;
        QTest::qWait(500);
    }
}

// The program with every feature on, its windows opened and closed round after round, a syslog
// burst every tenth round; false when the terminal did not show the modem's prompt every time.
bool windowTour(int rounds, int snmpPort)
{
    constexpr int BurstDatagrams = 20000, BurstEvery = 10, PrintEvery = 20;
    Config.AutoTelnet = true;
    Config.StartupPause = 0;
    Config.QueryTime = 5;
    Config.SyslogDON = Config.SyslogDShow = Config.SyslogDFile = true;
    Config.SyslogDPort = 0; // any free port
    Config.SNMPEnabled = Config.SNMPShow = true;
    Config.SNMPTimer = 1;
    Config.SNMPPort = snmpPort;
    TarmonForms forms;
    TTarmonForm &mainForm = forms.mainForm;
    mainForm.show();
    mainForm.StartUp();
    CountingView view(mainForm.Controller().Syslog());
    const std::vector<SIfaceInfo> interfaces{
        {1, QStringLiteral("lo"), true, QStringLiteral("1"), QStringLiteral("2")},
        {2, QStringLiteral("eth0"), true, QStringLiteral("3"), QStringLiteral("4")},
        {3, QStringLiteral("ppp0"), false, {}, {}}};
    TTelnetForm &terminal = forms.TelnetForm();
    const auto prompt = [&terminal] { return terminal.TnEmulVT->Screen().ScreenText().endsWith(QLatin1Char('#')); };
    long firstKiB = 0, largestKiB = 0;
    int noPrompt = 0;
    std::printf("window tour: %d rounds of terminal, bits per tone, interface list, settings and About; "
                "a burst of %d syslog datagrams every %d rounds\n",
                rounds, BurstDatagrams, BurstEvery);
    for (int round = 1; round <= rounds; ++round) {
        noPrompt += !openAndClose(
            terminal, [&] { mainForm.TelnetClientButtonClick(); }, prompt);
        openAndClose(forms.BitsBinForm(), [&] { forms.BitsBinForm().exec(); });
        openAndClose(forms.SelectIfaceForm(), [&] {
            forms.SelectIfaceForm().SetInterfaces(interfaces);
            forms.SelectIfaceForm().exec();
        });
        openAndClose(forms.SettingsForm(), [&] { mainForm.SettingsButtonClick(); });
        openAndClose(forms.AboutForm(), [&] { mainForm.AboutButtonClick(); });
        if (round % BurstEvery == 1)
            burst(mainForm.Controller().Syslog().LocalPort(), view, BurstDatagrams);
        const long kiB = residentKiB();
        firstKiB = round == 1 ? kiB : firstKiB;
        largestKiB = std::max(largestKiB, kiB);
        if (round == 1 || round % PrintEvery == 0 || round == rounds)
            std::printf("  round %3d: RSS %ld KiB, %+ld KiB over round 1; anonymous %ld KiB\n", round, kiB,
                        kiB - firstKiB, statusKiB("RssAnon"));
    }
    std::printf("  largest RSS %ld KiB, %+ld KiB over round 1 (goal: below +1024); %d syslog lines shown; "
                "%d terminal openings without the prompt\n",
                largestKiB, largestKiB - firstKiB, view.count, noPrompt);
    return noPrompt == 0;
}

} // namespace

int main(int argc, char *argv[])
{
    ReturnFreedMemoryPromptly(); // as the program does
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    const int exchanges = args.size() > 1 ? std::max(1000, args.at(1).toInt()) : 10000;
    const QString simPath =
        args.size() > 2 ? args.at(2) : app.applicationDirPath() + QStringLiteral("/../tools/modemsim/modemsim");
    const int rounds = args.size() > 3 ? std::max(1, args.at(3).toInt()) : 200;
    SimProcess sim(simPath);
    if (sim.port() == 0) {
        std::fprintf(stderr, "cannot start the simulator %s\n", qPrintable(simPath));
        return 1;
    }
    QTemporaryDir home; // the program writes its settings and logs; never into the user's files
    SetConfigPath(home.filePath(QStringLiteral("Tarmon.ini")));
    SetLogFolder(home.path() + QLatin1Char('/'));
    Config.IP = QStringLiteral("127.0.0.1");
    Config.Port = sim.port();
    Config.Login = QStringLiteral("root");
    Config.Pass = QStringLiteral("admin");
    Config.TelnetTimeOut = 5;

    const bool sessionOk = exchangesSoak(exchanges);
    const bool syslogOk = syslogSoak(exchanges);
    OpenNetSnmp();
    LocalSnmpd snmpd;
    const bool haveSnmpd = snmpd.Start();
    if (!haveSnmpd)
        std::puts("snmpd is not available: no SNMP polls, and none answers the tour's traffic poll");
    const bool snmpOk = !haveSnmpd || snmpSoak(snmpd, exchanges);
    const bool tourOk = windowTour(rounds, haveSnmpd ? snmpd.Port : 9); // nothing answers on 9
    return sessionOk && syslogOk && snmpOk && tourOk ? 0 : 1;
}
