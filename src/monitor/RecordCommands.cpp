/*
 * Runs the command-line jobs that read the stored history: error bins as CSV, and a report as CSV,
 * JSON and PDF. Both let OpenHistoryForCommand check the arguments and set the period, then have
 * VisitStored feed the samples to a collector, starting LeadSeconds early. The PDF code lives in a
 * separate module, reached through a table of functions; ReportApplication and ReportCommand share
 * one loaded instance. Messages of failure go to err, and the exit code tells the kind.
 */
#include "RecordCommands.h"

#include "CommandLine.h"
#include "base/OwnModule.h"
#include "history/EventTimeline.h"
#include "history/HistoryCsv.h"
#include "history/HistoryDatabase.h"
#include "i18n/Translator.h"
#include "record/BinsCsv.h"
#include "record/LineReport.h"
#include "record/ReportPaper.h"
#include "record/SyslogExcerpt.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QSaveFile>
#include <QTextStream>

namespace {

// The bins are filled from samples this long before the period, so that its first is whole.
constexpr qint64 LeadSeconds = 60 * 60;
// The modem's syslog lines this long before and after a resync go with it.
constexpr qint64 SyslogWindowSeconds = 60;

int fail(QTextStream &err, const QString &line, int code = 2)
{
    err << line << '\n';
    err.flush();
    return code;
}

// from..to (to included) cut to what is stored, refused when longer than MaxRecordDays.
bool storedPeriod(HistoryDatabase &db, qint64 &from, qint64 &to, QTextStream &err)
{
    // With 100..200 stored, a request for 150..900 becomes 150..200, while 300..900 is refused
    // because 300 > 200. Cutting comes before the length check, so a wide request over a short
    // history passes.
    const auto span = db.TimeSpan();
    if (!span || std::max(from, span->first) > std::min(to, span->second)) {
        fail(err, Msg(Msgs::RecordNoSamples));
        return false;
    }
    from = std::max(from, span->first);
    to = std::min(to, span->second);
    if (to - from > MaxRecordDays * 24 * 60 * 60) {
        fail(err, Msg(Msgs::RecordRangeTooLong).arg(MaxRecordDays));
        return false;
    }
    return true;
}

using ReportEntry = const ReportPdfFunctions *(*)();

const OwnModuleEntry<ReportEntry> &reportModule()
{
    // Loaded at the first call and kept for the life of the process; a failure is kept too, with
    // its error text.
    static const auto module = OwnModuleEntryOf<ReportEntry>("tarmon-report", ReportPdfEntry);
    return module;
}

QVector<ReportEvent> reportedEvents(HistoryDatabase &db, qint64 from, qint64 to)
{
    QList<EventKind> kinds;
    // Relies on the kinds being numbered from 0 without gaps; one placed after LastEventKind would
    // be left out of the report.
    for (int k = 0; k <= int(LastEventKind); ++k)
        if (IsReportedEvent(EventKind(k)))
            kinds << EventKind(k);
    QVector<ReportEvent> events;
    const QVector<HistoryEvent> stored = db.ReadEvents(from, to, kinds);
    for (auto e = stored.crbegin(); e != stored.crend(); ++e) // oldest first
        events.append({*e, EventKindText(e->kind)});
    return events;
}

QString withSuffix(const QString &pdfPath, const QString &suffix)
{
    // Only the last suffix is replaced: "a.b.pdf" with ".csv" gives "a.b.csv" in the same folder.
    const QFileInfo info(pdfPath);
    return info.dir().filePath(info.completeBaseName() + suffix);
}

bool save(const QString &path, const QByteArray &bytes, QString *error)
{
    // QSaveFile writes to a temporary file and puts it in place at commit, so a failed write
    // leaves an existing file as it was.
    QSaveFile file(path);
    if (file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size() && file.commit())
        return true;
    *error = file.errorString();
    return false;
}

// The period's day text: a day and its last second (the whole of --until's day).
QString dayText(qint64 time)
{
    return QDateTime::fromSecsSinceEpoch(time, Qt::UTC).date().toString(Qt::ISODate);
}

} // namespace

int BinsCsvCommand(const QString &databasePath, const QString &since, const QString &until, qint64 binSeconds,
                   QTextStream &out, QTextStream &err)
{
    HistoryDatabase db;
    qint64 from = 0, to = 0;
    if (const int code = OpenHistoryForCommand(databasePath, since, until, db, from, to, err))
        return code;
    if (!storedPeriod(db, from, to, err))
        return 2;
    ErrorBinner binner(from, to + binSeconds, binSeconds); // up to the end of the bin that holds to
    VisitStored(db, from - LeadSeconds, to, binner);
    WriteBinsCsv(binner.Bins(), out);
    out.flush();
    return 0;
}

