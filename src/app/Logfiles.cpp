/*
 * Appends time-stamped lines to one log file per month and prefix, in a folder that is looked up
 * on first use and can be replaced. The main and command logs each check their own setting and
 * then share the same path down to a single write; a failed open or write is thrown as FileError.
 */
#include "Logfiles.h"

#include "config/Ansi.h"
#include "config/Configunit.h"
#include "config/FileError.h"
#include "platform/Clock.h"
#include "platform/DateText.h"
#include "platform/Paths.h"

#include <QFile>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace {

QString logFolder;

QString systemError()
{
    return QString::fromLocal8Bit(std::strerror(errno));
}

void appendLine(const QString &path, const QByteArray &line)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
    if (fd < 0)
        throw FileError(path, systemError());
    const ssize_t written = ::write(fd, line.constData(), size_t(line.size()));
    // Read before close, which may set errno itself. The text counts only when write returned a
    // negative value.
    const QString error = systemError();
    ::close(fd);
    if (written != ssize_t(line.size()))
        throw FileError(path, written < 0 ? error : QStringLiteral("short write"));
}

} // namespace

QString LogFolder()
{
    if (logFolder.isEmpty())
        logFolder = Paths::LogFolder();
    return logFolder;
}

void SetLogFolder(const QString &folder)
{
    logFolder = folder;
}

QString MonthlyLogName(const QString &prefix, const QDate &date)
{
    // March 2024 with the prefix Tarmon gives Tarmon_03_2024.Log; the year's width of 2 is only a
    // minimum.
    return QString::asprintf("%s_%02i_%2i.Log", prefix.toUtf8().constData(), date.month(), date.year());
}

void WriteMonthlyLog(const QString &prefix, const QString &text)
{
    // One reading serves both name and stamp, so a line written at midnight cannot land in the
    // wrong month's file.
    const QDateTime now = Clock::Now();
    const QString path = LogFolder() + MonthlyLogName(prefix, now.date());
    appendLine(path, ToAnsi(DateTimeText(now) + QLatin1Char(' ') + text) + "\r\n");
}

void WriteMainLog(const QString &text)
{
    if (Config.TarselLog)
        WriteMonthlyLog(QStringLiteral("Tarmon"), text);
}

void WriteCommandLog(const QString &text)
{
    if (Config.LogCommands)
        WriteMonthlyLog(QStringLiteral("Commands"), text);
}
