// The report module (libtarmon-report.so): lays a ReportPaper out on A4 pages of a PDF with Qt
// Gui's painter. It uses nothing of the program but the paper's plain types.
#include "ReportPaper.h"

#include <QDateTime>
#include <QFile>
#include <QGuiApplication>
#include <QPainter>
#include <QPainterPath>
#include <QPdfWriter>
#include <cmath>
#include <functional>

namespace {

// setUp gives the writer this resolution; the two must agree, or every length in Mm comes out
// wrong.
constexpr int Dpi = 300;
// Device units in a millimetre: 300 / 25.4, about 11.8.
constexpr double Mm = Dpi / 25.4;

// Lays text and tables out top to bottom, page after page. Without a painter it only counts the
// pages, so that the footers can name their number.
class Pages {
public:
    // The writer must have been through setUp before, as the page's size is read from it here. A
    // null painter makes the counting pass, in which pageCount is not used.
    Pages(QPdfWriter &writer, QPainter *painter, const QString &pageText, int pageCount)
        : m_writer(writer), m_painter(painter), m_pageText(pageText), m_pageCount(pageCount)
    {
        m_body.setFamily(QStringLiteral("DejaVu Sans"));
        m_body.setPointSizeF(9.5);
        // No ligatures: a hash or a syslog line copied out of the PDF reads as it was written.
        m_body.setStyleStrategy(QFont::PreferNoShaping);
        // The writer's size is that within the margins; the lowest 8 mm are kept for the footer.
        m_area = QRectF(QPointF(0, 0), QSizeF(m_writer.width(), m_writer.height() - 8 * Mm));
        m_y = m_area.top();
    }

    int Page() const { return m_page; }
    QPainter *Painter() const { return m_painter; }
    QFont Font(double scale = 1, bool bold = false) const
    {
        // Derived from the body font, so the family and the style strategy carry over; a scale of
        // 1.8 gives 17.1 points.
        QFont font = m_body;
        font.setPointSizeF(m_body.pointSizeF() * scale);
        font.setBold(bold);
        return font;
    }
    double Width() const { return m_area.width(); }

    // A paragraph, wrapped at blanks (anywhere with Qt::TextWrapAnywhere) to the width less indent.
    void Text(const QString &text, const QFont &font, double indent = 0, double spaceAfter = 1.2 * Mm,
              int wrap = Qt::TextWordWrap)
    {
        // The height is as good as unlimited, so that only the width makes the text wrap.
        const QRectF box(m_area.left() + indent, 0, m_area.width() - indent, 1e6);
        // Measured against the writer rather than a screen, so the counting pass, which has no
        // painter, gets the same height.
        const QRectF needed = QFontMetricsF(font, &m_writer).boundingRect(box, wrap, text);
        // Has to come before drawing, since it may turn the page and reset m_y.
        Reserve(needed.height());
        if (m_painter) {
            m_painter->setPen(Qt::black);
            m_painter->setFont(font);
            m_painter->drawText(QRectF(box.left(), m_y, box.width(), needed.height()), wrap, text);
        }
        // Outside the test for a painter: both passes must move down alike, or the page count
        // would not fit the pages.
        m_y += needed.height() + spaceAfter;
    }

    void Heading(const QString &text) { Text(text, Font(1.25, true), 0, 1.5 * Mm); }
    // Turns no page itself; the next piece that reserves its height does.
    void Space(double height) { m_y += height; }

    // A row of cells in columns of the given shares of the width; bold for a header.
    void Row(const QStringList &cells, const QVector<double> &columnShares, bool bold)
    {
        // A single cell, such as the note on rows left out, takes the full width instead of the
        // first column.
        const QVector<double> shares = cells.size() == 1 ? QVector<double>{1.0} : columnShares; // a note
        const QFont font = Font(bold ? 0.95 : 0.9, bold);
        const QFontMetricsF metrics(font, &m_writer);
        double height = 0;
        QVector<QRectF> boxes;
        double x = m_area.left();
        // Stops at the shorter list, so boxes never holds more entries than cells and the drawing
        // loop can index both.
        for (qsizetype i = 0; i < cells.size() && i < shares.size(); ++i) {
            // 1.5 mm of each column stay empty, as a gap to the next one.
            const QRectF box(x, 0, shares[i] * m_area.width() - 1.5 * Mm, 1e6);
            // The tallest cell sets the height of the row, which is kept whole on one page.
            height = std::max(height, metrics.boundingRect(box, Qt::TextWordWrap, cells[i]).height());
            boxes << box;
            x += shares[i] * m_area.width();
        }
        // The 0.8 mm hold the grey rule, drawn in their middle at 0.4 mm.
        Reserve(height + 0.8 * Mm);
        if (m_painter) {
            m_painter->setPen(Qt::black);
            m_painter->setFont(font);
            for (qsizetype i = 0; i < boxes.size(); ++i)
                m_painter->drawText(QRectF(boxes[i].left(), m_y, boxes[i].width(), height), Qt::TextWordWrap, cells[i]);
            m_painter->setPen(QPen(Qt::gray, 0.2 * Mm));
            m_painter->drawLine(QPointF(m_area.left(), m_y + height + 0.4 * Mm),
                                QPointF(m_area.right(), m_y + height + 0.4 * Mm));
            m_painter->setPen(Qt::black);
        }
        m_y += height + 0.8 * Mm;
    }

