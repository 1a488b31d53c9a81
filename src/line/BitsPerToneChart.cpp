#include "BitsPerToneChart.h"

#include "i18n/Translator.h"

#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <algorithm>
#include <cmath>

namespace {
// Plot geometry: the y axis at x 30 from y 20, the x axis at y 201 up to x 542; a bar of v bits
// covers y 200 - 12 v to 199, level with its label.
constexpr int AxisX = 30, AxisTop = 20, AxisY = 201, AxisRight = 543, PlotBottom = 200;
constexpr int BitStep = 12;

constexpr int PlotHeight = PlotBottom - AxisTop; // 15 bits

int barTop(int bits)
{
    return PlotBottom - BitStep * bits;
}

// The top of a bar of value on the axis of range, within the plot.
int barTop(double value, const ToneChartModel::Range &range)
{
    const double share = (value - range.low) / (range.high - range.low);
    return PlotBottom - int(std::lround(std::clamp(share, 0.0, 1.0) * PlotHeight));
}

const QColor UpColor(255, 160, 0);
const QColor BestColor(190, 190, 190);
const QColor LostColor(230, 30, 30);
} // namespace

TGraphBitsBinWindow::TGraphBitsBinWindow(QWidget *parent) : QWidget(parent)
{
    setFixedSize(GraphWidth, GraphHeight);
    setAttribute(Qt::WA_OpaquePaintEvent); // every pixel is painted: no erase, no flicker
    // Without tracking, Qt sends move events only while a button is held, and the read-out would
    // not follow a hovering mouse.
    setMouseTracking(true);
}

void TGraphBitsBinWindow::SetBins(int count, std::span<const quint8> bins)
{
    m_model.reset();
    m_binCount = count <= 256 ? 256 : 512;
    m_bins.fill(0);
    std::copy_n(bins.begin(), std::min<std::size_t>(bins.size(), std::size_t(m_binCount)), m_bins.begin());
    update();
}

void TGraphBitsBinWindow::SetTones(const ToneChartModel &model, ToneChartModel::Quantity quantity)
{
    std::array<quint8, 512> bits{};
    for (int tone = 0; tone < model.ToneCount(); ++tone)
        bits[std::size_t(tone)] = quint8(model.Value(ToneChartModel::Quantity::Bits, tone).value_or(0));
    SetBins(model.ToneCount(), bits);
    m_model = model;
    m_quantity = quantity;
}

void TGraphBitsBinWindow::SetCompared(std::optional<ToneChartModel> best)
{
    m_best = std::move(best);
    update();
}

void TGraphBitsBinWindow::GetBinAnsi(int x, int y, int &index, QString &indexText, QString &valueText) const
{
    indexText.clear();
    valueText.clear();
    if (x <= AxisX + 1 || x >= AxisRight || y <= AxisTop || y >= PlotBottom)
        return;
    // Inverse of the bar positions in paintEvent. With 256 tones x 32 and 33 give tone 0 and x 542
    // gives 255; with 512 tones x 542 gives 511. The bounds above keep the index inside m_bins.
    index = m_binCount == 256 ? (x - 32) / 2 : x - 31;
    indexText = QString::number(index);
    valueText = QString::number(m_bins[std::size_t(index)]);
}

void TGraphBitsBinWindow::paintEvent(QPaintEvent *event)
{
    const QRect area = event->rect();
    if (area.isEmpty())
        return;
    QPainter painter(this);
    painter.fillRect(area, Qt::black);
    paintAxis(painter);

    painter.setPen(Qt::blue);
    if (!m_model) {
        for (int i = 0; i < m_binCount; ++i)
            if (const int bits = m_bins[std::size_t(i)])
                paintBar(painter, i, barTop(bits));
        return;
    }
    const ToneChartModel::Range range = m_model->AxisRange(m_quantity);
    for (int i = 0; i < m_binCount; ++i) {
        const std::optional<double> value = m_model->Value(m_quantity, i);
        if (!value || (m_quantity == ToneChartModel::Quantity::Bits && *value == 0))
            continue;
        const bool up = m_model->DirectionOf(i) == ToneChartModel::Direction::Up;
        painter.setPen(up ? UpColor : QColor(Qt::blue));
        paintBar(painter, i, barTop(*value, range));
    }
    if (m_best)
        paintCompared(painter, range);
    paintLegend(painter);
}

