#pragma once

#include <QString>
#include <QStringList>

// A log file kept open for appending and locked against other cooperating writers; each
// write adds whole lines (CR LF, ANSI code page).
class LockedLogFile final {
public:
    LockedLogFile() = default;
    ~LockedLogFile();
    LockedLogFile(const LockedLogFile &) = delete;
    LockedLogFile &operator=(const LockedLogFile &) = delete;

    QString FileName() const { return m_fileName; }
    // Opens the file, or closes it for an empty name; the same name again keeps it open.
    // Silently no file when it cannot be opened or another writer holds it.
    void SetFileName(const QString &name);
    bool IsOpen() const { return m_fd >= 0; }
    // The open file's size in bytes; 0 when none is open.
    qint64 Size() const;

    // One write; on failure none of the lines stay in the file, which stays open for the next.
    bool Write(const QStringList &lines);

private:
    void close();

    QString m_fileName;
    int m_fd = -1;
};
