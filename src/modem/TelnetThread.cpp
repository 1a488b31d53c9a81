#include "TelnetThread.h"

#include "base/Cp1251.h"
#include "base/TelnetOptions.h"

#include <algorithm>
#include <cerrno>
#include <cstddef>
#include <fcntl.h>
#include <libtelnet.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sched.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

namespace {

// How long WaitAnswer polls for the answer, yielding its core, before it sleeps: on a near
// modem the answer is often back before a sleeping thread would have been woken.
constexpr auto AnswerSpin = std::chrono::microseconds(200);

// A line the modem does not take within this time fails the send and ends the connection.
constexpr timeval SendTimeOut{5, 0};

// Where the first marker in text ends (-1: none), knowing that only the bytes from `from` on are new.
qsizetype markerEnd(const QByteArray &text, const QByteArray &marker, qsizetype from)
{
    if (marker.isEmpty())
        return -1;
    const qsizetype at = text.indexOf(marker, std::max<qsizetype>(0, from - marker.size() + 1));
    return at < 0 ? -1 : at + marker.size();
}

bool containsFrom(const QByteArray &text, const QByteArray &marker, qsizetype from)
{
    return markerEnd(text, marker, from) >= 0;
}

void wake(int fd)
{
    const uint64_t one = 1;
    (void)!::write(fd, &one, sizeof one);
}

} // namespace

TTelnetThread::TTelnetThread() : m_wakeFd(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)) {}

TTelnetThread::~TTelnetThread()
{
    if (m_thread.joinable()) {
        Close();
        m_thread.join();
    }
    if (m_wakeFd >= 0)
        ::close(m_wakeFd);
}

void TTelnetThread::Open(const QString &host, const QString &port, const QString &marker)
{
    if (m_connected) {
        Close();
        return;
    }
    if (m_started)
        return; // a worker serves one connection
    m_host = host.toUtf8();
    m_port = port.toUtf8();
    arm(1, ToAnsi(marker), QByteArray());
    m_started = true;
    m_thread = std::thread(&TTelnetThread::Execute, this);
}

void TTelnetThread::arm(int mode, const QByteArray &marker1, const QByteArray &marker2)
{
    std::lock_guard lock(m_waitLock);
    m_signalled = false;
    m_keepAfterMatch = false;
    m_marker1 = marker1;
    if (mode == 2)
        m_marker2 = marker2;
    m_waitMode = mode;
}

bool TTelnetThread::SendCommand(const QString &command, const QString &marker)
{
    return send(command, 1, marker, QString());
}

bool TTelnetThread::SendCommand2(const QString &command, const QString &marker1, const QString &marker2)
{
    return send(command, 2, marker1, marker2);
}

bool TTelnetThread::send(const QString &command, int mode, const QString &marker1, const QString &marker2)
{
    {
        std::lock_guard lock(m_waitLock);
        if (m_waitMode != 0)
            return false;
    }
    ClearAnswer();
    if (!m_connected)
        return false;
    arm(mode, ToAnsi(marker1), ToAnsi(marker2));
    bool sent = false;
    {
        std::lock_guard lock(m_connectionLock);
        if (m_hasConnection && !m_quit) {
            const QByteArray line = ToAnsi(command) + '\r';
            telnet_send(m_encoder, line.constData(), size_t(line.size()));
            sent = !m_socketFailed;
        }
    }
    if (!sent)
        FinishWait(); // the following WaitAnswer returns at once
    return sent;
}

int TTelnetThread::WaitAnswer(int milliseconds)
{
    const auto now = std::chrono::steady_clock::now();
    const auto deadline = now + std::chrono::milliseconds(std::max(0, milliseconds));
    std::unique_lock lock(m_waitLock, std::defer_lock);
    spinForAnswer(lock, std::min(deadline, now + AnswerSpin));
    if (!lock.owns_lock())
        lock.lock();
    if (!m_waitEvent.wait_until(lock, deadline, [this] { return m_signalled.load(); })) {
        if (m_waitMode != 0) { // time-out: disarm, so a late reply is dropped
            m_waitMode = 0;
            m_signalled = true;
        }
        m_keepAfterMatch = false;
        return 0;
    }
    if (!m_connected)
        return 0;
    if (containsFrom(m_answer, m_marker1, 0))
        return 1;
    if (containsFrom(m_answer, m_marker2, 0))
        return 2;
    return 0;
}

