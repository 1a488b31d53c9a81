/*
 * Builds date-stamped lines and appends them to one file per prefix and month, opening and closing
 * the file for each line. WriteMonthlyLog throws when that fails, while the main and command logs
 * hand the outcome to ReportLogWrite, which drops repeats before it calls the receiver. The
 * folder, the receiver and the failures already told are shared by all these functions.
 */
#include "LogFiles.h"

#include "base/AppendFile.h"

#include "base/Clock.h"
#include "base/Cp1251.h"
#include "base/DateText.h"
#include "base/FileError.h"
#include "platform/Paths.h"
#include "settings/Settings.h"

#include <QHash>
#include <QSet>
#include <cerrno>
#include <cstring>
#include <unistd.h>

namespace {

QString logFolder;
LogWriteReceiver logWriteReceiver;
QHash<QString, QSet<QString>> reportedFailures; // the reasons told for each file

struct MonthlyLine {
    QString path;
    QByteArray bytes;
};

QString systemError()
{
    return QString::fromLocal8Bit(std::strerror(errno));
}

// The system's error when the line could not be appended in one write.
std::optional<QString> appendLine(const MonthlyLine &line)
{
    const int fd = AppendFile::Open(line.path);
    if (fd < 0)
        return systemError();
    const bool written = AppendFile::Write(fd, line.bytes);
    // Read before close, which may overwrite errno; the text means something only when the write
    // failed.
    const QString error = systemError();
    ::close(fd);
    if (!written)
        return error;
    return std::nullopt;
}

MonthlyLine monthlyLine(const QString &prefix, const QString &text)
{
    // One clock reading serves both the file name and the stamp, so a line written around midnight
    // at a month's end lands in the file of its own date.
    const QDateTime now = Clock::Now();
    return {LogFolder() + MonthlyLogName(prefix, now.date()),
            ToAnsi(DateTimeText(now) + QLatin1Char(' ') + text) + "\r\n"};
}

void writeReported(const QString &prefix, const QString &text)
{
    const MonthlyLine line = monthlyLine(prefix, text);
    ReportLogWrite(line.path, appendLine(line));
}

} // namespace

QString LogFolder()
{
    // Setting an empty folder therefore brings the default back at the next call.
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
    const MonthlyLine line = monthlyLine(prefix, text);
    if (const std::optional<QString> error = appendLine(line))
        throw FileError(line.path, *error);
}

void WriteMainLog(const QString &text)
{
    if (Config.TarselLog)
        writeReported(QStringLiteral("Tarmon"), text);
}

void WriteCommandLog(const QString &text)
{
    if (Config.LogCommands)
        writeReported(QStringLiteral("Commands"), text);
}

void SetLogWriteReceiver(LogWriteReceiver receiver)
{
    logWriteReceiver = std::move(receiver);
    reportedFailures.clear();
}

void ReportLogWrite(const QString &path, const std::optional<QString> &error)
{
    // An entry in reportedFailures marks the file as failing until a write succeeds. Two failures
    // with the same reason followed by two successes give two reports: the first failure and the
    // first success.
    if (error) {
        QSet<QString> &reasons = reportedFailures[path];
        if (reasons.contains(*error))
            return;
        reasons.insert(*error);
    } else if (!reportedFailures.remove(path)) {
        return; // written as before
    }
    if (logWriteReceiver)
        logWriteReceiver({path, error.has_value(), error.value_or(QString())});
}
