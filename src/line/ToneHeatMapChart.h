#pragma once

#include "ToneHeatMap.h"
#include "widgets/AxisZoom.h"

#include <QImage>
#include <QWidget>

// The heat map of SNR: a row per stretch of time (the oldest at the top, the range's start), a pixel column per tone
// on the bits-per-tone graph's tone axis, the colour scale at the right. The wheel zooms the tone
// axis at the mouse, a drag pans it, a double click shows every tone again.
class ToneHeatMapChart final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ToneHeatMapChart)
public:
    static constexpr int ChartWidth = 590, ChartHeight = 160;
    static constexpr int PlotRows = ChartHeight - 22; // a row a pixel

    explicit ToneHeatMapChart(QWidget *parent = nullptr);

    void SetMap(const ToneHeatMap &map);
    const ToneHeatMap &Map() const { return m_map; }
    const AxisZoom &Zoom() const { return m_zoom; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;

private:
    double toneAt(int x) const; // of the view, at a pixel of the plot

    ToneHeatMap m_map;
    AxisZoom m_zoom{16}; // tones
    std::optional<int> m_dragX;
    QImage m_image; // the cells, a pixel each
};
