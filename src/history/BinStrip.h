#pragma once

#include "BinStripModel.h"

#include <QWidget>

class HistoryChart;

// A thin strip under the History page's plots: a bar per error bin of the range they show, on
// their time axis (green clean, yellow errored, red bad, hatched grey where samples are missing);
// the tooltip reads out the bin under the pointer.
class BinStrip final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(BinStrip)
public:
    static constexpr int StripHeight = 24;

    // chart: whose plot area the bars line up with.
    BinStrip(const HistoryChart *chart, QWidget *parent);

    // The bars of from..to (UTC seconds, both included).
    void SetBars(QVector<ErrorBar> bars, qint64 from, qint64 to);
    const BinStripModel &Model() const { return m_model; }
    // The caption and the hint in the present language.
    void UpdateTexts();
    // The bar's rectangle, full height; empty when the range does not show it.
    QRect BarRect(int index) const;

protected:
    void paintEvent(QPaintEvent *event) override;
    bool event(QEvent *event) override;

private:
    std::pair<int, int> plotSpan() const; // left x and width of the plots' area, in this widget
    QString binLength() const;            // "per 15 min"

    const HistoryChart *m_chart;
    BinStripModel m_model;
};
