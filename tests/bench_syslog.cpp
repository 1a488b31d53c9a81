// Syslog intake: how many loopback datagrams reach the page, sent as fast as possible (10,000),
// and sent at 5,000 per second while the user-interface thread is blocked for 1 s. Then bursts
// of 20,000 and 50,000 as fast as possible, each taken once by the receiver and once by a plain
// recvfrom loop with the same receive buffer, and the loss the receiver reported against the
// true loss. Usage: bench_syslog [receive buffer bytes], by default the receiver's.
#include "i18n/Translator.h"
#include "log/LogFiles.h"
#include "settings/Settings.h"
#include "syslog/SyslogPage.h"
#include "widgets/MemoLog.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTimer>
#include <arpa/inet.h>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <thread>
#include <unistd.h>

namespace {
// The page, and counts of the received lines and the reported losses.
struct CountingView {
    QWidget sheet;
    TSyslogPage page;
    int received = 0;
    int lost = 0;
    explicit CountingView(const TSyslogReceiver &receiver) : page(&sheet, &sheet, receiver)
    {
        QString loss = QRegularExpression::escape(Msg(Msgs::SyslogDatagramsLost));
        const QRegularExpression lossLine(loss.replace(QLatin1String("\\%1"), QLatin1String("(\\d+)")));
        QObject::connect(&receiver, &TSyslogReceiver::LinesReceived, &sheet,
                         [this, lossLine](const QStringList &lines) {
                             for (const QString &line : lines) {
                                 received += line.contains(QLatin1String(" bench ")) ? 1 : 0;
                                 const QRegularExpressionMatch match = lossLine.match(line);
                                 lost += match.hasMatch() ? match.captured(1).toInt() : 0;
                             }
                         });
    }
};

// Sends the datagrams from another thread; interval 0 means as fast as the socket takes them.
int sendAll(quint16 port, int count, std::chrono::microseconds interval)
{
    const int fd = ::socket(AF_INET, SOCK_DGRAM, 0);
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    to.sin_port = htons(port);
    int sent = 0;
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < count; ++i) {
        if (interval.count())
            std::this_thread::sleep_until(start + i * interval);
        const QByteArray payload = "<13>Jan  1 00:01:12 kernel: bench " + QByteArray::number(i);
        if (::sendto(fd, payload.constData(), payload.size(), 0, reinterpret_cast<sockaddr *>(&to), sizeof to) > 0)
            ++sent;
    }
    ::close(fd);
    return sent;
}

struct Outcome {
    int received = 0;
    int sent = 0;
    int reportedLost = 0;
    double share() const { return sent ? 100.0 * received / sent : 0; }
    void add(const Outcome &other)
    {
        received += other.received;
        sent += other.sent;
        reportedLost += other.reportedLost;
    }
};

Outcome run(const char *name, TSyslogReceiver &receiver, CountingView &view, int count,
            std::chrono::microseconds interval, int blockAfterMs)
{
    view.received = 0;
    view.lost = 0;
    std::atomic<int> sent = -1;
    QElapsedTimer clock;
    clock.start();
    std::thread sender([&] { sent = sendAll(receiver.LocalPort(), count, interval); });
    if (blockAfterMs >= 0)
        QTimer::singleShot(blockAfterMs, [] { std::this_thread::sleep_for(std::chrono::seconds(1)); });
    // Runs the event loop until the sender is done and every datagram is shown or reported lost,
    // or nothing more happens for 2 s. Between events the thread sleeps, as in the program.
    QTimer tick;
    tick.start(20);
    int last = -1;
    QElapsedTimer quiet;
    quiet.start();
    while (sent < 0 || (view.received + view.lost < sent && quiet.elapsed() < 2000)) {
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        if (sent < 0 || view.received + view.lost != last) {
            last = view.received + view.lost;
            quiet.restart();
        }
    }
    sender.join();
    std::printf("%s: received %d / sent %d in %lld ms, reported lost %d\n", name, view.received, int(sent),
                clock.elapsed(), view.lost);
    return {view.received, sent, view.lost};
}