    // The rectangle of a drawing height high, on a new page when this one is full.
    QRectF Block(double height)
    {
        Reserve(height);
        // Formed only after Reserve, as m_y may have gone back to the top of a new page.
        const QRectF block(m_area.left(), m_y, m_area.width(), height);
        m_y += height;
        return block;
    }

    void Reserve(double height)
    {
        // At the top of a page nothing is gained by turning it: a piece higher than a page would
        // only leave an empty one before it.
        if (m_y + height > m_area.bottom() && m_y > m_area.top())
            NewPage();
    }

    void NewPage()
    {
        // Comes first, because it draws on the page that is being left, with that page's number.
        footer();
        // Only the painting pass makes a real page; the number below goes up in both, which is
        // what the counting pass is for.
        if (m_painter)
            m_writer.newPage();
        ++m_page;
        m_y = m_area.top();
    }

    // NewPage draws the footer of a page being left; the last page is not left, so it needs this
    // call, once, after everything else.
    void Finish() { footer(); }

private:
    void footer()
    {
        if (!m_painter)
            return;
        m_painter->setFont(Font(0.8));
        // Lies in the 8 mm kept under the area: a gap of 2 mm, then 6 mm for the text. The page
        // number fills %1 and the count %2.
        m_painter->drawText(QRectF(m_area.left(), m_area.bottom() + 2 * Mm, m_area.width(), 6 * Mm),
                            Qt::AlignRight | Qt::AlignVCenter, m_pageText.arg(m_page).arg(m_pageCount));
    }

