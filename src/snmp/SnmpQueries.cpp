/*
 * Puts single questions to an SNMP agent and turns the text of the answers into display strings,
 * numbers and table rows. The getValue helpers reduce a reply to a value or nothing, and the
 * callers decide what nothing means: an SnmpError, an error line or a question mark.
 * ListInterfaces first walks the index column, then gets the other cells of a row by its index.
 * The formatting and parsing helpers neither ask the agent nor keep state.
 */
#include "SnmpQueries.h"

#include "NetSnmp.h"
#include "i18n/Translator.h"

#include <QLocale>
#include <QSet>

#include <optional>

namespace {

// The value of a get of `oid`, when the agent gave one.
std::optional<QString> getValue(TSnmpClient &client, const QString &oid)
{
    const SnmpReply reply = client.Get(oid);
    if (!reply.Ok())
        return std::nullopt;
    // The answer is matched by name in normalized form, so a reply that brings some other OID
    // counts as no value.
    const QString wanted = NormalizedOid(oid);
    for (const SnmpBinding &binding : reply.Bindings)
        if (binding.Oid == wanted)
            return binding.Value;
    return std::nullopt;
}

std::optional<QString> getValue(const SnmpAgent &agent, const QString &oid)
{
    TSnmpClient client(agent);
    return getValue(client, oid);
}

} // namespace

QString FormatCounter(quint32 value)
{
    const QString digits = QString::number(value);
    QString text;
    // A space goes in where the count of digits left is a multiple of three: 1234567 gets one at i
    // = 1 (six left) and at i = 4 (three left). The test i > 0 keeps 123456 from starting with a
    // space.
    for (qsizetype i = 0; i < digits.size(); ++i) {
        if (i > 0 && (digits.size() - i) % 3 == 0)
            text += QLatin1Char(' ');
        text += digits[i];
    }
    return text;
}

QString FormatUptime(const QString &ticks)
{
    quint64 s = 0;
    if (ticks.size() >= 3) {
        bool ok = false;
        // Dropping the last two digits divides the hundredths by 100: "9000512" becomes 90005
        // seconds, shown as "1 - 1:00:05". Two digits or fewer are less than a second, so s stays
        // 0.
        s = ticks.left(ticks.size() - 2).toULongLong(&ok);
        if (!ok)
            return QStringLiteral("?:??:??");
    }
    const quint64 h = s / 3600, m = (s % 3600) / 60, sec = s % 60, d = h / 24;
    const auto two = [](quint64 v) { return QStringLiteral("%1").arg(v, 2, 10, QLatin1Char('0')); };
    if (d > 0)
        return QStringLiteral("%1 - %2:%3:%4").arg(d).arg(h - 24 * d).arg(two(m), two(sec));
    return QStringLiteral("%1:%2:%3").arg(h).arg(two(m), two(sec));
}

QString FormatRate(double value, int decimals)
{
    QLocale locale;
    locale.setNumberOptions(QLocale::OmitGroupSeparator);
    return locale.toString(value, 'f', decimals);
}

quint32 ReadCounter(const QString &text)
{
    quint64 value = 0;
    qsizetype i = 0;
    for (; i < text.size() && text[i] >= u'0' && text[i] <= u'9'; ++i) {
        value = value * 10 + quint64(text[i].unicode() - u'0');
        // Tested after each digit, so the 64-bit value cannot wrap however long the text is.
        // 4294967296 gives 0 and not its low 32 bits.
        if (value > 0xFFFFFFFFull)
            return 0;
    }
    return quint32(value);
}

bool IsDigits(const QString &text)
{
    // The test for empty text is needed because all_of is true for an empty range.
    return !text.isEmpty() && std::all_of(text.begin(), text.end(), [](QChar c) { return c >= u'0' && c <= u'9'; });
}

bool IsCounterText(QString &text)
{
    bool ok = false;
    const int value = text.toInt(&ok);
    if (text.isEmpty() || !ok)
        return false;
    // The same 32 bits read as unsigned: -1 becomes 4294967295.
    if (value < 0)
        text = QString::number(quint32(value));
    return true;
}

void WalkColumn(const QString &column, const SnmpAgent &agent, STableVector &table)
{
    QString current = NormalizedOid(column);
    if (current.isEmpty())
        return;
    // Cells already in the table count as seen, so a walk that meets one of them stops there.
    QSet<QString> seen;
    for (const TTableEntry &entry : table)
        seen.insert(entry.EntryOid);
    TSnmpClient client(agent);
    // The limit is on the whole table, with the cells the caller passed in.
    while (table.size() < size_t(MaxWalkEntries)) {
        const SnmpReply reply = client.GetNext(current);
        if (!reply.Ok() || reply.Bindings.isEmpty())
            break;
        const SnmpBinding &first = reply.Bindings.first();
        // Past the column, or the agent repeats itself (as at the end of its MIB).
        if (!OidInSubtree(first.Oid, column) || seen.contains(first.Oid))
            break;
        seen.insert(first.Oid);
        table.push_back({first.Oid, first.Value});
        // The answer becomes the next question, which is why a repeated OID has to end the walk:
        // it would lead round the same cells again.
        current = first.Oid;
    }
}

