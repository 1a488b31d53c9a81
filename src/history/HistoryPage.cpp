/*
 * Lays out the history sheet and moves ranges of stored line history to the plots, the labels and
 * CSV files without blocking the page's thread. The selector or a zoom gives a range, which is
 * read piece by piece through m_ask: the first function handed to it does the reading, and the
 * second decides whether to ask for another piece or show the result. A Read or Export object
 * carries the cursor and the rows gathered from piece to piece. One range read runs at a time, and
 * a range asked for meanwhile waits in m_due, where a later one replaces it.
 */
#include "HistoryPage.h"

#include "HistoryChart.h"
#include "HistoryCsv.h"
#include "PlotData.h"
#include "RangeSelector.h"
#include "i18n/Components.h"
#include "i18n/Translator.h"
#include "widgets/NamedByHint.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// The last second of the piece that begins at cursor.
qint64 pieceEnd(qint64 cursor, qint64 to)
{
    // Both ends are included, so a full piece ends PieceSeconds - 1 after its start. With cursor 0
    // and to 604800 the difference equals PieceSeconds, the piece ends at 604799, and one more
    // piece reads the single second 604800. A cursor already past to gives to, an empty piece.
    return to - cursor < HistoryPage::PieceSeconds ? to : cursor + HistoryPage::PieceSeconds - 1;
}

// In seconds, like the times of the range: 600.
constexpr qint64 NarrowestZoom = 10 * 60;

} // namespace

// A read of the page's range: the plot data and the note of the rows handed to it so far, in
// pieces.
struct HistoryPage::Read final : public RangeVisitor {
    // The members are initialised in the order they are declared, so data must stay after from, to
    // and columns. note is null when the page has no NoteMaker, hence the checks before each use.
    Read(qint64 from, qint64 to, int columns, std::unique_ptr<RangeNote> note)
        : from(from), to(to), columns(columns), data(from, to, columns), note(std::move(note))
    {
    }
    void Sample(const SampleRow &row) override
    {
        data.Sample(row);
        if (note)
            note->Sample(row);
        // Rows come in time order, so the last one assigned is the newest; a later read of the
        // same range goes on from the second after it.
        lastSample = row.sample.time;
    }
    void Resync(const ResyncEvent &event) override
    {
        data.Resync(event);
        if (note)
            note->Resync(event);
    }
    // The cursor stands one second past the last piece read, and to itself belongs to the range,
    // so cursor == to still leaves a second to read.
    bool Done() const { return cursor > to; }

    const qint64 from, to;
    const int columns;
    PlotData data;
    const std::unique_ptr<RangeNote> note;
    std::optional<qint64> lastSample; // the newest handed over
    qint64 cursor = 0;                // where the next piece begins
    QVector<HistoryEvent> alarms;     // read with the last piece
};

// An export under way: the file made, written piece by piece and closed on the history's thread.
struct HistoryPage::Export {
    // The start of the range lives on only as the first cursor; file and writer stay null until
    // the first piece runs.
    Export(const QString &path, qint64 from, qint64 to) : path(path), to(to), cursor(from) {}

    const QString path;
    const qint64 to;
    qint64 cursor; // where the next piece begins
    std::unique_ptr<CsvFile> file;
    std::unique_ptr<HistoryCsvWriter> writer;
    // A flag of its own, because an export whose file did not open ends with its cursor still
    // inside the range.
    bool finished = false;
    QString failure;
};

// The order of the calls matters. Each build step adds its part to the sheet's layout, so that
// layout must exist first and the calls run from top to bottom of the page. buildPlots connects
// the combo box and the button buildPlotChoice made, and ShowTexts touches the controls of all
// four steps.
HistoryPage::HistoryPage(QWidget *sheet, QObject *owner, HistoryAsk ask, NoteMaker makeNote)
    : QObject(sheet), m_sheet(sheet), m_ask(std::move(ask)), m_makeNote(std::move(makeNote)), m_zoom(NarrowestZoom)
{
    auto *layout = new QVBoxLayout(sheet);
    layout->setContentsMargins(3, 2, 3, 2);
    layout->setSpacing(2);
    buildSelector(owner);
    buildPlotChoice(owner);
    buildPlots();
    buildSummary();
    // The column count is part of what makes a finished read reusable, so a read after it changed
    // starts afresh.
    connect(Chart, &HistoryChart::ColumnsChanged, m_selector, &RangeSelector::ReadAgain);
    connect(m_selector, &RangeSelector::RangeChosen, this, [this] { m_zoom.Reset(); });
    connect(m_selector, &RangeSelector::ReadDue, this, &HistoryPage::rangeDue);
    connect(m_selector, &RangeSelector::TextsDue, this, &HistoryPage::ShowTexts);
    ShowTexts();
}

