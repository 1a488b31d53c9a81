// Median time of one ExecCommand round trip against the simulator, next to the same command
// and prompt over a plain TCP socket without the telnet layer and worker thread (the floor).
#include "ModemSim.h"
#include "config/Configunit.h"
#include "modem/Modemsession.h"

#include <QCoreApplication>
#include <algorithm>
#include <arpa/inet.h>
#include <chrono>
#include <cstdio>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <string>
#include <sys/socket.h>
#include <unistd.h>
#include <vector>

namespace {

class QuietHost final : public SessionHost {
public:
    void ShowStatus(const StatusLook &) override {}
    void UpdateButtons(const ButtonStates &) override {}
    void AddLog(const QString &) override {}
    void AddLogLines(const QStringList &) override {}
    void OpenSettings() override {}
    void RegisterDynDNS() override {}
    void ShowStatusPage() override {}
    void SetWaitCursor(bool) override {}
    bool RefreshTimerEnabled() const override { return false; }
    void SetRefreshTimerEnabled(bool) override {}
    void SetRefreshInterval(int) override {}
};

using Clock = std::chrono::steady_clock;
constexpr int Rounds = 2000;

double medianMicroseconds(std::vector<double> samples)
{
    std::sort(samples.begin(), samples.end());
    return samples[samples.size() / 2];
}

// Reads until the text ends with the marker.
bool readUntil(int fd, const std::string &marker)
{
    std::string seen;
    char buffer[4096];
    while (seen.size() < marker.size() || seen.compare(seen.size() - marker.size(), marker.size(), marker) != 0) {
        const ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
        if (n <= 0)
            return false;
        seen.append(buffer, std::size_t(n));
    }
    return true;
}

double plainSocket(std::uint16_t port)
{
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(port);
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::connect(fd, reinterpret_cast<sockaddr *>(&addr), sizeof addr);
    const int one = 1;
    ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    readUntil(fd, "login: ");
    ::send(fd, "root\r", 5, 0);
    readUntil(fd, "Password: ");
    ::send(fd, "admin\r", 6, 0);
    readUntil(fd, "# ");
    std::vector<double> samples;
    for (int i = 0; i < Rounds; ++i) {
        const auto start = Clock::now();
        ::send(fd, "echo x\r", 7, 0);
        readUntil(fd, "# ");
        samples.push_back(std::chrono::duration<double, std::micro>(Clock::now() - start).count());
    }
    ::close(fd);
    return medianMicroseconds(samples);
}

double execCommand(std::uint16_t port)
{
    Config.IP = QStringLiteral("127.0.0.1");
    Config.Port = port;
    Config.Login = QStringLiteral("root");
    Config.Pass = QStringLiteral("admin");
    Config.TelnetTimeOut = 5;
    QuietHost host;
    TModemSession session(host);
    session.Login();
    std::vector<double> samples;
    for (int i = 0; i < Rounds; ++i) {
        const auto start = Clock::now();
        session.ExecCommand(QStringLiteral("echo x"), QStringLiteral("#"), false);
        samples.push_back(std::chrono::duration<double, std::micro>(Clock::now() - start).count());
    }
    return medianMicroseconds(samples);
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    modemsim::ModemSim sim;
    if (!sim.start())
        return 1;
    const double floor = plainSocket(sim.port());
    const double exec = execCommand(sim.port());
    std::printf("plain socket  median %.1f us\nExecCommand   median %.1f us\nratio         %.2f\n", floor,
                exec, exec / floor);
    return 0;
}
