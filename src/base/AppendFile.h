#pragma once

#include <QByteArray>
#include <QString>

// The one way a line reaches a log file: opened for appending (never truncated), written whole.
namespace AppendFile {
// A descriptor opened with O_APPEND | O_CREAT, a new file the user's alone (0600: logs hold events
// and addresses), or -1 with errno set. A last line without its
// line end (a crash cut it short) is ended first.
int Open(const QString &path);
// Writes all bytes, going on after a short write or an interrupted call; false with errno set,
// and then none of the bytes stay in the file.
bool Write(int fd, const QByteArray &bytes);
} // namespace AppendFile
