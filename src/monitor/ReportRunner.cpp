/*
 * Starts the program again with --report and turns the end of that process into a Finished signal.
 * One QProcess serves all runs, so Start refuses while it is busy. Its output becomes the text of
 * the signal.
 */
#include "ReportRunner.h"

#include "platform/Paths.h"

#include <QCoreApplication>
#include <QDateTime>

namespace {

QString minuteText(qint64 time)
{
    // Seconds are dropped: 90 gives 1970-01-01T00:01.
    return QDateTime::fromSecsSinceEpoch(time, Qt::UTC).toString(QStringLiteral("yyyy-MM-ddTHH:mm"));
}

} // namespace

ReportRunner::ReportRunner(QObject *parent, QString program)
    : QObject(parent), m_program(program.isEmpty() ? QCoreApplication::applicationFilePath() : std::move(program))
{
    connect(&m_process, &QProcess::finished, this, &ReportRunner::finish);
    // A process that fails to start never emits QProcess::finished. A crash emits both signals, so
    // reporting other errors here would announce it twice.
    connect(&m_process, &QProcess::errorOccurred, this, [this](QProcess::ProcessError error) {
        if (error == QProcess::FailedToStart)
            emit Finished(false, m_process.errorString());
    });
}

QStringList ReportRunner::ArgumentsOf(qint64 from, qint64 to, const QString &pdfPath, const QString &home)
{
    return {QStringLiteral("--report"),
            QStringLiteral("--since"),
            minuteText(from),
            QStringLiteral("--until"),
            minuteText(to),
            QStringLiteral("--out"),
            pdfPath,
            QStringLiteral("--home"),
            home};
}

bool ReportRunner::Start(qint64 from, qint64 to, const QString &pdfPath)
{
    if (Running())
        return false;
    m_process.start(m_program, ArgumentsOf(from, to, pdfPath, Paths::HomeFolder()));
    return true;
}

void ReportRunner::finish(int exitCode, QProcess::ExitStatus status)
{
    // A crash is a failure whatever the exit code says.
    const bool ok = status == QProcess::NormalExit && exitCode == 0;
    const QByteArray said = ok ? m_process.readAllStandardOutput() : m_process.readAllStandardError();
    emit Finished(ok, QString::fromUtf8(said).trimmed());
}
