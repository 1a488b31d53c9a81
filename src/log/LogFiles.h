#pragma once

#include <QDate>
#include <QString>
#include <functional>
#include <optional>

// The folder of every monthly log file, with a trailing separator (Paths::LogFolder() unless set).
QString LogFolder();
void SetLogFolder(const QString &folder);

// prefix + "_" + two-digit month + "_" + year + ".Log", e.g. Tarmon_05_2008.Log.
QString MonthlyLogName(const QString &prefix, const QDate &date);

// Appends the date-time text, a blank, the text and CR LF to this month's file of the prefix
// in LogFolder, in one write. Throws FileError naming the file and the system's error.
void WriteMonthlyLog(const QString &prefix, const QString &text);

// A log of the monitoring that cannot be written never stops it: these report a failure instead
// of throwing.
void WriteMainLog(const QString &text);    // when Config.TarselLog
void WriteCommandLog(const QString &text); // when Config.LogCommands

struct LogWriteReport {
    QString path;
    bool failed = true;
    QString reason; // the system's error when failed
};
using LogWriteReceiver = std::function<void(const LogWriteReport &report)>;
// The program's one receiver of the monitoring logs' reports: a failure once per file and reason,
// then one report at the file's next successful write. Setting it forgets the failures told before.
void SetLogWriteReceiver(LogWriteReceiver receiver);
// How a write of a monitoring log ended: the system's error, or nothing when the line was written.
void ReportLogWrite(const QString &path, const std::optional<QString> &error);
