/*
 * Draws the margin, attenuation, rate and error panels above time axes of the same range, from
 * data reduced to one entry per pixel column, and turns pointer and keys into requests. relayout
 * divides the width into a title gutter, the columns and a label gutter, and tells through
 * ColumnsChanged how many columns the data should have. Painting, tooltips and mouse handling
 * share PanelRect and m_left, so what is drawn and what is hit agree. The widget doesn't move the
 * range itself: it emits a signal and shows whatever SetData brings next.
 */
#include "HistoryChart.h"

#include "EventTimeline.h"
#include "RangeSummary.h"
#include "i18n/Translator.h"
#include "linedata/FigureText.h"
#include "widgets/PointTip.h"

#include <QDateTime>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QWheelEvent>
#include <cmath>

const QColor HistoryChart::DsColor(0, 90, 210), HistoryChart::UsColor(225, 110, 0),
    HistoryChart::DsFecColor(160, 190, 240), HistoryChart::UsFecColor(245, 200, 150),
    HistoryChart::ResyncColor(220, 0, 0), HistoryChart::AlarmRaisedColor(255, 150, 0),
    HistoryChart::AlarmClearedColor(0, 160, 70), HistoryChart::GridColor(225, 225, 225);

namespace {

constexpr int PanelGap = 3;
constexpr int LinePad = 2;       // lines keep off the frame
constexpr int NearbyColumns = 3; // a tooltip finds a sample this far off in sparse data
constexpr int TooltipAlarms = 3; // alarms a tooltip lists; the rest are counted
constexpr int AlarmTextChars = 200;
constexpr int DragPixels = 3;         // a shorter drag is a click
constexpr double WheelZoomStep = 0.8; // the view's width per notch in
constexpr int WheelPanShare = 10;     // a notch pans by a tenth of the view
constexpr int WheelNotch = 120;
const QColor DragColor(0, 90, 210, 40);
const QColor TextColor(70, 70, 70), FrameColor(170, 170, 170);

// The series a line panel draws, downstream first.
std::pair<PlotSeries, PlotSeries> seriesOf(int panel)
{
    switch (panel) {
    case HistoryChart::AttenuationPanel:
        return {PlotSeries::DsAttenuation, PlotSeries::UsAttenuation};
    case HistoryChart::RatePanel:
        return {PlotSeries::DsRate, PlotSeries::UsRate};
    default:
        return {PlotSeries::DsMargin, PlotSeries::UsMargin};
    }
}

// Whole division cuts instead of rounding: 9999 stays as it is, 10000 becomes 10k and 1999999
// becomes 1M. This keeps the label within the right gutter, which relayout measures for five
// digits.
QString countText(qint64 count)
{
    if (count < 10000)
        return QString::number(count);
    if (count < 1000000)
        return QString::number(count / 1000) + QLatin1Char('k');
    return QString::number(count / 1000000) + QLatin1Char('M');
}

} // namespace

HistoryChart::HistoryChart(QWidget *parent) : QWidget(parent)
{
    // Qt no longer clears the background before a paint, so paintEvent has to fill the whole
    // widget first.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setMinimumSize(200, 60);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    setMouseTracking(true); // the pointer over a title
    setFocusPolicy(Qt::StrongFocus);
    // Set before UpdateTexts, whose relayout measures every gutter with this font.
    m_small = font();
    m_small.setPixelSize(9);
    UpdateTexts();
}

void HistoryChart::UpdateTexts()
{
    m_titles = {Msg(Msgs::HistoryMargin), Msg(Msgs::HistoryAttenuation), Msg(Msgs::HistoryRate),
                Msg(Msgs::HistoryErrors)};
    setAccessibleName(Msg(Msgs::HistoryPlotsName));
    setAccessibleDescription(Msg(Msgs::HistoryPlotsKeys));
    relayout();
    update();
}

// The title's first line without its closing comma: "Rate,\nkbit/s" would give "Rate".
QString HistoryChart::PanelName(int panel) const
{
    QString name = m_titles.at(size_t(panel)).section(QLatin1Char('\n'), 0, 0);
    if (name.endsWith(QLatin1Char(',')))
        name.chop(1);
    return name;
}

