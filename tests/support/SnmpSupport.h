/*
 * Gives SNMP client tests two peers on loopback. LocalSnmpd writes a configuration into a
 * temporary directory, runs the daemon as a child process and probes it with the client until it
 * answers. FakeAgent binds a UDP socket and serves it from its own thread: each datagram is
 * decoded, handed to the test's handler, and the handler's response is encoded and sent back. The
 * handler runs on that thread, so whatever it shares with the test needs synchronizing. In both
 * classes Agent() carries the port number, so a LocalSnmpd must have started before its Agent() is
 * of use.
 */
#pragma once

// Test peers for the SNMP client: a real snmpd on loopback, and a tiny agent whose answers
// are encoded by net-snmp itself.

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>

// The library's configuration header comes first.
// clang-format off
#include <net-snmp/net-snmp-config.h>
#include <net-snmp/net-snmp-includes.h>
#include <net-snmp/library/snmp_impl.h>
// clang-format on

#include <arpa/inet.h>
#include <atomic>
#include <functional>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

#include "FreePort.h"
#include "snmp/NetSnmp.h"
#include "snmp/SnmpClient.h"

// A UDP port on 127.0.0.1 that nobody uses at this moment.
inline int freeUdpPort()
{
    return freePort(SOCK_DGRAM);
}

// snmpd on 127.0.0.1 and a free UDP port with a throw-away configuration, community "public".
class LocalSnmpd {
public:
    static QString Program()
    {
        // With directories given, findExecutable() looks in these alone and not in PATH. An empty
        // result means no daemon, and Start() then returns false.
        return QStandardPaths::findExecutable(QStringLiteral("snmpd"), {"/usr/sbin", "/usr/local/sbin", "/sbin"});
    }

    bool Start()
    {
        if (Program().isEmpty() || !m_dir.isValid())
            return false;
        QDir(m_dir.path()).mkdir(QStringLiteral("persist"));
        QFile conf(m_dir.filePath(QStringLiteral("snmpd.conf")));
        if (!conf.open(QIODevice::WriteOnly))
            return false;
        conf.write(QStringLiteral("rocommunity public 127.0.0.1\n[snmp] persistentDir %1/persist\n"
                                  "[snmp] noPersistentLoad yes\n[snmp] noPersistentSave yes\n")
                       .arg(m_dir.path())
                       .toUtf8());
        // Closing flushes the text to disk before the daemon reads it.
        conf.close();
        // Another process can take the port between freeUdpPort() and the daemon's bind, so each
        // attempt picks a new one.
        for (int attempt = 0; attempt < 5; ++attempt) {
            Port = freeUdpPort();
            QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
            env.insert(QStringLiteral("MIBS"), QString());
            m_process.setProcessEnvironment(env);
            // It logs every request: unread, a pipe would fill up and stop the agent.
            m_process.setStandardOutputFile(QProcess::nullDevice());
            m_process.setStandardErrorFile(QProcess::nullDevice());
            // -f keeps the daemon in the foreground, so that m_process is the daemon itself and
            // Stop() reaches it. -C with -c makes it read this configuration file and not the
            // system's.
            m_process.start(Program(), {"-f", "-Lo", "-C", "-c", conf.fileName(), "-I", "-smux", "-p",
                                        m_dir.filePath(QStringLiteral("snmpd.pid")),
                                        QStringLiteral("udp:127.0.0.1:%1").arg(Port)});
            // A program that cannot be launched will not do better on another port, so this ends
            // the attempts.
            if (!m_process.waitForStarted(5000))
                return false;
            // Built anew in each attempt, because Agent() takes the value Port has at this moment.
            TSnmpClient client(Agent());
            for (int i = 0; i < 50 && m_process.state() == QProcess::Running; ++i) {
                // waitForStarted() tells that the process exists, not that it listens. An answer
                // for sysUpTime.0 shows that it serves requests.
                if (client.Get(QStringLiteral("1.3.6.1.2.1.1.3.0")).Ok())
                    return true;
                QThread::msleep(100);
            }
            // QProcess cannot start again while its process runs, so the old one ends before the
            // next attempt.
            Stop();
        }
        return false;
    }
    void Stop()
    {
        // Does nothing when no process runs, so the destructor may follow an earlier Stop().
        if (m_process.state() != QProcess::NotRunning) {
            m_process.terminate();
            if (!m_process.waitForFinished(3000)) {
                m_process.kill();
                m_process.waitForFinished(3000);
            }
        }
    }
    // The body runs before the members are destroyed, so the daemon has been told to end before
    // m_dir deletes its files.
    ~LocalSnmpd() { Stop(); }
    SnmpAgent Agent(const QString &community = QStringLiteral("public")) const
    {
        return {QStringLiteral("127.0.0.1"), Port, community};
    }

