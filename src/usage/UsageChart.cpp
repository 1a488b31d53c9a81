/*
 * Draws traffic as pairs of bars on a common scale and names the pair under the mouse in a
 * tooltip. SetBars replaces the data and schedules a repaint. Painting and hit testing both take
 * their geometry from PlotRect, so a change there moves the bars and their tooltips together.
 * Scale, slot width and label spacing are worked out afresh at every paint.
 */
#include "UsageChart.h"

#include "i18n/Translator.h"

#include "widgets/PointTip.h"

#include <QPainter>
#include <cmath>

const QColor UsageChart::InColor{0x00, 0x80, 0x00};
const QColor UsageChart::OutColor{0xD0, 0x30, 0x30};
const QColor UsageChart::GridColor{0xD8, 0xD8, 0xD8};

UsageChart::UsageChart(QWidget *parent) : QWidget(parent)
{
    setMinimumSize(160, 80);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding); // grows with the page
    // Qt no longer clears the background, so paintEvent has to fill the whole widget before
    // drawing.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void UsageChart::SetBars(QVector<UsageBar> bars)
{
    m_bars = std::move(bars);
    update();
}

QRect UsageChart::PlotRect() const
{
    const int textHeight = fontMetrics().height();
    // Four digits and a unit are about the widest text ByteText gives; a fixed sample keeps the
    // left margin still when the data change.
    const int left = fontMetrics().horizontalAdvance(ByteText(1023ull << 30)) + 8;
    // Half a text line stays free above for the scale's text and one and a half below for the
    // labels. The minimum of 1 keeps BarAt from dividing by zero.
    return QRect(left, textHeight / 2, std::max(width() - left - 6, 1), std::max(height() - 2 * textHeight, 1));
}

quint64 UsageChart::largestBar() const
{
    quint64 largest = 0;
    for (const UsageBar &bar : m_bars)
        largest = std::max({largest, bar.in, bar.out});
    return largest;
}

int UsageChart::BarAt(const QPoint &position) const
{
    const QRect plot = PlotRect();
    if (m_bars.isEmpty() || !plot.contains(position))
        return -1;
    // With 31 bars on 620 pixels, x = 45 gives 45 * 31 / 620 = 2, the third pair.
    return std::min(int(qint64(position.x() - plot.left()) * m_bars.size() / plot.width()), int(m_bars.size()) - 1);
}

QString UsageChart::TextAt(const QPoint &position) const
{
    const int index = BarAt(position);
    if (index < 0)
        return {};
    const UsageBar &bar = m_bars[index];
    return Msg(Msgs::UsageDayBar).arg(bar.title, ByteText(bar.in), ByteText(bar.out));
}

void UsageChart::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), palette().base());
    const QRect plot = PlotRect();
    // At least 1, since the bar heights are divided by it and all bars may be zero.
    const quint64 largest = std::max<quint64>(largestBar(), 1);
    painter.setPen(GridColor);
    for (int line = 0; line <= 4; ++line) {
        const int y = plot.bottom() - plot.height() * line / 4;
        painter.drawLine(plot.left(), y, plot.right(), y);
    }
    painter.setPen(palette().text().color());
    painter.drawText(QRect(0, plot.top() - fontMetrics().height() / 2, plot.left() - 4, fontMetrics().height()),
                     Qt::AlignRight | Qt::AlignVCenter, ByteText(largestBar()));
    if (m_bars.isEmpty())
        return;
    const double slot = double(plot.width()) / m_bars.size();
    // Two bars of 40 % each leave a gap before the next pair: a slot of 20 pixels holds 8 + 8.
    const int barWidth = std::max(int(slot * 0.4), 1);
    int labelWidth = 0;
    for (const UsageBar &bar : m_bars)
        labelWidth = std::max(labelWidth, fontMetrics().horizontalAdvance(bar.label) + 4);
    // Labels of 24 pixels on slots of 10 give 3, so every third pair is labelled and the texts
    // don't overlap.
    const int labelEvery = std::max(1, int(std::ceil(labelWidth / slot)));
    const auto height = [&](quint64 bytes) { return int(double(bytes) / double(largest) * plot.height()); };
    for (int n = 0; n < m_bars.size(); ++n) {
        const int x = plot.left() + int(n * slot);
        const int inHeight = height(m_bars[n].in), outHeight = height(m_bars[n].out);
        painter.fillRect(x + 1, plot.bottom() - inHeight, barWidth, inHeight, InColor);
        painter.fillRect(x + 1 + barWidth, plot.bottom() - outHeight, barWidth, outHeight, OutColor);
        if (n % labelEvery == 0)
            painter.drawText(QRect(x, plot.bottom() + 2, int(slot * labelEvery), fontMetrics().height()),
                             Qt::AlignLeft | Qt::AlignTop, m_bars[n].label);
    }
}

bool UsageChart::event(QEvent *event)
{
    return ShowPointTip(this, event, [this](const QPoint &position) { return TextAt(position); }) ||
           QWidget::event(event);
}