// Needed after a change of size, texts or shown panel. The columns are what the two gutters leave
// of the width, at least one. ColumnsChanged is emitted only when their number changes, so a
// change of height alone asks for no new data. Until new data comes, the old columns stay at one
// pixel each.
void HistoryChart::relayout()
{
    const QFontMetrics metrics(m_small);
    m_axisHeight = metrics.height() + 2;
    m_labelWidth = 0;
    for (const QString &text : WidestTimeTickTexts())
        m_labelWidth = std::max(m_labelWidth, metrics.horizontalAdvance(text) + 12);
    const int shown = m_shown == AllPanels ? PanelCount : 1;
    // Each shown panel needs its plot, two frame lines and an axis, with gaps only between panels.
    // A panel shown alone therefore lowers the minimum.
    setMinimumHeight(shown * (MinimumPlotHeight + 2 + m_axisHeight) + (shown - 1) * PanelGap);

    int titleWidth = metrics.horizontalAdvance(QStringLiteral("DS US"));
    for (const QString &title : m_titles)
        for (const QString &line : title.split(QLatin1Char('\n')))
            titleWidth = std::max(titleWidth, metrics.horizontalAdvance(line));
    m_left = titleWidth + 6;
    m_right = metrics.horizontalAdvance(QStringLiteral("88888")) + 5;
    const int columns = std::max(width() - m_left - m_right, 1);
    if (columns != m_columns) {
        m_columns = columns;
        emit ColumnsChanged(columns);
    }
}

// AllPanels is the lowest value accepted. The value already shown is turned away too, so
// ShownPanelChanged tells of real changes only.
void HistoryChart::SetShownPanel(int panel)
{
    if (panel < AllPanels || panel >= PanelCount || panel == m_shown)
        return;
    m_shown = panel;
    relayout();
    update();
    emit ShownPanelChanged(panel);
}

int HistoryChart::Columns() const
{
    return m_columns;
}

void HistoryChart::SetData(ReducedRange data)
{
    m_data = std::move(data);
    update();
}

void HistoryChart::SetAlarms(QVector<HistoryEvent> alarms)
{
    // paintAlarms takes whatever is not a raise for a clear, so other kinds must not get past this
    // point.
    alarms.removeIf([](const HistoryEvent &event) {
        return event.kind != EventKind::AlarmRaised && event.kind != EventKind::AlarmCleared;
    });
    m_alarms = std::move(alarms);
    update();
}

void HistoryChart::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    relayout();
}

// The plot area inside a panel's frame; an empty rectangle means the panel is not shown, and
// callers test for that. Multiplying before dividing spreads the odd pixels: at height 410 and gap
// 3 the four panels share 401 pixels, start at 0, 103, 206 and 309, and the last one ends exactly
// at 410. The height is kept at 1 or more, so a cramped panel is not mistaken for a hidden one.
QRect HistoryChart::PanelRect(int panel) const
{
    if (panel < 0 || panel >= PanelCount || !isShown(panel))
        return {};
    const int count = m_shown == AllPanels ? PanelCount : 1, index = m_shown == AllPanels ? panel : 0;
    const int area = height() - (count - 1) * PanelGap;
    const int top = index * area / count + index * PanelGap;
    const int bottom = (index + 1) * area / count + index * PanelGap - m_axisHeight; // exclusive
    return QRect(m_left, top + 1, m_columns, std::max(bottom - top - 2, 1));         // inside a frame
}

// With titles the gutter left of the plots is searched, without it the plots' own columns. The
// frame line above and the time axis below count as part of the panel; the gaps between panels
// give -1.
int HistoryChart::panelAt(const QPoint &position, bool titles) const
{
    if (position.x() >= (titles ? m_left : m_left + m_columns) || (!titles && position.x() < m_left))
        return -1;
    for (int panel = 0; panel < PanelCount; ++panel)
        if (const QRect area = PanelRect(panel);
            !area.isEmpty() && position.y() >= area.top() - 1 && position.y() <= area.bottom() + m_axisHeight)
            return panel;
    return -1;
}

int HistoryChart::XOf(qint64 time) const
{
    const int column = m_data.ColumnOf(time);
    return column < 0 ? -1 : m_left + column;
}

qint64 HistoryChart::TimeAt(int x) const
{
    // The upper bound is one past the last column on purpose: the end of a drag is worked out from
    // the start of the column after it.
    return m_data.ColumnStart(std::clamp(x - m_left, 0, std::max(m_data.Count(), 1)));
}