HistoryPage::~HistoryPage() = default;

void HistoryPage::buildSelector(QObject *owner)
{
    auto *row = new QHBoxLayout;
    row->setSpacing(2);
    m_selector = new RangeSelector(
        m_sheet, owner, row, QStringLiteral("History"),
        {PlotRange::Span::Hours6, PlotRange::Span::Hours24, PlotRange::Span::Days7, PlotRange::Span::Days30});
    HistoryRange6h = m_selector->Button(PlotRange::Span::Hours6);
    HistoryRange24h = m_selector->Button(PlotRange::Span::Hours24);
    HistoryRange7d = m_selector->Button(PlotRange::Span::Days7);
    HistoryRange30d = m_selector->Button(PlotRange::Span::Days30);
    HistoryFrom = m_selector->FromEdit;
    HistoryTo = m_selector->ToEdit;
    row->addStretch(1);

    HistoryExport = OwnComponent(owner, new QToolButton(m_sheet), QStringLiteral("HistoryExport"));
    HistoryExport->setText(QStringLiteral("Экспорт CSV..."));
    HistoryExport->setToolTip(QStringLiteral("Записать показанный период в файл CSV"));
    HistoryExport->setFixedHeight(RangeSelector::ControlHeight);
    connect(HistoryExport, &QToolButton::clicked, this, &HistoryPage::ExportCsv);
    row->addWidget(HistoryExport);
    HistoryReport = OwnComponent(owner, new QToolButton(m_sheet), QStringLiteral("HistoryReport"));
    HistoryReport->setText(QStringLiteral("Отчёт..."));
    HistoryReport->setToolTip(QStringLiteral("Отчёт о линии за показанный период: PDF, CSV и JSON"));
    HistoryReport->setFixedHeight(RangeSelector::ControlHeight);
    // The range comes from the selector and not from m_zoom, so a zoom does not narrow the report.
    connect(HistoryReport, &QToolButton::clicked, this,
            [this] { emit ReportRequested(m_selector->From(), m_selector->To()); });
    row->addWidget(HistoryReport);
    static_cast<QBoxLayout *>(m_sheet->layout())->addLayout(row);
}

void HistoryPage::buildPlotChoice(QObject *owner)
{
    auto *row = new QHBoxLayout;
    row->setSpacing(2);
    HistoryPlots = OwnComponent(owner, new QComboBox(m_sheet), QStringLiteral("HistoryPlots"));
    HistoryPlots->setToolTip(QStringLiteral(
        "Какие графики показать. Протяните мышью по графику или покрутите колесо над ним, чтобы увеличить"));
    NameByHint(HistoryPlots);
    HistoryPlots->setFixedHeight(RangeSelector::ControlHeight);
    HistoryPlots->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    row->addWidget(HistoryPlots);

    HistoryWholeRange = OwnComponent(owner, new QToolButton(m_sheet), QStringLiteral("HistoryWholeRange"));
    HistoryWholeRange->setText(QStringLiteral("Весь период"));
    HistoryWholeRange->setToolTip(QStringLiteral("Показать весь выбранный период, без увеличения"));
    HistoryWholeRange->setFixedHeight(RangeSelector::ControlHeight);
    HistoryWholeRange->setEnabled(false);
    row->addWidget(HistoryWholeRange);
    row->addStretch(1);
    static_cast<QBoxLayout *>(m_sheet->layout())->addLayout(row);
}

void HistoryPage::buildPlots()
{
    Chart = new HistoryChart(m_sheet);
    Chart->setObjectName(QStringLiteral("HistoryChart"));
    auto *area = new QScrollArea(m_sheet);
    area->setObjectName(QStringLiteral("HistoryPlotArea"));
    area->setFrameShape(QFrame::NoFrame);
    area->setWidgetResizable(true);
    area->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    area->setWidget(Chart);
    area->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    static_cast<QBoxLayout *>(m_sheet->layout())->addWidget(area, 1);

    // Entry 0 of the combo box stands for all plots, which the chart knows as panel -1; entry 3 is
    // panel 2. The connection back adds the 1 again, and the two do not chase each other, because
    // setting a combo box to the index it already has emits nothing.
    connect(HistoryPlots, &QComboBox::currentIndexChanged, Chart,
            [this](int index) { Chart->SetShownPanel(index - 1); });
    connect(Chart, &HistoryChart::ShownPanelChanged, HistoryPlots,
            [this](int panel) { HistoryPlots->setCurrentIndex(panel + 1); });
    connect(Chart, &HistoryChart::ZoomAsked, this,
            [this](qint64 from, qint64 to) { showZoomed(m_zoom.ZoomTo(from, to)); });
    connect(Chart, &HistoryChart::ZoomAboutAsked, this,
            [this](qint64 at, double factor) { showZoomed(m_zoom.ZoomAt(at, factor)); });
    connect(Chart, &HistoryChart::PanAsked, this, [this](qint64 seconds) { showZoomed(m_zoom.Pan(seconds)); });
    connect(Chart, &HistoryChart::WholeRangeAsked, this, [this] { showZoomed(m_zoom.Reset()); });
    // The button emits the chart's own signal, so it takes the same path as a request made on the
    // chart: the connection above resets the zoom and reads.
    connect(HistoryWholeRange, &QToolButton::clicked, Chart, &HistoryChart::WholeRangeAsked);
}