int GetSnmpInteger(const QString &oid, const SnmpAgent &agent)
{
    // This form of getValue makes a client for the one request, so the call needs nothing open
    // beforehand.
    const std::optional<QString> value = getValue(agent, oid);
    if (!value)
        throw SnmpError(Msg(Msgs::SnmpCannotGet) + oid);
    bool ok = false;
    const int number = value->toInt(&ok);
    if (!ok)
        throw SnmpError(Msg(Msgs::SnmpValue) + oid + QStringLiteral(" = ") + *value + Msg(Msgs::SnmpNotInteger));
    return number;
}

QString TestOid(const QString &oid, const SnmpAgent &agent)
{
    const std::optional<QString> value = getValue(agent, oid);
    if (!value)
        return Msg(Msgs::SnmpGetError) + oid;
    return QStringLiteral("OID(") + oid + QStringLiteral(") = ") + *value +
           (IsDigits(*value) ? QStringLiteral("(OK)") : Msg(Msgs::SnmpNotIntegerParen));
}

QString TestReport(const QString &inOid, const QString &outOid, const QString &uptimeOid, const SnmpAgent &agent)
{
    QString report;
    if (!inOid.isEmpty())
        report = TestOid(inOid, agent);
    // The OIDs are asked in separate gets, so one that fails puts an error line in the report and
    // leaves the other lines intact.
    for (const QString &oid : {outOid, uptimeOid})
        if (!oid.isEmpty())
            report += QLatin1Char('\n') + TestOid(oid, agent);
    return report;
}

std::vector<SIfaceInfo> ListInterfaces(const SnmpAgent &agent,
                                       const std::function<void(const QString &)> &descriptionFailed,
                                       const std::function<void()> &between)
{
    STableVector indexes;
    // The column is read to its end before any row is asked for; an agent that answers nothing
    // gives an empty list, not an error.
    WalkColumn(IfIndexColumn, agent, indexes);
    std::vector<SIfaceInfo> interfaces;
    TSnmpClient client(agent);
    for (const TTableEntry &entry : indexes) {
        SIfaceInfo info;
        bool ok = false;
        info.IfIndex = entry.EntryValue.toInt(&ok);
        if (!ok)
            throw SnmpError(Msg(Msgs::SnmpNotIntegerIndex).arg(entry.EntryValue));
        const QString n = QString::number(info.IfIndex);
        // Status 1 is up in the interface table. A failure here throws and the rows gathered so
        // far are lost with it.
        info.IfUp = GetSnmpInteger(QStringLiteral("1.3.6.1.2.1.2.2.1.7.") + n, agent) == 1;
        if (const auto name = getValue(client, QStringLiteral("1.3.6.1.2.1.2.2.1.2.") + n)) {
            info.IfName = *name;
        } else {
            // Called without a test, so the caller must pass a real function here, while `between`
            // may be empty.
            descriptionFailed(Msg(Msgs::CannotGetIfDescr) + n);
            info.IfName = QStringLiteral("?");
        }
        // A counter that cannot be read becomes empty text, which IsCounterText turns down below,
        // so the row shows "?" and the listing goes on.
        info.IfInOctets = getValue(client, IncomingOidOf(info.IfIndex)).value_or(QString());
        info.IfOutOctets = getValue(client, OutgoingOidOf(info.IfIndex)).value_or(QString());
        if (between)
            between();
        for (QString *counter : {&info.IfInOctets, &info.IfOutOctets})
            if (!IsCounterText(*counter))
                *counter = QStringLiteral("?");
        interfaces.push_back(info);
    }
    return interfaces;
}

QString IncomingOidOf(int ifIndex)
{
    return IfInOctetsColumn + QLatin1Char('.') + QString::number(ifIndex);
}

QString OutgoingOidOf(int ifIndex)
{
    return IfOutOctetsColumn + QLatin1Char('.') + QString::number(ifIndex);
}

QString SpeedOidOf(const QString &counterOid)
{
    const QString oid = NormalizedOid(counterOid);
    for (const QString &column : {IfInOctetsColumn, IfOutOctetsColumn})
        if (OidInSubtree(oid, column)) {
            // What follows the column and its dot is the index: "1.3.6.1.2.1.2.2.1.10.3" leaves
            // "3" and gives "1.3.6.1.2.1.2.2.1.5.3". A dot in the rest means more than one index
            // part, which no interface row has.
            const QString index = oid.mid(column.size() + 1);
            return index.contains(QLatin1Char('.')) ? QString() : IfSpeedColumn + QLatin1Char('.') + index;
        }
    return {};
}

QString AgentErrorText(long errorStatus, const QString &oid)
{
    const NetSnmp *snmp = OpenNetSnmp(); // open: the error came through it
    const QString reason = snmp ? QString::fromLatin1(snmp->snmp_errstring(int(errorStatus))) : QString();
    return Msg(Msgs::SnmpAgentError) + reason + QStringLiteral(", OID = ") + oid;
}