    QPdfWriter &m_writer;
    // Null in the counting pass; whatever draws must test it.
    QPainter *m_painter;
    QString m_pageText;
    int m_pageCount;
    QFont m_body;
    QRectF m_area;
    // The top edge of the next piece, in device units.
    double m_y = 0;
    int m_page = 1;
};

using Value = std::function<std::optional<double>(const ErrorBin &)>;

// One line of a chart. All lines are black, so the pen style alone tells them apart.
struct Series {
    Value value;
    Qt::PenStyle style;
};

std::optional<double> average(const ErrorBin::Span &span)
{
    return span.average;
}

QString axisNumber(double value)
{
    // A decimal only for small broken values: 2.5 gives "2.5", 4.0 gives "4", 12.3 gives "12".
    return QString::number(value, 'f', std::abs(value) < 10 && value != std::floor(value) ? 1 : 0);
}

// The chart's frame, its title, the days along the bottom and the resyncs as dotted verticals;
// returns the plot's rectangle.
QRectF chartFrame(Pages &pages, const QString &title, const ReportPaper &paper, double height)
{
    // Reserving both at once keeps the page from turning between the title and its chart.
    pages.Reserve(height + 6 * Mm); // the title with its chart
    pages.Text(title, pages.Font(0.95, true), 0, 0.8 * Mm);
    const QRectF block = pages.Block(height);
    // Leaves 16 mm on the left for the value labels and 6 mm below for the dates; a block of 32 mm
    // has a plot 25 mm high.
    const QRectF plot = block.adjusted(16 * Mm, 1 * Mm, -2 * Mm, -6 * Mm);
    QPainter *p = pages.Painter();
    // By now the space is taken, which is all the counting pass needs.
    if (!p)
        return plot;
    p->setPen(QPen(Qt::black, 0.25 * Mm));
    p->setBrush(Qt::NoBrush);
    p->drawRect(plot);
    // At least 1, since positions are divided by it and an empty period would make it zero.
    const double span = double(std::max<qint64>(paper.to - paper.from, 1));
    const qint64 days = std::max<qint64>((paper.to - paper.from) / ErrorBin::DaySeconds, 1);
    // Rounds up to whole days so that about ten dates fit: 30 days give a step of 3 days, 31 days
    // one of 4.
    const qint64 step = std::max<qint64>(1, (days + 9) / 10) * ErrorBin::DaySeconds;
    p->setFont(pages.Font(0.75));
    // Starts at the UTC midnight at or before the period, so that the marks sit on day boundaries;
    // one that falls before the period is skipped.
    for (qint64 t = paper.from - paper.from % ErrorBin::DaySeconds; t <= paper.to; t += step) {
        if (t < paper.from)
            continue;
        // The time's share of the period becomes its share of the width: one day into a week is a
        // seventh of the way.
        const double x = plot.left() + (t - paper.from) / span * plot.width();
        p->setPen(QPen(Qt::black, 0.2 * Mm));
        p->drawLine(QPointF(x, plot.bottom()), QPointF(x, plot.bottom() + 1 * Mm));
        p->drawText(QRectF(x - 10 * Mm, plot.bottom() + 1 * Mm, 20 * Mm, 5 * Mm), Qt::AlignCenter,
                    QDateTime::fromSecsSinceEpoch(t, Qt::UTC).toString(QStringLiteral("dd.MM")));
    }
    p->setPen(QPen(Qt::black, 0.25 * Mm, Qt::DotLine));
    for (qint64 t : paper.resyncTimes) {
        const double x = plot.left() + (t - paper.from) / span * plot.width();
        p->drawLine(QPointF(x, plot.top()), QPointF(x, plot.bottom()));
    }
    return plot;
}

void yLabels(QPainter *p, const Pages &pages, const QRectF &plot, double low, double high)
{
    p->setPen(Qt::black);
    p->setFont(pages.Font(0.75));
    // Labels at the bottom, middle and top: a range of 5 to 15 reads 5, 10, 15.
    for (double share : {0.0, 0.5, 1.0}) {
        const double y = plot.bottom() - share * plot.height();
        // The box is 5 mm high and centred on y, and ends 2 mm left of the plot.
        p->drawText(QRectF(plot.left() - 16 * Mm, y - 2.5 * Mm, 14 * Mm, 5 * Mm), Qt::AlignRight | Qt::AlignVCenter,
                    axisNumber(low + share * (high - low)));
    }
}

// Lines through the bins' values, broken where a bin has none.
void lineChart(Pages &pages, const ReportPaper &paper, const QString &title, const QVector<Series> &series,
               double scale)
{
    // Called before the painter is tested, so that the counting pass takes up the same space.
    const QRectF plot = chartFrame(pages, title, paper, 32 * Mm);
    QPainter *p = pages.Painter();
    if (!p)
        return;
    // Starting the wrong way round lets the first value set both ends. All series share one range,
    // so their lines can be compared.
    double low = INFINITY, high = -INFINITY;
    for (const Series &s : series)
        for (const ErrorBin &bin : paper.quarters)
            if (const auto v = s.value(bin)) {
                low = std::min(low, *v * scale);
                high = std::max(high, *v * scale);
            }
    // Still the wrong way round means that no bin had a value; the frame stays empty.
    if (low > high)
        return;
    // The least pad of 0.5 also keeps a flat line from dividing by zero: a constant 10 gets the
    // range 9.5 to 10.5.
    const double pad = std::max((high - low) * 0.1, 0.5); // no line on the frame
    low -= pad;
    high += pad;
    yLabels(p, pages, plot, low, high);
    const double span = double(std::max<qint64>(paper.to - paper.from, 1));
    for (const Series &s : series) {
        QPainterPath path;
        bool drawing = false;
        for (const ErrorBin &bin : paper.quarters) {
            const auto v = s.value(bin);
            if (!v) {
                drawing = false;
                continue;
            }
            // A bin's average stands at the middle of its time. The y axis of the painter points
            // down, so the height is taken off the bottom.
            const QPointF point(plot.left() + (bin.start + bin.seconds / 2 - paper.from) / span * plot.width(),
                                plot.bottom() - (*v * scale - low) / (high - low) * plot.height());
            // After a gap the path starts anew, so that no line bridges time without values.
            if (drawing)
                path.lineTo(point);
            else
                path.moveTo(point);
            drawing = true;
        }
        p->setPen(QPen(Qt::black, 0.3 * Mm, s.style));
        p->drawPath(path);
    }
}

// Bars of the CRC errors of each hour, both directions.
void errorChart(Pages &pages, const ReportPaper &paper, const QString &title)
{
    const QRectF plot = chartFrame(pages, title, paper, 26 * Mm);
    QPainter *p = pages.Painter();
    if (!p)
        return;
    // Errors by the start of their hour in UTC. An hour in which neither direction was counted
    // gets no entry.
    QMap<qint64, qint64> hours;
    for (const ErrorBin &bin : paper.quarters) {
        const auto ds = bin.PathSum(LineSample::DsCrcInterleaved, LineSample::DsCrcFast);
        const auto us = bin.PathSum(LineSample::UsCrcInterleaved, LineSample::UsCrcFast);
        // If only one direction was counted, the other adds nothing and the hour still gets its
        // bar.
        if (ds || us)
            hours[bin.start - bin.start % 3600] += ds.value_or(0) + us.value_or(0);
    }
    // Starts at 1, so that a period without errors has an axis from 0 to 1 and no division by
    // zero.
    qint64 most = 1;
    for (qint64 errors : hours)
        most = std::max(most, errors);
    yLabels(p, pages, plot, 0, double(most));
    const double span = double(std::max<qint64>(paper.to - paper.from, 1));
    // An hour's share of the plot: in a period of seven days a bar is 1/168 of the width.
    const double width = std::max(3600 / span * plot.width(), 0.3);
    p->setPen(Qt::NoPen);
    p->setBrush(Qt::black);
    for (auto hour = hours.cbegin(); hour != hours.cend(); ++hour) {
        const double height = double(hour.value()) / double(most) * plot.height();
        p->drawRect(QRectF(plot.left() + (hour.key() - paper.from) / span * plot.width(), plot.bottom() - height, width,
                           height));
    }
    p->setBrush(Qt::NoBrush);
}

// A row per day, a cell per quarter hour: black errored, grey incomplete, white clean.
void binGrid(Pages &pages, const ReportPaper &paper, const QString &title)
{
    const qint64 days = std::max<qint64>(1, (paper.to - paper.from + ErrorBin::DaySeconds - 1) / ErrorBin::DaySeconds);
    // The days share 80 mm, but a row is at most 3 mm high: 40 days get 2 mm each, while 7 days
    // get 3 mm and a lower grid.
    const double rowHeight = std::clamp(80 * Mm / double(days), 1.0, 3 * Mm);
    // 13 mm over the rows: 7 mm for the edges and hour labels, as in the block below, and 6 mm for
    // the title, which so stays with its grid.
    pages.Reserve(rowHeight * double(days) + 13 * Mm);
    pages.Text(title, pages.Font(0.95, true), 0, 0.8 * Mm);
    const QRectF block = pages.Block(rowHeight * double(days) + 7 * Mm);
    const QRectF grid(block.left() + 16 * Mm, block.top() + 1 * Mm, block.width() - 18 * Mm, rowHeight * double(days));
    QPainter *p = pages.Painter();
    if (!p)
        return;
    const qint64 firstDay = paper.from - paper.from % ErrorBin::DaySeconds;
    // 96 quarter hours make a day.
    const double cell = grid.width() / 96;
    p->setPen(Qt::NoPen);
    for (const ErrorBin &bin : paper.quarters) {
        const qint64 day = (bin.start - firstDay) / ErrorBin::DaySeconds;
        // The column is the time of day in UTC: a bin that starts at 06:30 goes into column 26,
        // counted from 0.
        const int quarter = int(bin.start % ErrorBin::DaySeconds / ErrorBin::QuarterSeconds);
        // Either sign is enough. Errors go before completeness in the choice of colour, so an
        // incomplete bin with errors is black, not grey.
        const bool errored = bin.erroredIntervals > 0 || bin.counts[LineSample::ErroredSeconds].value_or(0) > 0;
        p->setBrush(errored ? QColor(Qt::black) : bin.Valid() ? QColor(Qt::white) : QColor(190, 190, 190));
        p->drawRect(QRectF(grid.left() + quarter * cell, grid.top() + double(day) * rowHeight, cell, rowHeight));
    }
    // Without this the frame would be filled with the last cell's colour and cover the grid.
    p->setBrush(Qt::NoBrush);
    p->setPen(QPen(Qt::black, 0.25 * Mm));
    p->drawRect(grid);
    p->setFont(pages.Font(0.75));
    // Four cells make an hour. 24 is included, so both edges of the grid have a label.
    for (int hour = 0; hour <= 24; hour += 3)
        p->drawText(QRectF(grid.left() + hour * 4 * cell - 8 * Mm, grid.bottom() + 0.5 * Mm, 16 * Mm, 5 * Mm),
                    Qt::AlignCenter, QStringLiteral("%1:00").arg(hour, 2, 10, QLatin1Char('0')));
    // A date needs about 4 mm: with rows of 3 mm every second day is labelled.
    const qint64 labelEvery = std::max<qint64>(1, qint64(std::ceil(4 * Mm / rowHeight)));
    // The box reaches 2 mm over and under its row, as a row can be much lower than the text
    // centred on it.
    for (qint64 day = 0; day < days; day += labelEvery)
        p->drawText(QRectF(block.left(), grid.top() + double(day) * rowHeight - 2 * Mm, 15 * Mm, rowHeight + 4 * Mm),
                    Qt::AlignRight | Qt::AlignVCenter,
                    QDateTime::fromSecsSinceEpoch(firstDay + day * ErrorBin::DaySeconds, Qt::UTC)
                        .toString(QStringLiteral("dd.MM")));
}

void bulletList(Pages &pages, const QString &caption, const QStringList &items, const QString &none)
{
    pages.Text(caption, pages.Font(1.05, true), 0, 0.8 * Mm);
    for (const QString &item : items)
        pages.Text(QStringLiteral("• ") + item, pages.Font(), 4 * Mm, 0.6 * Mm);
    // The caption stays even for an empty list, with the text for none under it.
    if (items.isEmpty())
        pages.Text(none, pages.Font(), 4 * Mm, 0.6 * Mm);
    pages.Space(2 * Mm);
}

// Runs twice, first to count the pages and then to paint them. Whatever it does must depend on the
// paper alone, or the count in the footers would be wrong. The verdict and facts come first, then
// the charts and the tables, each of these two on a new page.
void lay(Pages &pages, const ReportPaper &paper)
{
    pages.Text(paper.title, pages.Font(1.8, true), 0, 1.5 * Mm);
    pages.Text(paper.period, pages.Font(1.05));
    pages.Text(paper.generated, pages.Font(0.85), 0, 4 * Mm);
    pages.Text(paper.verdictCaption + QStringLiteral(": ") + paper.verdict, pages.Font(1.5, true), 0, 3 * Mm);
    bulletList(pages, paper.reasonsCaption, paper.reasons, paper.none);
    bulletList(pages, paper.adviceCaption, paper.advice, paper.none);
    bulletList(pages, paper.lineCaption, paper.lineFacts + paper.summary, paper.none);
    pages.Text(paper.hashCaption, pages.Font(0.85), 0, 0.3 * Mm);
    // Starts from the body font and changes only the family, so the hash too is written without
    // ligatures.
    QFont mono = pages.Font(0.85);
    mono.setFamily(QStringLiteral("DejaVu Sans Mono"));
    pages.Text(paper.hash, mono);

    pages.NewPage();
    pages.Heading(paper.chartsCaption);
    pages.Text(paper.chartNote, pages.Font(0.85));
    // Makes a Series value from a pointer to one of the bin's spans. The inner lambda holds the
    // pointer by value, as it is called after the outer one has returned.
    const auto span = [](ErrorBin::Span ErrorBin::*member) {
        return [member](const ErrorBin &bin) { return average(bin.*member); };
    };
    // Margins are held in tenths of a decibel, so the scale of 0.1 plots decibels. value() gives
    // an empty title if the list is too short, where an index would fail.
    lineChart(pages, paper, paper.chartTitles.value(0),
              {{span(&ErrorBin::dsMargin), Qt::SolidLine}, {span(&ErrorBin::usMargin), Qt::DashLine}}, 0.1);
    lineChart(pages, paper, paper.chartTitles.value(1),
              {{span(&ErrorBin::dsAttenuation), Qt::SolidLine}, {span(&ErrorBin::usAttenuation), Qt::DashLine}}, 0.1);
    lineChart(pages, paper, paper.chartTitles.value(2),
              {{span(&ErrorBin::dsRate), Qt::SolidLine}, {span(&ErrorBin::dsAttainable), Qt::DashLine}}, 1);
    errorChart(pages, paper, paper.chartTitles.value(3));
    binGrid(pages, paper, paper.chartTitles.value(4));

    pages.NewPage();
    pages.Heading(paper.resyncsCaption);
    // The shares add up to 1, the full width; a new column must take its part from the others.
    const QVector<double> resyncShares{0.17, 0.13, 0.36, 0.34};
    pages.Row(paper.resyncColumns, resyncShares, true);
    for (qsizetype i = 0; i < paper.resyncRows.size(); ++i) {
        pages.Row(paper.resyncRows[i], resyncShares, false);
        // value() gives an empty list past the end, which the closing note on further rows relies
        // on, having no syslog entry.
        const QStringList &lines = paper.resyncSyslog.value(i);
        if (lines.isEmpty())
            continue;
        pages.Text(paper.syslogCaption, pages.Font(0.8, true), 4 * Mm, 0.3 * Mm);
        // Wraps anywhere, since a syslog line can hold a long stretch without blanks that would
        // run over the edge.
        for (const QString &line : lines)
            pages.Text(line, pages.Font(0.75), 6 * Mm, 0.2 * Mm, Qt::TextWrapAnywhere);
        pages.Space(1.5 * Mm);
    }
    if (paper.resyncRows.isEmpty())
        pages.Text(paper.none, pages.Font());
    pages.Space(4 * Mm);
    pages.Heading(paper.eventsCaption);
    const QVector<double> eventShares{0.2, 0.2, 0.6};
    pages.Row(paper.eventColumns, eventShares, true);
    for (const QStringList &row : paper.eventRows)
        pages.Row(row, eventShares, false);
    if (paper.eventRows.isEmpty())
        pages.Text(paper.none, pages.Font());
    pages.Finish();
}

// Serves both the counting and the painting writer: the same page size, margins and resolution are
// what make both passes break the pages alike.
void setUp(QPdfWriter &writer, const ReportPaper &paper)
{
    writer.setPageSize(QPageSize(QPageSize::A4));
    writer.setPageMargins(QMarginsF(15, 15, 15, 12), QPageLayout::Millimeter);
    writer.setResolution(Dpi);
    writer.setTitle(paper.title + QStringLiteral(" — ") + paper.period);
    writer.setCreator(paper.generated);
}

QCoreApplication *application(int &argc, char **argv)
{
    // Has to be set before the application object is made, which picks its platform in the
    // constructor.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // Qt keeps references to argc and argv, so both must live as long as the object.
    return new QGuiApplication(argc, argv);
}

bool write(const ReportPaper &paper, const QString &path, QString *error)
{
    // Fonts and painting need a Gui application, not just a core one. Tested before the file is
    // opened, so that this failure leaves an existing file as it was.
    if (!qobject_cast<QGuiApplication *>(QCoreApplication::instance())) {
        *error = QStringLiteral("no Qt Gui application");
        return false;
    }
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        *error = file.errorString();
        return false;
    }
    int pageCount = 0;
    {
        // This writer gets no painter and only serves for measuring; the block ends it before the
        // real one is made.
        QPdfWriter counting(QStringLiteral("/dev/null"));
        setUp(counting, paper);
        Pages pages(counting, nullptr, paper.pageText, 0);
        lay(pages, paper);
        // The number of the last page reached is the count.
        pageCount = pages.Page();
    }
    QPdfWriter writer(&file);
    setUp(writer, paper);
    // Declared after the writer, so that it is destroyed before it on an early return as well.
    QPainter painter;
    if (!painter.begin(&writer)) {
        *error = QStringLiteral("the PDF cannot be painted");
        return false;
    }
    Pages pages(writer, &painter, paper.pageText, pageCount);
    lay(pages, paper);
    // Completes the PDF and writes its end to the file, so it must come before the file is closed.
    painter.end();
    file.close();
    // Asked only after closing, because buffered data may fail to reach the disk as late as that,
    // for example when it is full.
    if (file.error() != QFileDevice::NoError) {
        *error = file.errorString();
        return false;
    }
    return true;
}

// The order must match the fields of ReportPdfFunctions. The table is static, so the pointer
// handed out holds for as long as the module is loaded.
const ReportPdfFunctions functions{application, write};

} // namespace

// C linkage keeps the symbol's name plain, so that it can be looked up by the text in
// ReportPdfEntry; the two must be changed together.
extern "C" Q_DECL_EXPORT const ReportPdfFunctions *tarmon_report_functions()
{
    return &functions;
}
