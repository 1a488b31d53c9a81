/*
 * Fills the sheet with the range and kind controls above a tree view, and keeps the view's table
 * in step with them. A read starts when the range selector emits ReadDue: readRange hands a job to
 * the history, and the answer replaces the table's rows, which the view shows and the export
 * writes. The kind box starts no read itself but asks the selector for one. buildFilter has to
 * come before ShowTexts, which uses both the selector and the box.
 */
#include "EventsPage.h"

#include "HistoryCsv.h"
#include "RangeSelector.h"
#include "i18n/Components.h"
#include "i18n/Translator.h"
#include "widgets/NamedByHint.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QToolButton>
#include <QTreeView>
#include <QVBoxLayout>

EventsPage::EventsPage(QWidget *sheet, QObject *owner, HistoryAsk ask)
    : QObject(sheet), m_sheet(sheet), m_ask(std::move(ask))
{
    auto *layout = new QVBoxLayout(sheet);
    layout->setContentsMargins(3, 2, 3, 2);
    layout->setSpacing(2);
    buildFilter(owner);
    ShowTexts(); // before the list shows the table: its header is laid out once
    buildList();
    connect(m_selector, &RangeSelector::ReadDue, this, &EventsPage::readRange);
    connect(m_selector, &RangeSelector::TextsDue, this, &EventsPage::ShowTexts);
}

void EventsPage::buildFilter(QObject *owner)
{
    auto *range = new QHBoxLayout;
    range->setSpacing(2);
    m_selector = new RangeSelector(m_sheet, owner, range, QStringLiteral("Events"),
                                   {PlotRange::Span::Hours24, PlotRange::Span::Days7, PlotRange::Span::Days30});
    EventsRange24h = m_selector->Button(PlotRange::Span::Hours24);
    EventsRange7d = m_selector->Button(PlotRange::Span::Days7);
    EventsRange30d = m_selector->Button(PlotRange::Span::Days30);
    EventsFrom = m_selector->FromEdit;
    EventsTo = m_selector->ToEdit;
    range->addStretch(1);

    EventsExport = OwnComponent(owner, new QToolButton(m_sheet), QStringLiteral("EventsExport"));
    EventsExport->setText(QStringLiteral("Экспорт CSV..."));
    EventsExport->setToolTip(QStringLiteral("Записать показанные события в файл CSV"));
    EventsExport->setFixedHeight(RangeSelector::ControlHeight);
    connect(EventsExport, &QToolButton::clicked, this, &EventsPage::ExportCsv);
    range->addWidget(EventsExport);
    static_cast<QBoxLayout *>(m_sheet->layout())->addLayout(range);

    // The kind on a row of its own: the range's row is full.
    EventsKind = OwnComponent(owner, new QComboBox(m_sheet), QStringLiteral("EventsKind"));
    EventsKind->setToolTip(QStringLiteral("Какие события показать"));
    NameByHint(EventsKind);
    EventsKind->setFixedHeight(RangeSelector::ControlHeight);
    EventsKind->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    // The page keeps no copy of the range, so a new kind goes through the selector, which brings
    // from and to along with ReadDue.
    connect(EventsKind, &QComboBox::currentIndexChanged, m_selector, &RangeSelector::ReadAgain);
    static_cast<QBoxLayout *>(m_sheet->layout())->addWidget(EventsKind, 0, Qt::AlignLeft);
}

void EventsPage::buildList()
{
    EventsList = new QTreeView(m_sheet);
    EventsList->setObjectName(QStringLiteral("EventsList"));
    EventsList->setModel(&m_table);
    EventsList->setRootIsDecorated(false);
    EventsList->setUniformRowHeights(true);
    EventsList->setAllColumnsShowFocus(true);
    EventsList->setAlternatingRowColors(true);
    EventsList->setTextElideMode(Qt::ElideRight);
    QHeaderView *header = EventsList->header();
    header->setSectionResizeMode(EventTable::TimeColumn, QHeaderView::ResizeToContents);
    header->setSectionResizeMode(EventTable::KindColumn, QHeaderView::ResizeToContents);
    header->setStretchLastSection(true);
    static_cast<QBoxLayout *>(m_sheet->layout())->addWidget(EventsList, 1);
}

void EventsPage::readRange(qint64 from, qint64 to)
{
    // Answers may come after a newer read was asked for. With reads 1 and 2 under way m_reads is
    // 2, so the answer to 1 is dropped and the rows of an abandoned range never replace the newer
    // ones.
    const int serial = ++m_reads;
    // Shared by the two functions below: the job fills it, the answer moves it into the table. The
    // kinds are taken while the job is made, on the page's thread, because a widget must not be
    // asked from another.
    auto events = std::make_shared<QVector<HistoryEvent>>();
    m_ask(
        this,
        [events, from, to, kinds = EventFilterKinds(EventsKind->currentIndex())](HistoryReads &reads) {
            *events = reads.ReadEvents(from, to, kinds);
        },
        [this, events, serial] {
            if (serial == m_reads)
                m_table.SetEvents(std::move(*events));
        });
}

void EventsPage::ShowTexts()
{
    m_selector->FitTexts();
    const QSignalBlocker quiet(EventsKind); // the same choice, in other words
    // The box is still empty on the constructor's call and gives -1, which becomes 0, every kind.
    // Without the blocker, clearing and refilling would change the index and ask for reads.
    const int choice = std::max(EventsKind->currentIndex(), 0);
    EventsKind->clear();
    EventsKind->addItems(EventFilterTexts());
    EventsKind->setCurrentIndex(choice);
    m_table.UpdateTexts();
}

void EventsPage::ExportCsv()
{
    // Takes the rows the table holds at the moment of writing, so a read still under way is not
    // waited for.
    ExportCsvFile(m_sheet->window(), Msg(Msgs::EventsExportCaption), QStringLiteral("tarmon-events"),
                  m_selector->From(), ChooseExportPath,
                  [this](QTextStream &out) { WriteEventsCsv(m_table.Events(), out); });
}
