/*
 * Sends SNMPv1 GET and GETNEXT requests to one agent and turns the answers into Qt strings. The
 * constructor opens one session for the client's life. Get and GetNext build a request for a
 * single OID, while PrepareGet keeps a request that SendPrepared clones for each poll; all of them
 * send through exchange, which waits for the answer. Without the library or a session they return
 * an empty reply with Received false.
 */
#include "SnmpClient.h"

#include "NetSnmp.h"
#include "base/Cp1251.h"

#include <cstdlib>

namespace {

QString oidText(const oid *name, size_t length)
{
    QStringList parts;
    parts.reserve(qsizetype(length));
    for (size_t i = 0; i < length; ++i)
        parts << QString::number(qulonglong(name[i]));
    return parts.join(QLatin1Char('.'));
}

QString valueText(const netsnmp_variable_list *v)
{
    switch (v->type) {
    case ASN_INTEGER:
        return QString::number(qlonglong(*v->val.integer));
    case ASN_COUNTER:
    case ASN_GAUGE:
    case ASN_TIMETICKS:
    case ASN_UINTEGER:
        // The number arrives in a signed long; keeping the low 32 bits makes a stored -1 read
        // 4294967295 instead of a negative counter.
        return QString::number(quint32(*v->val.integer & 0xffffffff));
    case ASN_OCTET_STR:
    case ASN_OPAQUE:
        return FromAnsi(QByteArray(reinterpret_cast<const char *>(v->val.string), qsizetype(v->val_len)));
    case ASN_IPADDRESS:
        // Four bytes are read below, so a value of another length gives empty text.
        if (v->val_len == 4)
            return QStringLiteral("%1.%2.%3.%4")
                .arg(v->val.string[0])
                .arg(v->val.string[1])
                .arg(v->val.string[2])
                .arg(v->val.string[3]);
        return {};
    case ASN_OBJECT_ID:
        // val_len counts bytes, not sub-identifiers: 80 bytes with an 8-byte oid are 10 parts.
        return oidText(v->val.objid, v->val_len / sizeof(oid));
    case ASN_COUNTER64:
        // The two halves are joined into 64 bits: high 1 and low 5 give 4294967301.
        return QString::number((quint64(v->val.counter64->high) << 32) | (v->val.counter64->low & 0xffffffff));
    default:
        return {};
    }
}

QByteArray peerName(const SnmpAgent &agent)
{
    const int port = agent.Port > 0 && agent.Port <= 65535 ? agent.Port : 161;
    const QString host = agent.Host.trimmed();
    // A colon in the host marks an IPv6 address; the brackets keep its colons apart from the one
    // before the port.
    const QString peer = host.contains(QLatin1Char(':')) ? QStringLiteral("udp6:[%1]:%2").arg(host).arg(port)
                                                         : QStringLiteral("udp:%1:%2").arg(host).arg(port);
    return peer.toLatin1();
}

// The length goes into read_objid as the capacity of name and comes back as the number of
// sub-identifiers, so name must have room for MAX_OID_LEN entries. Normalizing first means that
// only digits and dots reach the library.
bool parseOid(const NetSnmp &snmp, const QString &text, oid *name, size_t *length)
{
    const QString normal = NormalizedOid(text);
    if (normal.isEmpty())
        return false;
    *length = MAX_OID_LEN;
    return snmp.read_objid(normal.toLatin1().constData(), name, length) != 0;
}

} // namespace

QString NormalizedOid(const QString &oidText)
{
    QString text = oidText.trimmed();
    if (text.startsWith(QLatin1Char('.')))
        text.remove(0, 1);
    if (text.isEmpty())
        return {};
    const QStringList parts = text.split(QLatin1Char('.'));
    if (parts.size() > MAX_OID_LEN)
        return {};
    // "1..3" fails on its empty part, which all_of alone would accept, and "sysDescr.0" on its
    // letters. Ten digits is the length of 4294967295, the largest sub-identifier.
    for (const QString &part : parts)
        if (part.isEmpty() || part.size() > 10 ||
            !std::all_of(part.begin(), part.end(), [](QChar c) { return c >= u'0' && c <= u'9'; }))
            return {};
    return text;
}

bool OidInSubtree(const QString &oidText, const QString &column)
{
    const QString tree = NormalizedOid(column);
    return !tree.isEmpty() && NormalizedOid(oidText).startsWith(tree + QLatin1Char('.'));
}

QString SnmpReply::Value(const QString &oidText) const
{
    // Binding OIDs are written by oidText without a leading dot, so only the wanted one needs
    // normalizing before the comparison.
    const QString wanted = NormalizedOid(oidText);
    for (const SnmpBinding &binding : Bindings)
        if (binding.Oid == wanted)
            return binding.Value;
    return {};
}

TSnmpClient::TSnmpClient(const SnmpAgent &agent)
    // The library starts with its first client, on the thread that makes it (the user-interface
    // thread, before a poll thread exists), not with the program.
    : m_snmp(OpenNetSnmp())
{
    if (!m_snmp)
        return;
    netsnmp_session settings;
    m_snmp->snmp_sess_init(&settings);
    // Both byte arrays are named variables because settings holds bare pointers into them until
    // snmp_sess_open has returned.
    QByteArray peer = peerName(agent);
    QByteArray community = agent.Community.toLatin1();
    settings.version = SNMP_VERSION_1;
    settings.peername = peer.data();
    settings.community = reinterpret_cast<u_char *>(community.data());
    settings.community_len = size_t(community.size());
    // The library counts in microseconds: 5000 ms becomes 5000000.
    settings.timeout = TimeoutMs * 1000L;
    settings.retries = 0;
    if (!agent.Host.trimmed().isEmpty())
        m_session = m_snmp->snmp_sess_open(&settings); // copies what it keeps
}

