#include "AppendFile.h"

#include <QFile>
#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace AppendFile {

namespace {

// A line that a crash cut short is ended, so that the next line starts on a line of its own.
void endTornLine(int fd)
{
    const off_t size = ::lseek(fd, 0, SEEK_END);
    char last = '\n';
    if (size > 0 && ::pread(fd, &last, 1, size - 1) == 1 && last != '\n')
        Write(fd, QByteArrayLiteral("\r\n"));
}

} // namespace

int Open(const QString &path)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDWR | O_APPEND | O_CREAT | O_CLOEXEC, 0600);
    if (fd >= 0)
        endTornLine(fd);
    return fd;
}

bool Write(int fd, const QByteArray &bytes)
{
    const char *data = bytes.constData();
    size_t left = size_t(bytes.size());
    while (left > 0) {
        const ssize_t written = ::write(fd, data, left);
        if (written < 0) {
            if (errno == EINTR)
                continue;
            const int error = errno;
            if (data != bytes.constData()) { // a part reached the file (disk full): cut it off again
                const off_t end = ::lseek(fd, 0, SEEK_CUR);
                if (end >= 0)
                    (void)!::ftruncate(fd, end - off_t(data - bytes.constData()));
            }
            errno = error;
            return false;
        }
        data += written;
        left -= size_t(written);
    }
    return true;
}

} // namespace AppendFile
