#pragma once

#include "ColumnReduction.h"
#include "linedata/HistoryEvent.h"

#include <QColor>
#include <QWidget>

// The History page's plots over one time axis: DS/US margin, attenuation and rate as lines (a
// column's minimum to maximum, joined to the next column unless a gap lies between), CRC and FEC
// per hour as bars (downstream up, upstream down, on a logarithmic scale so that a few CRC errors
// show beside many FEC ones), a red line at each resync, a dashed orange one at each alarm raised
// and a dashed green one at each alarm cleared; time labels under each plot. Each plot at least
// MinimumPlotHeight tall; one can be shown alone (a click on its title). A drag across the plots
// asks to zoom into its stretch, the wheel to zoom about the pointer (with Shift: to pan); with
// the focus, + and - zoom about the middle, the arrows pan, Escape asks for the whole range.
class HistoryChart final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(HistoryChart)
public:
    enum Panel { MarginPanel, AttenuationPanel, RatePanel, ErrorPanel, PanelCount };
    static constexpr int AllPanels = -1;
    static constexpr int MinimumPlotHeight = 120;

    explicit HistoryChart(QWidget *parent = nullptr);

    // The plot area's pixel columns at the present size: what the data is to be reduced to.
    int Columns() const;
    void SetData(ReducedRange data);
    const ReducedRange &Data() const { return m_data; }
    // The alarms raised and cleared in the range (other kinds are left out), for the markers.
    void SetAlarms(QVector<HistoryEvent> alarms);
    const QVector<HistoryEvent> &Alarms() const { return m_alarms; }

    // AllPanels or the one panel shown alone.
    int ShownPanel() const { return m_shown; }
    void SetShownPanel(int panel);

    QRect PanelRect(int panel) const; // the plot area of one panel; empty when it is not shown
    int XOf(qint64 time) const;       // -1 outside the range
    qint64 TimeAt(int x) const;       // the start of the column at x, clamped to the plots
    // What a tooltip at position shows: the time and the figures of the column there (or of a
    // sample a few pixels away), its resync and alarms; empty outside the plots.
    QString TextAt(const QPoint &position) const;

    // The panels' titles follow the language: their width sets the plot area.
    void UpdateTexts();
    QString PanelName(int panel) const; // its title's first line: "Margin"

    static const QColor DsColor, UsColor, DsFecColor, UsFecColor, ResyncColor, AlarmRaisedColor, AlarmClearedColor,
        GridColor;

signals:
    void ColumnsChanged(int columns);
    void ShownPanelChanged(int panel);
    void ZoomAsked(qint64 from, qint64 to);        // a drag across the plots
    void ZoomAboutAsked(qint64 at, double factor); // below 1 in
    void PanAsked(qint64 seconds);                 // later for seconds > 0
    void WholeRangeAsked();

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    bool event(QEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    struct Scale {
        bool valid = false;
        int low = 0, high = 0;
    };
    void relayout();
    bool isShown(int panel) const { return m_shown == AllPanels || m_shown == panel; }
    int panelAt(const QPoint &position, bool titles) const; // -1: none
    QString titleHintAt(const QPoint &position) const;
    Scale scaleOf(int panel) const;
    QString valueText(int panel, int value) const;
    void paintMarker(QPainter &painter, int column) const;
    void paintAlarms(QPainter &painter) const;
    void paintLines(QPainter &painter, int panel) const;
    void paintErrors(QPainter &painter) const;
    void paintTimeAxis(QPainter &painter) const;
    void paintDrag(QPainter &painter) const;
    QStringList figureLines(const PlotColumn &column) const;
    QStringList alarmLines(int column) const;

    ReducedRange m_data;
    QVector<HistoryEvent> m_alarms;
    QFont m_small;
    int m_left = 0, m_right = 0, m_axisHeight = 0, m_columns = 0, m_labelWidth = 0;
    int m_shown = AllPanels;
    int m_dragFrom = -1, m_dragTo = -1; // x of a drag in progress
    std::array<QString, PanelCount> m_titles;
};
