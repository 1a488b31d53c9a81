// How much ExecCommand adds to the network round trip of one shell command.
//
// The simulator runs in a process of its own, so its threads do not share this process's
// scheduling. Every round runs the same command three ways, in a rotating order:
//   raw      a plain TCP socket: send the line, read until the prompt (the floor);
//   one hop  the same socket read by one worker thread that hands the answer back to the
//            calling thread through one wait (the cost of any threaded design);
//   exec     TModemSession::ExecCommand over the telnet worker.
// Reported: the medians of the per-round ratios to raw, the median times, and the CPU time
// and context switches of this process per exchange (the simulator's are not counted).
//
// bench_execcommand [rounds] [path of modemsim]
#include "modem/ModemSession.h"
#include "settings/Settings.h"
#include "support/RecordingHost.h"
#include "support/SimProcess.h"

#include <QCoreApplication>
#include <QProcess>
#include <QRegularExpression>
#include <algorithm>
#include <arpa/inet.h>
#include <array>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <functional>
#include <mutex>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <string>
#include <sys/resource.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
const char *const Command = "ifconfig ppp0";
const char *const Marker = "#"; // what ExecCommand waits for

double median(std::vector<double> samples)
{
    std::sort(samples.begin(), samples.end());
    return samples[samples.size() / 2];
}

// Reads until the text received holds the marker; false when the peer closes.
bool readUntil(int fd, const char *marker)
{
    std::string seen;
    char buffer[4096];
    while (seen.find(marker) == std::string::npos) {
        const ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
        if (n <= 0)
            return false;
        seen.append(buffer, std::size_t(n));
    }
    return true;
}

void sendLine(int fd, const std::string &line)
{
    const std::string text = line + '\r';
    (void)!::send(fd, text.data(), text.size(), MSG_NOSIGNAL);
}

// A plain socket logged in to the shell (the simulator's negotiation is left unanswered).
int loggedInSocket(std::uint16_t port)
{
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(port);
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::connect(fd, reinterpret_cast<sockaddr *>(&addr), sizeof addr) != 0) {
        ::close(fd);
        return -1;
    }
    const int one = 1;
    ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    const bool ok = readUntil(fd, "login") && (sendLine(fd, "root"), readUntil(fd, "assword")) &&
                    (sendLine(fd, "admin"), readUntil(fd, "# "));
    if (!ok) {
        ::close(fd);
        return -1;
    }
    return fd;
}

// The one-hop floor: a thread blocked in recv collects the answer and wakes the caller.
class OneHop final {
public:
    explicit OneHop(int fd) : m_fd(fd), m_reader([this] { read(); }) {}
    ~OneHop()
    {
        ::shutdown(m_fd, SHUT_RDWR);
        m_reader.join();
        ::close(m_fd);
    }
    OneHop(const OneHop &) = delete;
    OneHop &operator=(const OneHop &) = delete;

    bool exchange(const std::string &command)
    {
        {
            std::lock_guard lock(m_lock);
            m_seen.clear();
            m_armed = true;
        }
        sendLine(m_fd, command);
        std::unique_lock lock(m_lock);
        return m_done.wait_for(lock, std::chrono::seconds(5), [this] { return !m_armed; });
    }

private:
    void read()
    {
        char buffer[16384];
        for (;;) {
            const ssize_t n = ::recv(m_fd, buffer, sizeof buffer, 0);
            if (n <= 0)
                return;
            std::lock_guard lock(m_lock);
            if (!m_armed)
                continue;
            m_seen.append(buffer, std::size_t(n));
            if (m_seen.find(Marker) != std::string::npos) {
                m_armed = false;
                m_done.notify_all();
            }
        }
    }

    int m_fd;
    std::mutex m_lock;
    std::condition_variable m_done;
    bool m_armed = false;
    std::string m_seen;
    std::thread m_reader;
};

// Wall time, CPU time and context switches of this process for every exchange of one way.
struct Way {
    const char *name;
    std::function<bool()> exchange;
    std::vector<double> micros;
    double cpuMicros = 0;
    long waits = 0;       // voluntary context switches: a thread went to sleep
    long preemptions = 0; // involuntary ones
};