    int Port = 0;

private:
    QTemporaryDir m_dir;
    QProcess m_process;
};

// Type decides which value respond() encodes: Bytes for ASN_OCTET_STR, nothing for ASN_NULL,
// Number for the rest.
struct FakeVar {
    QString Oid;
    u_char Type = ASN_INTEGER;
    QByteArray Bytes; // OCTET STRING
    long Number = 0;  // INTEGER, Counter32, TimeTicks
};
// Oids are dotted numbers without a leading dot, in the order of the request. When the PDU does
// not parse, the handler still runs, with Command 0 and no Oids.
struct FakeRequest {
    int Command = 0;
    QStringList Oids;
};
// Silent overrides the other fields: no datagram goes out and the client runs into its timeout.
struct FakeResponse {
    bool Silent = false;
    long ErrorStatus = 0, ErrorIndex = 0;
    QList<FakeVar> Vars;
};

// A UDP agent on 127.0.0.1 whose answers come from `handler`, encoded by net-snmp.
class FakeAgent {
public:
    using Handler = std::function<FakeResponse(const FakeRequest &)>;

    explicit FakeAgent(Handler handler) : m_handler(std::move(handler))
    {
        m_socket = ::socket(AF_INET, SOCK_DGRAM, 0);
        // sin_port stays 0, so the kernel picks a free port during the bind and getsockname()
        // tells which.
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(m_socket, reinterpret_cast<sockaddr *>(&address), sizeof address);
        socklen_t length = sizeof address;
        ::getsockname(m_socket, reinterpret_cast<sockaddr *>(&address), &length);
        Port = ntohs(address.sin_port);
        // Started last: the thread uses the socket and the handler at once. A request sent before
        // it polls waits in the socket's buffer.
        m_thread = std::thread([this] { run(); });
    }
    ~FakeAgent()
    {
        // run() sees the flag after at most one 50 ms poll, or once a handler in progress returns.
        // The socket is closed after the join, as the thread still uses it until then.
        m_quit = true;
        m_thread.join();
        ::close(m_socket);
    }
    SnmpAgent Agent() const { return {QStringLiteral("127.0.0.1"), Port, QStringLiteral("public")}; }
    int Requests() const { return m_requests; }

    int Port = 0;

private:
    void run()
    {
        while (!m_quit) {
            pollfd fd{m_socket, POLLIN, 0};
            if (::poll(&fd, 1, 50) <= 0)
                continue;
            u_char data[2048];
            sockaddr_in from{};
            socklen_t fromLength = sizeof from;
            const ssize_t got =
                ::recvfrom(m_socket, data, sizeof data, 0, reinterpret_cast<sockaddr *>(&from), &fromLength);
            if (got <= 0)
                continue;
            // Counted before the handler runs, so datagrams that get no answer count too.
            ++m_requests;
            const QByteArray answer = respond(data, size_t(got));
            if (!answer.isEmpty())
                ::sendto(m_socket, answer.constData(), size_t(answer.size()), 0, reinterpret_cast<sockaddr *>(&from),
                         fromLength);
        }
    }

