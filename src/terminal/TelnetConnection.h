#pragma once

#include <QByteArray>
#include <QObject>
#include <QTcpSocket>

struct telnet_t;
union telnet_event_t;

// The terminal's telnet client on the user-interface thread: a QTcpSocket with libtelnet doing
// the protocol (ECHO and SGA accepted, terminal type "VT100").
class TTelnetConnection final : public QObject {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TTelnetConnection)
public:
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
    static void telnetEvent(telnet_t *telnet, telnet_event_t *event, void *user);
    void readAvailable();
    void ended();
    void freeTelnet();

    QTcpSocket m_socket;
    telnet_t *m_telnet = nullptr;
    QByteArray m_chunk;    // data of the receive being decoded
    bool m_open = false;   // a session was started and not yet reported closed
    bool m_failed = false; // libtelnet met a fatal protocol error
};
