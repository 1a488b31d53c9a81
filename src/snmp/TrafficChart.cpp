/*
 * Paints the traffic history: outgoing samples as filled bars, incoming ones as a line over them,
 * with the scale tops beside the plot and times below it. The samples come from Profile, which may
 * be null; then the axes and grid are drawn alone. placePlot derives the plot's edges from the
 * widget's size, and xOf and the painting rely on them, so it has to run after a size change. The
 * setters store values without asking for a repaint.
 */
#include "TrafficChart.h"

#include "TrafficHistory.h"
#include "linedata/FigureText.h"

#include <QPaintEvent>
#include <QPainter>
#include <algorithm>
#include <cmath>

TGraphWindow::TGraphWindow(QWidget *parent) : QWidget(parent)
{
    resize(256, 120);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    // The paint event fills its area itself: no erase before it, so no flicker.
    setAttribute(Qt::WA_OpaquePaintEvent);
    for (QPen *pen : {&InPen, &OutPen, &AxisPen, &GridPen}) {
        // Width 0 makes a cosmetic pen, one pixel wide under any transform.
        pen->setWidth(0);
        pen->setCapStyle(Qt::FlatCap);
    }
}

void TGraphWindow::placePlot()
{
    PlotLeft = 15;
    PlotRight = width() - 15;
    PlotTop = 10;
    PlotBottom = height() - 10;
}

int TGraphWindow::GetProfileWidth()
{
    placePlot();
    // The number of pixel columns xOf can use: at width 256 they run from 15 to 239, which is 225.
    // With that many samples each one gets a column of its own.
    return width() - 31;
}

void TGraphWindow::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    placePlot();
}

int TGraphWindow::xOf(int sample, int count) const
{
    // The first sample on the incoming axis, the last two pixels inside the outgoing one.
    if (count < 2)
        return PlotRight - 2;
    // The product is taken in 64 bits so a long history cannot overflow it. At width 256, sample 1
    // of 3 lands at 15 + 224 / 2 = 127.
    return PlotLeft + int(qint64(sample) * (PlotRight - 2 - PlotLeft) / (count - 1));
}

void TGraphWindow::SetBitsBytesScale(bool bits, bool common)
{
    ShowBits = bits;
    CommonAxis = common;
}

void TGraphWindow::SetColor(const QColor &inColor, const QColor &outColor)
{
    InColor = inColor;
    OutColor = outColor;
    // The colour is kept twice: the pens draw the lines and axes, while the bars and scale texts
    // use the plain colour.
    InPen.setColor(inColor);
    OutPen.setColor(outColor);
}

QString TGraphWindow::ScaleText(double top)
{
    const QString digits = QString::number(qlonglong(top));
    if (digits.size() >= 6)
        return digits;
    // Centres short numbers in six characters, so the rotated text stays in place as the scale
    // changes: "100" gets two spaces before and one after, "1234" one on each side.
    return (QString(6 / 2 - digits.size() / 2, QLatin1Char(' ')) + digits).leftJustified(6, QLatin1Char(' '));
}

