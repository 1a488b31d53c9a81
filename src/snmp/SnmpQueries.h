#pragma once

#include "SnmpClient.h"

#include <QString>
#include <functional>
#include <stdexcept>
#include <vector>

// A failed SNMP query whose text is for the user (the application's error box).
class SnmpError final : public std::runtime_error {
public:
    explicit SnmpError(const QString &text) : std::runtime_error(text.toStdString()) {}
};

// 1234567 -> "1 234 567".
QString FormatCounter(quint32 value);
// TimeTicks text (hundredths of a second) -> "h:mm:ss" or "d - h:mm:ss"; "?:??:??" when unreadable.
QString FormatUptime(const QString &ticks);
// A rate with `decimals` places, the locale's decimal separator, no group separators.
QString FormatRate(double value, int decimals);
// The leading unsigned 32-bit decimal number of the text; 0 when it does not begin with one.
quint32 ReadCounter(const QString &text);

bool IsDigits(const QString &text);
// False unless the text is a decimal integer in the signed 32-bit range; a negative one is
// rewritten as the unsigned decimal of the same 32 bits.
bool IsCounterText(QString &text);

// One cell of a walked table column.
struct TTableEntry {
    QString EntryOid;
    QString EntryValue;
};
using STableVector = std::vector<TTableEntry>;

// At most this many cells are taken from one column (an agent that never ends its table).
inline constexpr int MaxWalkEntries = 4096;

// GetNext from the column OID while the answers stay inside the column, move forward and are new.
void WalkColumn(const QString &column, const SnmpAgent &agent, STableVector &table);
// One get read as a decimal integer; throws SnmpError with the user's text when it cannot.
int GetSnmpInteger(const QString &oid, const SnmpAgent &agent);
// One get described in one line: "OID(<oid>) = <value>(OK)", with the not-an-integer note, or the error line.
QString TestOid(const QString &oid, const SnmpAgent &agent);
// The test button's report: one TestOid line per non-empty OID, joined by line feeds.
QString TestReport(const QString &inOid, const QString &outOid, const QString &uptimeOid, const SnmpAgent &agent);

// One row of the interface list.
struct SIfaceInfo {
    int IfIndex = 0;
    QString IfName;
    bool IfUp = false;
    QString IfInOctets;
    QString IfOutOctets;
};

inline const QString IfIndexColumn = QStringLiteral("1.3.6.1.2.1.2.2.1.1");
inline const QString IfInOctetsColumn = QStringLiteral("1.3.6.1.2.1.2.2.1.10");
inline const QString IfOutOctetsColumn = QStringLiteral("1.3.6.1.2.1.2.2.1.16");
inline const QString IfSpeedColumn = QStringLiteral("1.3.6.1.2.1.2.2.1.5");

// The agent's interface table. `descriptionFailed` gets the text to show for an interface whose
// description cannot be read; `between` runs after each interface (let the window repaint).
// Throws SnmpError when an ifIndex or administrative status is not an integer.
std::vector<SIfaceInfo> ListInterfaces(const SnmpAgent &agent,
                                       const std::function<void(const QString &)> &descriptionFailed,
                                       const std::function<void()> &between = {});
// The counter OIDs of the interface with index n.
QString IncomingOidOf(int ifIndex);
QString OutgoingOidOf(int ifIndex);
// ifSpeed of the interface whose ifInOctets or ifOutOctets `counterOid` is; empty for another OID.
QString SpeedOidOf(const QString &counterOid);

// The event-log line for an error reply of the poll: the agent's error and the OID at its index.
QString AgentErrorText(long errorStatus, const QString &oid);
