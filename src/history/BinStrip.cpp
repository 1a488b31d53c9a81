/*
 * Paints the error bins of a time range as bars under the history chart and reads them out in
 * tooltips. SetBars hands bins and range to the model, which decides each bar's level and height;
 * paintEvent adds place and colour. Painting and tooltip both take a bar's place from BarRect, so
 * they agree on which bar is where. The plot area is asked of the chart on each call and not kept,
 * so a change in the chart needs only a repaint.
 */
#include "BinStrip.h"

#include "HistoryChart.h"
#include "i18n/Translator.h"

#include <QDateTime>
#include <QHelpEvent>
#include <QPainter>
#include <QToolTip>

namespace {

QColor colorOf(BinStripModel::Level level)
{
    switch (level) {
    case BinStripModel::Level::Clean:
        return QColor(0x43, 0xa0, 0x47);
    case BinStripModel::Level::Errored:
        return QColor(0xf9, 0xa8, 0x25);
    case BinStripModel::Level::Bad:
        return QColor(0xd3, 0x2f, 0x2f);
    case BinStripModel::Level::Unknown:
        break;
    }
    return QColor(0x9e, 0x9e, 0x9e);
}

} // namespace

BinStrip::BinStrip(const HistoryChart *chart, QWidget *parent) : QWidget(parent), m_chart(chart)
{
    setObjectName(QStringLiteral("HistoryBinStrip"));
    setFixedHeight(StripHeight);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    connect(chart, &HistoryChart::ColumnsChanged, this, qOverload<>(&QWidget::update));
    connect(chart, &HistoryChart::ShownPanelChanged, this, qOverload<>(&QWidget::update));
    UpdateTexts();
}

void BinStrip::SetBars(QVector<ErrorBar> bars, qint64 from, qint64 to)
{
    // The model goes first: the bin length in the texts depends on the range it holds.
    m_model.SetBars(std::move(bars), from, to);
    UpdateTexts();
    update();
}

QString BinStrip::binLength() const
{
    // Both ends count, hence the + 1: 0 to 259199 is exactly three days and still gives quarter
    // hours, one second more gives days.
    return Msg(BinStripModel::BarSeconds(m_model.To() - m_model.From() + 1) < BinStripModel::DaySeconds
                   ? Msgs::BinStripQuarters
                   : Msgs::BinStripDays);
}

void BinStrip::UpdateTexts()
{
    setAccessibleName(Msg(Msgs::BinStripErrors) + QLatin1Char(' ') + binLength());
    setAccessibleDescription(Msg(Msgs::BinStripHint));
    update();
}

std::pair<int, int> BinStrip::plotSpan() const
{
    // With all panels shown, panel 0 supplies the extent; if the plot area is empty, the strip
    // uses its full width.
    const int shown = m_chart->ShownPanel();
    const QRect area = m_chart->PanelRect(shown == HistoryChart::AllPanels ? 0 : shown);
    if (area.isEmpty())
        return {0, width()};
    const int left = mapFromGlobal(m_chart->mapToGlobal(area.topLeft())).x();
    return {left, area.width()};
}

QRect BinStrip::BarRect(int index) const
{
    if (index < 0 || index >= m_model.Bars().size())
        return {};
    const ErrorBar &bar = m_model.Bars()[index];
    const auto [plotLeft, plotWidth] = plotSpan();
    const int left = plotLeft, width = plotWidth; // a lambda may not capture a structured binding
    const double span = double(m_model.To() - m_model.From() + 1);
    // Time to pixel, clamped to the range so that a bar reaching past it is cut at the edge. With
    // 0 to 86399 on 960 pixels, a bar from 900 to 1800 runs from left + 10 to left + 20.
    const auto xOf = [&](qint64 time) {
        return left + int(double(std::clamp(time, m_model.From(), m_model.To() + 1) - m_model.From()) * width / span);
    };
    const int x0 = xOf(bar.start), x1 = xOf(bar.start + bar.seconds);
    // Clamping gives a bar outside the range zero width; it is dropped here, while one inside that
    // is too short for a pixel still gets one below.
    if (x1 <= x0 && (bar.start > m_model.To() || bar.start + bar.seconds <= m_model.From()))
        return {};
    return QRect(x0, 1, std::max(x1 - x0, 1), height() - 2);
}

void BinStrip::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), palette().color(QPalette::Window));
    const auto [left, width] = plotSpan();
    QFont small = font();
    small.setPixelSize(10);
    painter.setFont(small);
    painter.setPen(palette().color(QPalette::WindowText));
    const QFontMetrics metrics(small);
    const int captionWidth = std::max(left - 4, 0);
    const QString lines[] = {Msg(Msgs::BinStripErrors), binLength()};
    for (int line = 0; line < 2; ++line)
        painter.drawText(QRect(0, line * height() / 2, captionWidth, height() / 2), Qt::AlignLeft | Qt::AlignVCenter,
                         metrics.elidedText(lines[line], Qt::ElideRight, captionWidth));
    painter.fillRect(QRect(left, 1, width, height() - 2), palette().color(QPalette::Base));
    for (int i = 0; i < m_model.Bars().size(); ++i) {
        QRect cell = BarRect(i);
        if (cell.isEmpty())
            continue;
        if (cell.width() > 3)
            cell.setWidth(cell.width() - 1); // a gap between bars
        const BinStripModel::Look look = m_model.LookOf(i);
        // Hatching goes first so that the bar of a partly sampled bin is drawn over it.
        if (look.hatched)
            painter.fillRect(cell, QBrush(QColor(0x9e, 0x9e, 0x9e), Qt::BDiagPattern));
        if (look.level == BinStripModel::Level::Unknown)
            continue;
        // In a cell 22 pixels high, the clean height of 0.15 comes to 3 pixels.
        const int barHeight = std::max(int(look.height * cell.height() + 0.5), 2);
        painter.fillRect(QRect(cell.left(), cell.bottom() - barHeight + 1, cell.width(), barHeight),
                         colorOf(look.level));
    }
    painter.setPen(palette().color(QPalette::Mid));
    painter.drawRect(QRect(left - 1, 0, width + 1, height() - 1));
}

bool BinStrip::event(QEvent *event)
{
    if (event->type() != QEvent::ToolTip)
        return QWidget::event(event);
    const auto *help = static_cast<QHelpEvent *>(event);
    int index = -1;
    // The pointer's height is ignored: 1 is BarRect's top row. Where narrow bars share a pixel,
    // the first wins.
    for (int i = 0; i < m_model.Bars().size() && index < 0; ++i)
        if (BarRect(i).contains(help->pos().x(), 1))
            index = i;
    const QString text =
        index < 0 ? Msg(Msgs::BinStripHint)
                  : m_model.TextOf(index, QDateTime::fromSecsSinceEpoch(m_model.Bars()[index].start).offsetFromUtc());
    QToolTip::showText(help->globalPos(), text, this, index < 0 ? QRect() : BarRect(index));
    return true;
}
