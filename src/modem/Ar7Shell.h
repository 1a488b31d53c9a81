#pragma once

#include <QString>

// Every command sent to the AR7 modem's BusyBox shell, with the parser of its answer beside
// this file. A firmware that prints otherwise changes here and in those parsers.
namespace Ar7Shell {

// The PPP interface; ParseIfconfig (IfconfigAnswer.h) reads the addresses.
inline const QString PppStatus = QStringLiteral("ifconfig ppp0");

// Dialling and dropping PPP while the settings give no command. The settings' defaults, the
// cm_cli forms, stay in ConfigDefaults: the settings sit below the modem.
inline const QString Dial = QStringLiteral("dev dial 1");
inline const QString Drop = QStringLiteral("poe drop poe0");

// A file of the DSL driver: in /proc/avalanche/ (07.x, vendor 04.02 builds) or /proc/tiatm/ (stock
// 04.02); the shell tries the first, then the second.
inline QString DriverFile(const char *name)
{
    const QString file = QLatin1String(name);
    return QStringLiteral("cat /proc/avalanche/%1 2>/dev/null || cat /proc/tiatm/%1").arg(file);
}

// The statistics, then the training state and the releases, in one exchange; ParseLineStats
// (LineStats.h) reads them.
inline const QString LineStats = DriverFile("avsar_modem_stats") + QStringLiteral("; ") +
                                 DriverFile("avsar_modem_training") + QStringLiteral("; ") + DriverFile("avsar_ver");
// TBitTable (BitTable.h) and ParseBitAllocation (ToneReading.h) read it.
inline const QString BitTable = DriverFile("avsar_bit_allocation_table");

// ParseTones (ToneReading.h) reads them; RxSnr stands in only where SnrPsds gives no tone.
inline const QString SnrPsds = DriverFile("avsar_SNRpsds");
inline const QString QlnPsds = DriverFile("avsar_QLNpsds");
inline const QString RxSnr = DriverFile("avsar_rxsnr0");
// All three in one exchange.
inline const QString Tones = SnrPsds + QStringLiteral("; ") + QlnPsds + QStringLiteral("; ") + RxSnr;

// mode: MMODE, GDMT, GLITE or T1413. The answer is not read.
QString Modulation(const QString &mode);

// The per-address traffic counters; ParseIpAccountAnswer (IpAccountAnswer.h) reads them.
inline const QString IpAccountStatus = QStringLiteral(R"(echo "begin;account:status/ip;end" | cm_cli_tty)");
inline const QString IpAccountClear = QStringLiteral(R"(echo "begin;account:command/clear;end" | cm_cli)");

// Words of a user's command list: exit would end the session, so it is refused; reboot
// restarts the modem, so the list ends there.
inline const QString Exit = QStringLiteral("exit");
inline const QString Reboot = QStringLiteral("reboot");

} // namespace Ar7Shell
