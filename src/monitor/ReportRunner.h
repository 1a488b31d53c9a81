#pragma once

#include <QObject>
#include <QProcess>

// Writes the report of a range the way `tarmon --report` does, in a process of its own: reading
// months of history and drawing the PDF never hold up the window.
class ReportRunner final : public QObject {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ReportRunner)
public:
    // program: the tarmon to run (this program by default).
    explicit ReportRunner(QObject *parent = nullptr, QString program = {});

    // The report of from..to (UTC seconds, both included, whole minutes) to pdfPath, with the
    // home folder of this program. False while one is being written.
    bool Start(qint64 from, qint64 to, const QString &pdfPath);
    bool Running() const { return m_process.state() != QProcess::NotRunning; }

    // The arguments of --report for the range.
    static QStringList ArgumentsOf(qint64 from, qint64 to, const QString &pdfPath, const QString &home);

signals:
    // ok: the files are written; text: what the program said (its files, or why it could not).
    void Finished(bool ok, const QString &text);

private:
    void finish(int exitCode, QProcess::ExitStatus status);

    QString m_program;
    QProcess m_process;
};
