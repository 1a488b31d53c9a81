// Syslog intake: how many of 10,000 loopback datagrams reach the page, sent as fast as possible
// and sent at 5,000 per second while the user-interface thread is blocked for 1 s.
#include "log/LogFiles.h"
#include "settings/Settings.h"
#include "syslog/SyslogReceiver.h"
#include "widgets/MemoLog.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTimer>
#include <arpa/inet.h>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <netinet/in.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

namespace {
constexpr int Datagrams = 10000;

// The page's memo, counting the received lines.
struct CountingView {
    TMemoLog memo;
    int received = 0;
    explicit CountingView(const TSyslogReceiver &receiver)
    {
        QObject::connect(&receiver, &TSyslogReceiver::LinesReceived, &memo, [this](const QStringList &lines) {
            for (const QString &line : lines)
                received += line.contains(QLatin1String(" bench ")) ? 1 : 0;
            memo.AddLines(lines);
        });
    }
};

// Sends the datagrams from another thread; interval 0 means as fast as the socket takes them.
int sendAll(quint16 port, std::chrono::microseconds interval)
{
    const int fd = ::socket(AF_INET, SOCK_DGRAM, 0);
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    to.sin_port = htons(port);
    int sent = 0;
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < Datagrams; ++i) {
        if (interval.count())
            std::this_thread::sleep_until(start + i * interval);
        const QByteArray payload = "<13>Jan  1 00:01:12 kernel: bench " + QByteArray::number(i);
        if (::sendto(fd, payload.constData(), payload.size(), 0, reinterpret_cast<sockaddr *>(&to), sizeof to) > 0)
            ++sent;
    }
    ::close(fd);
    return sent;
}

void run(const char *name, TSyslogReceiver &receiver, CountingView &view, std::chrono::microseconds interval,
         int blockAfterMs)
{
    view.received = 0;
    std::atomic<int> sent = -1;
    QElapsedTimer clock;
    clock.start();
    std::thread sender([&] { sent = sendAll(receiver.LocalPort(), interval); });
    if (blockAfterMs >= 0)
        QTimer::singleShot(blockAfterMs, [] { std::this_thread::sleep_for(std::chrono::seconds(1)); });
    // Runs the event loop until the sender is done and nothing more arrives for a second.
    int last = -1;
    QElapsedTimer quiet;
    quiet.start();
    while (sent < 0 || (view.received < sent && quiet.elapsed() < 1000)) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        if (view.received != last) {
            last = view.received;
            quiet.restart();
        }
    }
    sender.join();
    std::printf("%s: received %d / sent %d in %lld ms\n", name, view.received, int(sent), clock.elapsed());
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
    TSyslogReceiver receiver;
    CountingView view(receiver);
    receiver.StartSyslog();
    if (!receiver.Listening()) {
        std::printf("cannot bind: %s\n", qPrintable(view.memo.toPlainText()));
        return 1;
    }
    run("as fast as possible", receiver, view, std::chrono::microseconds(0), -1);
    run("5000/s, blocked 1 s", receiver, view, std::chrono::microseconds(200), 500);
    receiver.StopSyslog();
    return 0;
}
