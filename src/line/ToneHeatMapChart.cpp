#include "ToneHeatMapChart.h"

#include "i18n/Translator.h"

#include <QPaintEvent>
#include <QPainter>

namespace {
// The tone axis of the bits-per-tone graph: tone 0 at x 31, 512 pixels.
constexpr int PlotLeft = 31, PlotWidth = 512, ScaleLeft = 552, ScaleWidth = 10;
} // namespace

ToneHeatMapChart::ToneHeatMapChart(QWidget *parent) : QWidget(parent)
{
    setFixedSize(ChartWidth, ChartHeight);
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void ToneHeatMapChart::SetMap(const ToneHeatMap &map)
{
    m_map = map;
    const int tones = map.Tones() > 256 ? 512 : 256;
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
        painter.drawImage(plot, m_image);
    }
    painter.drawLine(PlotLeft - 1, 0, PlotLeft - 1, PlotRows);
    painter.drawLine(PlotLeft - 1, PlotRows, PlotLeft + PlotWidth, PlotRows);
    const int tones = m_image.width() > 256 ? 512 : 256;
    for (int tone = 0; tone <= tones; tone += tones / 8) {
        const int x = PlotLeft + tone * PlotWidth / tones;
        painter.drawLine(x, PlotRows, x, PlotRows + 4);
        painter.drawText(QRect(x - 20, PlotRows + 4, 40, 18), Qt::AlignHCenter | Qt::AlignTop, QString::number(tone));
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
