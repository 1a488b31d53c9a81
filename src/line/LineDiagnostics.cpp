#include "LineDiagnostics.h"

#include "i18n/Translator.h"
#include "modem/BitTable.h"
#include "modem/ModemLink.h"

const QString TLineDiagnostics::StatsCommand = QStringLiteral("cat /proc/avalanche/avsar_modem_stats");
const QString TLineDiagnostics::BitTableCommand = QStringLiteral("cat /proc/avalanche/avsar_bit_allocation_table");

bool TLineDiagnostics::LoggedIn() const
{
    return m_modem.LoggedIn();
}

std::optional<SLineStats> TLineDiagnostics::ReadStatistics(bool copyToLog)
{
    if (!m_modem.RunCommand(StatsCommand, copyToLog))
        return std::nullopt;
    return ParseLineStats(m_modem.StrippedAnswer());
}

bool TLineDiagnostics::ReadBitTable()
{
    m_modem.RunCommand(BitTableCommand, true); // a partial answer is still worth parsing
    m_table.ClearBitTable();
    m_table.ParseBitTable(m_modem.StrippedAnswer());
    return m_table.MeasureBitTable();
}

QString TLineDiagnostics::ModulationCommand(const QString &mode)
{
    return QStringLiteral("echo \"begin;sar:settings/modulation=") + mode + QStringLiteral(";end\" | cm_cli");
}

QString TLineDiagnostics::ModulationQuestion(bool pppoeOn)
{
    const QString question = Msg(Msgs::AreYouSure);
    return pppoeOn ? Msg(Msgs::DropPPPRecommended) + QLatin1Char('\n') + question : question;
}

void TLineDiagnostics::SendModulation(const QString &mode)
{
    m_modem.RunCommand(ModulationCommand(mode), true);
}
