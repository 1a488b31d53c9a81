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

QString WriteCsvFile(const QString &path, const std::function<void(QTextStream &out)> &write)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return file.errorString();
    QTextStream out(&file);
    out.setEncoding(QStringConverter::Utf8);
    write(out);
    out.flush();
    if (out.status() != QTextStream::Ok || !file.commit())
        return file.errorString();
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
    if (!path.isEmpty())
        ShowCsvFailure(window, path, WriteCsvFile(path, write));
}
