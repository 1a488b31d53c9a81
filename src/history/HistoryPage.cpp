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

constexpr qint64 NarrowestZoom = 10 * 60;

// Hands each row to both visitors.
class BothVisitors final : public RangeVisitor {
public:
    BothVisitors(RangeVisitor &first, RangeVisitor *second) : m_first(first), m_second(second) {}
    void Sample(const SampleRow &row) override
    {
        m_first.Sample(row);
        if (m_second)
            m_second->Sample(row);
    }
    void Resync(const ResyncEvent &event) override
    {
        m_first.Resync(event);
        if (m_second)
            m_second->Resync(event);
    }

private:
    RangeVisitor &m_first;
    RangeVisitor *m_second;
};

} // namespace

HistoryPage::HistoryPage(QWidget *sheet, QObject *owner, Reader read, EventReader readEvents, NoteMaker makeNote)
    : QObject(sheet), m_sheet(sheet), m_read(std::move(read)), m_readEvents(std::move(readEvents)),
      m_makeNote(std::move(makeNote)), m_zoom(NarrowestZoom)
{
    auto *layout = new QVBoxLayout(sheet);
    layout->setContentsMargins(3, 2, 3, 2);
    layout->setSpacing(2);
    buildSelector(owner);
    buildPlotChoice(owner);
    buildPlots();
    buildSummary();
    connect(Chart, &HistoryChart::ColumnsChanged, m_selector, &RangeSelector::ReadAgain);
    connect(m_selector, &RangeSelector::RangeChosen, this, [this] { m_zoom.Reset(); });
    connect(m_selector, &RangeSelector::ReadDue, this, &HistoryPage::rangeDue);
    connect(m_selector, &RangeSelector::TextsDue, this, &HistoryPage::ShowTexts);
    ShowTexts();
}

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

void HistoryPage::showZoomed(bool changed)
{
    if (changed)
        readRange(m_zoom.From(), m_zoom.To());
}

void HistoryPage::readRange(qint64 from, qint64 to)
{
    // One pass over the rows as they are read: the range never sits in memory.
    PlotData data(from, to, Chart->Columns());
    const std::unique_ptr<RangeNote> note = m_makeNote ? m_makeNote(from, to) : nullptr;
    BothVisitors both(data, note.get());
    if (m_read)
        m_read(from, to, both);
    m_note = note ? note->Text() : QString();
    m_summary = data.Summary();
    Chart->SetData(data.Columns());
    Chart->SetAlarms(m_readEvents ? m_readEvents(from, to, {EventKind::AlarmRaised, EventKind::AlarmCleared})
                                  : QVector<HistoryEvent>());
    ShowTexts();
}

void HistoryPage::ShowTexts()
{
    m_selector->FitTexts();
    Chart->UpdateTexts();
    HistoryWholeRange->setEnabled(m_zoom.IsZoomed());
    {
        const QSignalBlocker quiet(HistoryPlots); // the same choice, in other words
        HistoryPlots->clear();
        HistoryPlots->addItem(Msg(Msgs::HistoryAllPlots));
        for (int panel = 0; panel < HistoryChart::PanelCount; ++panel)
            HistoryPlots->addItem(Chart->PanelName(panel));
        HistoryPlots->setCurrentIndex(Chart->ShownPanel() + 1);
    }
    const QStringList texts = SummaryTexts(m_summary);
    for (size_t i = 0; i < SummaryLabels.size(); ++i) {
        const QString text = m_selector->HasRead() ? texts.value(qsizetype(i)) : QString();
        SummaryLabels[i]->setText(text);
        SummaryLabels[i]->setToolTip(text); // the whole text where the label cuts it
    }
    HistoryVerdict->setText(m_selector->HasRead() ? m_note : QString());
    HistoryVerdict->setToolTip(HistoryVerdict->text());
}

void HistoryPage::ExportCsv()
{
    const qint64 from = m_selector->From(), to = m_selector->To();
    ExportCsvFile(m_sheet->window(), Msg(Msgs::HistoryExportCaption), QStringLiteral("tarmon-history"), from,
                  ChooseExportPath, [&](QTextStream &out) {
                      WriteHistoryCsvHeader(out);
                      HistoryCsvWriter writer(out);
                      if (m_read)
                          m_read(from, to, writer);
                  });
}
