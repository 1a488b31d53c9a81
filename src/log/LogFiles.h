#pragma once

#include <QDate>
#include <QString>

// The folder of every monthly log file, with a trailing separator (Paths::LogFolder() unless set).
QString LogFolder();
void SetLogFolder(const QString &folder);

// prefix + "_" + two-digit month + "_" + year + ".Log", e.g. Tarmon_05_2008.Log.
QString MonthlyLogName(const QString &prefix, const QDate &date);

// Appends the date-time text, a blank, the text and CR LF to this month's file of the prefix
// in LogFolder, in one write. Throws FileError naming the file and the system's error.
void WriteMonthlyLog(const QString &prefix, const QString &text);

void WriteMainLog(const QString &text);    // when Config.TarselLog
void WriteCommandLog(const QString &text); // when Config.LogCommands