// A blocking recvfrom loop on its own socket with the receiver's buffer, which ends after a
// second without datagrams.
Outcome runPlainLoop(int count, int bufferBytes)
{
    const int fd = ::socket(AF_INET, SOCK_DGRAM, 0);
    ::setsockopt(fd, SOL_SOCKET, SO_RCVBUF, &bufferBytes, sizeof bufferBytes);
    const timeval quiet{1, 0};
    ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &quiet, sizeof quiet);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    ::bind(fd, reinterpret_cast<sockaddr *>(&address), sizeof address);
    ::getsockname(fd, reinterpret_cast<sockaddr *>(&address), &length);
    Outcome outcome;
    std::thread reader([&] {
        char buffer[TSyslogReceiver::DatagramBytes];
        while (::recvfrom(fd, buffer, sizeof buffer, 0, nullptr, nullptr) >= 0)
            ++outcome.received;
    });
    // Sent from another thread, as for the receiver.
    std::thread sender([&] { outcome.sent = sendAll(ntohs(address.sin_port), count, std::chrono::microseconds(0)); });
    sender.join();
    reader.join();
    ::close(fd);
    return outcome;
}

Outcome runPlainLoopAndPrint(int count, int bufferBytes)
{
    const Outcome plain = runPlainLoop(count, bufferBytes);
    std::printf("burst of %d, plain recvfrom loop: received %d / sent %d\n", count, plain.received, plain.sent);
    return plain;
}

// Rounds in turn, the plain loop first and then second, so that neither always meets the same load.
void compareWithPlainLoop(TSyslogReceiver &receiver, CountingView &view, int count, int bufferBytes)
{
    constexpr int Rounds = 4;
    const QByteArray name = "burst of " + QByteArray::number(count) + ", receiver";
    Outcome plain, ours;
    for (int round = 0; round < Rounds; ++round) {
        if (round % 2 == 0)
            plain.add(runPlainLoopAndPrint(count, bufferBytes));
        ours.add(run(name.constData(), receiver, view, count, std::chrono::microseconds(0), -1));
        if (round % 2 == 1)
            plain.add(runPlainLoopAndPrint(count, bufferBytes));
    }
    std::printf("bursts of %d, %d rounds: receiver %.2f %%, plain loop %.2f %%, ratio %.2f %% (goal >= 99 %%); "
                "reported lost %d, true loss %d\n",
                count, Rounds, ours.share(), plain.share(),
                plain.received ? 100.0 * ours.received / plain.received : 0.0, ours.reportedLost,
                ours.sent - ours.received);
}
} // namespace

int main(int argc, char *argv[])
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QTemporaryDir dir;
    SetLogFolder(dir.path() + QLatin1Char('/'));
    Config.IP = QStringLiteral("127.0.0.1");
    Config.SyslogDPort = 0;
    Config.SyslogDFile = true;
    const QStringList arguments = QCoreApplication::arguments();
    const int bufferBytes = arguments.size() > 1 ? arguments[1].toInt() : TSyslogReceiver::ReceiveBufferBytes;
    TSyslogReceiver receiver(nullptr, bufferBytes);
    CountingView view(receiver);
    receiver.StartSyslog();
    if (!receiver.Listening()) {
        std::printf("cannot bind: %s\n", qPrintable(view.page.SyslogDMemo()->toPlainText()));
        return 1;
    }
    run("as fast as possible", receiver, view, 10000, std::chrono::microseconds(0), -1);
    run("5000/s, blocked 1 s", receiver, view, 10000, std::chrono::microseconds(200), 500);
    for (const int count : {20000, 50000})
        compareWithPlainLoop(receiver, view, count, bufferBytes);
    receiver.StopSyslog();
    return 0;
}
