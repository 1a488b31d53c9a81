#pragma once

#include "EventTimeline.h"
#include "HistoryReads.h"
#include "PlotRange.h"
#include "widgets/CsvExport.h"

#include <QObject>

class QComboBox;
class QDateTimeEdit;
class QToolButton;
class QTreeView;
class QWidget;
class RangeSelector;

// The Events page: the timeline of a range (the last 24 hours, 7 or 30 days, or the range of the
// two date-time edits), newest first, of every kind or of one, and "Export CSV...". Builds its
// controls into the page sheet it is given; reads through the history's reads it is given, away
// from the page's thread: the rows shown stay until the new read is done.
class EventsPage final : public QObject {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(EventsPage)
public:
    // owner: the window whose component list the translator walks. Nothing is read before the
    // sheet is first shown.
    EventsPage(QWidget *sheet, QObject *owner, HistoryAsk ask);

    // The range shown, and when it is read again.
    RangeSelector &Selector() const { return *m_selector; }
    const QVector<HistoryEvent> &Events() const { return m_table.Events(); } // the rows shown

    // Writes the rows shown to the file the user picks; an error box says why it could not.
    void ExportCsv();
    // A file dialog unless set.
    ExportPathChooser ChooseExportPath;

    // The composed texts (kind names, column titles) in the present language.
    void ShowTexts();

    QToolButton *EventsRange24h = nullptr, *EventsRange7d = nullptr, *EventsRange30d = nullptr, *EventsExport = nullptr;
    QDateTimeEdit *EventsFrom = nullptr, *EventsTo = nullptr;
    QComboBox *EventsKind = nullptr; // EventFilterTexts
    QTreeView *EventsList = nullptr;

private:
    void buildFilter(QObject *owner);
    void buildList();
    void readRange(qint64 from, qint64 to);

    QWidget *m_sheet;
    HistoryAsk m_ask;
    int m_reads = 0; // asked for: the answer of the last one only is shown
    RangeSelector *m_selector = nullptr;
    EventTable m_table;
};