// One scale for both directions, so that the two lines of a panel can be compared. It stays
// invalid when no column has a sample of either, and paintLines then draws nothing.
HistoryChart::Scale HistoryChart::scaleOf(int panel) const
{
    Scale scale;
    const auto [ds, us] = seriesOf(panel);
    for (const PlotColumn &column : m_data.columns)
        for (PlotSeries series : {ds, us}) {
            const SeriesColumn &cell = column.series[int(series)];
            if (!cell.present)
                continue;
            scale.low = scale.valid ? std::min(scale.low, cell.min) : cell.min;
            scale.high = scale.valid ? std::max(scale.high, cell.max) : cell.max;
            scale.valid = true;
        }
    // A flat line would make the scale's height zero, by which paintLines divides. A steady 60 in
    // tenths becomes 50 to 70 and runs through the middle; a steady rate of 24000 gets 240 on
    // either side, and a rate below 100 still gets 1.
    if (scale.valid && scale.high == scale.low) {
        const int pad = panel == RatePanel ? std::max(scale.high / 100, 1) : 10; // 1 dB
        scale.low -= pad;
        scale.high += pad;
    }
    return scale;
}

// Rates are whole numbers, the other figures are kept in tenths: 65 reads 6.5.
QString HistoryChart::valueText(int panel, int value) const
{
    if (panel == RatePanel)
        return QString::number(value);
    return QString::number(value / 10.0, 'f', 1);
}

void HistoryChart::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), palette().color(QPalette::Window));
    painter.setFont(m_small);
    const QFontMetrics metrics(m_small);

    // Ends up as the lowest panel shown, under which the legend goes. What is painted later covers
    // what came before: plot backgrounds, grid, markers, figures, then the dragged stretch.
    QRect last;
    for (int panel = 0; panel < PanelCount; ++panel) {
        const QRect area = PanelRect(panel);
        if (area.isEmpty())
            continue;
        painter.fillRect(area, Qt::white);
        painter.setPen(FrameColor);
        // An outline drawn with a one-pixel pen reaches one pixel beyond the rectangle's width and
        // height. Growing it at the top left alone thus puts the frame just outside the area on
        // all four sides.
        painter.drawRect(area.adjusted(-1, -1, 0, 0));
        painter.setPen(TextColor);
        painter.drawText(QRect(0, area.top(), m_left - 3, area.height() + 4), Qt::AlignLeft | Qt::AlignTop,
                         m_titles[size_t(panel)]);
        last = area;
    }
    paintTimeAxis(painter);

    // Behind the figures, which stay readable where a line crosses.
    painter.setPen(ResyncColor);
    for (int c = 0; c < m_data.Count(); ++c)
        if (m_data.columns[c].resyncs > 0)
            paintMarker(painter, c);
    paintAlarms(painter);

    for (int panel = MarginPanel; panel <= RatePanel; ++panel)
        paintLines(painter, panel);
    paintErrors(painter);
    paintDrag(painter);

    // The legend where the last time axis leaves room.
    const int baseline = last.bottom() + 2 + metrics.ascent();
    painter.setPen(DsColor);
    painter.drawText(1, baseline, QStringLiteral("DS"));
    painter.setPen(UsColor);
    painter.drawText(3 + metrics.horizontalAdvance(QStringLiteral("DS ")), baseline, QStringLiteral("US"));
}

void HistoryChart::paintMarker(QPainter &painter, int column) const
{
    for (int panel = 0; panel < PanelCount; ++panel) {
        const QRect area = PanelRect(panel);
        if (!area.isEmpty())
            painter.drawLine(m_left + column, area.top(), m_left + column, area.bottom());
    }
}

void HistoryChart::paintAlarms(QPainter &painter) const
{
    // One marker of each kind per column, however many alarms fall into it; a raise over a clear.
    enum : quint8 { Raised = 1, Cleared = 2 };
    // Bits, so that one column can hold both kinds: a raise and a clear give 3, which passes both
    // rounds below, and the raise, painted in the second, ends on top.
    QVector<quint8> marks(m_data.Count(), 0);
    for (const HistoryEvent &alarm : m_alarms)
        if (const int c = m_data.ColumnOf(alarm.time); c >= 0)
            marks[c] |= alarm.kind == EventKind::AlarmRaised ? Raised : Cleared;
    for (const auto &[mark, color] : {std::pair{Cleared, AlarmClearedColor}, std::pair{Raised, AlarmRaisedColor}}) {
        QPen pen(color, 0);
        pen.setDashPattern({3, 3});
        painter.setPen(pen);
        for (int c = 0; c < marks.size(); ++c)
            if (marks[c] & mark)
                paintMarker(painter, c);
    }
}

