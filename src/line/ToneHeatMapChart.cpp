/*
 * Draws a heat map with its axes and colour scale, and lets the mouse choose the tones in view.
 * SetMap renders the cells once into an image, a pixel for each, and painting stretches the
 * visible columns of it over the plot. Zooming and panning thus change only the zoom range and ask
 * for a repaint, without computing colours of cells again. toneAt turns mouse positions into tones
 * for both the wheel and the drag.
 */
#include "ToneHeatMapChart.h"

#include "i18n/Translator.h"

#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QWheelEvent>
#include <algorithm>
#include <cmath>

namespace {
// The tone axis of the bits-per-tone graph: tone 0 at x 31, 512 pixels.
constexpr int PlotLeft = 31, PlotWidth = 512, ScaleLeft = 552, ScaleWidth = 10;
constexpr double WheelStep = 0.8; // of the view's width, per notch in
constexpr int Ticks = 8;
} // namespace

ToneHeatMapChart::ToneHeatMapChart(QWidget *parent) : QWidget(parent)
{
    setFixedSize(ChartWidth, ChartHeight);
    // Qt no longer clears the background with this set, so paintEvent has to fill the whole widget
    // itself.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void ToneHeatMapChart::SetMap(const ToneHeatMap &map)
{
    m_map = map;
    const int tones = map.Tones() > 256 ? 512 : 256;
    m_zoom.SetSpan(0, tones - 1);
    // At least one row, because an image of zero height would be null. For a map without rows,
    // Cell gives none and that row turns black.
    m_image = QImage(tones, std::max(map.Rows(), 1), QImage::Format_RGB32);
    for (int row = 0; row < m_image.height(); ++row)
        for (int tone = 0; tone < tones; ++tone)
            m_image.setPixel(tone, row, 0xff000000 | ToneHeatMap::ColourOf(map.Cell(row, tone)));
    update();
}

void ToneHeatMapChart::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), Qt::black);
    const QRect plot(PlotLeft, 0, PlotWidth, PlotRows);
    painter.setPen(Qt::white);
    if (m_map.Readings() == 0) {
        painter.drawText(plot, Qt::AlignCenter, Msg(Msgs::ToneHeatEmpty));
    } else {
        // The zoom range includes both its ends, so the width needs the + 1: 0 to 255 are 256
        // columns.
        const QRect shown(int(m_zoom.From()), 0, int(m_zoom.To() - m_zoom.From() + 1), m_image.height());
        painter.drawImage(plot, m_image, shown);
    }
    painter.drawLine(PlotLeft - 1, 0, PlotLeft - 1, PlotRows);
    painter.drawLine(PlotLeft - 1, PlotRows, PlotLeft + PlotWidth, PlotRows);
    const qint64 width = m_zoom.To() - m_zoom.From() + 1;
    for (int tick = 0; tick <= Ticks; ++tick) {
        // Ticks stand 64 pixels apart. With tones 0 to 255 in view their labels go up by 32, and
        // the last one, 256, marks the edge after the final tone.
        const int x = PlotLeft + tick * PlotWidth / Ticks;
        painter.drawLine(x, PlotRows, x, PlotRows + 4);
        painter.drawText(QRect(x - 20, PlotRows + 4, 40, 18), Qt::AlignHCenter | Qt::AlignTop,
                         QString::number(m_zoom.From() + tick * width / Ticks));
    }
    // The colour scale, its top the highest SNR.
    for (int y = 0; y < PlotRows; ++y) {
        const double db = ToneHeatMap::HighDb - (ToneHeatMap::HighDb - ToneHeatMap::LowDb) * y / (PlotRows - 1);
        painter.fillRect(ScaleLeft, y, ScaleWidth, 1, QColor::fromRgb(ToneHeatMap::ColourOf(db)));
    }
    for (const auto &[db, y] : {std::pair{ToneHeatMap::HighDb, 0}, std::pair{ToneHeatMap::LowDb, PlotRows - 12}})
        painter.drawText(QRect(ScaleLeft + ScaleWidth + 3, y, 30, 14), Qt::AlignLeft | Qt::AlignTop,
                         QString::number(db));
    painter.drawText(QRect(ScaleLeft + ScaleWidth + 3, PlotRows / 2 - 7, 30, 14), Qt::AlignLeft | Qt::AlignTop,
                     Msg(Msgs::ToneDecibel));
}

double ToneHeatMapChart::toneAt(int x) const
{
    // With 256 tones in view from 0, the pixel 256 to the right of PlotLeft is tone 128. Positions
    // outside the plot count as its nearest edge.
    const double width = double(m_zoom.To() - m_zoom.From() + 1);
    return double(m_zoom.From()) + std::clamp(x - PlotLeft, 0, PlotWidth) * width / PlotWidth;
}

void ToneHeatMapChart::wheelEvent(QWheelEvent *event)
{
    // A wheel notch is 120 units. Two notches in scale the width by 0.64, one notch out by 1.25.
    const int notches = event->angleDelta().y() / 120;
    if (notches != 0 &&
        m_zoom.ZoomAt(qint64(std::lround(toneAt(int(event->position().x())))), std::pow(WheelStep, notches)))
        update();
    event->accept();
}

void ToneHeatMapChart::mousePressEvent(QMouseEvent *event)
{
    m_dragX = int(event->position().x());
}

void ToneHeatMapChart::mouseMoveEvent(QMouseEvent *event)
{
    // The pressed position is kept after the release, so the button state has to tell a drag from
    // a plain move.
    if (!m_dragX || !(event->buttons() & Qt::LeftButton))
        return;
    const int x = int(event->position().x());
    // Old position minus new, so the picture follows the mouse: 10 pixels to the right with 256
    // tones in view pan by -5.
    const qint64 by = qint64(std::lround(toneAt(*m_dragX) - toneAt(x)));
    // The start of the drag moves on only after a pan. Steps too small for a tone add up this way:
    // with 128 tones in view, one pixel rounds to 0 and two pixels to 1.
    if (by != 0 && m_zoom.Pan(by)) {
        m_dragX = x;
        update();
    }
}

void ToneHeatMapChart::mouseDoubleClickEvent(QMouseEvent *)
{
    if (m_zoom.Reset())
        update();
}
