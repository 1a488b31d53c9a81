#pragma once

#include "modem/LineStats.h"
#include "modem/ToneReading.h"

#include <QString>
#include <optional>

class ModemLink;
class TBitTable;

// The modem exchanges of the Line page: statistics, bit allocation, the per-tone files, modulation.
class TLineDiagnostics final {
public:
    TLineDiagnostics(ModemLink &modem, TBitTable &table) : m_modem(modem), m_table(table) {}
    TLineDiagnostics(const TLineDiagnostics &) = delete;
    TLineDiagnostics &operator=(const TLineDiagnostics &) = delete;

    bool LoggedIn() const;

    // Nothing when the exchange failed; the session has reported it. copyToLog: the answer
    // also goes to the event log, as when the user asks for it.
    std::optional<SLineStats> ReadStatistics(bool copyToLog = true);
    // Fills the table from whatever answer arrived; false when no tone is loaded.
    bool ReadBitTable(bool copyToLog = true);
    // After ReadBitTable: its bits per direction with the per-tone files, read in one more exchange
    // (never copied to the log: thousands of numbers).
    ToneReading ReadTones();

    static QString ModulationQuestion(bool pppoeOn);
    // mode: MMODE, GDMT, GLITE or T1413.
    void SendModulation(const QString &mode);

private:
    ModemLink &m_modem;
    TBitTable &m_table;
    QString m_bitAnswer; // of the last ReadBitTable
};