// Polls the event's flag for a moment, and once it is set takes the lock as soon as the
// worker lets it go, so that neither puts the thread to sleep. The timed wait still decides.
void TTelnetThread::spinForAnswer(std::unique_lock<std::mutex> &lock, std::chrono::steady_clock::time_point until) const
{
    while (std::chrono::steady_clock::now() < until) {
        if (m_signalled.load(std::memory_order_acquire) && lock.try_lock())
            return;
        sched_yield(); // the worker often runs on this thread's core: let it go first
    }
}

void TTelnetThread::WaitFurther(const QString &marker)
{
    std::lock_guard lock(m_waitLock);
    m_marker1 = ToAnsi(marker);
    m_marker2.clear();
    const bool arrived = m_keepAfterMatch && m_answer.indexOf(m_marker1, m_matchEnd) >= 0;
    m_keepAfterMatch = false;
    const bool done = arrived || !m_connected;
    m_signalled = done;
    m_waitMode = done ? 0 : 1;
}

void TTelnetThread::ClearAnswer()
{
    std::lock_guard lock(m_waitLock);
    m_answer.clear();
}

void TTelnetThread::FinishWait()
{
    std::lock_guard lock(m_waitLock);
    if (m_waitMode == 0)
        return;
    m_waitMode = 0;
    m_signalled = true;
    m_waitEvent.notify_all();
}

void TTelnetThread::Close()
{
    std::lock_guard lock(m_connectionLock);
    if (!m_started)
        return;
    m_quit = true;
    m_connected = false; // no command goes to a closing worker
    wake(m_wakeFd);      // ends the wait for the connection
    if (m_socket >= 0)
        ::shutdown(m_socket, SHUT_RDWR); // ends the worker's recv
}

QString TTelnetThread::Answer() const
{
    std::lock_guard lock(m_waitLock);
    return FromAnsi(m_answer);
}

void TTelnetThread::connectionOpened(int error)
{
    std::lock_guard lock(m_connectionLock);
    if (error == 0 && !m_quit)
        m_connected = true;
}

void TTelnetThread::connectionClosed(int)
{
    m_connected = false;
}

void TTelnetThread::dataReceived(const char *data, std::size_t length)
{
    std::lock_guard lock(m_waitLock);
    if (m_waitMode == 0) {
        if (m_keepAfterMatch)
            m_answer.append(data, qsizetype(length));
        return; // otherwise nobody waits: dropped
    }
    const qsizetype before = m_answer.size();
    m_answer.append(data, qsizetype(length));
    qsizetype matchEnd = m_marker1.isEmpty() ? before : markerEnd(m_answer, m_marker1, before);
    if (matchEnd < 0 && m_waitMode == 2)
        matchEnd = markerEnd(m_answer, m_marker2, before);
    if (matchEnd >= 0) {
        m_waitMode = 0;
        m_signalled = true;
        m_keepAfterMatch = true;
        m_matchEnd = matchEnd;
        m_waitEvent.notify_all();
    }
}

void TTelnetThread::Execute()
{
    if (connectSocket()) {
        m_telnet = telnet_init(TelnetOptions, &TTelnetThread::telnetEvent, 0, this);
        std::lock_guard lock(m_connectionLock);
        m_encoder = telnet_init(nullptr, &TTelnetThread::encoderEvent, 0, this);
        m_hasConnection = m_telnet && m_encoder;
    }
    if (m_hasConnection && waitConnected())
        receiveLoop();
    {
        std::lock_guard lock(m_connectionLock);
        m_connected = false;
        m_hasConnection = false;
        for (telnet_t *t : {m_telnet, m_encoder})
            if (t)
                telnet_free(t);
        m_telnet = m_encoder = nullptr;
        if (m_socket >= 0)
            ::close(m_socket);
        m_socket = -1;
    }
    FinishWait();
}

