/*
 * Joins the History page to a runner that writes reports, and makes the verdict note for a range.
 * A request passes from the page through a save dialog to the runner, whose Finished signal comes
 * back as a message box. Both ends of a range are seconds since the epoch.
 */
#include "ReportAction.h"

#include "history/HistoryPage.h"
#include "i18n/Translator.h"
#include "monitor/ReportRunner.h"
#include "record/VerdictWatch.h"
#include "widgets/MessageBoxes.h"

#include <QDateTime>
#include <QDir>
#include <QFileDialog>
#include <QToolButton>
#include <QWidget>

void ConnectReportAction(HistoryPage &page)
{
    // The page is the runner's parent, so the two end together and the lambdas below can hold a
    // plain pointer and reference.
    auto *runner = new ReportRunner(&page);
    QObject::connect(&page, &HistoryPage::ReportRequested, runner, [runner, &page](qint64 from, qint64 to) {
        QWidget *window = page.HistoryReport->window();
        if (runner->Running()) {
            MessageBoxes::Show(window, QMessageBox::Information, Msg(Msgs::ReportBusy));
            return;
        }
        const QString suggested = QDir::home().filePath(
            QStringLiteral("tarmon-report-%1.pdf")
                .arg(QDateTime::fromSecsSinceEpoch(from).toString(QStringLiteral("yyyyMMdd-HHmm"))));
        const QString path =
            QFileDialog::getSaveFileName(window, Msg(Msgs::ReportCaption), suggested, Msg(Msgs::ReportFiles));
        if (!path.isEmpty())
            runner->Start(from, to, path);
    });
    QObject::connect(runner, &ReportRunner::Finished, &page, [&page](bool ok, const QString &text) {
        MessageBoxes::Show(page.HistoryReport->window(), ok ? QMessageBox::Information : QMessageBox::Critical,
                           ok ? text : Msg(Msgs::ReportFailed).arg(text));
    });
}

std::unique_ptr<RangeNote> RangeVerdictNote(qint64 from, qint64 to)
{
    // One UTC offset, the one in force at the range's end, serves the whole range.
    return std::make_unique<RangeVerdict>(from, to, QDateTime::fromSecsSinceEpoch(to).offsetFromUtc());
}
