#include "HistoryPage.h"

#include "HistoryChart.h"
#include "HistoryCsv.h"
#include "PlotData.h"
#include "RangeSelector.h"
#include "i18n/Components.h"
#include "i18n/Translator.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// The last second of the piece that begins at cursor.
qint64 pieceEnd(qint64 cursor, qint64 to)
{
    return to - cursor < HistoryPage::PieceSeconds ? to : cursor + HistoryPage::PieceSeconds - 1;
}

} // namespace

// A read of the page's range: the plot data of the rows handed to it so far, in pieces.
struct HistoryPage::Read final : public RangeVisitor {
    Read(qint64 from, qint64 to, int columns) : from(from), to(to), columns(columns), data(from, to, columns) {}
    void Sample(const SampleRow &row) override
    {
        data.Sample(row);
        lastSample = row.sample.time;
    }
    void Resync(const ResyncEvent &event) override { data.Resync(event); }
    bool Done() const { return cursor > to; }

    const qint64 from, to;
    const int columns;
    PlotData data;
    std::optional<qint64> lastSample; // the newest handed over
    qint64 cursor = 0;                // where the next piece begins
    QVector<HistoryEvent> alarms;     // read with the last piece
};

// An export under way: the file made, written piece by piece and closed on the history's thread.
struct HistoryPage::Export {
    Export(const QString &path, qint64 from, qint64 to) : path(path), to(to), cursor(from) {}

    const QString path;
    const qint64 to;
    qint64 cursor; // where the next piece begins
    std::unique_ptr<CsvFile> file;
    std::unique_ptr<HistoryCsvWriter> writer;
    bool finished = false;
    QString failure;
};

HistoryPage::HistoryPage(QWidget *sheet, QObject *owner, HistoryAsk ask)
    : QObject(sheet), m_sheet(sheet), m_ask(std::move(ask))
{
    auto *layout = new QVBoxLayout(sheet);
    layout->setContentsMargins(3, 2, 3, 2);
    layout->setSpacing(2);
    buildSelector(owner);
    Chart = new HistoryChart(sheet);
    Chart->setObjectName(QStringLiteral("HistoryChart"));
    layout->addWidget(Chart, 1);
    buildSummary();
    connect(Chart, &HistoryChart::ColumnsChanged, m_selector, &RangeSelector::ReadAgain);
    connect(m_selector, &RangeSelector::ReadDue, this, &HistoryPage::readRange);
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
    static_cast<QBoxLayout *>(m_sheet->layout())->addLayout(row);
}

void HistoryPage::buildSummary()
{
    auto *grid = new QGridLayout;
    grid->setContentsMargins(2, 0, 0, 0);
    grid->setHorizontalSpacing(12);
    grid->setVerticalSpacing(0);
    QFont small = m_sheet->font();
    small.setPixelSize(10);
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
    grid->setColumnStretch(0, 1);
    grid->setColumnStretch(1, 1);
    static_cast<QBoxLayout *>(m_sheet->layout())->addLayout(grid);
}

void HistoryPage::readRange(qint64 from, qint64 to)
{
    if (m_reading) {
        m_due = {from, to};
        return;
    }
    constexpr qint64 latest = HistoryDatabase::LatestTime;
    from = std::clamp(from, -latest, latest);
    to = std::clamp(to, -latest, latest);
    const int columns = Chart->Columns();
    // The samples after those shown, where the range is the same.
    const bool append =
        m_shown && m_shown->lastSample && m_shown->from == from && m_shown->to == to && m_shown->columns == columns;
    m_reading = append ? m_shown : std::make_shared<Read>(from, to, columns);
    m_reading->cursor = append ? *m_shown->lastSample + 1 : from;
    readPiece(m_reading);
}

void HistoryPage::readPiece(std::shared_ptr<Read> read)
{
    const auto work = [read](HistoryReads &reads) {
        const qint64 last = pieceEnd(read->cursor, read->to);
        reads.Visit(read->cursor, last, *read);
        read->cursor = last + 1;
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

void HistoryPage::show(const Read &read)
{
    m_summary = read.data.Summary();
    Chart->SetData(read.data.Columns());
    Chart->SetAlarms(read.alarms);
    ShowTexts();
}

void HistoryPage::ShowTexts()
{
    m_selector->FitTexts();
    Chart->UpdateTexts();
    const QStringList texts = SummaryTexts(m_summary);
    for (size_t i = 0; i < SummaryLabels.size(); ++i) {
        const QString text = m_selector->HasRead() ? texts.value(qsizetype(i)) : QString();
        SummaryLabels[i]->setText(text);
        SummaryLabels[i]->setToolTip(text); // the whole text where the label cuts it
    }
}

void HistoryPage::ExportCsv()
{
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
