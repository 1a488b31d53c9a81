/*
 * Runs a telnet session from event-loop notifiers. Connect resolves the host, here or on a
 * detached thread, and connectNext walks the addresses until writable finds one connected; from
 * then on readable feeds libtelnet and emits the decoded bytes. libtelnet calls back into
 * telnetEvent, which collects data in m_chunk and hands outgoing bytes to write, where whatever
 * the socket refuses waits in m_unsent. A failure during these steps only marks the session and
 * shuts the socket down; ended tears it down later from the event loop.
 */
#include "TelnetConnection.h"

#include "base/TelnetOptions.h"

#include <QUrl>
#include <cerrno>
#include <cstddef>
#include <libtelnet.h>
#include <mutex>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <system_error>
#include <thread>
#include <utility>

namespace {
constexpr std::size_t ReadPiece = 64 * 1024; // one chunk at most
} // namespace

// The lookup thread leaves its answer here and then makes done readable. The connection drops its
// share when it no longer waits; the last owner, either side, frees the rest.
struct TTelnetConnection::Lookup {
    // A descriptor rather than a condition variable, so that a QSocketNotifier can wake the
    // user-interface thread.
    UniqueFd done{::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)};
    std::mutex lock;
    Addresses answer; // guarded by lock
};

void TTelnetConnection::FreeAddresses::operator()(addrinfo *list) const
{
    ::freeaddrinfo(list);
}

TTelnetConnection::TTelnetConnection(QObject *parent) : QObject(parent)
{
    connect(&m_readable, &QSocketNotifier::activated, this, &TTelnetConnection::readable);
    connect(&m_writable, &QSocketNotifier::activated, this, &TTelnetConnection::writable);
    connect(&m_lookedUp, &QSocketNotifier::activated, this, &TTelnetConnection::lookedUp);
    m_endSoon.setSingleShot(true);
    // An interval of 0 fires from the event loop, so SessionClosed never arrives while Connect is
    // still running.
    m_endSoon.setInterval(0);
    connect(&m_endSoon, &QTimer::timeout, this, &TTelnetConnection::ended);
}

TTelnetConnection::~TTelnetConnection()
{
    Disconnect();
}

void TTelnetConnection::Connect(const QString &host, quint16 port)
{
    // Clears the earlier session first, so that neither its pending lookup nor a started m_endSoon
    // can reach the new one.
    Disconnect();
    m_telnet = telnet_init(TelnetOptions, &TTelnetConnection::telnetEvent, 0, this);
    if (!m_telnet)
        return m_endSoon.start();
    const QByteArray service = QByteArray::number(port);
    // A numeric address needs no name server, so it is resolved right here; anything else goes to
    // the lookup thread.
    if (Addresses numeric = resolve(host.toUtf8(), service, AI_NUMERICHOST))
        connectTo(std::move(numeric));
    else
        lookUp(QUrl::toAce(host), service); // empty for what cannot be a host name
}

void TTelnetConnection::Disconnect()
{
    // The notifier goes off before the lookup is released, since that may close the descriptor it
    // watches.
    m_lookedUp.setEnabled(false);
    m_lookup.reset();
    m_endSoon.stop();
    closeSocket();
    m_addresses.reset();
    m_nextAddress = nullptr;
    m_unsent.clear();
    m_connected = false;
    m_failed = false;
    freeTelnet();
}

void TTelnetConnection::Send(QByteArrayView bytes)
{
    if (IsConnected() && !bytes.isEmpty())
        telnet_send(m_telnet, bytes.data(), std::size_t(bytes.size()));
}

bool TTelnetConnection::IsConnected() const
{
    return m_connected && !m_failed;
}

TTelnetConnection::Addresses TTelnetConnection::resolve(const QByteArray &host, const QByteArray &service, int flags)
{
    // getaddrinfo reads a C string, so a name with a zero byte inside would be looked up as only
    // the part before it.
    if (host.isEmpty() || host.contains('\0'))
        return {};
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    hints.ai_flags = flags | AI_NUMERICSERV;
    addrinfo *found = nullptr;
    if (::getaddrinfo(host.constData(), service.constData(), &hints, &found) != 0)
        return {};
    return Addresses(found);
}

