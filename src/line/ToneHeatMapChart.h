#pragma once

#include "ToneHeatMap.h"

#include <QImage>
#include <QWidget>

// The heat map of SNR: a row per stretch of time (the oldest at the top, the range's start), a pixel column per tone
// on the bits-per-tone graph's tone axis, the colour scale at the right.
class ToneHeatMapChart final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ToneHeatMapChart)
public:
    static constexpr int ChartWidth = 590, ChartHeight = 160;
    static constexpr int PlotRows = ChartHeight - 22; // a row a pixel

    explicit ToneHeatMapChart(QWidget *parent = nullptr);

    void SetMap(const ToneHeatMap &map);
    const ToneHeatMap &Map() const { return m_map; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    ToneHeatMap m_map;
    QImage m_image; // the cells, a pixel each
};