bool TTelnetThread::connectSocket()
{
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo *found = nullptr;
    if (::getaddrinfo(m_host.constData(), m_port.constData(), &hints, &found) != 0 || !found)
        return false;
    const int fd = ::socket(found->ai_family, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    const bool started = fd >= 0 && (::connect(fd, found->ai_addr, found->ai_addrlen) == 0 || errno == EINPROGRESS);
    ::freeaddrinfo(found);
    if (fd >= 0) {
        const int one = 1;
        ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
        ::setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &SendTimeOut, sizeof SendTimeOut);
    }
    std::lock_guard lock(m_connectionLock);
    m_socket = fd;
    return started;
}

// Waits until the connection is made or refused, or the quit message comes.
bool TTelnetThread::waitConnected()
{
    pollfd fds[2] = {{m_socket, POLLOUT, 0}, {m_wakeFd, POLLIN, 0}};
    while (::poll(fds, 2, -1) < 0)
        if (errno != EINTR)
            return false;
    if (fds[1].revents & POLLIN)
        return false;
    int error = 0;
    socklen_t length = sizeof error;
    ::getsockopt(m_socket, SOL_SOCKET, SO_ERROR, &error, &length);
    if (error == 0) // from now on the worker blocks in recv; Close shuts the socket down
        ::fcntl(m_socket, F_SETFL, ::fcntl(m_socket, F_GETFL) & ~O_NONBLOCK);
    connectionOpened(error);
    if (error != 0)
        connectionClosed(error);
    return error == 0;
}

void TTelnetThread::receiveLoop()
{
    char buffer[16384];
    for (;;) {
        const ssize_t n = ::recv(m_socket, buffer, sizeof buffer, 0);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) { // the peer closed, the socket failed, or Close shut it down
            connectionClosed(n == 0 ? 0 : errno);
            return;
        }
        telnet_recv(m_telnet, buffer, size_t(n));
        sendProtocolReplies();
        if (m_protocolFailed) {
            connectionClosed(EPIPE);
            return;
        }
    }
}

// The answers to the modem's negotiation so far, as one piece.
void TTelnetThread::sendProtocolReplies()
{
    if (m_protocolReplies.isEmpty())
        return;
    std::lock_guard lock(m_connectionLock);
    sendLocked(m_protocolReplies.constData(), size_t(m_protocolReplies.size()));
    m_protocolReplies.clear();
    m_protocolFailed = m_protocolFailed || m_socketFailed;
}

// Writes all of it; the socket blocks at most its send time-out. A failure shuts the socket
// down, which also ends the worker's recv.
void TTelnetThread::sendLocked(const char *data, std::size_t size)
{
    while (size > 0 && !m_socketFailed) {
        const ssize_t n = ::send(m_socket, data, size, MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            m_socketFailed = true;
            ::shutdown(m_socket, SHUT_RDWR);
            return;
        }
        data += n;
        size -= std::size_t(n);
    }
}

void TTelnetThread::telnetEvent(telnet_t *telnet, telnet_event_t *event, void *self)
{
    auto *worker = static_cast<TTelnetThread *>(self);
    switch (event->type) {
    case TELNET_EV_DATA:
        // The replies go out before the text behind them is handed on, so the modem has them
        // before the next line of the user-interface thread.
        worker->sendProtocolReplies();
        worker->dataReceived(event->data.buffer, event->data.size);
        break;
    case TELNET_EV_SEND:
        // A reply comes in several parts; a line of the user-interface thread must not
        // land between them.
        worker->m_protocolReplies.append(event->data.buffer, qsizetype(event->data.size));
        break;
    case TELNET_EV_TTYPE:
        if (event->ttype.cmd == TELNET_TTYPE_SEND)
            telnet_ttype_is(telnet, TerminalType);
        break;
    case TELNET_EV_ERROR: // a protocol error libtelnet cannot recover from
        worker->m_protocolFailed = true;
        break;
    default:
        break;
    }
}

// The user-interface thread's lines, encoded while it holds the connection lock.
void TTelnetThread::encoderEvent(telnet_t *, telnet_event_t *event, void *self)
{
    if (event->type == TELNET_EV_SEND)
        static_cast<TTelnetThread *>(self)->sendLocked(event->data.buffer, event->data.size);
}
