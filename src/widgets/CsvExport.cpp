#include "CsvExport.h"

#include "i18n/Translator.h"
#include "widgets/MessageBoxes.h"

#include <QDateTime>
#include <QDir>
#include <QFileDialog>
#include <QSaveFile>
#include <QTextStream>

void ExportCsvFile(QWidget *window, const QString &caption, const QString &stem, qint64 from,
                   const ExportPathChooser &choose, const std::function<void(QTextStream &out)> &write)
{
    const QString suggested = QDir::home().filePath(
        QStringLiteral("%1-%2.csv")
            .arg(stem, QDateTime::fromSecsSinceEpoch(from).toString(QStringLiteral("yyyyMMdd-HHmm"))));
    const QString path = choose ? choose(suggested)
                                : QFileDialog::getSaveFileName(window, caption, suggested, Msg(Msgs::HistoryCsvFiles));
    if (path.isEmpty())
        return;
    QSaveFile file(path);
    QString failure;
    if (!file.open(QIODevice::WriteOnly)) {
        failure = file.errorString();
    } else {
        QTextStream out(&file);
        out.setEncoding(QStringConverter::Utf8);
        write(out);
        out.flush();
        if (out.status() != QTextStream::Ok || !file.commit())
            failure = file.errorString();
    }
    if (!failure.isEmpty())
        MessageBoxes::Show(window, QMessageBox::Critical,
                           Msg(Msgs::HistoryExportFailed).arg(QDir::toNativeSeparators(path), failure));
}