void HistoryChart::paintTimeAxis(QPainter &painter) const
{
    if (m_data.Count() == 0 || m_data.to <= m_data.from)
        return;
    const QFontMetrics metrics(m_small);
    // Where the labels go, the same under each plot: those that would overlap the one before left out.
    struct Placed {
        int x, left;
        QString text;
    };
    QVector<Placed> placed;
    // With a title gutter of 60 the labels may begin at 20. A label is centred on its tick, then
    // pushed right to that limit or left to stay inside the widget.
    const int gutter = m_left - 2 * m_left / 3; // labels may reach into the gutters, not over each other
    int freeFrom = gutter;
    for (const TimeTicks::Tick &tick : TimeTicks::Of(m_data.from, m_data.to, m_columns, m_labelWidth)) {
        const int x = XOf(tick.time);
        if (x < 0)
            continue;
        const QString text = TimeTickText(tick);
        const int w = metrics.horizontalAdvance(text);
        const int left = std::min(std::max(x - w / 2, gutter), width() - w - 1);
        // A left of -1 marks a tick that keeps its grid line but loses its label. A label 30 wide
        // placed at 100 makes the next free place 136, so one that would start at 130 is left out.
        placed.append({x, left >= freeFrom ? left : -1, text});
        if (left >= freeFrom)
            freeFrom = left + w + 6;
    }
    for (int panel = 0; panel < PanelCount; ++panel) {
        const QRect area = PanelRect(panel);
        if (area.isEmpty())
            continue;
        const int baseline = area.bottom() + 2 + metrics.ascent();
        for (const Placed &label : placed) {
            painter.setPen(GridColor);
            painter.drawLine(label.x, area.top(), label.x, area.bottom());
            painter.setPen(FrameColor);
            painter.drawLine(label.x, area.bottom() + 1, label.x, area.bottom() + 2);
            if (label.left < 0)
                continue;
            painter.setPen(TextColor);
            painter.drawText(label.left, baseline, label.text);
        }
    }
}

void HistoryChart::paintDrag(QPainter &painter) const
{
    // The same limit as on release, so the band shows only while letting go would zoom.
    if (m_dragFrom < 0 || std::abs(m_dragTo - m_dragFrom) < DragPixels)
        return;
    for (int panel = 0; panel < PanelCount; ++panel)
        if (const QRect area = PanelRect(panel); !area.isEmpty())
            painter.fillRect(QRect(QPoint(std::min(m_dragFrom, m_dragTo), area.top()),
                                   QPoint(std::max(m_dragFrom, m_dragTo), area.bottom())),
                             DragColor);
}

void HistoryChart::paintLines(QPainter &painter, int panel) const
{
    const QRect area = PanelRect(panel);
    const Scale scale = scaleOf(panel);
    if (!scale.valid || area.isEmpty())
        return;
    // The steps between the lowest and the highest value. At a height of 60 they are 55: the low
    // value lies 2 pixels above the bottom row, the high one 2 below the top row. With a scale of
    // 50 to 70, a value of 60 is 27.5 steps up, rounded to 28.
    const int room = std::max(area.height() - 1 - 2 * LinePad, 1);
    const auto y = [&](int value) {
        return area.bottom() - LinePad -
               int(std::lround(double(value - scale.low) * room / double(scale.high - scale.low)));
    };
    const QFontMetrics metrics(m_small);
    painter.setPen(TextColor);
    const int labelLeft = area.right() + 3;
    painter.drawText(labelLeft, area.top() + metrics.ascent() - 1, valueText(panel, scale.high));
    painter.drawText(labelLeft, area.bottom() + 1, valueText(panel, scale.low));

    const auto [ds, us] = seriesOf(panel);
    // Upstream first: downstream, the figure that matters most, stays on top.
    for (const auto &[series, color] : {std::pair{us, UsColor}, std::pair{ds, DsColor}}) {
        QPen pen(color, 0);
        painter.setPen(pen);
        // The last column that had a sample; empty columns leave it alone, so a line can bridge
        // them. Whether it does is up to joinsPrevious: without it a gap stays open. The bridge
        // runs from the last value there to the first one here.
        int previous = -1;
        for (int c = 0; c < m_data.Count(); ++c) {
            const SeriesColumn &cell = m_data.columns[c].series[int(series)];
            if (!cell.present)
                continue;
            const int x = m_left + c;
            if (cell.joinsPrevious && previous >= 0)
                painter.drawLine(m_left + previous, y(m_data.columns[previous].series[int(series)].last), x,
                                 y(cell.first));
            // The stroke from highest to lowest keeps a short spike visible however many samples
            // share the column.
            if (cell.min == cell.max)
                painter.drawPoint(x, y(cell.min));
            else
                painter.drawLine(x, y(cell.max), x, y(cell.min));
            previous = c;
        }
    }
}

