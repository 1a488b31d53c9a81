/*
 * Collects the history of a period into a report and writes that report as CSV and as JSON.
 * ReportCollector is fed samples and resyncs in time order, passes them to a quarter-hour and a
 * day binner, and notes the up-time before each resync and the last sample in showtime; Report
 * then derives the measures from the quarters and the verdict from the measures. Both writers take
 * their resync and bin fields from the same helpers, so the two outputs carry the same texts for
 * them.
 */
#include "LineReport.h"

#include "BinsCsv.h"
#include "linedata/FigureText.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace {

// Only the fields go through CsvFieldText; the section name is written as it is and must need no
// quoting.
void addLine(QByteArray &csv, const QString &section, const QStringList &fields)
{
    QStringList quoted{section};
    for (const QString &field : fields)
        quoted << CsvFieldText(field);
    csv += quoted.join(QLatin1Char(',')).toUtf8() + '\n';
}

template <typename T> QString number(const std::optional<T> &value)
{
    return value ? QString::number(*value) : QString();
}

// The order must match resyncColumns: the CSV prints that list as the header above these fields,
// and ReportJson pairs names and fields by index.
QStringList resyncFields(const ReportResync &r)
{
    const ResyncEvent &e = r.event;
    return {UtcTimeText(e.time),
            number(r.uptimeBefore),
            number(e.oldDsRateKbps),
            number(e.newDsRateKbps),
            number(e.oldUsRateKbps),
            number(e.newUsRateKbps),
            CsvDecibelText(e.dsMarginBeforeTenths),
            CsvDecibelText(e.dsMarginAfterTenths),
            CsvDecibelText(e.usMarginBeforeTenths),
            CsvDecibelText(e.usMarginAfterTenths)};
}

const QStringList resyncColumns{QStringLiteral("time"),
                                QStringLiteral("uptime_before_s"),
                                QStringLiteral("ds_rate_before_kbps"),
                                QStringLiteral("ds_rate_after_kbps"),
                                QStringLiteral("us_rate_before_kbps"),
                                QStringLiteral("us_rate_after_kbps"),
                                QStringLiteral("ds_margin_before_db"),
                                QStringLiteral("ds_margin_after_db"),
                                QStringLiteral("us_margin_before_db"),
                                QStringLiteral("us_margin_after_db")};

} // namespace

bool IsReportedEvent(EventKind kind)
{
    switch (kind) {
    case EventKind::PppDown:
    case EventKind::WanAddressChanged:
    case EventKind::ModemUnreachable:
    case EventKind::ModemReachable:
    case EventKind::AlarmRaised:
        return true;
    // A kind that is not named above stays out of the report, so a new EventKind has to be added
    // here to appear.
    default:
        return false;
    }
}

// Each binner rounds the period down to its own bin length: with a start at 06:00 UTC the quarters
// begin at 06:00 but the days at midnight. m_from and m_to keep the exact limits for the resyncs
// and the last sample.
ReportCollector::ReportCollector(qint64 from, qint64 to)
    : m_from(from), m_to(to), m_quarters(from, to, ErrorBin::QuarterSeconds), m_days(from, to, ErrorBin::DaySeconds)
{
}

void ReportCollector::Sample(const SampleRow &row)
{
    // Samples outside the period are passed on too: one from before it opens the interval that
    // lets the first bin be whole.
    m_quarters.Sample(row);
    m_days.Sample(row);
    // The last up-time known before a resync: a line in training has none.
    if (row.afterGap)
        m_uptime.reset();
    // A sample without an up-time leaves the earlier value in place, so samples taken while the
    // line retrains do not wipe what the resync needs. After a gap the old value is dropped, as it
    // may be long out of date.
    if (const std::optional<qint64> uptime = row.sample.LineUptimeSeconds())
        m_uptime = uptime;
    // Overwritten by each later match, so the last one in the period remains.
    if (row.sample.time >= m_from && row.sample.time < m_to && row.sample.showtime == true)
        m_lastInShowtime = row.sample;
}

void ReportCollector::Resync(const ResyncEvent &event)
{
    m_quarters.Resync(event);
    m_days.Resync(event);
    // m_uptime is the value from before the resync only if the event is delivered ahead of the
    // first sample with the new up-time. The list of syslog lines starts out empty.
    if (event.time >= m_from && event.time < m_to)
        m_resyncs.append({event, m_uptime, {}});
}

LineReport ReportCollector::Report(int utcOffsetSeconds) const
{
    LineReport report;
    report.from = m_from;
    report.to = m_to;
    // The bins come first because the measures are worked out from the quarters and the verdict
    // from the measures. Events, the training line and the syslog lines are not set here.
    report.quarters = m_quarters.Bins();
    report.days = m_days.Bins();
    report.measures = MeasuresOf(report.quarters, utcOffsetSeconds);
    report.verdict = VerdictOf(report.measures);
    report.resyncs = m_resyncs;
    report.lastSample = m_lastInShowtime;
    return report;
}

