#include "LockedLogFile.h"

#include "AppendFile.h"
#include "Cp1251.h"

#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

LockedLogFile::~LockedLogFile()
{
    close();
}

void LockedLogFile::close()
{
    if (m_fd >= 0)
        ::close(m_fd); // releases the lock
    m_fd = -1;
}

void LockedLogFile::SetFileName(const QString &name)
{
    if (name == m_fileName)
        return;
    close();
    m_fileName = name;
    if (name.isEmpty())
        return;
    const int fd = AppendFile::Open(name);
    if (fd < 0)
        return;
    // Other programs may still read; an advisory lock keeps cooperating writers out
    // (Linux cannot stop a program that ignores it).
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        ::close(fd);
        return;
    }
    m_fd = fd;
}

qint64 LockedLogFile::Size() const
{
    struct stat info {};
    return m_fd >= 0 && ::fstat(m_fd, &info) == 0 ? qint64(info.st_size) : 0;
}

bool LockedLogFile::Write(const QStringList &lines)
{
    if (m_fd < 0 || lines.isEmpty())
        return m_fd >= 0;
    return AppendFile::Write(m_fd, ToAnsi(lines.join(QStringLiteral("\r\n"))) + "\r\n");
}