void HistoryChart::paintErrors(QPainter &painter) const
{
    const QRect area = PanelRect(ErrorPanel);
    if (area.isEmpty())
        return;
    const int middle = area.top() + area.height() / 2;
    painter.setPen(GridColor);
    painter.drawLine(area.left(), middle, area.right(), middle);
    // Each direction has its own top, shared by its CRC and FEC counts. Bars above and below the
    // middle are therefore not to the same scale; the labels at the right give the two tops.
    qint64 dsTop = 0, usTop = 0;
    for (const PlotColumn &column : m_data.columns) {
        dsTop = std::max({dsTop, column.errors.dsCrc.value_or(0), column.errors.dsFec.value_or(0)});
        usTop = std::max({usTop, column.errors.usCrc.value_or(0), column.errors.usFec.value_or(0)});
    }
    const QFontMetrics metrics(m_small);
    const int labelLeft = area.right() + 3;
    if (dsTop > 0) {
        painter.setPen(DsColor);
        painter.drawText(labelLeft, area.top() + metrics.ascent() - 1, countText(dsTop));
    }
    if (usTop > 0) {
        painter.setPen(UsColor);
        painter.drawText(labelLeft, area.bottom() + 1, countText(usTop));
    }

    // Logarithmic, so small counts remain visible beside large ones: 9 errors against a top of 99
    // fill half the room, 15 pixels of 30. Any count above zero gets at least one pixel, while
    // zero gets none.
    const auto barHeight = [](qint64 count, qint64 top, int room) {
        if (count <= 0 || top <= 0)
            return 0;
        return std::max(1, int(std::lround(std::log1p(double(count)) / std::log1p(double(top)) * room)));
    };
    const int upRoom = middle - area.top(), downRoom = area.bottom() - middle;
    // Hours wide enough to tell apart get a blank column between them.
    const bool separateHours = m_data.Count() > 0 && 3600 * qint64(m_data.Count()) / (m_data.to - m_data.from + 1) >= 4;
    for (int c = 0; c < m_data.Count(); ++c) {
        const ErrorColumn &errors = m_data.columns[c].errors;
        // Skips the last column of an hour. A day over 480 columns has 20 columns to the hour and
        // gets the gaps; 30 days over the same width have less than one, and skipping there would
        // lose bars.
        if (separateHours && c + 1 < m_data.Count() && m_data.columns[c + 1].errors.hour != errors.hour)
            continue;
        const int x = m_left + c;
        const auto bar = [&](std::optional<qint64> count, qint64 top, const QColor &color, bool up) {
            const int h = barHeight(count.value_or(0), top, up ? upRoom : downRoom);
            if (h == 0)
                return;
            painter.setPen(color);
            painter.drawLine(x, up ? middle - 1 : middle + 1, x, up ? middle - h : middle + h);
        };
        // Both bars of a direction start at the middle on the same x, so the later one covers the
        // earlier. CRC comes second and stays whole; the pale FEC bar shows only where it is the
        // longer.
        bar(errors.dsFec, dsTop, DsFecColor, true);
        bar(errors.dsCrc, dsTop, DsColor, true);
        bar(errors.usFec, usTop, UsFecColor, false);
        bar(errors.usCrc, usTop, UsColor, false);
    }
}

