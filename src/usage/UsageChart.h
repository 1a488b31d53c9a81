#pragma once

#include "TrafficUsage.h"

#include <QColor>
#include <QWidget>

// One bar pair of the chart: a day or a billing period.
struct UsageBar {
    QString label; // under the bars: the day of the month, or the period's month
    QString title; // the tooltip's: the date or the period
    quint64 in = 0, out = 0;
};

// Days or billing periods as bar pairs, received beside sent, on one scale from 0 to the largest
// bar; the label under every bar pair that has room for it.
class UsageChart final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(UsageChart)
public:
    explicit UsageChart(QWidget *parent = nullptr);

    void SetBars(QVector<UsageBar> bars);
    const QVector<UsageBar> &Bars() const { return m_bars; }

    QRect PlotRect() const;
    // The bar pair under position; -1 outside the bars.
    int BarAt(const QPoint &position) const;
    // The tooltip there: the bar pair's received and sent bytes; empty outside the bars.
    QString TextAt(const QPoint &position) const;

    static const QColor InColor, OutColor, GridColor;

protected:
    void paintEvent(QPaintEvent *event) override;
    bool event(QEvent *event) override;

private:
    quint64 largestBar() const;

    QVector<UsageBar> m_bars;
};
