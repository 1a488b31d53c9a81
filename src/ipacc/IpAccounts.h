#pragma once

#include "modem/IpAccountAnswer.h"

#include <QString>
#include <Qt>

class ModemLink;

// The modem's per-address traffic counters as last read.
class TIpAccounts {
public:
    SIpAcVector Items;
    QString ReadTime; // date and time of the last read

    int Count() const { return int(Items.size()); }
    // Removes every row; the read time becomes now.
    void Clear();
    // Clear, then the rows of the answer (ParseIpAccountAnswer).
    void ReadAnswer(const QString &answer, const QString &prompt);
    // Appends the table as one block to this month's IPAccount file in the folder.
    // Throws FileError naming the file and the system's reason; nothing is written then.
    void SaveToLog(const QString &folder) const;
};

// Runs the status command and reads its answer, whatever the exchange's outcome.
// True when the table got rows.
bool ReadIpAccounts(ModemLink &modem, TIpAccounts &accounts);
// Clears the counters on the modem; the exchange's outcome is not looked at.
void ClearIpAccounts(ModemLink &modem);

// What the grid shows in a cell; row 0 is the header.
struct IpAccountCell {
    QString text;
    Qt::Alignment alignment = Qt::AlignLeft;
    bool operator==(const IpAccountCell &) const = default;
};
IpAccountCell AcGridCell(const TIpAccounts &accounts, int column, int row);