void TTelnetConnection::lookUp(const QByteArray &name, const QByteArray &service)
{
    if (name.isEmpty())
        return connectTo({});
    auto lookup = std::make_shared<Lookup>();
    if (!lookup->done.IsOpen())
        return connectTo({});
    try {
        // The thread holds copies and its own share of the lookup, never this, so it may outlive
        // the connection. It stores the answer before signalling, so the woken reader finds it in
        // place.
        std::thread([lookup, name, service] {
            Addresses found = resolve(name, service, 0);
            {
                const std::lock_guard guard(lookup->lock);
                lookup->answer = std::move(found);
            }
            ::eventfd_write(lookup->done.Get(), 1);
        }).detach();
    } catch (const std::system_error &) { // no thread to be had
        return connectTo({});
    }
    // The descriptor is read before the move below, which leaves the local pointer null.
    m_lookedUp.setSocket(lookup->done.Get());
    m_lookedUp.setEnabled(true);
    m_lookup = std::move(lookup);
}

void TTelnetConnection::lookedUp()
{
    m_lookedUp.setEnabled(false);
    Addresses found;
    {
        const std::lock_guard guard(m_lookup->lock);
        found = std::move(m_lookup->answer);
    }
    m_lookup.reset();
    connectTo(std::move(found));
}

void TTelnetConnection::connectTo(Addresses addresses)
{
    m_addresses = std::move(addresses);
    m_nextAddress = m_addresses.get();
    connectNext();
}

// Starts connecting to the next address that takes a connection attempt; with none left the
// session ends.
void TTelnetConnection::connectNext()
{
    closeSocket();
    for (const addrinfo *address = m_nextAddress; address; address = address->ai_next) {
        m_socket.Reset(::socket(address->ai_family, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0));
        if (!m_socket.IsOpen())
            continue;
        const int on = 1;
        ::setsockopt(m_socket.Get(), IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
        // A non-blocking connect normally reports EINPROGRESS. The outcome shows when the socket
        // becomes writable, which is why the write notifier is switched on here.
        if (::connect(m_socket.Get(), address->ai_addr, address->ai_addrlen) == 0 || errno == EINPROGRESS) {
            // Remembered so that a failure seen later in writable goes on with the following
            // address instead of starting over.
            m_nextAddress = address->ai_next;
            m_writable.setSocket(m_socket.Get());
            m_writable.setEnabled(true);
            return;
        }
    }
    // The last attempt may have failed after its socket was opened.
    m_socket.Reset();
    m_endSoon.start();
}

void TTelnetConnection::writable()
{
    // Once connected, writability means room for waiting bytes; before that, it means the
    // connection attempt is over. If sendNow fails the session, m_unsent is already empty, so the
    // removal does nothing and the notifier stays off.
    if (m_connected) {
        m_unsent.remove(0, sendNow(m_unsent));
        m_writable.setEnabled(!m_unsent.isEmpty());
        return;
    }
    // SO_ERROR holds the result of the attempt, as writability alone comes with success and
    // failure alike.
    int error = 0;
    socklen_t size = sizeof error;
    if (::getsockopt(m_socket.Get(), SOL_SOCKET, SO_ERROR, &error, &size) != 0 || error != 0)
        return connectNext();
    m_writable.setEnabled(false);
    // No other address will be tried now. m_nextAddress points into this list and must go with it.
    m_addresses.reset();
    m_nextAddress = nullptr;
    m_connected = true;
    m_readable.setSocket(m_socket.Get());
    m_readable.setEnabled(true);
    emit SessionConnected();
}

void TTelnetConnection::readable()
{
    char piece[ReadPiece];
    // After fail, 0 stands for the end of the stream, so bytes still queued in the socket are not
    // delivered.
    const ssize_t size = m_failed ? 0 : ::recv(m_socket.Get(), piece, sizeof piece, 0);
    if (size < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR))
        return;
    if (size <= 0)
        return ended();
    m_chunk.clear();
    // libtelnet calls telnetEvent from inside this call, which fills m_chunk. A receive holding
    // only negotiation leaves it empty, and no signal follows.
    telnet_recv(m_telnet, piece, std::size_t(size));
    // Moved to a local so that the reference given to the receiver outlasts this object.
    const QByteArray chunk = std::exchange(m_chunk, {});
    if (!chunk.isEmpty())
        emit DataAvailable(chunk); // its receiver may end the session or delete this: nothing after
}

