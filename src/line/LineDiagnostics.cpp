/*
 * Runs shell commands over the modem session and parses the answers into statistics, the bit table
 * and per-tone readings; ReadBitTable keeps its answer for ReadTones, which therefore has to run
 * after it.
 */
#include "LineDiagnostics.h"

#include "i18n/Translator.h"
#include "modem/Ar7Shell.h"
#include "modem/BitTable.h"
#include "modem/ModemLink.h"

bool TLineDiagnostics::LoggedIn() const
{
    return m_modem.LoggedIn();
}

std::optional<SLineStats> TLineDiagnostics::ReadStatistics(bool copyToLog)
{
    if (!m_modem.RunCommand(Ar7Shell::LineStats, copyToLog))
        return std::nullopt;
    return ParseLineStats(m_modem.StrippedAnswer());
}

bool TLineDiagnostics::ReadBitTable(bool copyToLog)
{
    m_modem.RunCommand(Ar7Shell::BitTable, copyToLog); // a partial answer is still worth parsing
    m_bitAnswer = m_modem.StrippedAnswer();
    // Cleared first, so that no tone of an earlier reading outlasts a partial answer.
    m_table.ClearBitTable();
    m_table.ParseBitTable(m_bitAnswer);
    return m_table.MeasureBitTable();
}

ToneReading TLineDiagnostics::ReadTones()
{
    ToneReading reading;
    if (m_modem.RunCommand(Ar7Shell::Tones, false)) {
        const QString answer = m_modem.StrippedAnswer();
        reading = ParseTones(answer, answer, answer);
    }
    // Done even when the exchange failed: the reading then holds the bits alone.
    ParseBitAllocation(m_bitAnswer, reading);
    return reading;
}

QString TLineDiagnostics::ModulationQuestion(bool pppoeOn)
{
    const QString question = Msg(Msgs::AreYouSure);
    return pppoeOn ? Msg(Msgs::DropPPPRecommended) + QLatin1Char('\n') + question : question;
}

void TLineDiagnostics::SendModulation(const QString &mode)
{
    m_modem.RunCommand(Ar7Shell::Modulation(mode), true);
}
