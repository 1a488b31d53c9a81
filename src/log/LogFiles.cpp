#include "LogFiles.h"

#include "base/AppendFile.h"

#include "base/Clock.h"
#include "base/Cp1251.h"
#include "base/DateText.h"
#include "base/FileError.h"
#include "platform/Paths.h"
#include "settings/Settings.h"

#include <cerrno>
#include <cstring>
#include <unistd.h>

namespace {

QString logFolder;

QString systemError()
{
    return QString::fromLocal8Bit(std::strerror(errno));
}

void appendLine(const QString &path, const QByteArray &line)
{
    const int fd = AppendFile::Open(path);
    if (fd < 0)
        throw FileError(path, systemError());
    const bool written = AppendFile::Write(fd, line);
    const QString error = systemError();
    ::close(fd);
    if (!written)
        throw FileError(path, error);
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
    return QString::asprintf("%s_%02i_%2i.Log", prefix.toUtf8().constData(), date.month(), date.year());
}

void WriteMonthlyLog(const QString &prefix, const QString &text)
{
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
