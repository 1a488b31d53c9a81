#pragma once

#include "TrafficUsage.h"
#include "widgets/CsvExport.h"

#include <QObject>

class QLabel;
class QToolButton;
class QWidget;
class UsageChart;

// The Usage page: the current billing period's totals against the quota and the forecast of its
// end; as bars either its days or the last 12 periods; "Export CSV..." of the 12 periods' hours.
// Builds its controls into the sheet it is given; reads through the reader it is given.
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
    UsageChart *UsageBars = nullptr;
    QToolButton *UsageDays = nullptr, *UsageMonths = nullptr, *UsageExport = nullptr; // the bars: days or periods

public slots:
    // Traffic was stored: reads again if the page is in view, otherwise when it comes into view.
    void Refresh();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void read();
    void showReport(); // the composed texts in the present language
    QToolButton *button(QObject *owner, const char *name, const QString &text, const QString &hint);

    QWidget *m_sheet;
    TrafficReader m_read;
    SettingsReader m_settings;
    QVector<TrafficHour> m_hours;
    UsageReport m_report;
    qint64 m_from = 0;
    bool m_stale = true;
};
