#pragma once

#include "ColumnReduction.h"
#include "linedata/HistoryEvent.h"

#include <QColor>
#include <QWidget>

// The History page's plots over one time axis: DS/US margin, attenuation and rate as lines (a
// column's minimum to maximum, joined to the next column unless a gap lies between), CRC and FEC
// per hour as bars (downstream up, upstream down, on a logarithmic scale so that a few CRC errors
// show beside many FEC ones), a red line at each resync, a dashed orange one at each alarm raised
// and a dashed green one at each alarm cleared; the time labels once, at the bottom.
class HistoryChart final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(HistoryChart)
public:
    enum Panel { MarginPanel, AttenuationPanel, RatePanel, ErrorPanel, PanelCount };

    explicit HistoryChart(QWidget *parent = nullptr);

    // The plot area's pixel columns at the present size: what the data is to be reduced to.
    int Columns() const;
    void SetData(ReducedRange data);
    const ReducedRange &Data() const { return m_data; }
    // The alarms raised and cleared in the range (other kinds are left out), for the markers.
    void SetAlarms(QVector<HistoryEvent> alarms);
    const QVector<HistoryEvent> &Alarms() const { return m_alarms; }

    QRect PanelRect(int panel) const; // the plot area of one panel
    int XOf(qint64 time) const;       // -1 outside the range
    // What a tooltip at position shows: the time and the figures of the column there (or of a
    // sample a few pixels away), its resync and alarms; empty outside the plots.
    QString TextAt(const QPoint &position) const;

    // The panels' titles follow the language: their width sets the plot area.
    void UpdateTexts();

    static const QColor DsColor, UsColor, DsFecColor, UsFecColor, ResyncColor, AlarmRaisedColor, AlarmClearedColor,
        GridColor;

signals:
    void ColumnsChanged(int columns);

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    bool event(QEvent *event) override;

private:
    struct Scale {
        bool valid = false;
        int low = 0, high = 0;
    };
    void relayout();
    Scale scaleOf(int panel) const;
    QString valueText(int panel, int value) const;
    void paintMarker(QPainter &painter, int column) const;
    void paintAlarms(QPainter &painter) const;
    void paintLines(QPainter &painter, int panel) const;
    void paintErrors(QPainter &painter) const;
    void paintTimeAxis(QPainter &painter) const;
    QStringList figureLines(const PlotColumn &column) const;
    QStringList alarmLines(int column) const;

    ReducedRange m_data;
    QVector<HistoryEvent> m_alarms;
    QFont m_small;
    int m_left = 0, m_right = 0, m_axisHeight = 0, m_columns = 0;
    std::array<QString, PanelCount> m_titles, m_shownTitles; // shown: what fits the panels' height
};
