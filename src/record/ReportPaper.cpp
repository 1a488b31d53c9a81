/*
 * Turns a LineReport into the ReportPaper that is laid out as a PDF: figures and times become
 * finished texts, captions are looked up, and long lists are cut. ReportPaperOf fills the header,
 * verdict, hash and chart titles itself and lets addLineFacts and addTables append the rest to the
 * same paper. The bins and the resync times are passed on as numbers, for the charts to plot.
 */
#include "ReportPaper.h"

#include "LineReport.h"
#include "i18n/Translator.h"
#include "linedata/FigureText.h"

#include <QDateTime>

namespace {

QString utcText(qint64 time)
{
    // The text names no time zone; a caller that wants it shown adds it, as the generated line
    // does.
    return QDateTime::fromSecsSinceEpoch(time, Qt::UTC).toString(QStringLiteral("yyyy-MM-dd HH:mm"));
}

QString change(const std::optional<int> &before, const std::optional<int> &after, bool decibels)
{
    // A missing value is passed on as it is, so either side of the arrow can be the text for no
    // value.
    const auto text = [decibels](const std::optional<int> &value) {
        return decibels ? DecibelText(value) : FigureText(value);
    };
    return text(before) + QStringLiteral(" → ") + text(after);
}

int count(const LineReport &report, EventKind kind)
{
    return int(std::count_if(report.events.cbegin(), report.events.cend(),
                             [kind](const ReportEvent &e) { return e.event.kind == kind; }));
}

void addLineFacts(ReportPaper &paper, const LineReport &report)
{
    const std::optional<LineSample> &last = report.lastSample;
    // Both texts go in with one arg call, so a percent sign followed by a digit in the event's
    // text is not taken for a placeholder.
    if (report.training)
        paper.lineFacts << Msg(Msgs::ReportLineTrained).arg(report.training->text, utcText(report.training->time));
    else
        paper.lineFacts << Msg(Msgs::ReportLineNotStored).arg(last ? utcText(last->time) : Msg(Msgs::ReportNone));
    // Without a sample in showtime there are no rates to state, and the line is left out.
    if (last)
        paper.lineFacts << Msg(Msgs::ReportLastRates)
                               .arg(FigureText(last->dsRateKbps), FigureText(last->usRateKbps),
                                    FigureText(last->dsAttainableKbps));
    // These count the whole lists, not the rows that fit the tables. Coverage is rounded to whole
    // percent: 0.987 gives 99.
    paper.summary << Msg(Msgs::ReportResyncCount).arg(report.resyncs.size())
                  << Msg(Msgs::ReportPppDrops).arg(count(report, EventKind::PppDown))
                  << Msg(Msgs::ReportWanChanges).arg(count(report, EventKind::WanAddressChanged))
                  << Msg(Msgs::ReportUnreachable).arg(count(report, EventKind::ModemUnreachable))
                  << Msg(Msgs::ReportAlarms).arg(count(report, EventKind::AlarmRaised))
                  << Msg(Msgs::ReportCoverage).arg(qRound(report.measures.coverage * 100));
}

void addTables(ReportPaper &paper, const LineReport &report)
{
    paper.resyncsCaption = Msg(Msgs::ReportResyncs);
    paper.syslogCaption = Msg(Msgs::ReportSyslog);
    paper.resyncColumns = {Msg(Msgs::ReportResyncTime), Msg(Msgs::ReportUptimeBefore), Msg(Msgs::ReportRates),
                           Msg(Msgs::ReportMargins)};
    // With 1500 resyncs, 1000 get a row and the note below says 500 more.
    for (const ReportResync &r : report.resyncs.mid(0, MaxTableRows)) {
        const ResyncEvent &e = r.event;
        paper.resyncRows << QStringList{
            utcText(e.time), r.uptimeBefore ? DurationText(*r.uptimeBefore) : FigureText(std::nullopt),
            change(e.oldDsRateKbps, e.newDsRateKbps, false) + QStringLiteral(" / ") +
                change(e.oldUsRateKbps, e.newUsRateKbps, false),
            change(e.dsMarginBeforeTenths, e.dsMarginAfterTenths, true) + QStringLiteral(" / ") +
                change(e.usMarginBeforeTenths, e.usMarginAfterTenths, true)};
        // Appended even when empty: entry i must belong to row i, as the two lists are matched by
        // index.
        paper.resyncSyslog << r.syslog;
    }
    // Cut like the table, so the charts mark just the resyncs that have a row.
    for (const ReportResync &r : report.resyncs.mid(0, MaxTableRows))
        paper.resyncTimes << r.event.time;
    // A row of a single cell, which the layout spreads over the full width. It has no entry in
    // resyncSyslog, so resyncRows can be one longer than that list.
    if (report.resyncs.size() > MaxTableRows)
        paper.resyncRows << QStringList{Msg(Msgs::ReportMoreRows).arg(report.resyncs.size() - MaxTableRows)};
    paper.eventsCaption = Msg(Msgs::ReportEvents);
    paper.eventColumns = {Msg(Msgs::ReportResyncTime), Msg(Msgs::ReportEventKind), Msg(Msgs::ReportEventText)};
    for (const ReportEvent &e : report.events.mid(0, MaxTableRows))
        paper.eventRows << QStringList{utcText(e.event.time), e.kindText, e.event.text};
    if (report.events.size() > MaxTableRows)
        paper.eventRows << QStringList{Msg(Msgs::ReportMoreRows).arg(report.events.size() - MaxTableRows)};
}

} // namespace

ReportPaper ReportPaperOf(const LineReport &report, const QString &csvName, const QByteArray &hash,
                          const QString &program)
{
    ReportPaper paper;
    paper.title = Msg(Msgs::ReportTitle);
    paper.period = Msg(Msgs::ReportPeriod).arg(utcText(report.from), utcText(report.to));
    // The time is the moment of this call, so two papers of the same report can differ here.
    paper.generated =
        Msg(Msgs::ReportGenerated).arg(utcText(QDateTime::currentSecsSinceEpoch()) + QStringLiteral(" UTC"), program);
    paper.verdictCaption = Msg(Msgs::ReportVerdict);
    paper.verdict = VerdictLevelText(report.verdict.level);
    paper.reasonsCaption = Msg(Msgs::ReportReasons);
    paper.reasons = report.verdict.reasons;
    paper.adviceCaption = Msg(Msgs::ReportAdvice);
    paper.advice = report.verdict.advice;
    paper.lineCaption = Msg(Msgs::ReportLine);
    addLineFacts(paper, report);
    // The caption carries the CSV's name, so that a reader knows which file to check the hash
    // against.
    paper.hashCaption = Msg(Msgs::ReportHash).arg(csvName);
    paper.hash = QString::fromLatin1(hash);
    paper.chartsCaption = Msg(Msgs::ReportCharts);
    paper.chartNote = Msg(Msgs::ReportChartNote);
    // The layout takes these by index, so the order must stay: margin, attenuation, rate, errors,
    // bins.
    paper.chartTitles = {Msg(Msgs::ReportChartMargin), Msg(Msgs::ReportChartAttenuation), Msg(Msgs::ReportChartRate),
                         Msg(Msgs::ReportChartErrors), Msg(Msgs::ReportChartBins)};
    addTables(paper, report);
    paper.none = Msg(Msgs::ReportNone);
    paper.pageText = Msg(Msgs::ReportPage);
    paper.from = report.from;
    paper.to = report.to;
    // Needed besides the texts, since the charts and the bin grid are drawn from the bins.
    paper.quarters = report.quarters;
    return paper;
}
