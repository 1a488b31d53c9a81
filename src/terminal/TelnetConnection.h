#pragma once

#include "platform/UniqueFd.h"

#include <QByteArray>
#include <QObject>
#include <QSocketNotifier>
#include <QTimer>
#include <memory>

struct addrinfo;
struct telnet_t;
union telnet_event_t;

// The terminal's telnet client on the user-interface thread: a non-blocking TCP socket watched by
// socket notifiers, with libtelnet doing the protocol (ECHO and SGA accepted, terminal type "VT100").
// A host name is looked up on a thread of its own, so the window never waits for the resolver.
class TTelnetConnection final : public QObject {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TTelnetConnection)
public:
    // Bytes the peer has not taken beyond this end the session: it stopped reading.
    static constexpr qsizetype MaxUnsentBytes = 1024 * 1024;

    explicit TTelnetConnection(QObject *parent = nullptr);
    ~TTelnetConnection() override;

    // Starts connecting and returns; the outcome comes as SessionConnected or SessionClosed.
    void Connect(const QString &host, quint16 port);
    // Ends the session at once, without SessionClosed.
    void Disconnect();
    // The bytes as typed: telnet escaping only.
    void Send(QByteArrayView bytes);
    bool IsConnected() const;

signals:
    void SessionConnected();
    void SessionClosed();                        // the peer ended the session, or it never came about
    void DataAvailable(const QByteArray &chunk); // the data bytes of one receive

private:
    struct FreeAddresses {
        void operator()(addrinfo *list) const;
    };
    using Addresses = std::unique_ptr<addrinfo, FreeAddresses>;
    struct Lookup; // shared by the connection and its lookup thread

    static Addresses resolve(const QByteArray &host, const QByteArray &service, int flags);
    static void telnetEvent(telnet_t *telnet, telnet_event_t *event, void *user);
    void lookUp(const QByteArray &name, const QByteArray &service);
    void lookedUp();
    void connectTo(Addresses addresses);
    void connectNext();
    void writable();
    void readable();
    void write(QByteArrayView bytes);
    qsizetype sendNow(QByteArrayView bytes);
    void fail();
    void ended();
    void closeSocket();
    void freeTelnet();

    UniqueFd m_socket;
    QSocketNotifier m_readable{QSocketNotifier::Read};
    QSocketNotifier m_writable{QSocketNotifier::Write}; // while connecting, and while bytes wait
    std::shared_ptr<Lookup> m_lookup;                   // the pending name lookup
    QSocketNotifier m_lookedUp{QSocketNotifier::Read};
    QTimer m_endSoon; // a session that could not even start ends from the event loop
    Addresses m_addresses;
    const addrinfo *m_nextAddress = nullptr; // in m_addresses, tried when the present one fails
    telnet_t *m_telnet = nullptr;
    QByteArray m_chunk;  // data of the receive being decoded
    QByteArray m_unsent; // bytes the socket could not take yet, at most MaxUnsentBytes
    bool m_connected = false;
    bool m_failed = false; // the socket broke or libtelnet met a fatal error: the session is ending
};
