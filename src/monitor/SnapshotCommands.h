#pragma once

#include <QString>

class QTextStream;

// tarmon --tones-csv --at D | --best: the snapshot of the history at databasePath taken at D (the
// end of that day or minute) or the last before, or that of the best line seen, on out in the
// columns of --tones-csv. Returns the exit code: 0; 1 with a line on err when there is none; 2 for
// a bad date, a missing or unreadable file, a damaged snapshot.
int SnapshotCsvCommand(const QString &databasePath, const QString &at, bool best, QTextStream &out, QTextStream &err);

// tarmon --snapshot: asks the monitor running in homeFolder for a snapshot of the line. Returns
// 0 once taken; 1 with a line on err when it refused or none runs.
int SnapshotCommand(const QString &homeFolder, QTextStream &out, QTextStream &err);
