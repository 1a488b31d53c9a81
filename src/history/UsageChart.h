#pragma once

#include "TrafficUsage.h"

#include <QColor>
#include <QWidget>

// The billing period's days as bar pairs, received beside sent, on one scale from 0 to the
// largest day; the day of the month under every bar pair that has room for it.
class UsageChart final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(UsageChart)
public:
    explicit UsageChart(QWidget *parent = nullptr);

    void SetDays(QVector<DayUsage> days);
    const QVector<DayUsage> &Days() const { return m_days; }

    QRect PlotRect() const;
    // The day under position; -1 outside the bars.
    int DayAt(const QPoint &position) const;
    // The tooltip there: the day's received and sent bytes; empty outside the bars.
    QString TextAt(const QPoint &position) const;

    static const QColor InColor, OutColor, GridColor;

protected:
    void paintEvent(QPaintEvent *event) override;
    bool event(QEvent *event) override;

private:
    quint64 largestDay() const;

    QVector<DayUsage> m_days;
};