// What is not known reads "?", to be told apart from a counted 0; the bars can't show that
// difference. Errors are given as CRC/FEC, so "DS 3/120" means 3 and 120.
QStringList HistoryChart::figureLines(const PlotColumn &column) const
{
    QStringList lines;
    const auto range = [&](int panel, const SeriesColumn &cell) {
        if (!cell.present)
            return QStringLiteral("?");
        if (cell.min == cell.max)
            return valueText(panel, cell.min);
        return valueText(panel, cell.min) + QChar(0x2013) + valueText(panel, cell.max);
    };
    const auto title = [&](int panel) { return QString(m_titles[size_t(panel)]).replace(QLatin1Char('\n'), u' '); };
    for (int panel = MarginPanel; panel <= RatePanel; ++panel) {
        const auto [ds, us] = seriesOf(panel);
        lines << title(panel) + QStringLiteral(": DS ") + range(panel, column.series[int(ds)]) +
                     QStringLiteral(", US ") + range(panel, column.series[int(us)]);
    }
    const auto count = [](std::optional<qint64> n) { return n ? QString::number(*n) : QStringLiteral("?"); };
    const ErrorColumn &e = column.errors;
    lines << title(ErrorPanel) + QStringLiteral(": DS ") + count(e.dsCrc) + QLatin1Char('/') + count(e.dsFec) +
                 QStringLiteral(", US ") + count(e.usCrc) + QLatin1Char('/') + count(e.usFec);
    return lines;
}

QString HistoryChart::TextAt(const QPoint &position) const
{
    const int c = position.x() - m_left;
    if (c < 0 || c >= m_data.Count() || panelAt(position, false) < 0)
        return QString();
    // A sample a few pixels away where the samples lie further apart than the columns.
    int shown = c;
    // Stops as soon as a column with samples is found, so the pointer's own column wins if it has
    // any. From column 50, samples at 48 and 53 give 48; at equal distance the left one is taken.
    for (int d = 1; d <= NearbyColumns && m_data.columns[shown].samples == 0; ++d)
        for (int candidate : {c - d, c + d})
            if (candidate >= 0 && candidate < m_data.Count() && m_data.columns[candidate].samples > 0) {
                shown = candidate;
                break;
            }
    const PlotColumn &column = m_data.columns[shown];
    QStringList lines;
    if (column.samples == 0) {
        lines << DatedMomentText(m_data.ColumnStart(c)) << Msg(Msgs::HistoryNoData);
    } else {
        const QDateTime first = QDateTime::fromSecsSinceEpoch(column.firstTime),
                        last = QDateTime::fromSecsSinceEpoch(column.lastTime);
        QString when = DatedMomentText(column.firstTime);
        // The end of the span repeats the date only if it falls on another local day than the
        // start.
        if (column.samples > 1)
            when += QChar(0x2013) +
                    (first.date() == last.date() ? HourMinuteText(last.time()) : DatedMomentText(column.lastTime));
        lines << when << figureLines(column);
    }
    // Resyncs and alarms are taken from the column under the pointer, not from the neighbour whose
    // figures may be shown, because their markers stand in exactly that column.
    const PlotColumn &here = m_data.columns[c];
    if (here.resyncs > 0)
        lines << Msg(Msgs::HistoryResyncAt).arg(DatedMomentText(here.resyncTime));
    lines << alarmLines(c);
    return lines.join(QLatin1Char('\n'));
}

QStringList HistoryChart::alarmLines(int column) const
{
    QStringList lines;
    int more = 0;
    for (const HistoryEvent &alarm : m_alarms) {
        if (m_data.ColumnOf(alarm.time) != column)
            continue;
        // Five alarms in one column give three lines and a closing one that counts the other 2.
        if (lines.size() == TooltipAlarms)
            ++more;
        else
            lines << Msg(Msgs::HistoryAlarmAt)
                         .arg(EventKindText(alarm.kind), DatedMomentText(alarm.time),
                              EventLineText(alarm.text, AlarmTextChars));
    }
    if (more > 0)
        lines << Msg(Msgs::HistoryMoreAlarms).arg(more);
    return lines;
}

// Empty away from the titles, which tells event() to show the figures instead.
QString HistoryChart::titleHintAt(const QPoint &position) const
{
    if (position.x() >= m_left || panelAt(position, true) < 0)
        return QString();
    return Msg(m_shown == AllPanels ? Msgs::HistoryShowAlone : Msgs::HistoryShowAll);
}

bool HistoryChart::event(QEvent *event)
{
    if (m_dragFrom >= 0 && event->type() == QEvent::ToolTip)
        return true; // no read-out over the stretch being dragged
    // Each event is offered to the tooltip first. What it doesn't take must go on to
    // QWidget::event, which calls the paint, mouse and key handlers of this class.
    return ShowPointTip(this, event,
                        [this](const QPoint &position) {
                            const QString hint = titleHintAt(position);
                            return hint.isEmpty() ? TextAt(position) : hint;
                        }) ||
           QWidget::event(event);
}