void TTelnetConnection::telnetEvent(telnet_t *telnet, telnet_event_t *event, void *user)
{
    auto *self = static_cast<TTelnetConnection *>(user);
    switch (event->type) {
    case TELNET_EV_DATA:
        self->m_chunk.append(event->data.buffer, qsizetype(event->data.size));
        break;
    // Covers both libtelnet's own negotiation answers and the escaped bytes of telnet_send.
    case TELNET_EV_SEND:
        self->write(QByteArrayView(event->data.buffer, qsizetype(event->data.size)));
        break;
    case TELNET_EV_TTYPE:
        if (event->ttype.cmd == TELNET_TTYPE_SEND)
            telnet_ttype_is(telnet, TerminalType);
        break;
    case TELNET_EV_ERROR: // libtelnet cannot go on
        self->fail();
        break;
    default:
        break;
    }
}

// Sends what the socket takes now; the rest waits for it to become writable.
void TTelnetConnection::write(QByteArrayView bytes)
{
    // Sends directly only when nothing is waiting; otherwise new bytes would overtake older ones.
    if (!m_failed && m_unsent.isEmpty())
        bytes = bytes.sliced(sendNow(bytes));
    // Checked again because sendNow may have failed the session just above.
    if (m_failed || bytes.isEmpty())
        return;
    if (m_unsent.size() + bytes.size() > MaxUnsentBytes)
        return fail();
    m_unsent.append(bytes);
    m_writable.setEnabled(true);
}

// How many of bytes the socket took; a broken socket fails the session.
qsizetype TTelnetConnection::sendNow(QByteArrayView bytes)
{
    qsizetype sent = 0;
    while (sent < bytes.size()) {
        // MSG_NOSIGNAL turns a write to a closed connection into an error return instead of a
        // SIGPIPE, which would by default end the process.
        const ssize_t size =
            ::send(m_socket.Get(), bytes.data() + sent, std::size_t(bytes.size() - sent), MSG_NOSIGNAL);
        if (size < 0 && errno == EINTR)
            continue;
        if (size <= 0) {
            // EAGAIN only means that the socket is full: the loop stops and the caller keeps the
            // rest.
            if (size < 0 && errno != EAGAIN && errno != EWOULDBLOCK)
                fail();
            break;
        }
        sent += size;
    }
    return sent;
}

// Ends the session from where it cannot end at once (inside libtelnet, inside Send): with the socket
// shut down, the read notifier reports the end.
void TTelnetConnection::fail()
{
    m_failed = true;
    m_unsent.clear();
    m_writable.setEnabled(false);
    ::shutdown(m_socket.Get(), SHUT_RDWR);
}

void TTelnetConnection::ended()
{
    // The teardown comes before the signal, so a receiver can call Connect from its slot without
    // the new session being cleared afterwards.
    Disconnect();
    emit SessionClosed();
}

void TTelnetConnection::closeSocket()
{
    // Notifiers are switched off while their descriptor is still open, so they never watch a
    // closed or reused number.
    m_readable.setEnabled(false);
    m_writable.setEnabled(false);
    m_socket.Reset();
}

void TTelnetConnection::freeTelnet()
{
    if (m_telnet)
        telnet_free(std::exchange(m_telnet, nullptr));
}