    // Returns the encoded answer, or an empty array when nothing is to be sent: the wrapper does
    // not parse, the handler is silent or the encoding fails.
    QByteArray respond(u_char *data, size_t length)
    {
        u_char community[128];
        size_t communityLength = sizeof community;
        long version = 0;
        // Reads version and community and returns where the PDU begins; length shrinks to what is
        // left for snmp_pdu_parse().
        u_char *body = snmp_comstr_parse(data, &length, community, &communityLength, &version);
        if (!body)
            return {};
        auto *request = static_cast<netsnmp_pdu *>(calloc(1, sizeof(netsnmp_pdu)));
        request->version = version;
        FakeRequest fake;
        long reqid = 0;
        if (snmp_pdu_parse(request, body, &length) == 0) {
            fake.Command = request->command;
            // Kept for the answer, since the client matches answers to requests by this number and
            // the request is freed before the answer is built.
            reqid = request->reqid;
            for (netsnmp_variable_list *v = request->variables; v; v = v->next_variable) {
                QStringList parts;
                for (size_t i = 0; i < v->name_length; ++i)
                    parts << QString::number(v->name[i]);
                fake.Oids << parts.join(QLatin1Char('.'));
            }
        }
        snmp_free_pdu(request);
        const FakeResponse response = m_handler(fake);
        if (response.Silent)
            return {};
        netsnmp_pdu *pdu = snmp_pdu_create(SNMP_MSG_RESPONSE);
        pdu->version = SNMP_VERSION_1;
        pdu->reqid = reqid;
        pdu->errstat = response.ErrorStatus;
        pdu->errindex = response.ErrorIndex;
        for (const FakeVar &var : response.Vars) {
            oid name[MAX_OID_LEN];
            size_t nameLength = MAX_OID_LEN;
            read_objid(var.Oid.toLatin1().constData(), name, &nameLength);
            if (var.Type == ASN_OCTET_STR)
                snmp_pdu_add_variable(pdu, name, nameLength, var.Type, var.Bytes.constData(), size_t(var.Bytes.size()));
            else if (var.Type == ASN_NULL)
                snmp_pdu_add_variable(pdu, name, nameLength, var.Type, nullptr, 0);
            else
                snmp_pdu_add_variable(pdu, name, nameLength, var.Type, &var.Number, sizeof var.Number);
        }
        // This session is not opened; it hands snmp_build() the version and the request's own
        // community to echo.
        netsnmp_session session;
        snmp_sess_init(&session);
        session.version = SNMP_VERSION_1;
        session.community = community;
        session.community_len = communityLength;
        size_t size = 2048, offset = 0;
        // From malloc, because snmp_build() may reallocate the buffer while it encodes.
        auto *buffer = static_cast<u_char *>(malloc(size));
        QByteArray bytes;
        if (snmp_build(&buffer, &size, &offset, &session, pdu) == SNMPERR_SUCCESS) {
            // Reverse encoding fills the buffer from its end: with size 2048 and offset 40 the
            // message starts at byte 2008.
            const bool reverse = !(pdu->flags & UCD_MSG_FLAG_FORWARD_ENCODE);
            bytes = QByteArray(reinterpret_cast<const char *>(reverse ? buffer + size - offset : buffer),
                               qsizetype(offset));
        }
        free(buffer);
        snmp_free_pdu(pdu);
        return bytes;
    }

    Handler m_handler;
    int m_socket = -1;
    std::atomic<bool> m_quit{false};
    std::atomic<int> m_requests{0};
    std::thread m_thread;
};

inline FakeVar counterVar(const QString &oid, quint32 value, u_char type = ASN_COUNTER)
{
    // Widened to long because respond() passes integer values to net-snmp as a long with its size.
    return {oid, type, {}, long(value)};
}
// The poll thread asks an interface's speed (ifSpeed) apart from its polls.
inline bool IsSpeedRequest(const FakeRequest &request)
{
    // A request for several OIDs is no speed request, even with ifSpeed among them.
    return request.Oids.size() == 1 && OidInSubtree(request.Oids[0], QStringLiteral("1.3.6.1.2.1.2.2.1.5"));
}
inline FakeVar textVar(const QString &oid, const QByteArray &text)
{
    return {oid, ASN_OCTET_STR, text, 0};
}