void HistoryPage::buildSummary()
{
    auto *grid = new QGridLayout;
    grid->setContentsMargins(2, 0, 0, 0);
    grid->setHorizontalSpacing(12);
    grid->setVerticalSpacing(0);
    QFont small = m_sheet->font();
    small.setPixelSize(10);
    // In the order of SummaryLabels, which is also the order ShowTexts takes the texts in. The
    // places in the grid differ: label 3 has a row to itself, and label 4 sits beside label 2.
    static const char *const names[] = {"HistoryResyncs", "HistoryLongestSync", "HistoryMinMargin", "HistoryCrc",
                                        "HistoryCoverage"};
    for (size_t i = 0; i < SummaryLabels.size(); ++i) {
        auto *label = new QLabel(m_sheet);
        label->setObjectName(QLatin1String(names[i]));
        label->setFont(small);
        label->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed); // a long text is cut, not the plots
        SummaryLabels[i] = label;
    }
    grid->addWidget(SummaryLabels[0], 0, 0);
    grid->addWidget(SummaryLabels[1], 0, 1);
    grid->addWidget(SummaryLabels[2], 1, 0);
    grid->addWidget(SummaryLabels[4], 1, 1);
    grid->addWidget(SummaryLabels[3], 2, 0, 1, 2);
    HistoryVerdict = new QLabel(m_sheet);
    HistoryVerdict->setObjectName(QStringLiteral("HistoryVerdict"));
    HistoryVerdict->setFont(small);
    HistoryVerdict->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    HistoryVerdict->setVisible(bool(m_makeNote)); // the plots keep the room of a page without one
    grid->addWidget(HistoryVerdict, 3, 0, 1, 2);
    grid->setColumnStretch(0, 1);
    grid->setColumnStretch(1, 1);
    static_cast<QBoxLayout *>(m_sheet->layout())->addLayout(grid);
}

void HistoryPage::rangeDue(qint64 from, qint64 to)
{
    m_zoom.SetSpan(from, to);
    readRange(m_zoom.From(), m_zoom.To());
}

// A zoom or pan that left the span as it was costs no read.
void HistoryPage::showZoomed(bool changed)
{
    if (changed)
        readRange(m_zoom.From(), m_zoom.To());
}

void HistoryPage::readRange(qint64 from, qint64 to)
{
    // Leaving here also keeps the page's thread off m_shown while the history's thread may be
    // adding rows to it, since an appending read has m_reading and m_shown point to the same
    // object.
    if (m_reading) {
        m_due = {from, to};
        return;
    }
    constexpr qint64 latest = HistoryDatabase::LatestTime;
    // Bounded to the times the database returns, which also keeps the differences and sums of the
    // piece arithmetic far from overflow.
    from = std::clamp(from, -latest, latest);
    to = std::clamp(to, -latest, latest);
    const int columns = Chart->Columns();
    // The samples after those shown, where the range is the same.
    const bool append =
        m_shown && m_shown->lastSample && m_shown->from == from && m_shown->to == to && m_shown->columns == columns;
    m_reading =
        append ? m_shown : std::make_shared<Read>(from, to, columns, m_makeNote ? m_makeNote(from, to) : nullptr);
    // When the newest sample lies exactly at to, the cursor starts at to + 1 and the read is done
    // before it begins. One piece is still asked for: it visits an empty stretch and fetches the
    // alarms again.
    m_reading->cursor = append ? *m_shown->lastSample + 1 : from;
    readPiece(m_reading);
}

