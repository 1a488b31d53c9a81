/*
 * Draws the days as bar pairs and answers which day lies under a point. Painting and hit testing
 * both start from PlotRect and divide its width evenly among the days, so the tooltip follows the
 * bars after a resize or font change. SetDays replaces the data and schedules a repaint; nothing
 * derived from the days is cached.
 */
#include "UsageChart.h"

#include "i18n/Translator.h"

#include <QHelpEvent>
#include <QPainter>
#include <QToolTip>

const QColor UsageChart::InColor{0x00, 0x80, 0x00};
const QColor UsageChart::OutColor{0xD0, 0x30, 0x30};
const QColor UsageChart::GridColor{0xD8, 0xD8, 0xD8};

UsageChart::UsageChart(QWidget *parent) : QWidget(parent)
{
    setMinimumHeight(120);
    // Qt then does not erase the background first, so paintEvent has to fill the whole widget
    // itself.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void UsageChart::SetDays(QVector<DayUsage> days)
{
    m_days = std::move(days);
    update();
}

QRect UsageChart::PlotRect() const
{
    const int textHeight = fontMetrics().height();
    // Reserves the left margin for the scale text, measured on a large byte count so that the plot
    // does not shift with the data.
    const int left = fontMetrics().horizontalAdvance(ByteText(1023ull << 30)) + 8;
    // Half a text line stays free above for the scale text centred on the top edge, the rest below
    // for the day numbers. The minimum of 1 keeps the width usable as a divisor in a tiny widget.
    return QRect(left, textHeight / 2, std::max(width() - left - 6, 1), std::max(height() - 2 * textHeight, 1));
}

quint64 UsageChart::largestDay() const
{
    quint64 largest = 0;
    for (const DayUsage &day : m_days)
        largest = std::max({largest, day.in, day.out});
    return largest;
}

int UsageChart::DayAt(const QPoint &position) const
{
    const QRect plot = PlotRect();
    if (m_days.isEmpty() || !plot.contains(position))
        return -1;
    // With 30 days on 300 pixels, offset 95 gives 95 * 30 / 300 = 9. The whole slot counts,
    // including the space above and between bars.
    return std::min(int(qint64(position.x() - plot.left()) * m_days.size() / plot.width()), int(m_days.size()) - 1);
}

QString UsageChart::TextAt(const QPoint &position) const
{
    const int index = DayAt(position);
    if (index < 0)
        return {};
    const DayUsage &day = m_days[index];
    return Msg(Msgs::UsageDayBar)
        .arg(day.day.toString(QStringLiteral("dd.MM.yyyy")), ByteText(day.in), ByteText(day.out));
}

void UsageChart::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), palette().base());
    const QRect plot = PlotRect();
    // At least 1, so that days without traffic do not divide by zero; the scale text below still
    // shows the real maximum.
    const quint64 largest = std::max<quint64>(largestDay(), 1);
    painter.setPen(GridColor);
    for (int line = 0; line <= 4; ++line) {
        const int y = plot.bottom() - plot.height() * line / 4;
        painter.drawLine(plot.left(), y, plot.right(), y);
    }
    painter.setPen(palette().text().color());
    painter.drawText(QRect(0, plot.top() - fontMetrics().height() / 2, plot.left() - 4, fontMetrics().height()),
                     Qt::AlignRight | Qt::AlignVCenter, ByteText(largestDay()));
    if (m_days.isEmpty())
        return;
    const double slot = double(plot.width()) / m_days.size();
    // On a 10 pixel slot each bar is 4 wide, which leaves a gap to the next pair; a very narrow
    // slot still gets 1 pixel per bar.
    const int bar = std::max(int(slot * 0.4), 1);
    const int labelWidth = fontMetrics().horizontalAdvance(QStringLiteral("00")) + 4;
    // Labels 18 pixels wide on slots of 10 give ceil(1.8) = 2: every second day is numbered, so
    // numbers do not overlap.
    const int labelEvery = std::max(1, int(std::ceil(labelWidth / slot)));
    for (int n = 0; n < m_days.size(); ++n) {
        // Computed from n each time, so the rounding of fractional slots does not add up along the
        // row.
        const int x = plot.left() + int(n * slot);
        const auto height = [&](quint64 bytes) { return int(double(bytes) / double(largest) * plot.height()); };
        const int inHeight = height(m_days[n].in), outHeight = height(m_days[n].out);
        painter.fillRect(x + 1, plot.bottom() - inHeight, bar, inHeight, InColor);
        painter.fillRect(x + 1 + bar, plot.bottom() - outHeight, bar, outHeight, OutColor);
        if (n % labelEvery == 0)
            painter.drawText(QRect(x, plot.bottom() + 2, int(slot * labelEvery), fontMetrics().height()),
                             Qt::AlignLeft | Qt::AlignTop, QString::number(m_days[n].day.day()));
    }
}

bool UsageChart::event(QEvent *event)
{
    if (event->type() != QEvent::ToolTip)
        return QWidget::event(event);
    const auto *help = static_cast<QHelpEvent *>(event);
    const QString text = TextAt(help->pos());
    // Hides a tooltip still showing from a day when the pointer now rests outside the plot.
    if (text.isEmpty())
        QToolTip::hideText();
    else
        QToolTip::showText(help->globalPos(), text, this);
    return true;
}