TSnmpClient::~TSnmpClient()
{
    if (m_prepared)
        m_snmp->snmp_free_pdu(m_prepared);
    if (m_session)
        m_snmp->snmp_sess_close(m_session);
}

// Replaces an earlier prepared request. It needs the library but no session, so PreparedOids is
// filled even when nothing can be sent.
void TSnmpClient::PrepareGet(const QStringList &oids)
{
    if (!m_snmp)
        return;
    if (m_prepared)
        m_snmp->snmp_free_pdu(m_prepared);
    m_prepared = m_snmp->snmp_pdu_create(SNMP_MSG_GET);
    m_preparedOids.clear();
    for (const QString &text : oids) {
        oid name[MAX_OID_LEN];
        size_t length = 0;
        if (!parseOid(*m_snmp, text, name, &length))
            continue;
        m_snmp->snmp_add_null_var(m_prepared, name, length);
        // The caller's spelling is kept, and only for accepted OIDs, so entry i here belongs to
        // binding i of the request.
        m_preparedOids << text;
    }
}

SnmpReply TSnmpClient::SendPrepared()
{
    if (!m_prepared || !m_session)
        return {};
    // Sending uses up a request, so a clone goes out and m_prepared stays for the next poll.
    netsnmp_pdu *request = m_snmp->snmp_clone_pdu(m_prepared);
    if (!request)
        return {};
    request->reqid = m_snmp->snmp_get_next_reqid(); // a late answer to an earlier poll is not taken for this one
    request->msgid = m_snmp->snmp_get_next_msgid();
    return exchange(request);
}

// Returns nullptr without a session or for an OID that is not numeric. Testing m_session first
// also guards the use of m_snmp, since a session exists only when the library does. A returned
// request must be passed to exchange, which disposes of it.
snmp_pdu *TSnmpClient::singleRequest(int command, const QString &oidText)
{
    oid name[MAX_OID_LEN];
    size_t length = 0;
    if (!m_session || !parseOid(*m_snmp, oidText, name, &length))
        return nullptr;
    netsnmp_pdu *request = m_snmp->snmp_pdu_create(command);
    m_snmp->snmp_add_null_var(request, name, length);
    return request;
}

SnmpReply TSnmpClient::Get(const QString &oidText)
{
    snmp_pdu *request = singleRequest(SNMP_MSG_GET, oidText);
    return request ? exchange(request) : SnmpReply{};
}

SnmpReply TSnmpClient::GetNext(const QString &oidText)
{
    snmp_pdu *request = singleRequest(SNMP_MSG_GETNEXT, oidText);
    return request ? exchange(request) : SnmpReply{};
}

SnmpReply TSnmpClient::exchange(snmp_pdu *request)
{
    SnmpReply reply;
    netsnmp_pdu *response = nullptr;
    // The library frees the request in every case.
    const int status = m_snmp->snmp_sess_synch_response(m_session, request, &response);
    // A timeout leaves Received false. An agent's error answer still counts as received, and Ok()
    // tells the two apart through ErrorStatus.
    if (status == STAT_SUCCESS && response) {
        reply.Received = true;
        reply.ErrorStatus = response->errstat;
        reply.ErrorIndex = response->errindex;
        for (netsnmp_variable_list *v = response->variables; v; v = v->next_variable)
            reply.Bindings.append({oidText(v->name, v->name_length), valueText(v)});
    }
    if (response)
        m_snmp->snmp_free_pdu(response);
    return reply;
}

QByteArray TSnmpClient::EncodedRequest()
{
    if (!m_prepared || !m_session)
        return {};
    netsnmp_pdu *request = m_snmp->snmp_clone_pdu(m_prepared);
    // What the send path fills in from the session.
    netsnmp_session *session = m_snmp->snmp_sess_session(m_session);
    request->version = session->version;
    request->reqid = m_snmp->snmp_get_next_reqid();
    // The clone needs its own copy because snmp_free_pdu frees the community; sharing the
    // session's pointer would leave the session with freed memory.
    request->community = static_cast<u_char *>(m_snmp->netsnmp_memdup(session->community, session->community_len));
    request->community_len = session->community_len;
    size_t size = 2048, offset = 0;
    // snmp_build may reallocate the buffer and change size, so it has to come from malloc and be
    // released with free.
    auto *buffer = static_cast<u_char *>(malloc(size));
    QByteArray bytes;
    if (buffer && m_snmp->snmp_build(&buffer, &size, &offset, session, request) == SNMPERR_SUCCESS) {
        // Reverse encoding builds the message at the end of the buffer.
        const bool reverse = !(request->flags & UCD_MSG_FLAG_FORWARD_ENCODE);
        // offset is the message's length: 60 bytes built in reverse in a 2048-byte buffer start at
        // byte 1988.
        bytes =
            QByteArray(reinterpret_cast<const char *>(reverse ? buffer + size - offset : buffer), qsizetype(offset));
    }
    free(buffer);
    m_snmp->snmp_free_pdu(request);
    return bytes;
}
