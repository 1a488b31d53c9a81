#include "SingleInstance.h"

#include <QCryptographicHash>
#include <QFileInfo>
#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <optional>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <thread>
#include <unistd.h>
#include <variant>

namespace {

constexpr std::chrono::milliseconds HandOverTime{2000};  // for the running copy to take the call and answer
constexpr std::chrono::milliseconds EndWaitTime{10000};  // for a copy that does not answer to end
constexpr std::chrono::milliseconds RetryTime{20};       // between attempts while the running copy is busy
constexpr std::chrono::milliseconds EndPollTime{100};    // between calls to a copy that does not answer
constexpr std::size_t MaxCallers = 8;                    // later copies heard at the same time; more are turned away
constexpr std::chrono::milliseconds SnapshotTime{60000}; // for the running copy to read the modem's tones
constexpr qsizetype MaxMessage = 16;                     // a request or an answer, its line break included
const QByteArray ShowMessage = "show\n";
const QByteArray ShownMessage = "shown\n"; // the answer of a copy that shows itself and goes on
const QByteArray SnapshotMessage = "snapshot\n";
const QByteArray TakenMessage = "taken\n";
const QByteArray RefusedMessage = "refused\n";

// Only this user can enter path: a directory itself (not a link), owned by the user, closed to
// group and others.
bool isPrivateDirectory(const QByteArray &path)
{
    struct stat info {};
    return ::lstat(path.constData(), &info) == 0 && S_ISDIR(info.st_mode) && info.st_uid == ::getuid() &&
           (info.st_mode & (S_IRWXG | S_IRWXO)) == 0;
}

// $XDG_RUNTIME_DIR when it is private, else /tmp/tarmon-<uid>; empty when that is not private
// either (someone else made it).
QByteArray socketDirectory()
{
    const QByteArray runtime = qgetenv("XDG_RUNTIME_DIR");
    if (runtime.startsWith('/') && isPrivateDirectory(runtime))
        return runtime;
    const QByteArray own = "/tmp/tarmon-" + QByteArray::number(::getuid());
    ::mkdir(own.constData(), 0700); // an existing one is checked all the same
    return isPrivateDirectory(own) ? own : QByteArray();
}

// False when path does not fit into an address.
bool addressOf(const QByteArray &path, sockaddr_un &address)
{
    address = {};
    address.sun_family = AF_UNIX;
    if (std::size_t(path.size()) >= sizeof address.sun_path)
        return false;
    std::memcpy(address.sun_path, path.constData(), std::size_t(path.size()));
    return true;
}

const sockaddr *asSockaddr(const sockaddr_un &address)
{
    return reinterpret_cast<const sockaddr *>(&address);
}

UniqueFd unixSocket()
{
    return UniqueFd(::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0));
}

// What the copy listening at an address made of a call.
enum class Answer {
    Shown,  // it shows itself and goes on running
    Silent, // it takes no call or does not answer "shown": busy, or shutting down
    None,   // no copy listens there
};

std::chrono::milliseconds left(std::chrono::steady_clock::time_point deadline)
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
}

// Connects by the deadline (a running copy whose backlog is full is waited for); empty once
// connected, else what the failure says of the copy.
std::optional<Answer> connectBy(int fd, const sockaddr_un &address, std::chrono::steady_clock::time_point deadline)
{
    while (::connect(fd, asSockaddr(address), sizeof address) != 0) {
        if (errno != EAGAIN && errno != EINTR)
            return Answer::None;
        if (left(deadline).count() <= 0)
            return Answer::Silent;
        std::this_thread::sleep_for(RetryTime);
    }
    return std::nullopt;
}

// Reads the answer to a call until its line break, the copy hangs up or the deadline.
QByteArray answerOn(int fd, std::chrono::steady_clock::time_point deadline)
{
    QByteArray answer;
    while (!answer.endsWith('\n') && answer.size() < MaxMessage && left(deadline).count() > 0) {
        pollfd readable{fd, POLLIN, 0};
        if (::poll(&readable, 1, int(left(deadline).count())) < 0 && errno != EINTR)
            break;
        char bytes[8];
        const ssize_t size = ::recv(fd, bytes, std::min(sizeof bytes, std::size_t(MaxMessage - answer.size())), 0);
        if (size == 0 || (size < 0 && errno != EAGAIN && errno != EINTR))
            break;
        if (size > 0)
            answer.append(bytes, size);
    }
    return answer;
}

// Sends request to the copy listening at address: its answer, or what the failure says of it.
std::variant<QByteArray, Answer> ask(const sockaddr_un &address, const QByteArray &request,
                                     std::chrono::milliseconds answerTime)
{
    const UniqueFd client = unixSocket();
    if (!client.IsOpen())
        return Answer::None;
    if (const std::optional<Answer> failed =
            connectBy(client.Get(), address, std::chrono::steady_clock::now() + HandOverTime))
        return *failed;
    if (::send(client.Get(), request.constData(), std::size_t(request.size()), MSG_NOSIGNAL) < 0)
        return Answer::Silent;
    return answerOn(client.Get(), std::chrono::steady_clock::now() + answerTime);
}

// Asks the copy listening at address to show itself.
Answer askToShow(const sockaddr_un &address)
{
    const auto answer = ask(address, ShowMessage, HandOverTime);
    if (const Answer *failed = std::get_if<Answer>(&answer))
        return *failed;
    return std::get<QByteArray>(answer) == ShownMessage ? Answer::Shown : Answer::Silent;
}

