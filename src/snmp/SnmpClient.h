#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

struct snmp_pdu;
struct NetSnmp;

// Where the SNMP requests go.
struct SnmpAgent {
    QString Host;   // the modem's address
    int Port = 161; // a port outside 1..65535 means 161
    QString Community;
    bool operator==(const SnmpAgent &) const = default;
};

struct SnmpBinding {
    QString Oid;   // numeric, without a leading dot
    QString Value; // unsigned decimal for counters, gauges and ticks; the text of an OCTET STRING
};

struct SnmpReply {
    bool Received = false; // a reply arrived and was decoded
    long ErrorStatus = 0;  // the agent's error-status (0: noError)
    long ErrorIndex = 0;
    QList<SnmpBinding> Bindings;

    bool Ok() const { return Received && ErrorStatus == 0; }
    // The value of the binding whose OID is `oid` (leading dot ignored); empty when there is none.
    QString Value(const QString &oid) const;
};

// An SNMPv1 client of one agent over net-snmp's single-session API: one try, 5 seconds.
// Used by one thread at a time. The first client opens and starts the library (OpenNetSnmp) on
// the thread that makes it; without the library a client gets no reply.
class TSnmpClient final {
public:
    static constexpr int TimeoutMs = 5000;

    explicit TSnmpClient(const SnmpAgent &agent);
    ~TSnmpClient();
    TSnmpClient(const TSnmpClient &) = delete;
    TSnmpClient &operator=(const TSnmpClient &) = delete;

    // Builds the GetRequest that SendPrepared sends unchanged: one NULL binding per OID, in
    // order; an OID that is not numeric is left out. Call on the thread that owns the library
    // set-up (OID parsing).
    void PrepareGet(const QStringList &oids);
    const QStringList &PreparedOids() const { return m_preparedOids; }
    SnmpReply SendPrepared();

    SnmpReply Get(const QString &oid);
    SnmpReply GetNext(const QString &oid);

    // The prepared request as it goes on the wire, with a request id of its own (for measurements).
    QByteArray EncodedRequest();

private:
    SnmpReply exchange(snmp_pdu *request);
    snmp_pdu *singleRequest(int command, const QString &oid);

    const NetSnmp *m_snmp;     // none when the library could not be opened
    void *m_session = nullptr; // none when the agent's address could not be used
    snmp_pdu *m_prepared = nullptr;
    QStringList m_preparedOids;
};

// The numeric OID text of `oid` without a leading dot (trimmed); empty when it is not numeric.
QString NormalizedOid(const QString &oid);
// True when `oid` lies inside the subtree `column` (a dot boundary, not a bare prefix).
bool OidInSubtree(const QString &oid, const QString &column);