int ReportCommand(const QString &databasePath, const QString &syslogFolder, const QString &since, const QString &until,
                  const QString &pdfPath, QTextStream &out, QTextStream &err)
{
    // Checked before the history is opened, so that a missing module ends the command before any
    // reading is done.
    const OwnModuleEntry<ReportEntry> &module = reportModule();
    if (!module.function)
        return fail(err, Msg(Msgs::ReportNoModule).arg(module.error), 1);
    HistoryDatabase db;
    qint64 from = 0, to = 0;
    // Without an end date the period runs to today, counted in UTC as dayText does.
    const QString last = until.isEmpty() ? dayText(QDateTime::currentSecsSinceEpoch()) : until;
    if (const int code = OpenHistoryForCommand(databasePath, since, last, db, from, to, err))
        return code;
    // Unlike the bins, the report keeps the period as asked and does not cut it to the stored
    // span, so the length is checked here.
    if (to - from > MaxRecordDays * 24 * 60 * 60)
        return fail(err, Msg(Msgs::RecordRangeTooLong).arg(MaxRecordDays));

    // The period includes its last second, hence the end one past it.
    ReportCollector collector(from, to + 1);
    VisitStored(db, from - LeadSeconds, to, collector);
    // The local offset at the end of the period serves for the whole report, even when the clocks
    // changed within it.
    const int utcOffset = QDateTime::fromSecsSinceEpoch(to).offsetFromUtc();
    LineReport report = collector.Report(utcOffset);
    report.events = reportedEvents(db, from, to);
    // Searches from time 0, because the training in force may be older than the period. Events
    // come newest first, so a limit of 1 gives the latest one up to the end.
    if (const QVector<HistoryEvent> trained = db.ReadEvents(0, to, {EventKind::LineTrained}, 1); !trained.isEmpty())
        report.training = trained.first();
    QVector<qint64> times;
    for (const ReportResync &r : report.resyncs)
        times << r.event.time;
    // Result i belongs to times[i] and so to resyncs[i]; the resyncs must not be reordered between
    // these loops.
    const QVector<QStringList> lines = SyslogLinesAround(syslogFolder, times, SyslogWindowSeconds);
    for (qsizetype i = 0; i < report.resyncs.size(); ++i)
        report.resyncs[i].syslog = lines[i];

    const QString pdf =
        pdfPath.isEmpty() ? QStringLiteral("tarmon-report-%1-%2.pdf").arg(dayText(from), dayText(to)) : pdfPath;
    const QString csvPath = withSuffix(pdf, QStringLiteral(".csv")),
                  jsonPath = withSuffix(pdf, QStringLiteral(".json"));
    // The hash covers exactly the bytes that are saved. The JSON and the PDF both carry it with
    // the CSV's name, so the CSV has to be final before either is made.
    const QByteArray csv = ReportCsv(report);
    const QByteArray hash = QCryptographicHash::hash(csv, QCryptographicHash::Sha256).toHex();
    const QString csvName = QFileInfo(csvPath).fileName();
    QString error;
    // The files are written one after the other; when a later one fails, the earlier ones remain.
    if (!save(csvPath, csv, &error))
        return fail(err, Msg(Msgs::ReportCannotWrite).arg(csvPath, error), 1);
    if (!save(jsonPath, ReportJson(report, csvName, hash), &error))
        return fail(err, Msg(Msgs::ReportCannotWrite).arg(jsonPath, error), 1);
    if (!module.function()->write(ReportPaperOf(report, csvName, hash, VersionLine()), pdf, &error))
        return fail(err, Msg(Msgs::ReportCannotWrite).arg(pdf, error), 1);
    out << Msg(Msgs::ReportWritten).arg(pdf, csvPath, jsonPath) << '\n';
    out.flush();
    return 0;
}

QCoreApplication *ReportApplication(int &argc, char **argv, QTextStream &err)
{
    const OwnModuleEntry<ReportEntry> &module = reportModule();
    if (!module.function) {
        fail(err, QStringLiteral("tarmon: ") + module.error);
        return nullptr;
    }
    // Qt keeps references to argc and argv, so both must outlive the returned application.
    return module.function()->application(argc, argv);
}
