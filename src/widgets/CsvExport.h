#pragma once

#include <QString>
#include <functional>
#include <memory>

class QSaveFile;
class QTextStream;
class QWidget;

// Picks the file to export to, from a suggested path; empty: cancelled.
using ExportPathChooser = std::function<QString(const QString &suggestedPath)>;

// Writes a CSV file the user picks (choose, or a file dialog with caption when choose is unset),
// suggested in the home folder as "<stem>-<from's local date and time>.csv", through write. An
// error box on window says why it could not; the file is replaced only when written whole.
void ExportCsvFile(QWidget *window, const QString &caption, const QString &stem, qint64 from,
                   const ExportPathChooser &choose, const std::function<void(QTextStream &out)> &write);

// The parts of ExportCsvFile, for a file written on another thread: the path the user picks
// (empty: cancelled); the file written whole through write, or why not (any thread); the error
// box for a failure (none when it is empty).
QString ChooseCsvPath(QWidget *window, const QString &caption, const QString &stem, qint64 from,
                      const ExportPathChooser &choose);
QString WriteCsvFile(const QString &path, const std::function<void(QTextStream &out)> &write);

// A CSV file written in parts, all on one thread: UTF-8, replaced only once Commit succeeds.
class CsvFile final {
    Q_DISABLE_COPY_MOVE(CsvFile)
public:
    explicit CsvFile(const QString &path);
    ~CsvFile();
    bool IsOpen() const;
    QTextStream &Out() { return *m_out; }
    // Why it could not be written (or opened); empty when it was.
    QString Commit();

private:
    std::unique_ptr<QSaveFile> m_file;
    std::unique_ptr<QTextStream> m_out;
};
void ShowCsvFailure(QWidget *window, const QString &path, const QString &failure);
