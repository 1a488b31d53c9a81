#pragma once

#include "ErrorBins.h"
#include "LineVerdict.h"
#include "linedata/HistoryEvent.h"

#include <QByteArray>
#include <QStringList>
#include <QVector>

// A resync as the report lists it.
struct ReportResync {
    ResyncEvent event;
    std::optional<qint64> uptimeBefore; // seconds, the last known before it
    QStringList syslog;                 // the modem's lines from a minute around it
};

struct ReportEvent {
    HistoryEvent event;
    QString kindText; // the kind in the program's language
};

// What a report tells of a period: its figures; its texts in the program's language.
struct LineReport {
    qint64 from = 0, to = 0; // UTC seconds, to excluded
    Verdict verdict;
    RangeMeasures measures;
    QVector<ErrorBin> quarters, days;
    QVector<ReportResync> resyncs;
    QVector<ReportEvent> events;          // PPP drops, WAN address changes, unreachable, alarms; time order
    std::optional<LineSample> lastSample; // of the period, in showtime
    std::optional<HistoryEvent> training; // the line as last trained by the period's end
};

// The event kinds a report lists.
bool IsReportedEvent(EventKind kind);

// Gathers bins and resyncs of from..to (to excluded) from samples and resyncs in time order.
// Feed it from a little before from, so that the first bin is whole and the first resync has
// its up-time.
class ReportCollector final : public RangeVisitor {
public:
    ReportCollector(qint64 from, qint64 to);
    void Sample(const SampleRow &row) override;
    void Resync(const ResyncEvent &event) override;
    // The report of what was visited; the verdict placed in local hours by utcOffsetSeconds.
    LineReport Report(int utcOffsetSeconds) const;

private:
    qint64 m_from, m_to;
    ErrorBinner m_quarters, m_days;
    QVector<ReportResync> m_resyncs;
    std::optional<qint64> m_uptime; // the last known since a gap
    std::optional<LineSample> m_lastInShowtime;
};

// The report as CSV: every line starts with its section (verdict, reason, advice, period, resync,
// syslog, event, bin); each section starts with a line naming its columns ("section,...").
QByteArray ReportCsv(const LineReport &report);
// The report as JSON, with the SHA-256 (hex) of the CSV beside it, named csvName.
QByteArray ReportJson(const LineReport &report, const QString &csvName, const QByteArray &csvSha256);
