#pragma once

#include "EventTimeline.h"
#include "HistoryReads.h"
#include "PlotRange.h"
#include "RangeSummary.h"
#include "linedata/HistoryRows.h"
#include "widgets/AxisZoom.h"
#include "widgets/CsvExport.h"

#include <QObject>
#include <array>
#include <functional>
#include <memory>

class HistoryChart;
class QComboBox;
class QDateTimeEdit;
class QLabel;
class QToolButton;
class QWidget;
class RangeSelector;

// The History page: a range selector (the last 6 or 24 hours, 7 or 30 days, or the range of the
// two date-time edits), the plots of the range with its alarms marked, its summary, and "Export
// CSV...". The plots scroll where the page is too low for them; they show all of the range or a
// zoomed part of it (the summary is of what they show), all plots or one. Builds its controls
// into the page sheet it is given; reads the range through the history's reads it is given, away
// from the page's thread: it shows what it read last until the new read is done. A range that
// reaches past the samples read reads only the samples after them.
class HistoryPage final : public QObject {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(HistoryPage)
public:
    // A range is read in pieces of this length: other reads and the writes go on between them.
    static constexpr qint64 PieceSeconds = 7 * 24 * 60 * 60;

    // A note of from..to (UTC seconds, both included), fed in the same pass as the plots (on the
    // history's thread; its text is taken on the page's).
    using NoteMaker = std::function<std::unique_ptr<RangeNote>(qint64 from, qint64 to)>;

    // owner: the window whose component list the translator walks; ask: the samples, resyncs
    // and the alarm raises and clears for the plots' markers; makeNote: the line under the
    // summary (none when unset). Nothing is read before the sheet is first shown.
    HistoryPage(QWidget *sheet, QObject *owner, HistoryAsk ask, NoteMaker makeNote = {});
    ~HistoryPage() override;

    // The range shown, and when it is read again.
    RangeSelector &Selector() const { return *m_selector; }
    const RangeSummary &Summary() const { return m_summary; }

    // Writes the range shown to the file the user picks, away from the page's thread and in
    // pieces; an error box says why it could not.
    void ExportCsv();
    // A file dialog unless set.
    ExportPathChooser ChooseExportPath;

    // The composed texts (summary, plot titles) in the present language.
    void ShowTexts();

    // The part of the range the plots show.
    const AxisZoom &Zoom() const { return m_zoom; }

    HistoryChart *Chart = nullptr;
    QToolButton *HistoryRange6h = nullptr, *HistoryRange24h = nullptr, *HistoryRange7d = nullptr,
                *HistoryRange30d = nullptr, *HistoryExport = nullptr, *HistoryReport = nullptr;
    QDateTimeEdit *HistoryFrom = nullptr, *HistoryTo = nullptr;
    QComboBox *HistoryPlots = nullptr;        // all plots, or one of them alone
    QToolButton *HistoryWholeRange = nullptr; // back from a zoom
    // Resyncs, longest sync, minimum DS margin, CRC per hour, coverage.
    std::array<QLabel *, 5> SummaryLabels{};
    QLabel *HistoryVerdict = nullptr; // the note of the range

signals:
    // "Report...": the report of the range shown (UTC seconds, both included).
    void ReportRequested(qint64 from, qint64 to);

private:
    void buildSelector(QObject *owner);
    void buildPlotChoice(QObject *owner);
    void buildPlots();
    void buildSummary();
    void rangeDue(qint64 from, qint64 to);
    void showZoomed(bool changed);
    struct Read;
    struct Export;
    void readRange(qint64 from, qint64 to);
    void readPiece(std::shared_ptr<Read> read);
    void exportPiece(std::shared_ptr<Export> file);
    void show(const Read &read);

    QWidget *m_sheet;
    HistoryAsk m_ask;
    NoteMaker m_makeNote;
    QString m_note;
    std::shared_ptr<Read> m_shown;                  // the last read done: its rows are appended to
    std::shared_ptr<Read> m_reading;                // under way
    std::optional<std::pair<qint64, qint64>> m_due; // asked for while a read was under way
    RangeSelector *m_selector = nullptr;
    RangeSummary m_summary;
    AxisZoom m_zoom;
};
