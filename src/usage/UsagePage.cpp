/*
 * Shows a billing period's traffic on a sheet and exports the hours behind it. Data takes one
 * path: read() fetches the stored hours through m_read, MakeUsageReport turns them into m_report,
 * and showReport() writes that into the labels and bars. m_stale puts reading off while the sheet
 * is hidden: Refresh() sets it, and the sheet's Show event, caught by eventFilter(), reads if it
 * is still set. Switching the bars or the language redraws m_report without reading again.
 */
#include "UsagePage.h"

#include "TrafficCsv.h"
#include "UsageChart.h"
#include "base/Clock.h"
#include "i18n/Components.h"
#include "i18n/Translator.h"

#include <QButtonGroup>
#include <QEvent>
#include <QGridLayout>
#include <QLabel>
#include <QToolButton>

namespace {

QString dayText(QDate day)
{
    return day.toString(QStringLiteral("dd.MM.yyyy"));
}

// "01.12.2026 – 31.12.2026"
QString periodText(const BillingPeriod &period)
{
    // period.next is the first day after the period, so one day is taken off to name the last day
    // inside it.
    return Msg(Msgs::UsageRange).arg(dayText(period.first), dayText(period.next.addDays(-1)));
}

QVector<UsageBar> dayBars(const UsageReport &report)
{
    QVector<UsageBar> bars;
    for (const DayUsage &day : report.days)
        bars.append({QString::number(day.day.day()), dayText(day.day), day.in, day.out});
    return bars;
}

QVector<UsageBar> periodBars(const UsageReport &report)
{
    QVector<UsageBar> bars;
    // A period is labelled by the month it begins in: one that starts on 15.12.2026 gets "12.26",
    // and its full dates go into the second field.
    for (const PeriodUsage &month : report.months)
        bars.append(
            {month.period.first.toString(QStringLiteral("MM.yy")), periodText(month.period), month.in, month.out});
    return bars;
}

} // namespace

UsagePage::UsagePage(QWidget *sheet, QObject *owner, TrafficReader read, SettingsReader settings)
    : QObject(sheet), m_sheet(sheet), m_read(std::move(read)), m_settings(std::move(settings))
{
    auto *grid = new QGridLayout(sheet);
    grid->setContentsMargins(3, 2, 3, 2);
    grid->setSpacing(2);
    const auto label = [&](const char *name) {
        return OwnComponent(owner, new QLabel(sheet), QString::fromLatin1(name));
    };
    UsagePeriodLabel = label("UsagePeriodLabel");
    UsageTotalsLabel = label("UsageTotalsLabel");
    UsageQuotaLabel = label("UsageQuotaLabel");
    UsageForecastLabel = label("UsageForecastLabel");
    int row = 0;
    for (QLabel *line : {UsagePeriodLabel, UsageTotalsLabel, UsageQuotaLabel, UsageForecastLabel})
        grid->addWidget(line, row++, 0);
    auto *buttons = new QHBoxLayout;
    UsageDays = button(owner, "UsageDays", QStringLiteral("Дни"), QStringLiteral("Трафик по дням периода"));
    UsageMonths = button(owner, "UsageMonths", QStringLiteral("12 периодов"),
                         QStringLiteral("Трафик за последние 12 расчётных периодов"));
    UsageExport = button(owner, "UsageExport", QStringLiteral("Экспорт CSV..."),
                         QStringLiteral("Записать трафик по часам за 12 периодов в файл CSV"));
    auto *choice = new QButtonGroup(this);
    for (QToolButton *view : {UsageDays, UsageMonths}) {
        view->setCheckable(true);
        choice->addButton(view);
    }
    UsageDays->setChecked(true);
    // The button group is exclusive, so UsageMonths toggles on a switch in either direction;
    // connecting UsageDays too would draw the bars twice.
    connect(UsageMonths, &QToolButton::toggled, this, &UsagePage::showReport);
    connect(UsageExport, &QToolButton::clicked, this, &UsagePage::ExportCsv);
    for (QToolButton *each : {UsageDays, UsageMonths, UsageExport})
        buttons->addWidget(each);
    buttons->addStretch(1);
    grid->addLayout(buttons, row, 0);
    // row is 4 here, after four labels: the buttons take row 4, the empty row 5 takes the spare
    // height, and the chart spans row + 2 = 6 rows, 0 to 5.
    grid->setRowStretch(row + 1, 1);
    UsageBars = new UsageChart(sheet);
    UsageBars->setObjectName(QStringLiteral("UsageBars"));
    grid->addWidget(UsageBars, 0, 1, row + 2, 1);
    grid->setColumnStretch(1, 1);
    sheet->installEventFilter(this);
    // The constructor's parameter read hides the method of that name and was moved into m_read, so
    // the call has to stay qualified.
    if (sheet->isVisible()) // made as its tab is shown: that show is past
        UsagePage::read();
}

QToolButton *UsagePage::button(QObject *owner, const char *name, const QString &text, const QString &hint)
{
    auto *made = OwnComponent(owner, new QToolButton(m_sheet), QString::fromLatin1(name));
    made->setText(text);
    made->setToolTip(hint);
    return made;
}

void UsagePage::Refresh()
{
    // Set even when the sheet is hidden: any number of refreshes until the next Show then cost one
    // reading.
    m_stale = true;
    if (m_sheet->isVisible())
        read();
}

bool UsagePage::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_sheet && event->type() == QEvent::Show && m_stale)
        read();
    else if (watched == m_sheet && event->type() == QEvent::LanguageChange)
        showReport();
    return QObject::eventFilter(watched, event);
}

void UsagePage::read()
{
    m_stale = false;
    // One now serves both the range and the report, so the two cannot fall into different periods
    // when a period ends between the calls.
    const QDateTime now = Clock::Now();
    const UsageSettings settings = m_settings();
    const auto [from, to] = UsageReportRange(now, settings.billingDay);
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
    // A quota of 0 means that none is set. The quota line takes r.used, not the sum of both
    // directions shown above it.
    UsageQuotaLabel->setText(settings.quotaBytes ? Msg(Msgs::UsageQuota).arg(UsageText(r.used, settings))
                                                 : Msg(Msgs::UsageNoQuota));
    UsageForecastLabel->setText(Msg(Msgs::UsageForecast).arg(ByteText(r.forecast)));
    UsageBars->SetBars(UsageMonths->isChecked() ? periodBars(r) : dayBars(r));
}

void UsagePage::ExportCsv()
{
    // Writes m_hours as last read, whichever bars are shown, so the file matches the report on the
    // page.
    ExportCsvFile(m_sheet->window(), Msg(Msgs::UsageExportCaption), QStringLiteral("tarmon-traffic"), m_from,
                  ChooseExportPath, [this](QTextStream &out) { WriteTrafficCsv(m_hours, out); });
}
