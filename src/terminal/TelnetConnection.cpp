#include "TelnetConnection.h"

#include "base/TelnetOptions.h"

#include <cstddef>
#include <libtelnet.h>
#include <utility>

namespace {
constexpr qint64 ReadPiece = 64 * 1024; // one chunk at most
} // namespace

TTelnetConnection::TTelnetConnection(QObject *parent) : QObject(parent)
{
    connect(&m_socket, &QTcpSocket::connected, this, &TTelnetConnection::SessionConnected);
    connect(&m_socket, &QTcpSocket::readyRead, this, &TTelnetConnection::readAvailable);
    connect(&m_socket, &QTcpSocket::disconnected, this, &TTelnetConnection::ended);
    connect(&m_socket, &QTcpSocket::errorOccurred, this, &TTelnetConnection::ended);
}

TTelnetConnection::~TTelnetConnection()
{
    m_open = false;
    m_socket.abort();
    freeTelnet();
}

void TTelnetConnection::Connect(const QString &host, quint16 port)
{
    Disconnect();
    m_telnet = telnet_init(TelnetOptions, &TTelnetConnection::telnetEvent, 0, this);
    m_failed = false;
    m_open = true;
    m_socket.connectToHost(host, port);
}

void TTelnetConnection::Disconnect()
{
    m_open = false;
    m_socket.abort();
    freeTelnet();
}

void TTelnetConnection::Send(QByteArrayView bytes)
{
    if (m_telnet && IsConnected() && !bytes.isEmpty())
        telnet_send(m_telnet, bytes.data(), std::size_t(bytes.size()));
}

bool TTelnetConnection::IsConnected() const
{
    return m_socket.state() == QAbstractSocket::ConnectedState;
}

void TTelnetConnection::telnetEvent(telnet_t *telnet, telnet_event_t *event, void *user)
{
    auto *self = static_cast<TTelnetConnection *>(user);
    switch (event->type) {
    case TELNET_EV_DATA:
        self->m_chunk.append(event->data.buffer, qsizetype(event->data.size));
        break;
    case TELNET_EV_SEND:
        self->m_socket.write(event->data.buffer, qint64(event->data.size));
        break;
    case TELNET_EV_TTYPE:
        if (event->ttype.cmd == TELNET_TTYPE_SEND)
            telnet_ttype_is(telnet, TerminalType);
        break;
    case TELNET_EV_ERROR:
        self->m_failed = true; // libtelnet cannot go on
        break;
    default:
        break;
    }
}

void TTelnetConnection::readAvailable()
{
    // The chunk's receiver may end the session (m_telnet gone) or close the window.
    while (m_telnet && m_socket.bytesAvailable() > 0) {
        const QByteArray piece = m_socket.read(ReadPiece);
        m_chunk.clear();
        telnet_recv(m_telnet, piece.constData(), std::size_t(piece.size()));
        const QByteArray chunk = std::exchange(m_chunk, {});
        if (!chunk.isEmpty())
            emit DataAvailable(chunk);
        if (m_failed) {
            m_socket.abort();
            ended();
        }
    }
}

void TTelnetConnection::ended()
{
    if (!m_open)
        return;
    m_open = false;
    freeTelnet();
    emit SessionClosed();
}

void TTelnetConnection::freeTelnet()
{
    if (m_telnet)
        telnet_free(std::exchange(m_telnet, nullptr));
}