void TGraphWindow::paintEvent(QPaintEvent *event)
{
    const QRect area = event->rect();
    if (area.isEmpty())
        return;
    QPainter painter(this);
    painter.setClipRect(area);
    painter.fillRect(area, Qt::white);

    bool inUsed = false, outUsed = false;
    double inScale = 1, inBits = 1, outScale = 1, outBits = 1;
    if (Profile) {
        Profile->GetUsed(inUsed, outUsed);
        Profile->GetScales(inScale, inBits, outScale, outBits);
    }
    const double multiplier = ShowBits ? 8 : 1;
    double inTop = ShowBits ? inBits : inScale, outTop = ShowBits ? outBits : outScale;
    // One top for both directions, the larger, so equal heights mean equal rates and neither curve
    // leaves the plot for the other's scale.
    if (CommonAxis)
        inTop = outTop = std::max(inTop, outTop);

    QFont font = this->font();
    font.setFamily(QStringLiteral("Arial"));
    font.setPixelSize(10);
    painter.setFont(font);
    const int ascent = QFontMetrics(font).ascent();
    const int middle = (PlotTop + PlotBottom) / 2;
    // Anchored at the text's top left, as the platform's rotated text is.
    const auto rotatedText = [&](int x, int y, double angle, const QColor &color, double top) {
        painter.save();
        painter.translate(x, y);
        painter.rotate(angle);
        painter.setPen(color);
        painter.drawText(0, ascent, ScaleText(top));
        painter.restore();
    };
    // Turned by -90 degrees the text runs upwards, so it starts 15 pixels below the middle; the
    // right one runs downwards from 15 above it.
    if (inUsed)
        rotatedText(0, middle + 15, -90, InColor, inTop);
    if (outUsed)
        rotatedText(width() - 1, middle - 15, 90, OutColor, outTop);

    // Flat caps: a line covers its start point and not its end point.
    painter.setPen(AxisPen);
    painter.drawLine(PlotLeft, PlotBottom, PlotRight + 1, PlotBottom);
    painter.setPen(GridPen);
    painter.drawLine(PlotLeft, middle, PlotRight + 1, middle);
    painter.drawLine(PlotLeft, PlotTop, PlotRight + 1, PlotTop);
    painter.setPen(InPen);
    painter.drawLine(PlotLeft, PlotTop, PlotLeft, PlotBottom);
    painter.setPen(OutPen);
    painter.drawLine(PlotRight, PlotTop, PlotRight, PlotBottom);
    if (!Profile)
        return;

    const int span = PlotBottom - PlotTop;
    const auto heightOf = [&](double sample, double top) {
        // Rounds to the nearest pixel. With a span of 100, a sample of 30 under a top of 200 is 15
        // high; in bits, 240 under a top of 800 is 30. The top must not be 0.
        return int(std::floor(multiplier * sample / top * span + 0.5));
    };
    const int count = Profile->HistorySize();
    // Drawn before the incoming line, which would otherwise be hidden behind the bars.
    if (outUsed) {
        painter.setPen(OutPen);
        for (int i = 0; i < count; ++i)
            if (const int h = heightOf(Profile->OutData()[size_t(i)], outTop); h != 0) {
                // A bar reaches to the next sample's column, so a short history leaves no gaps,
                // and it is at least one pixel wide when samples share a column.
                const int x = xOf(i, count), next = i + 1 < count ? xOf(i + 1, count) : x + 1;
                // A height of 10 fills the ten rows just above the axis. A negative one starts a
                // row below it, so the axis line itself stays visible.
                painter.fillRect(x, std::min(PlotBottom - h, PlotBottom + 1), std::max(next - x, 1), std::abs(h),
                                 OutColor);
            }
    }
    if (inUsed) {
        QPolygon line(count);
        // At least one pixel up, so a zero or negative sample does not paint over the bottom axis.
        for (int i = 0; i < count; ++i)
            line[i] = QPoint(xOf(i, count), PlotBottom - std::max(heightOf(Profile->InData()[size_t(i)], inTop), 1));
        painter.setPen(InPen);
        painter.drawPolyline(line);
        painter.drawPoint(line.last()); // the newest sample, which the open end leaves out
    }
    paintTimes(painter);
}

// Uses Profile without a test, so it may be called after paintEvent's null check and not before.
// It also takes over the painter's font family.
void TGraphWindow::paintTimes(QPainter &painter) const
{
    // The newest run of samples with times that only grow: the axis runs through them.
    const std::vector<qint64> &times = Profile->Times();
    const int count = int(times.size());
    int first = count - 1;
    // Goes back from the newest sample until a time is missing or does not grow: 100, 200, 150,
    // 160 leaves the run 150, 160, as after a clock set back.
    while (first > 0 && times[size_t(first - 1)] > 0 && times[size_t(first - 1)] < times[size_t(first)])
        --first;
    // The count is tested first, since with no samples `first` is -1 and must not be used as an
    // index.
    if (count < 2 || first >= count - 1 || times[size_t(first)] <= 0)
        return;
    QFont small = painter.font();
    small.setPixelSize(8);
    painter.setFont(small);
    const QFontMetrics metrics(small);
    int labelWidth = 0;
    for (const QString &text : WidestTimeTickTexts())
        labelWidth = std::max(labelWidth, metrics.horizontalAdvance(text) + 10);
    const int left = xOf(first, count), right = xOf(count - 1, count);
    int freeFrom = PlotLeft;
    for (const TimeTicks::Tick &tick : TimeTicks::Of(times[size_t(first)], times.back(), right - left, labelWidth)) {
        // At the first sample taken at or after the tick.
        const auto at = std::lower_bound(times.begin() + first, times.end(), tick.time);
        const int x = xOf(int(at - times.begin()), count);
        painter.setPen(AxisPen);
        painter.drawPoint(x, PlotBottom + 1);
        const QString text = TimeTickText(tick);
        const int w = metrics.horizontalAdvance(text);
        const int textLeft = std::clamp(x - w / 2, PlotLeft, PlotRight - w);
        // The mark is already drawn, so a crowded tick loses its label alone. A 20-pixel label at
        // x = 60 covers 50 to 70 and frees from 74; the same label at 80 would start at 70 and is
        // left out.
        if (textLeft < freeFrom)
            continue;
        painter.drawText(textLeft, height() - 2, text); // digits on the baseline: the margin holds them
        freeFrom = textLeft + w + 4;
    }
}