// A press on a title switches between that panel alone and all of them; a press in a plot starts a
// drag. m_dragFrom doubles as the sign of a running drag: -1 is none, and a plot's x is always
// above zero because of the gutter. Without data there are no times to select, so no drag starts.
void HistoryChart::mousePressEvent(QMouseEvent *event)
{
    const QPoint position = event->position().toPoint();
    if (event->button() != Qt::LeftButton)
        return QWidget::mousePressEvent(event);
    if (const int panel = panelAt(position, true); panel >= 0 && position.x() < m_left)
        SetShownPanel(m_shown == AllPanels ? panel : AllPanels);
    else if (panelAt(position, false) >= 0 && m_data.Count() > 0)
        m_dragFrom = m_dragTo = position.x();
}

void HistoryChart::mouseMoveEvent(QMouseEvent *event)
{
    const QPoint position = event->position().toPoint();
    if (m_dragFrom < 0) {
        setCursor(position.x() < m_left && panelAt(position, true) >= 0 ? Qt::PointingHandCursor : Qt::ArrowCursor);
        return;
    }
    // Moves keep coming while the button is held, even from outside the widget; the band stops at
    // the plot's edge.
    m_dragTo = std::clamp(position.x(), m_left, m_left + m_columns - 1);
    update();
}

void HistoryChart::mouseReleaseEvent(QMouseEvent *event)
{
    if (m_dragFrom < 0 || event->button() != Qt::LeftButton)
        return QWidget::mouseReleaseEvent(event);
    const int from = std::min(m_dragFrom, m_dragTo), to = std::max(m_dragFrom, m_dragTo);
    // Ended before the signal goes out, so whatever it sets off finds no drag under way.
    m_dragFrom = m_dragTo = -1;
    update();
    // Both ends are included and whole columns are taken: a drag over columns 10 to 19 asks for
    // the start of 10 up to the second before 20 begins. A shorter drag changes nothing.
    if (to - from >= DragPixels)
        emit ZoomAsked(TimeAt(from), TimeAt(to + 1) - 1);
}

void HistoryChart::wheelEvent(QWheelEvent *event)
{
    const QPoint position = event->position().toPoint();
    // Some platforms report a wheel turned with Shift held as horizontal, so the other axis is
    // used when the vertical one is zero.
    const int delta = event->angleDelta().y() != 0 ? event->angleDelta().y() : event->angleDelta().x();
    if (panelAt(position, false) < 0 || m_data.Count() == 0 || delta == 0)
        return event->ignore(); // over the titles the page scrolls
    // Fine wheels and touchpads send parts of a notch. A delta of 120 scales the view by 0.8, -120
    // by 1.25 and 60 by about 0.89, so two halves make one notch. With Shift, a notch forward over
    // a range of 86400 seconds pans 8640 seconds back.
    const double notches = double(delta) / WheelNotch;
    if (event->modifiers() & Qt::ShiftModifier)
        emit PanAsked(qint64(std::llround(-notches * double(m_data.to - m_data.from) / WheelPanShare)));
    else
        emit ZoomAboutAsked(TimeAt(position.x()), std::pow(WheelZoomStep, notches));
    event->accept();
}

void HistoryChart::keyPressEvent(QKeyEvent *event)
{
    // Keys have no pointer position, so they zoom about the middle of the range. Plus and minus
    // use inverse factors, 0.8 and 1.25, so one undoes the other's change of width.
    const qint64 middle = m_data.from + (m_data.to - m_data.from) / 2, pan = (m_data.to - m_data.from) / WheelPanShare;
    switch (event->key()) {
    case Qt::Key_Plus:
    case Qt::Key_Equal:
        emit ZoomAboutAsked(middle, WheelZoomStep);
        break;
    case Qt::Key_Minus:
        emit ZoomAboutAsked(middle, 1 / WheelZoomStep);
        break;
    case Qt::Key_Left:
        emit PanAsked(-pan);
        break;
    case Qt::Key_Right:
        emit PanAsked(pan);
        break;
    case Qt::Key_Escape:
        emit WholeRangeAsked();
        break;
    default:
        // Keys not used here must reach the base class, which leaves them to the parent widget.
        return QWidget::keyPressEvent(event);
    }
}
