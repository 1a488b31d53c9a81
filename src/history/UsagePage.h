#pragma once

#include "CsvExport.h"
#include "TrafficUsage.h"

#include <QObject>

class QLabel;
class QToolButton;
class QTreeWidget;
class QWidget;
class UsageChart;

// The Usage page: the current billing period's days as bars, its totals against the quota and
// the forecast of its end, the last 12 periods' totals, and "Export CSV..." of their hours. Builds
// its controls into the sheet it is given; reads through the reader it is given.
class UsagePage final : public QObject {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(UsagePage)
public:
    using SettingsReader = std::function<UsageSettings()>;

    // owner: the window whose component list the translator walks. Nothing is read before the
    // sheet is first shown.
    UsagePage(QWidget *sheet, QObject *owner, TrafficReader read, SettingsReader settings);

    const UsageReport &Report() const { return m_report; }
    const QVector<TrafficHour> &Hours() const { return m_hours; } // of the 12 periods shown

    // Writes the hours shown to the file the user picks; an error box says why it could not.
    void ExportCsv();
    // A file dialog unless set.
    ExportPathChooser ChooseExportPath;

    QLabel *UsagePeriodLabel = nullptr, *UsageTotalsLabel = nullptr, *UsageQuotaLabel = nullptr,
           *UsageForecastLabel = nullptr;
    UsageChart *UsageDays = nullptr;
    QTreeWidget *UsageMonths = nullptr;
    QToolButton *UsageExport = nullptr;

public slots:
    // Traffic was stored: reads again if the page is in view, otherwise when it comes into view.
    void Refresh();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void read();
    void showReport(); // the composed texts in the present language

    QWidget *m_sheet;
    TrafficReader m_read;
    SettingsReader m_settings;
    QVector<TrafficHour> m_hours;
    UsageReport m_report;
    qint64 m_from = 0;
    bool m_stale = true;
};