// The shared pointer held by both functions keeps the read alive between pieces. A range with to
// 30 days after from takes five pieces: four of 604800 seconds and a shorter last one.
void HistoryPage::readPiece(std::shared_ptr<Read> read)
{
    const auto work = [read](HistoryReads &reads) {
        const qint64 last = pieceEnd(read->cursor, read->to);
        reads.Visit(read->cursor, last, *read);
        read->cursor = last + 1;
        // Taken over the whole range and assigned, not added to, so an appending read replaces the
        // alarms it had.
        if (read->Done())
            read->alarms = reads.ReadEvents(read->from, read->to, {EventKind::AlarmRaised, EventKind::AlarmCleared});
    };
    m_ask(this, work, [this, read] {
        // A read of another range is due: this one is of no use any more.
        const bool stale = m_due && *m_due != std::pair(read->from, read->to);
        if (!read->Done() && !stale) {
            readPiece(read);
            return;
        }
        // Cleared before the waiting range is started below, because readRange only queues while
        // m_reading is set. A read that finished its last piece is shown even if another range is
        // waiting.
        m_reading.reset();
        if (read->Done()) {
            m_shown = read;
            show(*read);
        } else if (m_shown == read) {
            m_shown.reset(); // left part way: its rows are not whole
        }
        if (const std::optional<std::pair<qint64, qint64>> due = std::exchange(m_due, std::nullopt))
            readRange(due->first, due->second);
    });
}

// The note's text and the summary are kept in members, so ShowTexts can fill the labels again
// later without touching a Read that may be growing on the other thread.
void HistoryPage::show(const Read &read)
{
    m_note = read.note ? read.note->Text() : QString();
    m_summary = read.data.Summary();
    Chart->SetData(read.data.Columns());
    Chart->SetAlarms(read.alarms);
    ShowTexts();
}

void HistoryPage::ShowTexts()
{
    m_selector->FitTexts();
    Chart->UpdateTexts();
    HistoryWholeRange->setEnabled(m_zoom.IsZoomed());
    {
        // Without the block, clear() would report index -1 and the first addItem index 0, and the
        // chart would lose its chosen panel before ShownPanel() is asked for it below.
        const QSignalBlocker quiet(HistoryPlots); // the same choice, in other words
        HistoryPlots->clear();
        HistoryPlots->addItem(Msg(Msgs::HistoryAllPlots));
        for (int panel = 0; panel < HistoryChart::PanelCount; ++panel)
            HistoryPlots->addItem(Chart->PanelName(panel));
        HistoryPlots->setCurrentIndex(Chart->ShownPanel() + 1);
    }
    const QStringList texts = SummaryTexts(m_summary);
    for (size_t i = 0; i < SummaryLabels.size(); ++i) {
        // value() gives an empty string for an index the list does not have, so a shorter list
        // leaves labels blank.
        const QString text = m_selector->HasRead() ? texts.value(qsizetype(i)) : QString();
        SummaryLabels[i]->setText(text);
        SummaryLabels[i]->setToolTip(text); // the whole text where the label cuts it
    }
    HistoryVerdict->setText(m_selector->HasRead() ? m_note : QString());
    HistoryVerdict->setToolTip(HistoryVerdict->text());
}

void HistoryPage::ExportCsv()
{
    // The selector's whole range, even while the plots show a zoomed part of it. It is fixed here:
    // choosing another range during the export does not change what is written.
    const qint64 from = m_selector->From(), to = m_selector->To();
    const QString path = ChooseCsvPath(m_sheet->window(), Msg(Msgs::HistoryExportCaption),
                                       QStringLiteral("tarmon-history"), from, ChooseExportPath);
    if (path.isEmpty())
        return;
    HistoryExport->setEnabled(false); // one export at a time
    exportPiece(std::make_shared<Export>(path, from, to));
}

void HistoryPage::exportPiece(std::shared_ptr<Export> file)
{
    const auto work = [file](HistoryReads &reads) {
        // True on the first piece only, so the header is written once. If the file does not open,
        // writer stays null, the visit is skipped, and the block at the end finishes the export at
        // once with what Commit() returns.
        if (!file->file) {
            file->file = std::make_unique<CsvFile>(file->path);
            if (file->file->IsOpen()) {
                WriteHistoryCsvHeader(file->file->Out());
                file->writer = std::make_unique<HistoryCsvWriter>(file->file->Out());
            }
        }
        if (file->writer && file->cursor <= file->to) {
            const qint64 last = pieceEnd(file->cursor, file->to);
            reads.Visit(file->cursor, last, *file->writer);
            file->cursor = last + 1;
        }
        if (!file->writer || file->cursor > file->to) {
            // The writer goes before Commit() and the file after it, since the writer writes into
            // the file's stream.
            file->writer.reset(); // its last rows into the file
            file->failure = file->file->Commit();
            file->file.reset();
            file->finished = true;
        }
    };
    m_ask(this, work, [this, file] {
        if (!file->finished) {
            exportPiece(file);
            return;
        }
        HistoryExport->setEnabled(true);
        ShowCsvFailure(m_sheet->window(), file->path, file->failure);
    });
}
