/*
 * Builds the page's controls into the sheet, then fills them from a report made of hourly traffic.
 * Refresh only marks the data stale while the sheet is hidden, and the event filter on the sheet
 * reads it on the next show. read fetches the hours and makes the report; showReport turns the
 * kept report into texts, so a language change needs no new read. The hours are kept too, as the
 * export writes them.
 */
#include "UsagePage.h"

#include "HistoryCsv.h"
#include "UsageChart.h"
#include "base/Clock.h"
#include "i18n/Components.h"
#include "i18n/Translator.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

// The header labels and the cells in showReport are listed in this order; the last value serves as
// the column count.
enum MonthColumn { PeriodColumn, InColumn, OutColumn, TotalColumn, MonthColumnCount };

// "01.12.2026 – 31.12.2026"
QString periodText(const BillingPeriod &period)
{
    const auto day = [](QDate date) { return date.toString(QStringLiteral("dd.MM.yyyy")); };
    // next is the first day after the period: with next = 01.01.2027 the text ends in 31.12.2026.
    return Msg(Msgs::UsageDays).arg(day(period.first), day(period.next.addDays(-1)));
}

} // namespace

UsagePage::UsagePage(QWidget *sheet, QObject *owner, TrafficReader read, SettingsReader settings)
    : QObject(sheet), m_sheet(sheet), m_read(std::move(read)), m_settings(std::move(settings))
{
    auto *layout = new QVBoxLayout(sheet);
    layout->setContentsMargins(3, 2, 3, 2);
    layout->setSpacing(2);
    const auto label = [&](const char *name) {
        return OwnComponent(owner, new QLabel(sheet), QString::fromLatin1(name));
    };
    auto *top = new QHBoxLayout;
    UsagePeriodLabel = label("UsagePeriodLabel");
    // The stretch gives the label all spare width and keeps the button at the right edge.
    top->addWidget(UsagePeriodLabel, 1);
    UsageExport = OwnComponent(owner, new QToolButton(sheet), QStringLiteral("UsageExport"));
    UsageExport->setText(QStringLiteral("Экспорт CSV..."));
    UsageExport->setToolTip(QStringLiteral("Записать трафик по часам за показанные периоды в файл CSV"));
    connect(UsageExport, &QToolButton::clicked, this, &UsagePage::ExportCsv);
    top->addWidget(UsageExport);
    layout->addLayout(top);
    UsageTotalsLabel = label("UsageTotalsLabel");
    UsageQuotaLabel = label("UsageQuotaLabel");
    UsageForecastLabel = label("UsageForecastLabel");
    for (QLabel *line : {UsageTotalsLabel, UsageQuotaLabel, UsageForecastLabel})
        layout->addWidget(line);
    UsageDays = new UsageChart(sheet);
    UsageDays->setObjectName(QStringLiteral("UsageDays"));
    layout->addWidget(UsageDays, 2);
    UsageMonths = new QTreeWidget(sheet);
    UsageMonths->setObjectName(QStringLiteral("UsageMonths"));
    UsageMonths->setRootIsDecorated(false);
    UsageMonths->setUniformRowHeights(true);
    UsageMonths->setAlternatingRowColors(true);
    UsageMonths->setColumnCount(MonthColumnCount);
    UsageMonths->header()->setSectionResizeMode(QHeaderView::ResizeToContents);
    layout->addWidget(UsageMonths, 1);
    // Showing the sheet is what triggers the first read, since m_stale starts out true.
    sheet->installEventFilter(this);
}

void UsagePage::Refresh()
{
    // Set before the visibility test, so that a hidden sheet remembers the request; several calls
    // while hidden lead to a single read.
    m_stale = true;
    if (m_sheet->isVisible())
        read();
}

bool UsagePage::eventFilter(QObject *watched, QEvent *event)
{
    // A show without new data keeps the present report. The event is passed on in either case, so
    // the sheet still handles it itself.
    if (watched == m_sheet && event->type() == QEvent::Show && m_stale)
        read();
    else if (watched == m_sheet && event->type() == QEvent::LanguageChange)
        showReport();
    return QObject::eventFilter(watched, event);
}

void UsagePage::read()
{
    m_stale = false;
    // One moment and one copy of the settings serve both the range and the report; asking twice
    // could put them in different billing periods around midnight.
    const QDateTime now = Clock::Now();
    const UsageSettings settings = m_settings();
    const auto [from, to] = UsageReportRange(now, settings.billingDay);
    // Kept for ExportCsv, which passes on the start of the range that was really read.
    m_from = from;
    m_hours = m_read(from, to);
    m_report = MakeUsageReport(m_hours, now, settings);
    showReport();
}

void UsagePage::showReport()
{
    const UsageSettings settings = m_settings();
    const UsageReport &r = m_report;
    UsagePeriodLabel->setText(Msg(Msgs::UsagePeriod).arg(periodText(r.period)));
    UsageTotalsLabel->setText(Msg(Msgs::UsageTotals).arg(ByteText(r.in), ByteText(r.out), ByteText(r.in + r.out)));
    // A quota of 0 means there is none, and the line says so instead of showing a share of it.
    UsageQuotaLabel->setText(settings.quotaBytes ? Msg(Msgs::UsageQuota).arg(UsageText(r.used, settings))
                                                 : Msg(Msgs::UsageNoQuota));
    UsageForecastLabel->setText(Msg(Msgs::UsageForecast).arg(ByteText(r.forecast)));
    UsageDays->SetDays(r.days);
    UsageMonths->setHeaderLabels({Msg(Msgs::UsagePeriodColumn), Msg(Msgs::UsageInColumn), Msg(Msgs::UsageOutColumn),
                                  Msg(Msgs::UsageTotalColumn)});
    // Deletes the old rows; without it each read or language change would append the periods
    // again.
    UsageMonths->clear();
    // Walks the periods backwards, so the last one in the report becomes the top row.
    for (auto month = r.months.crbegin(); month != r.months.crend(); ++month) {
        const QStringList cells{periodText(month->period), ByteText(month->in), ByteText(month->out),
                                ByteText(month->in + month->out)};
        // Constructing the item with the tree as parent appends it and hands it to the tree, which
        // deletes it.
        auto *row = new QTreeWidgetItem(UsageMonths, cells);
        for (int column : {InColumn, OutColumn, TotalColumn})
            row->setTextAlignment(column, Qt::AlignRight | Qt::AlignVCenter);
    }
}

void UsagePage::ExportCsv()
{
    // Writes the hours of the last read without reading again, so the file matches what the page
    // shows; before the first read there are none.
    ExportCsvFile(m_sheet->window(), Msg(Msgs::UsageExportCaption), QStringLiteral("tarmon-traffic"), m_from,
                  ChooseExportPath, [this](QTextStream &out) { WriteTrafficCsv(m_hours, out); });
}
