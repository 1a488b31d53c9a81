/*
 * Asks for a path, lets the caller's write fill a text stream and puts the result in place in one
 * step. CsvFile pairs a QSaveFile, which leaves the target untouched until commit, with the stream
 * over it; the stream exists only when the file opened, so IsOpen must be checked before Out.
 */
#include "CsvExport.h"

#include "i18n/Translator.h"
#include "widgets/MessageBoxes.h"

#include <QDateTime>
#include <QDir>
#include <QFileDialog>
#include <QSaveFile>
#include <QTextStream>

QString ChooseCsvPath(QWidget *window, const QString &caption, const QString &stem, qint64 from,
                      const ExportPathChooser &choose)
{
    const QString suggested = QDir::home().filePath(
        QStringLiteral("%1-%2.csv")
            .arg(stem, QDateTime::fromSecsSinceEpoch(from).toString(QStringLiteral("yyyyMMdd-HHmm"))));
    return choose ? choose(suggested)
                  : QFileDialog::getSaveFileName(window, caption, suggested, Msg(Msgs::HistoryCsvFiles));
}

CsvFile::CsvFile(const QString &path) : m_file(std::make_unique<QSaveFile>(path))
{
    if (m_file->open(QIODevice::WriteOnly)) {
        m_out = std::make_unique<QTextStream>(m_file.get());
        m_out->setEncoding(QStringConverter::Utf8);
    }
}

// Defined here because the header only declares the two classes the pointers own. m_out is
// destroyed first, while the device it writes to still exists.
CsvFile::~CsvFile() = default;

bool CsvFile::IsOpen() const
{
    return bool(m_out);
}

QString CsvFile::Commit()
{
    if (!m_out)
        return m_file->errorString();
    // The stream holds text back in its own buffer, and commit would miss what is not flushed yet.
    m_out->flush();
    if (m_out->status() != QTextStream::Ok || !m_file->commit())
        return m_file->errorString();
    return {};
}

void ShowCsvFailure(QWidget *window, const QString &path, const QString &failure)
{
    if (!failure.isEmpty())
        MessageBoxes::Show(window, QMessageBox::Critical,
                           Msg(Msgs::HistoryExportFailed).arg(QDir::toNativeSeparators(path), failure));
}

void ExportCsvFile(QWidget *window, const QString &caption, const QString &stem, qint64 from,
                   const ExportPathChooser &choose, const std::function<void(QTextStream &out)> &write)
{
    const QString path = ChooseCsvPath(window, caption, stem, from, choose);
    if (path.isEmpty())
        return;
    CsvFile file(path);
    if (file.IsOpen())
        write(file.Out());
    // Also called for a file that did not open: Commit then returns the reason.
    ShowCsvFailure(window, path, file.Commit());
}
