// The telnet worker's receive path: libtelnet decoding and marker matching over a real socket.
// A listener on 127.0.0.1 plays the modem: it sends the input, cut into pieces at each zero
// byte, then ends the connection while the session walks through login, password and a command.
#include "FuzzSupport.h"
#include "modem/TelnetThread.h"

#include <cerrno>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

int listener(quint16 &port)
{
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    if (fd < 0 || ::bind(fd, reinterpret_cast<sockaddr *>(&address), length) != 0 || ::listen(fd, 4) != 0 ||
        ::getsockname(fd, reinterpret_cast<sockaddr *>(&address), &length) != 0)
        __builtin_trap();
    port = ntohs(address.sin_port);
    return fd;
}

// libFuzzer's timer signal interrupts blocking calls: they are repeated.
int acceptWithin(int fd, int milliseconds)
{
    pollfd p{fd, POLLIN, 0};
    int ready = 0;
    while ((ready = ::poll(&p, 1, milliseconds)) < 0 && errno == EINTR) {
    }
    int accepted = -1;
    while (ready == 1 && (accepted = ::accept4(fd, nullptr, nullptr, SOCK_CLOEXEC)) < 0 && errno == EINTR) {
    }
    return accepted;
}

void sendAll(int fd, const QByteArray &bytes)
{
    qsizetype done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::send(fd, bytes.constData() + done, size_t(bytes.size() - done), MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return;
        done += n;
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    static quint16 port = 0;
    static const int server = listener(port);
    constexpr int Wait = 3000; // only reached when the worker misses the end of the connection

    TTelnetThread telnet;
    telnet.Open(QStringLiteral("127.0.0.1"), QString::number(port), QStringLiteral("login"));
    const int modem = acceptWithin(server, Wait);
    if (modem < 0)
        __builtin_trap();
    for (const QByteArray &piece : fuzz::Bytes(data, size).split('\0'))
        sendAll(modem, piece);
    ::shutdown(modem, SHUT_WR);

    telnet.WaitAnswer(Wait);
    telnet.SendCommand2(QStringLiteral("root"), QStringLiteral("failed"), QStringLiteral("assword"));
    telnet.WaitAnswer(Wait);
    telnet.SendCommand2(QStringLiteral("secret"), QStringLiteral("BusyBox"), QStringLiteral("assword"));
    if (telnet.WaitAnswer(Wait) == 1) {
        telnet.WaitFurther(QStringLiteral("#"));
        telnet.WaitAnswer(Wait);
    }
    telnet.SendCommand(QStringLiteral("cat /proc/avalanche/avsar_modem_stats"), QStringLiteral("#"));
    telnet.WaitAnswer(Wait);
    telnet.Answer();
    telnet.Close();
    ::close(modem);
    return 0;
}