QByteArray ReportCsv(const LineReport &report)
{
    // Several tables share one file: a line that starts with "section" names the columns of the
    // rows below it, and the first field of those rows tells their kind. The number of fields
    // therefore differs from table to table, and a reader has to go by the first field.
    QByteArray csv;
    const Verdict &v = report.verdict;
    addLine(csv, QStringLiteral("section"), {QStringLiteral("level"), QStringLiteral("text")});
    addLine(csv, QStringLiteral("verdict"),
            {QString::fromLatin1(VerdictLevelName(v.level)), VerdictLevelText(v.level)});
    addLine(csv, QStringLiteral("section"), {QStringLiteral("rule"), QStringLiteral("text")});
    // rules and reasons are parallel lists: rules needs an entry for each reason, here and in
    // ReportJson.
    for (qsizetype i = 0; i < v.reasons.size(); ++i)
        addLine(csv, QStringLiteral("reason"), {v.rules[i], v.reasons[i]});
    // Advice shares the header of the reasons; it has no rule, so an empty field keeps its text in
    // the right column.
    for (const QString &advice : v.advice)
        addLine(csv, QStringLiteral("advice"), {QString(), advice});
    addLine(csv, QStringLiteral("section"), {QStringLiteral("from"), QStringLiteral("to"), QStringLiteral("resyncs")});
    addLine(csv, QStringLiteral("period"),
            {UtcTimeText(report.from), UtcTimeText(report.to), QString::number(report.resyncs.size())});
    addLine(csv, QStringLiteral("section"), resyncColumns);
    for (const ReportResync &r : report.resyncs)
        addLine(csv, QStringLiteral("resync"), resyncFields(r));
    addLine(csv, QStringLiteral("section"), {QStringLiteral("resync_time"), QStringLiteral("line")});
    // One row per syslog line, with the time of its resync repeated so that the rows can be
    // matched to the resync table.
    for (const ReportResync &r : report.resyncs)
        for (const QString &line : r.syslog)
            addLine(csv, QStringLiteral("syslog"), {UtcTimeText(r.event.time), line});
    addLine(csv, QStringLiteral("section"), {QStringLiteral("time"), QStringLiteral("event"), QStringLiteral("text")});
    for (const ReportEvent &e : report.events)
        addLine(csv, QStringLiteral("event"), {UtcTimeText(e.event.time), EventKindName(e.event.kind), e.event.text});
    addLine(csv, QStringLiteral("section"), BinsCsvColumns());
    for (const ErrorBin &bin : report.quarters)
        addLine(csv, QStringLiteral("bin"), BinCsvFields(bin));
    return csv;
}

// The CSV has to be finished first, since its name and checksum go in here. The checksum is
// inserted as text just as it is passed, so it must already be in printable form.
QByteArray ReportJson(const LineReport &report, const QString &csvName, const QByteArray &csvSha256)
{
    const Verdict &v = report.verdict;
    QJsonArray reasons, resyncs, events, bins;
    for (qsizetype i = 0; i < v.reasons.size(); ++i)
        reasons.append(QJsonObject{{QStringLiteral("rule"), v.rules[i]}, {QStringLiteral("text"), v.reasons[i]}});
    for (const ReportResync &r : report.resyncs) {
        QJsonObject resync;
        const QStringList fields = resyncFields(r);
        // An empty field becomes null, so a missing figure differs from an empty text. The other
        // figures stay strings, written just as in the CSV.
        for (qsizetype i = 0; i < resyncColumns.size(); ++i)
            resync.insert(resyncColumns[i], fields[i].isEmpty() ? QJsonValue() : QJsonValue(fields[i]));
        resync.insert(QStringLiteral("syslog"), QJsonArray::fromStringList(r.syslog));
        resyncs.append(resync);
    }
    for (const ReportEvent &e : report.events)
        events.append(QJsonObject{{QStringLiteral("time"), UtcTimeText(e.event.time)},
                                  {QStringLiteral("event"), EventKindName(e.event.kind)},
                                  {QStringLiteral("text"), e.event.text}});
    // A row of fields per bin under one list of columns: a year of objects would be ten times the CSV.
    for (const ErrorBin &bin : report.quarters) {
        // A field is found by its position in the "columns" list, so empty ones are kept as null
        // and not left out, which would shift the rest of the row.
        QJsonArray row;
        for (const QString &field : BinCsvFields(bin))
            row.append(field.isEmpty() ? QJsonValue() : QJsonValue(field));
        bins.append(row);
    }
    // "line" is null when the report has no training text. QJsonObject sorts its keys, so the
    // order written here is not the order in the output.
    const QJsonObject root{
        {QStringLiteral("from"), UtcTimeText(report.from)},
        {QStringLiteral("to"), UtcTimeText(report.to)},
        {QStringLiteral("verdict"),
         QJsonObject{{QStringLiteral("level"), QString::fromLatin1(VerdictLevelName(v.level))},
                     {QStringLiteral("text"), VerdictLevelText(v.level)},
                     {QStringLiteral("reasons"), reasons},
                     {QStringLiteral("advice"), QJsonArray::fromStringList(v.advice)}}},
        {QStringLiteral("line"),
         report.training ? QJsonValue(QJsonObject{{QStringLiteral("time"), UtcTimeText(report.training->time)},
                                                  {QStringLiteral("text"), report.training->text}})
                         : QJsonValue()},
        {QStringLiteral("coverage"), report.measures.coverage},
        {QStringLiteral("resync_count"), report.resyncs.size()},
        {QStringLiteral("resyncs"), resyncs},
        {QStringLiteral("events"), events},
        {QStringLiteral("quarter_hour_bins"),
         QJsonObject{{QStringLiteral("columns"), QJsonArray::fromStringList(BinsCsvColumns())},
                     {QStringLiteral("rows"), bins}}},
        {QStringLiteral("csv"),
         QJsonObject{{QStringLiteral("file"), csvName}, {QStringLiteral("sha256"), QString::fromLatin1(csvSha256)}}}};
    return QJsonDocument(root).toJson(QJsonDocument::Compact);
}
