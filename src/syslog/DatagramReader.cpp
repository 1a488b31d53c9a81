#include "DatagramReader.h"

#include "base/Clock.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <chrono>
#include <linux/sock_diag.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>
#include <utility>

namespace {

constexpr std::size_t BatchDatagrams = 64; // read with one call, queued under one lock

// Room for one batch of datagrams.
class BatchBuffers {
public:
    static constexpr std::size_t Bytes = DatagramReader::DatagramBytes;

    BatchBuffers()
    {
        for (std::size_t i = 0; i < BatchDatagrams; ++i) {
            m_pieces[i] = {m_bytes.data() + i * Bytes, Bytes};
            m_headers[i].msg_hdr.msg_name = &m_senders[i];
            m_headers[i].msg_hdr.msg_iov = &m_pieces[i];
            m_headers[i].msg_hdr.msg_iovlen = 1;
        }
    }

    // What the socket holds, up to one batch: how many.
    int receive(int socket)
    {
        for (mmsghdr &header : m_headers)
            header.msg_hdr.msg_namelen = sizeof(sockaddr_in);
        return std::max(0, ::recvmmsg(socket, m_headers.data(), BatchDatagrams, MSG_DONTWAIT, nullptr));
    }

    void copy(int count, const QDateTime &now, std::vector<ReceivedDatagram> &batch) const
    {
        for (std::size_t i = 0; i < std::size_t(count); ++i)
            batch.push_back(
                {QByteArray(static_cast<const char *>(m_pieces[i].iov_base), qsizetype(m_headers[i].msg_len)),
                 ntohl(m_senders[i].sin_addr.s_addr), now});
    }

private:
    std::vector<char> m_bytes = std::vector<char>(BatchDatagrams * Bytes);
    std::array<sockaddr_in, BatchDatagrams> m_senders{};
    std::array<iovec, BatchDatagrams> m_pieces{};
    std::array<mmsghdr, BatchDatagrams> m_headers{};
};

// Clock::Now() for the datagrams just read, read at most once a millisecond: its conversion to
// local time costs more than reading a datagram. (Reading it after recvmmsg, which ThreadSanitizer
// sees as ordered after the send, unlike recvfrom, keeps a test's clock change race-free.)
class ReceiveClock {
public:
    QDateTime now()
    {
        const auto monotonic = std::chrono::steady_clock::now();
        if (m_now.isNull() || monotonic - m_readAt >= std::chrono::milliseconds(1)) {
            m_now = Clock::Now();
            m_readAt = monotonic;
        }
        return m_now;
    }

private:
    QDateTime m_now;
    std::chrono::steady_clock::time_point m_readAt;
};

} // namespace

DatagramReader::DatagramReader()
    : m_wakeFd(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)), m_wakeFdError(m_wakeFd < 0 ? errno : 0)
{
}

DatagramReader::~DatagramReader()
{
    Stop();
    if (m_wakeFd >= 0)
        ::close(m_wakeFd);
}

int DatagramReader::Start(quint16 port, int receiveBufferBytes)
{
    if (Running())
        return 0;
    if (m_wakeFd < 0)
        return m_wakeFdError;
    m_stopFd = ::eventfd(0, EFD_CLOEXEC);
    const int error = m_stopFd < 0 ? errno : openSocket(port, receiveBufferBytes);
    if (error != 0) {
        if (m_stopFd >= 0)
            ::close(m_stopFd);
        m_stopFd = -1;
        return error;
    }
    m_kernelDropsSeen = 0; // the count starts with the socket
    m_thread = std::thread(&DatagramReader::run, this);
    return 0;
}

// Not shared (no SO_REUSEADDR): a second collector on the port is refused instead of splitting
// the datagrams.
int DatagramReader::openSocket(quint16 port, int receiveBufferBytes)
{
    m_socket = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (m_socket < 0)
        return errno;
    // Best effort: the kernel caps it at net.core.rmem_max.
    ::setsockopt(m_socket, SOL_SOCKET, SO_RCVBUF, &receiveBufferBytes, sizeof receiveBufferBytes);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_ANY);
    address.sin_port = htons(port);
    socklen_t length = sizeof address;
    if (::bind(m_socket, reinterpret_cast<const sockaddr *>(&address), sizeof address) != 0 ||
        ::getsockname(m_socket, reinterpret_cast<sockaddr *>(&address), &length) != 0) {
        const int error = errno;
        ::close(m_socket);
        m_socket = -1;
        return error;
    }
    m_port = ntohs(address.sin_port);
    return 0;
}

