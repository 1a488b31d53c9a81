#pragma once

#include <QByteArray>
#include <QString>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

struct telnet_t;
union telnet_event_t;

// One telnet connection to the modem in a thread of its own, with a strict request/answer
// dialogue: arm a wait for one or two marker texts, send a line, block until the text received
// since then holds a marker or a time-out passes. Created unstarted; serves one connection.
class TTelnetThread final {
public:
    TTelnetThread();
    ~TTelnetThread(); // closes and waits for the thread when it runs
    TTelnetThread(const TTelnetThread &) = delete;
    TTelnetThread &operator=(const TTelnetThread &) = delete;

    void Open(const QString &host, const QString &port, const QString &marker);
    bool SendCommand(const QString &command, const QString &marker);
    bool SendCommand2(const QString &command, const QString &marker1, const QString &marker2);
    int WaitAnswer(int milliseconds); // 0 time-out or no session, 1 first marker, 2 second
    // After a wait that ended on a marker: waits on for `marker` in the text that follows it,
    // keeping the answer (nothing received in between is lost). Then call WaitAnswer.
    void WaitFurther(const QString &marker);
    void ClearAnswer();
    void FinishWait();
    void Close();
    bool IsConnected() const { return m_connected; }
    // Read only while no wait is armed (after WaitAnswer).
    QString Answer() const;

private:
    // Connection events, run in the worker thread.
    void connectionOpened(int error);
    void connectionClosed(int error);
    void dataReceived(const char *data, std::size_t length);

    void Execute();
    bool connectSocket();
    bool waitConnected();
    void receiveLoop();
    void sendProtocolReplies();
    void sendLocked(const char *data, std::size_t size);
    void spinForAnswer(std::unique_lock<std::mutex> &lock, std::chrono::steady_clock::time_point until) const;
    void arm(int mode, const QByteArray &marker1, const QByteArray &marker2);
    bool send(const QString &command, int mode, const QString &marker1, const QString &marker2);
    static void telnetEvent(telnet_t *telnet, telnet_event_t *event, void *self);
    static void encoderEvent(telnet_t *telnet, telnet_event_t *event, void *self);

    std::thread m_thread;
    bool m_started = false;
    QByteArray m_host, m_port;
    std::atomic<bool> m_connected{false};

    // Guarded by m_waitLock: the wait, the answer and the wait event. The event's flag is
    // written only under the lock; WaitAnswer also polls it without the lock for a moment
    // before it sleeps, so a quick answer costs no wake-up.
    mutable std::mutex m_waitLock;
    std::condition_variable m_waitEvent;
    std::atomic<bool> m_signalled{false};
    int m_waitMode = 0;
    bool m_keepAfterMatch = false; // the wait ended on a marker: later text still joins the answer
    qsizetype m_matchEnd = 0;      // where the text after the marker starts
    QByteArray m_marker1, m_marker2, m_answer;

    // Guarded by m_connectionLock: the socket and everything written to it, the stop request.
    // Both threads write to the socket directly under this lock; only the worker reads it.
    // The two locks are never held together.
    std::mutex m_connectionLock;
    bool m_hasConnection = false;
    bool m_quit = false;
    int m_socket = -1;
    telnet_t *m_encoder = nullptr; // encodes the user-interface thread's lines
    bool m_socketFailed = false;
    int m_wakeFd = -1; // the quit message while the worker waits for the connection

    // Owned by the worker thread: the protocol state of the received data, and the answers
    // to the modem's negotiation, sent as one piece before the text behind them is handed on.
    telnet_t *m_telnet = nullptr;
    QByteArray m_protocolReplies;
    bool m_protocolFailed = false; // a protocol error, or the replies could not be sent
};
