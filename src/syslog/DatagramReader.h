#pragma once

#include <QByteArray>
#include <QDateTime>
#include <deque>
#include <mutex>
#include <thread>
#include <vector>

// One datagram as it left the socket.
struct ReceivedDatagram {
    QByteArray bytes;   // a longer datagram is cut at DatagramReader::DatagramBytes
    quint32 sender = 0; // IPv4 address, host order
    QDateTime time;     // Clock::Now() when it was read
};

// What the reader handed over since the previous take.
struct ReceivedDatagrams {
    std::deque<ReceivedDatagram> datagrams; // in arrival order
    quint64 lost = 0;                       // lost in the bursts that ended since
};

// A UDP socket on every IPv4 address, read by a thread of its own that only moves the datagrams
// into a bounded queue. The taker is woken when the sender pauses for PauseMs, and every
// HandOverMs while a flood goes on without pauses: the flood leaves the processor to the reader.
// A burst ends when the socket stays quiet for QuietMs; then what it lost (the kernel's count of
// datagrams that found the receive buffer full, and those beyond the queue's bound) is handed over.
class DatagramReader final {
public:
    static constexpr int DatagramBytes = 2048;
    static constexpr qsizetype QueueBytes = 16 * 1024 * 1024; // datagrams and their bookkeeping
    static constexpr int PauseMs = 2;
    static constexpr int QuietMs = 100;
    static constexpr int HandOverMs = 1000;

    DatagramReader();
    ~DatagramReader(); // stops
    DatagramReader(const DatagramReader &) = delete;
    DatagramReader &operator=(const DatagramReader &) = delete;

    // Binds the port exclusively and starts the thread: 0, or the errno of the failure.
    int Start(quint16 port, int receiveBufferBytes);
    void Stop(); // joins the thread; what it queued stays to be taken
    bool Running() const { return m_thread.joinable(); }
    quint16 LocalPort() const { return m_port; }
    // Readable while there is something to take.
    int WakeFd() const { return m_wakeFd; }
    ReceivedDatagrams Take(); // the whole queue; its memory goes with it

private:
    int openSocket(quint16 port, int receiveBufferBytes);
    void run();
    int waitReadable(int timeOutMs) const; // 1 readable, 0 time-out, -1 stop
    void enqueue(std::vector<ReceivedDatagram> &batch);
    void handOver(); // wakes the taker for what is queued
    void endBurst();
    quint32 kernelDrops() const;
    void wakeTaker(); // under m_lock

    const int m_wakeFd;      // an eventfd, written once until the queue is taken
    const int m_wakeFdError; // errno when it could not be made
    int m_socket = -1;
    int m_stopFd = -1; // an eventfd, written once to end the thread
    quint16 m_port = 0;
    std::thread m_thread;

    quint32 m_kernelDropsSeen = 0; // reader thread: the kernel's count at the last burst's end

    // Guarded by m_lock.
    std::mutex m_lock;
    std::deque<ReceivedDatagram> m_queue;
    qsizetype m_queuedBytes = 0;
    quint64 m_beyondQueue = 0; // in the current burst
    quint64 m_lost = 0;        // in the bursts that ended, not taken yet
    bool m_wakePending = false;
};