void DatagramReader::Stop()
{
    if (!Running())
        return;
    const uint64_t one = 1;
    (void)!::write(m_stopFd, &one, sizeof one);
    m_thread.join();
    ::close(m_socket);
    ::close(m_stopFd);
    m_socket = m_stopFd = -1;
    m_port = 0;
}

ReceivedDatagrams DatagramReader::Take()
{
    std::lock_guard lock(m_lock);
    uint64_t wakeUps = 0;
    (void)!::read(m_wakeFd, &wakeUps, sizeof wakeUps);
    m_wakePending = false;
    m_queuedBytes = 0;
    return {std::exchange(m_queue, {}), std::exchange(m_lost, 0)};
}

void DatagramReader::run()
{
    BatchBuffers buffers;
    ReceiveClock clock;
    std::vector<ReceivedDatagram> batch;
    batch.reserve(BatchDatagrams);
    // What the wait's time-out is for: none, a pause of the sender, the end of the burst.
    enum class Waiting { ForDatagram, ForPause, ForEnd } waiting = Waiting::ForDatagram;
    std::chrono::steady_clock::time_point handOverAt;
    for (;;) {
        const int timeOut = waiting == Waiting::ForPause ? PauseMs
                            : waiting == Waiting::ForEnd ? QuietMs - PauseMs
                                                         : -1;
        const int ready = waitReadable(timeOut);
        if (ready < 0)
            break;
        if (ready == 0 && waiting == Waiting::ForPause) {
            handOver();
            waiting = Waiting::ForEnd;
        } else if (ready == 0) {
            endBurst();
            waiting = Waiting::ForDatagram;
        }
        const int count = ready > 0 ? buffers.receive(m_socket) : 0;
        if (count == 0)
            continue;
        const auto now = std::chrono::steady_clock::now();
        if (waiting == Waiting::ForDatagram)
            handOverAt = now + std::chrono::milliseconds(HandOverMs);
        waiting = Waiting::ForPause;
        buffers.copy(count, clock.now(), batch);
        enqueue(batch);
        if (now >= handOverAt) { // a flood without pauses is shown in parts
            handOver();
            handOverAt = now + std::chrono::milliseconds(HandOverMs);
        }
    }
    if (waiting != Waiting::ForDatagram)
        endBurst(); // what the stopped burst lost is taken after the join
}

int DatagramReader::waitReadable(int timeOutMs) const
{
    pollfd fds[2] = {{m_socket, POLLIN, 0}, {m_stopFd, POLLIN, 0}};
    int ready = 0;
    while ((ready = ::poll(fds, 2, timeOutMs)) < 0)
        if (errno != EINTR)
            return -1;
    if (fds[1].revents != 0)
        return -1;
    return ready > 0 ? 1 : 0;
}

void DatagramReader::enqueue(std::vector<ReceivedDatagram> &batch)
{
    {
        std::lock_guard lock(m_lock);
        for (ReceivedDatagram &datagram : batch) {
            const qsizetype cost = qsizetype(sizeof datagram) + datagram.bytes.size();
            if (m_queuedBytes + cost > QueueBytes) {
                ++m_beyondQueue;
                continue;
            }
            m_queuedBytes += cost;
            m_queue.push_back(std::move(datagram));
        }
    }
    batch.clear();
}

void DatagramReader::handOver()
{
    std::lock_guard lock(m_lock);
    if (!m_queue.empty())
        wakeTaker();
}

void DatagramReader::endBurst()
{
    const quint32 drops = kernelDrops();
    const quint32 kernelLost = drops - m_kernelDropsSeen; // the kernel's count wraps
    m_kernelDropsSeen = drops;
    std::lock_guard lock(m_lock);
    m_lost += kernelLost + std::exchange(m_beyondQueue, 0);
    if (!m_queue.empty() || m_lost > 0)
        wakeTaker();
}

// The kernel's count of the datagrams this socket dropped since it was opened. Unlike the
// SO_RXQ_OVFL count, which comes with the next datagram received, it includes the end of a burst.
quint32 DatagramReader::kernelDrops() const
{
    quint32 meminfo[SK_MEMINFO_VARS] = {};
    socklen_t length = sizeof meminfo;
    if (::getsockopt(m_socket, SOL_SOCKET, SO_MEMINFO, meminfo, &length) != 0 ||
        length <= SK_MEMINFO_DROPS * sizeof(quint32))
        return m_kernelDropsSeen;
    return meminfo[SK_MEMINFO_DROPS];
}

// One wake-up until the queue is taken: a burst that comes while the taker is busy is one event.
void DatagramReader::wakeTaker()
{
    if (std::exchange(m_wakePending, true))
        return;
    const uint64_t one = 1;
    (void)!::write(m_wakeFd, &one, sizeof one);
}
