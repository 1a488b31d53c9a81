// Soak: the real modem session for many exchanges against the simulator, watching memory.
//
// The simulator runs as a process of its own, so only this process's memory is measured.
// The exchanges rotate through the status poll and the commands whose answers the pages
// parse (line statistics, bit table, IP accounting), each answer through its parser.
// Then as many syslog datagrams from 127.0.0.1 go through the real receiver, and as many
// SNMP polls (the traffic poll's request) go to a local snmpd when it is installed.
// Printed for each: resident memory at the start, after 1,000 and at the end, and the CPU
// time of this process per exchange or datagram.
//
// bench_soak [exchanges, default 10000] [path of modemsim]
#include "ipacc/IpAccounts.h"
#include "line/BitTable.h"
#include "line/LineStats.h"
#include "log/LogFiles.h"
#include "modem/ModemSession.h"
#include "settings/Settings.h"
#include "support/RecordingHost.h"
#include "support/SimProcess.h"
#include "support/SnmpSupport.h"
#include "syslog/SyslogReceiver.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QUdpSocket>
#include <cstdio>
#include <functional>
#include <sys/resource.h>

namespace {

long residentKiB()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n'))
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').first().toLong();
    return -1;
}

double cpuSeconds()
{
    rusage usage{};
    ::getrusage(RUSAGE_SELF, &usage);
    const auto seconds = [](const timeval &t) { return double(t.tv_sec) + double(t.tv_usec) / 1e6; };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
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
    const double cpu = cpuSeconds() - startCpu;
    const long endKiB = residentKiB();
    std::printf("%d %s, %d failed\n", count, what, failed);
    std::printf("  RSS start %ld KiB, after 1000 %ld KiB, end %ld KiB; growth 1000 -> end %ld KiB\n", startKiB,
                after1000KiB, endKiB, endKiB - after1000KiB);
    std::printf("  CPU %.1f us each (this process)\n", cpu / count * 1e6);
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

// One datagram to the receiver, then the events until it has shown it.
bool syslogStep(QUdpSocket &sender, quint16 port, CountingView &view, int n)
{
    const int before = view.count;
    const QByteArray payload =
        "<30>Jan  1 00:01:16 pppd[412]: local  IP address 93.180.12." + QByteArray::number(n % 256);
    if (sender.writeDatagram(payload, QHostAddress::LocalHost, port) != payload.size())
        return false;
    QElapsedTimer waited;
    waited.start();
    while (view.count == before && waited.elapsed() < 2000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    return view.count > before;
}

// One exchange of the rotation; false when the modem did not answer.
bool exchange(TModemSession &session, int n, TBitTable &bits, TIpAccounts &accounts)
{
    switch (n % 4) {
    case 0:
        session.PollStatus();
        return session.LoggedIn();
    case 1:
        if (!session.RunCommand(QStringLiteral("cat /proc/avalanche/avsar_modem_stats"), false))
            return false;
        return ParseLineStats(session.StrippedAnswer()).Tokens[SLineStats::DsRate] != QLatin1String("?");
    case 2:
        if (!session.RunCommand(QStringLiteral("cat /proc/avalanche/avsar_bit_allocation_table"), false))
            return false;
        bits.ParseBitTable(session.StrippedAnswer());
        return bits.MeasureBitTable();
    default:
        return ReadIpAccounts(session, accounts);
    }
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    const int exchanges = args.size() > 1 ? std::max(1000, args.at(1).toInt()) : 10000;
    const QString simPath =
        args.size() > 2 ? args.at(2) : app.applicationDirPath() + QStringLiteral("/../tools/modemsim/modemsim");
    SimProcess sim(simPath);
    if (sim.port() == 0) {
        std::fprintf(stderr, "cannot start the simulator %s\n", qPrintable(simPath));
        return 1;
    }
    QTemporaryDir home; // the session may write its logs; never into the user's files
    SetConfigPath(home.filePath(QStringLiteral("Tarmon.ini")));
    SetLogFolder(home.path() + QLatin1Char('/'));
    Config.IP = QStringLiteral("127.0.0.1");
    Config.Port = sim.port();
    Config.Login = QStringLiteral("root");
    Config.Pass = QStringLiteral("admin");
    Config.TelnetTimeOut = 5;

    RecordingHost host;
    TModemSession session(host);
    session.Login();
    if (!session.LoggedIn()) {
        std::fprintf(stderr, "the session did not log in\n");
        return 1;
    }
    TBitTable bits;
    TIpAccounts accounts;
    const bool sessionOk =
        soak("exchanges (status poll, line statistics, bit table, IP accounting in turn)", exchanges, [&](int n) {
            host.logs.clear(); // the log page's memory is not the session's
            return exchange(session, n, bits, accounts);
        });

    Config.SyslogDPort = 0; // any free port
    TSyslogReceiver receiver;
    CountingView view(receiver);
    receiver.StartSyslog();
    QUdpSocket sender;
    const bool syslogOk = receiver.Listening() && soak("syslog datagrams", exchanges, [&](int n) {
                              return syslogStep(sender, receiver.LocalPort(), view, n);
                          });
    receiver.StopSyslog();

    InitSnmpLibrary();
    LocalSnmpd snmpd;
    bool snmpOk = true;
    if (snmpd.Start()) {
        TSnmpClient client(snmpd.Agent());
        client.PrepareGet({QStringLiteral("1.3.6.1.2.1.2.2.1.10.1"), QStringLiteral("1.3.6.1.2.1.2.2.1.16.1"),
                           QStringLiteral("1.3.6.1.2.1.1.3.0")});
        snmpOk = soak("SNMP polls (two counters and up-time, local snmpd)", exchanges,
                      [&](int) { return client.SendPrepared().Ok(); });
    } else {
        std::puts("snmpd is not available: no SNMP polls");
    }
    return sessionOk && syslogOk && snmpOk ? 0 : 1;
}
