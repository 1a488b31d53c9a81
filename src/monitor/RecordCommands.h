#pragma once

#include <QString>

class QTextStream;

// The longest period the bins and the report take: the history's bound with room to spare.
inline constexpr qint64 MaxRecordDays = 800;

// tarmon --bins-csv [--since D] [--until D] [--bin 15m|1d]: the error bins of the history at
// databasePath on out (the stored span where a date is not given). Returns the exit code: 0, or
// 2 with one line on err. Reads only, as --history-csv does.
int BinsCsvCommand(const QString &databasePath, const QString &since, const QString &until, qint64 binSeconds,
                   QTextStream &out, QTextStream &err);

// What --report writes: the PDF at pdfPath (a name of the period in the working folder when
// empty), the CSV and the JSON beside it; the modem's syslog lines come from the SyslogD files of
// syslogFolder. Returns the exit code: 0 with the files named on out, 1 when a file cannot be
// written, 2 for a bad period or history. Needs a Qt Gui application (ReportApplication).
int ReportCommand(const QString &databasePath, const QString &syslogFolder, const QString &since, const QString &until,
                  const QString &pdfPath, QTextStream &out, QTextStream &err);

class QCoreApplication;
// The application object of --report: a Qt Gui one from the report module; nullptr with the
// reason on err when the module cannot be opened.
QCoreApplication *ReportApplication(int &argc, char **argv, QTextStream &err);
