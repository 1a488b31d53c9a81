// The monitor without windows next to the desktop program, both watching the modem simulator
// (one simulator, a session each) with the same settings and a Prometheus endpoint each. After
// the wait: the resident memory of both, their CPU over the last minute, then 1,000 scrapes of the
// headless monitor's /metrics, each over a new connection. The desktop program runs on the
// benchmark's own Xvfb without a window manager.
//
// bench_headless [--minutes M]
#include "settings/Settings.h"
#include "support/FreePort.h"
#include "support/NoDisplay.h"
#include "support/ProcessProbe.h"
#include "support/SimProcess.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QTemporaryDir>
#include <algorithm>
#include <arpa/inet.h>
#include <cstdio>
#include <netinet/in.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

using namespace std::chrono_literals;

namespace {

constexpr int Scrapes = 1000;
constexpr char MetricsRequest[] = "GET /metrics HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n\r\n";

void writeSettings(const QTemporaryDir &home, int simPort, int metricsPort)
{
    writeMonitorSettings(home.path(), simPort,
                         [metricsPort] { Config.MetricsListen = QStringLiteral("127.0.0.1:%1").arg(metricsPort); });
}

// The whole answer of one request on a connection of its own; empty when it failed.
QByteArray httpGet(int port, QByteArrayView request)
{
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    const timeval wait{5, 0}; // a stalled server ends the scrape instead of hanging it
    ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &wait, sizeof wait);
    ::setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &wait, sizeof wait);
    sockaddr_in server{};
    server.sin_family = AF_INET;
    server.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    server.sin_port = htons(quint16(port));
    QByteArray answer;
    if (::connect(fd, reinterpret_cast<sockaddr *>(&server), sizeof server) == 0 &&
        ::send(fd, request.data(), size_t(request.size()), MSG_NOSIGNAL) == request.size()) {
        char buffer[16384];
        ssize_t got = 0;
        while ((got = ::recv(fd, buffer, sizeof buffer, 0)) > 0)
            answer.append(buffer, got);
        if (got < 0)
            answer.clear();
    }
    ::close(fd);
    return answer;
}

// Milliseconds from connecting to the end of a 200 answer to GET /metrics; -1 when it failed.
double scrapeMs(int port)
{
    const SteadyTime start = std::chrono::steady_clock::now();
    const QByteArray answer = httpGet(port, MetricsRequest);
    const SteadyTime end = std::chrono::steady_clock::now();
    const bool ok = answer.startsWith("HTTP/1.") && answer.mid(9, 3) == "200";
    return ok ? millisecondsBetween(start, end) : -1;
}

// Waits, a second at a time, while both run; false when one ended.
bool waitWhileRunning(std::chrono::seconds time, const ChildProcess &a, const ChildProcess &b)
{
    for (std::chrono::seconds waited{0}; waited < time; ++waited) {
        if (!a.isRunning() || !b.isRunning())
            return false;
        std::this_thread::sleep_for(1s);
    }
    return a.isRunning() && b.isRunning();
}

void printScrapes(int port)
{
    std::vector<double> latencies;
    for (int n = 0; n < Scrapes; ++n)
        if (const double ms = scrapeMs(port); ms >= 0)
            latencies.push_back(ms);
    const Spread spread = spreadOf(latencies);
    std::printf("%d scrapes of /metrics (headless): median %.2f ms, worst %.2f ms, %d failed\n", Scrapes, spread.median,
                spread.max, Scrapes - int(latencies.size()));
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    std::setvbuf(stdout, nullptr, _IOLBF, 0); // each figure as it comes, also through a pipe
    QCommandLineParser parser;
    const QCommandLineOption minutesOption(QStringLiteral("minutes"), QStringLiteral("Minutes to wait (10)."),
                                           QStringLiteral("m"), QStringLiteral("10"));
    parser.addOption(minutesOption);
    parser.addHelpOption();
    parser.process(app);
    const std::chrono::minutes minutes(std::clamp(parser.value(minutesOption).toInt(), 1, 120));

    const SimProcess sim(QStringLiteral(MODEMSIM_EXE));
    const XvfbServer x;
    if (sim.port() == 0 || x.display().isEmpty()) {
        std::puts("the modem simulator or Xvfb did not start");
        return 1;
    }
    const int headlessPort = freePort(SOCK_STREAM);
    const QTemporaryDir headlessHome, desktopHome;
    writeSettings(headlessHome, sim.port(), headlessPort);
    writeSettings(desktopHome, sim.port(), 0); // any free port: only the headless one is scraped
    const ChildProcess headless(QStringLiteral(TARMON_EXE),
                                {QStringLiteral("--headless"), QStringLiteral("--home"), headlessHome.path()},
                                withoutDisplay());
    const ChildProcess desktop(QStringLiteral(TARMON_EXE), {QStringLiteral("--home"), desktopHome.path()},
                               x.environment());
    std::printf("desktop program on Xvfb %s (xcb, no window manager); both poll the simulator every %d s; "
                "waiting %lld min\n",
                qPrintable(x.display()), Config.QueryTime, static_cast<long long>(minutes.count()));

    if (!waitWhileRunning(minutes - 1min, headless, desktop)) {
        std::puts("a monitor ended during the wait");
        return 1;
    }
    const std::vector<double> cpu = ratesOver(
        1min, {[&headless] { return cpuSeconds(headless.pid()); }, [&desktop] { return cpuSeconds(desktop.pid()); }});
    const long headlessKiB = residentKiB(headless.pid()), desktopKiB = residentKiB(desktop.pid());
    std::printf("headless: RSS %.1f MB, CPU %.3f %% over the last minute\n", double(headlessKiB) / 1024, cpu[0] * 100);
    std::printf("desktop:  RSS %.1f MB, CPU %.3f %% over the last minute\n", double(desktopKiB) / 1024, cpu[1] * 100);
    std::printf("headless/desktop RSS %.1f %% (goal < 40 %%)\n",
                desktopKiB > 0 ? 100.0 * double(headlessKiB) / double(desktopKiB) : 0.0);
    std::printf("headless monitor logged in to the simulator: %s\n",
                httpGet(headlessPort, MetricsRequest).contains("\ntarmon_modem_reachable 1") ? "yes" : "no");
    printScrapes(headlessPort);
    return 0;
}
