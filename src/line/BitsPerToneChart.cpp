/*
 * Draws the bits-per-tone graph from its own copy of the values and translates a mouse position
 * back to a tone. SetBins stores the copy and asks for a repaint; paintEvent and GetBinAnsi both
 * read m_bins and m_binCount and share the plot geometry, so a change to the bar positions has to
 * be made in both. Mouse events are passed on as signals with widget coordinates, and the receiver
 * asks GetBinAnsi what lies there.
 */
#include "BitsPerToneChart.h"

#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <algorithm>

namespace {
// Plot geometry: the y axis at x 30 from y 20, the x axis at y 201 up to x 542; a bar of v bits
// covers y 200 - 12 v to 199, level with its label.
constexpr int AxisX = 30, AxisTop = 20, AxisY = 201, AxisRight = 543, PlotBottom = 200;
constexpr int BitStep = 12;

// For 15 bits the top is 200 - 180 = 20, just the top of the y axis, so 15 is the highest value
// the plot has room for.
int barTop(int bits)
{
    return PlotBottom - BitStep * bits;
}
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
    m_binCount = count <= 256 ? 256 : 512;
    // Zeroed first, so tones beyond a short span, or beyond 256 when count is 256, do not keep
    // older values.
    m_bins.fill(0);
    std::copy_n(bins.begin(), std::min<std::size_t>(bins.size(), std::size_t(m_binCount)), m_bins.begin());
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

    painter.setPen(Qt::white);
    painter.drawLine(AxisX, AxisTop, AxisX, PlotBottom);
    painter.drawLine(AxisX, AxisY, AxisRight - 1, AxisY);

    painter.setFont(font());
    painter.setBackgroundMode(Qt::OpaqueMode);
    painter.setBackground(Qt::black);
    const auto label = [&painter](int left, int top, int number) {
        painter.drawText(QRect(left, top, 40, 20), Qt::AlignLeft | Qt::AlignTop | Qt::TextDontClip,
                         QString::number(number));
    };
    // Ticks for the odd values from 15 down to 1: k = 1 gives y 20 and label 15, k = 15 gives y
    // 188 and label 1, the same heights as barTop of those values.
    for (int k = 1; k <= 15; k += 2) {
        const int y = AxisTop + BitStep * (k - 1);
        painter.drawLine(AxisX, y, AxisX - 5, y);
        label(9, y - 6, 16 - k);
    }
    // The step is in pixels: 32 for 256 tones, which is 16 tones at two pixels each, and 16 for
    // 512 tones, where every second tick gets a label. The final tick at 512 is labelled only in
    // the 512-tone graph.
    const int step = 8192 / m_binCount;
    for (int t = 0; t <= 512; t += step) {
        painter.drawLine(31 + t, AxisY, 31 + t, AxisY + 6);
        if (m_binCount == 256 && t / 2 < 256)
            label(t + 27, 215, t / 2);
        else if (m_binCount == 512 && t % 32 == 0)
            label(t + 27, 215, t);
    }

    painter.setPen(Qt::blue);
    for (int i = 0; i < m_binCount; ++i) {
        const int bits = m_bins[std::size_t(i)];
        // A zero value would still draw, since its line would run from y 200 to 199.
        if (bits == 0)
            continue;
        if (m_binCount == 512) {
            painter.drawLine(31 + i, barTop(bits), 31 + i, PlotBottom - 1);
        } else {
            painter.drawLine(32 + 2 * i, barTop(bits), 32 + 2 * i, PlotBottom - 1);
            painter.drawLine(33 + 2 * i, barTop(bits), 33 + 2 * i, PlotBottom - 1);
        }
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