// Of each tone the best line's level, and in red what the reading lacks of it.
void TGraphBitsBinWindow::paintCompared(QPainter &painter, const ToneChartModel::Range &range) const
{
    for (int i = 0; i < m_binCount; ++i) {
        const std::optional<double> best = m_best->Value(m_quantity, i);
        if (!best || (m_quantity == ToneChartModel::Quantity::Bits && *best == 0))
            continue;
        const int bestTop = barTop(*best, range);
        const int top = barTop(m_model->Value(m_quantity, i).value_or(range.low), range);
        const int x = m_binCount == 512 ? 31 + i : 32 + 2 * i;
        const int width = m_binCount == 512 ? 1 : 2;
        if (top > bestTop)
            painter.fillRect(x, bestTop, width, top - bestTop, LostColor);
        painter.fillRect(x, bestTop, width, 1, BestColor);
    }
}

// A swatch of each direction's colour with its name in white, at the top right.
void TGraphBitsBinWindow::paintLegend(QPainter &painter) const
{
    painter.setBackgroundMode(Qt::TransparentMode);
    painter.setPen(Qt::white);
    int right = AxisRight;
    QList<std::pair<QColor, QString>> entries{{QColor(Qt::blue), Msg(Msgs::ToneDownstream)},
                                              {UpColor, Msg(Msgs::ToneUpstream)}};
    if (m_best)
        entries << std::pair{BestColor, Msg(Msgs::ToneBestLine)} << std::pair{LostColor, Msg(Msgs::ToneLost)};
    for (const auto &[color, text] : entries) {
        const int width = painter.fontMetrics().horizontalAdvance(text);
        painter.drawText(QRect(right - width, 0, width, AxisTop - 2), Qt::AlignVCenter, text);
        painter.fillRect(right - width - 14, (AxisTop - 12) / 2, 10, 10, color);
        right -= width + 30;
    }
}

void TGraphBitsBinWindow::paintAxis(QPainter &painter) const
{
    painter.setPen(Qt::white);
    painter.drawLine(AxisX, AxisTop, AxisX, PlotBottom);
    painter.drawLine(AxisX, AxisY, AxisRight - 1, AxisY);

    painter.setFont(font());
    painter.setBackgroundMode(Qt::OpaqueMode);
    painter.setBackground(Qt::black);
    const auto label = [&painter](int left, int top, double number) {
        painter.drawText(QRect(left, top, 40, 20), Qt::AlignLeft | Qt::AlignTop | Qt::TextDontClip,
                         QString::number(number));
    };
    if (!m_model || m_quantity == ToneChartModel::Quantity::Bits) {
        for (int k = 1; k <= 15; k += 2) {
            const int y = AxisTop + BitStep * (k - 1);
            painter.drawLine(AxisX, y, AxisX - 5, y);
            label(9, y - 6, 16 - k);
        }
    } else {
        const ToneChartModel::Range range = m_model->AxisRange(m_quantity);
        QFont small = font(); // "-150" in the room left of the axis
        small.setPointSizeF(small.pointSizeF() * 0.8);
        painter.setFont(small);
        for (double v = range.low; v <= range.high; v += range.step) {
            const int y = barTop(v, range);
            painter.drawLine(AxisX, y, AxisX - 5, y);
            painter.drawText(QRect(0, y - 6, AxisX - 6, 14), Qt::AlignRight | Qt::AlignTop | Qt::TextDontClip,
                             QString::number(v));
        }
        painter.setFont(font());
    }
    const int step = 8192 / m_binCount;
    for (int t = 0; t <= 512; t += step) {
        painter.drawLine(31 + t, AxisY, 31 + t, AxisY + 6);
        if (m_binCount == 256 && t / 2 < 256)
            label(t + 27, 215, t / 2);
        else if (m_binCount == 512 && t % 32 == 0)
            label(t + 27, 215, t);
    }
}

void TGraphBitsBinWindow::paintBar(QPainter &painter, int tone, int top) const
{
    if (top >= PlotBottom)
        return;
    if (m_binCount == 512) {
        painter.drawLine(31 + tone, top, 31 + tone, PlotBottom - 1);
    } else {
        painter.drawLine(32 + 2 * tone, top, 32 + 2 * tone, PlotBottom - 1);
        painter.drawLine(33 + 2 * tone, top, 33 + 2 * tone, PlotBottom - 1);
    }
}

void TGraphBitsBinWindow::mousePressEvent(QMouseEvent *event)
{
    const QPoint p = event->position().toPoint();
    emit MouseDown(event->button(), event->modifiers(), p.x(), p.y());
}

void TGraphBitsBinWindow::mouseMoveEvent(QMouseEvent *event)
{
    const QPoint p = event->position().toPoint();
    emit MouseMove(event->modifiers(), p.x(), p.y());
}
