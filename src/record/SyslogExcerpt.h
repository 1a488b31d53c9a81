#pragma once

#include <QString>
#include <QStringList>
#include <QVector>

// The modem's syslog lines that the collector kept in its monthly SyslogD files (in folder) from
// window seconds before to window seconds after each of times (UTC seconds, in any order): one
// list per time, each in file order and at most MaxLinesPerTime long. A line is read as the
// collector writes it: the local date and time in the regional format, a blank, the text; or in
// the short form, "(day of the month) time text". One whose time cannot be read is skipped. A
// missing file gives no lines.
QVector<QStringList> SyslogLinesAround(const QString &folder, const QVector<qint64> &times, qint64 window);

inline constexpr int MaxLinesPerTime = 40;
// Of a file only this much is read, and of a line this much kept: the files are outside input.
inline constexpr qint64 MaxSyslogFileBytes = qint64(256) << 20;
inline constexpr qint64 MaxSyslogLineBytes = 2048;