double cpuMicros(const rusage &usage)
{
    const auto us = [](const timeval &t) { return double(t.tv_sec) * 1e6 + double(t.tv_usec); };
    return us(usage.ru_utime) + us(usage.ru_stime);
}

bool measure(Way &way, bool keep)
{
    rusage before{}, after{};
    ::getrusage(RUSAGE_SELF, &before);
    const auto start = Clock::now();
    const bool ok = way.exchange();
    const auto end = Clock::now();
    ::getrusage(RUSAGE_SELF, &after);
    if (keep) {
        way.micros.push_back(std::chrono::duration<double, std::micro>(end - start).count());
        way.cpuMicros += cpuMicros(after) - cpuMicros(before);
        way.waits += after.ru_nvcsw - before.ru_nvcsw;
        way.preemptions += after.ru_nivcsw - before.ru_nivcsw;
    }
    return ok;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    const int rounds = args.size() > 1 ? std::max(1, args.at(1).toInt()) : 3000;
    const int warmUp = 200;
    const QString simPath =
        args.size() > 2 ? args.at(2) : app.applicationDirPath() + QStringLiteral("/../tools/modemsim/modemsim");
    SimProcess sim(simPath);
    if (sim.port() == 0) {
        std::fprintf(stderr, "cannot start the simulator %s\n", qPrintable(simPath));
        return 1;
    }

    const int rawFd = loggedInSocket(sim.port());
    const int hopFd = loggedInSocket(sim.port());
    if (rawFd < 0 || hopFd < 0) {
        std::fprintf(stderr, "cannot log in to the simulator\n");
        return 1;
    }
    OneHop hop(hopFd);

    Config.IP = QStringLiteral("127.0.0.1");
    Config.Port = sim.port();
    Config.Login = QStringLiteral("root");
    Config.Pass = QStringLiteral("admin");
    Config.TelnetTimeOut = 5;
    Config.QueryTime = 0;
    RecordingHost host;
    TModemSession session(host);
    session.Login();
    if (!session.LoggedIn()) {
        std::fprintf(stderr, "ExecCommand session did not log in\n");
        return 1;
    }

    const QString command = QString::fromLatin1(Command);
    std::array<Way, 3> ways{{
        {"raw", [&] { return sendLine(rawFd, Command), readUntil(rawFd, Marker); }, {}, 0, 0},
        {"one hop", [&] { return hop.exchange(Command); }, {}, 0, 0},
        {"exec", [&] { return session.ExecCommand(command, QString::fromLatin1(Marker), false); }, {}, 0, 0},
    }};
    for (int round = 0; round < warmUp + rounds; ++round)
        for (std::size_t i = 0; i < ways.size(); ++i)
            if (!measure(ways[(std::size_t(round) + i) % ways.size()], round >= warmUp)) {
                std::fprintf(stderr, "exchange failed in round %d\n", round);
                return 1;
            }
    ::close(rawFd);

    std::vector<double> hopRatio, execRatio;
    for (int i = 0; i < rounds; ++i) {
        hopRatio.push_back(ways[1].micros[std::size_t(i)] / ways[0].micros[std::size_t(i)]);
        execRatio.push_back(ways[2].micros[std::size_t(i)] / ways[0].micros[std::size_t(i)]);
    }
    std::printf("%s, %d interleaved rounds, simulator in its own process\n", Command, rounds);
    std::printf("%-8s %10s %13s %10s %16s\n", "way", "median us", "ratio to raw", "cpu us", "switches vol/inv");
    const double ratios[] = {1.0, median(hopRatio), median(execRatio)};
    for (std::size_t i = 0; i < ways.size(); ++i)
        std::printf("%-8s %10.1f %13.2f %10.1f %11.2f/%.2f\n", ways[i].name, median(ways[i].micros), ratios[i],
                    ways[i].cpuMicros / rounds, double(ways[i].waits) / rounds, double(ways[i].preemptions) / rounds);
    return 0;
}