// The address of the copies' socket; false when there is no private folder for it.
bool socketAddress(const QString &name, QByteArray &path, sockaddr_un &address)
{
    const QByteArray directory = socketDirectory();
    path = directory + '/' + name.toUtf8();
    return !directory.isEmpty() && addressOf(path, address);
}

UniqueFd listeningSocket(const sockaddr_un &address)
{
    UniqueFd listener = unixSocket();
    if (listener.IsOpen() && (::bind(listener.Get(), asSockaddr(address), sizeof address) != 0 ||
                              ::listen(listener.Get(), int(MaxCallers)) != 0))
        listener.Reset();
    return listener;
}

bool isSameUser(int socket)
{
    ucred peer{};
    socklen_t size = sizeof peer;
    return ::getsockopt(socket, SOL_SOCKET, SO_PEERCRED, &peer, &size) == 0 && peer.uid == ::getuid();
}

} // namespace

struct SingleInstance::Caller {
    UniqueFd socket;
    QSocketNotifier readable{QSocketNotifier::Read};
    QByteArray received; // at most MaxMessage bytes
};

QString SingleInstance::NameFor(const QString &folder)
{
    const QByteArray path = QFileInfo(folder).canonicalFilePath().toUtf8();
    const QByteArray hash = QCryptographicHash::hash(path, QCryptographicHash::Sha256).toHex().left(16);
    return QStringLiteral("tarmon-%1-%2").arg(::getuid()).arg(QLatin1String(hash));
}

SingleInstance::SingleInstance(const QString &homeFolder, QObject *parent)
    : QObject(parent), m_name(NameFor(homeFolder))
{
    connect(&m_accepting, &QSocketNotifier::activated, this, &SingleInstance::accept);
}

SingleInstance::~SingleInstance()
{
    if (m_listener.IsOpen())
        ::unlink(m_path.constData());
}

SingleInstance::Outcome SingleInstance::AskForSnapshot(const QString &homeFolder)
{
    QByteArray path;
    sockaddr_un address{};
    if (!socketAddress(NameFor(homeFolder), path, address))
        return Outcome::NoneRuns;
    const auto answer = ask(address, SnapshotMessage, SnapshotTime);
    if (const Answer *failed = std::get_if<Answer>(&answer))
        return *failed == Answer::None ? Outcome::NoneRuns : Outcome::Refused;
    return std::get<QByteArray>(answer) == TakenMessage ? Outcome::Done : Outcome::Refused;
}

bool SingleInstance::BecomePrimary()
{
    QByteArray path;
    sockaddr_un address{};
    if (!socketAddress(m_name, path, address)) {
        qWarning("No private folder for the single-instance socket: this copy runs without it");
        return true;
    }
    // A copy that does not answer (it is shutting down) is waited for until it ends, for a while.
    const auto deadline = std::chrono::steady_clock::now() + EndWaitTime;
    for (Answer answer; (answer = askToShow(address)) != Answer::None;) {
        if (answer == Answer::Shown)
            return false;
        if (left(deadline).count() <= 0) {
            qWarning("The running copy at %s neither answers nor ends: this copy starts", path.constData());
            break;
        }
        std::this_thread::sleep_for(EndPollTime);
    }
    ::unlink(path.constData()); // a crashed copy's socket must not block this start
    m_listener = listeningSocket(address);
    if (!m_listener.IsOpen()) {
        qWarning("Cannot listen at %s: %s", path.constData(), std::strerror(errno));
        return true;
    }
    m_path = path;
    m_accepting.setSocket(m_listener.Get());
    m_accepting.setEnabled(true);
    return true;
}

void SingleInstance::accept()
{
    UniqueFd socket(::accept4(m_listener.Get(), nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC));
    if (!socket.IsOpen() || m_callers.size() >= MaxCallers || !isSameUser(socket.Get()))
        return;
    auto caller = std::make_unique<Caller>();
    caller->socket = std::move(socket);
    caller->readable.setSocket(caller->socket.Get());
    connect(&caller->readable, &QSocketNotifier::activated, this, [this, heard = caller.get()] { hear(heard); });
    caller->readable.setEnabled(true);
    m_callers.push_back(std::move(caller));
}

void SingleInstance::hear(Caller *caller)
{
    char bytes[MaxMessage];
    const std::size_t wanted = std::size_t(MaxMessage - caller->received.size());
    const ssize_t size = ::recv(caller->socket.Get(), bytes, std::min(wanted, sizeof bytes), 0);
    if (size < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR))
        return;
    if (size > 0)
        caller->received.append(bytes, size);
    if (size > 0 && !caller->received.endsWith('\n') && caller->received.size() < MaxMessage)
        return;
    const QByteArray request = m_closing ? QByteArray() : caller->received;
    const auto answer = [caller](const QByteArray &text) {
        ::send(caller->socket.Get(), text.constData(), std::size_t(text.size()), MSG_NOSIGNAL);
    };
    if (request == SnapshotMessage)
        answer(m_snapshot && m_snapshot() ? TakenMessage : RefusedMessage);
    else if (request == ShowMessage)
        answer(ShownMessage);
    hangUp(caller);
    if (request == ShowMessage)
        emit ShowRequested();
}

void SingleInstance::hangUp(Caller *caller)
{
    std::erase_if(m_callers, [caller](const std::unique_ptr<Caller> &each) { return each.get() == caller; });
}
