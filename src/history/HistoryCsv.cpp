#include "HistoryCsv.h"

#include "HistoryDatabase.h"
#include "i18n/Translator.h"
#include "linedata/FigureText.h"

#include <QDateTime>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTextStream>
#include <limits>

namespace {

// The fixed columns first (scripts read them by name), then the others.
const QString header = QStringLiteral(
    "time,event,ds_rate_kbps,us_rate_kbps,ds_margin_db,us_margin_db,ds_attenuation_db,us_attenuation_db,"
    "ds_crc,us_crc,ds_fec,us_fec,ds_hec,us_hec,line_uptime_s,"
    "ds_ncd,us_ncd,ds_lcd,us_lcd,los,sef,old_ds_rate_kbps,old_us_rate_kbps,old_ds_margin_db,old_us_margin_db,"
    "errored_s,severely_errored_s,ds_attainable_kbps,us_attainable_kbps,showtime,ds_tx_power_dbm,us_tx_power_dbm");

// A range is read in pieces of this length, each in a snapshot of its own: no read holds the file
// for the whole export.
constexpr qint64 ChunkSeconds = 7 * 24 * 60 * 60;

template <typename T> QString number(const std::optional<T> &value)
{
    return value ? QString::number(*value) : QString();
}

// A counter's interval delta of both paths added; empty when neither path has one.
QString pathSum(const SampleRow &row, int interleaved, int fast)
{
    const std::optional<qint64> &a = row.deltas[interleaved];
    const std::optional<qint64> &b = row.deltas[fast];
    return a || b ? QString::number(a.value_or(0) + b.value_or(0)) : QString();
}

void writeSample(const SampleRow &row, QTextStream &out)
{
    const LineSample &s = row.sample;
    using E = SampleRow::Error;
    const QStringList fields{UtcTimeText(s.time),
                             QString(),
                             number(s.dsRateKbps),
                             number(s.usRateKbps),
                             CsvDecibelText(s.dsMarginTenths),
                             CsvDecibelText(s.usMarginTenths),
                             CsvDecibelText(s.dsAttenuationTenths),
                             CsvDecibelText(s.usAttenuationTenths),
                             number(row.ErrorDelta(true, E::Crc)),
                             number(row.ErrorDelta(false, E::Crc)),
                             number(row.ErrorDelta(true, E::Fec)),
                             number(row.ErrorDelta(false, E::Fec)),
                             number(row.ErrorDelta(true, E::Hec)),
                             number(row.ErrorDelta(false, E::Hec)),
                             number(s.LineUptimeSeconds()),
                             pathSum(row, LineSample::DsNcdInterleaved, LineSample::DsNcdFast),
                             pathSum(row, LineSample::UsNcdInterleaved, LineSample::UsNcdFast),
                             pathSum(row, LineSample::DsLcdInterleaved, LineSample::DsLcdFast),
                             pathSum(row, LineSample::UsLcdInterleaved, LineSample::UsLcdFast),
                             number(row.deltas[LineSample::Los]),
                             number(row.deltas[LineSample::Sef]),
                             QString(),
                             QString(),
                             QString(),
                             QString(),
                             number(row.deltas[LineSample::ErroredSeconds]),
                             number(row.deltas[LineSample::SeverelyErroredSeconds]),
                             number(s.dsAttainableKbps),
                             number(s.usAttainableKbps),
                             s.showtime ? QString::number(int(*s.showtime)) : QString(),
                             number(s.dsTransmitPowerDbm),
                             number(s.usTransmitPowerDbm)};
    out << fields.join(QLatin1Char(',')) << '\n';
}

// A resync row holds what the line trained to: the new rates and the margins after in the
// sample columns, the old rates and the margins before in the last four; the attenuation,
// error and up-time columns stay empty (the sample of the same time carries them).
void writeResync(const ResyncEvent &event, QTextStream &out)
{
    constexpr int emptyColumns = 15; // attenuations, the interval's errors, up-time, NCD, LCD, LOS, SEF
    const QStringList fields =
        QStringList{UtcTimeText(event.time),
                    QStringLiteral("resync"),
                    number(event.newDsRateKbps),
                    number(event.newUsRateKbps),
                    CsvDecibelText(event.dsMarginAfterTenths),
                    CsvDecibelText(event.usMarginAfterTenths)} +
        QStringList(emptyColumns) +
        QStringList{number(event.oldDsRateKbps), number(event.oldUsRateKbps),
                    CsvDecibelText(event.dsMarginBeforeTenths), CsvDecibelText(event.usMarginBeforeTenths)} +
        QStringList(7); // the figures of the sample of the same time
    out << fields.join(QLatin1Char(',')) << '\n';
}

// YYYY-MM-DD or YYYY-MM-DDTHH:MM (a trailing Z allowed), UTC: the first second it names, or
// with endOfIt the last (the end of that day, or of that minute).
std::optional<qint64> parseTime(const QString &text, bool endOfIt)
{
    static const QRegularExpression pattern(QStringLiteral("^(\\d{4})-(\\d{2})-(\\d{2})(?:T(\\d{2}):(\\d{2}))?Z?$"));
    const QRegularExpressionMatch match = pattern.match(text.trimmed());
    if (!match.hasMatch())
        return std::nullopt;
    const QDate date(match.captured(1).toInt(), match.captured(2).toInt(), match.captured(3).toInt());
    const bool withTime = !match.captured(4).isEmpty();
    const QTime time = withTime ? QTime(match.captured(4).toInt(), match.captured(5).toInt()) : QTime(0, 0);
    if (!date.isValid() || !time.isValid())
        return std::nullopt;
    const qint64 start = QDateTime(date, time, Qt::UTC).toSecsSinceEpoch();
    return endOfIt ? start + (withTime ? 60 : 24 * 60 * 60) - 1 : start;
}

} // namespace

void WriteHistoryCsvHeader(QTextStream &out)
{
    out << header << '\n';
}

void HistoryCsvWriter::Sample(const SampleRow &row)
{
    writeSample(row, m_out);
}

void HistoryCsvWriter::Resync(const ResyncEvent &event)
{
    writeResync(event, m_out);
}

void WriteHistoryCsvRows(const HistoryRange &range, QTextStream &out)
{
    HistoryCsvWriter writer(out);
    VisitRange(range, writer);
}

void WriteHistoryCsv(const HistoryRange &range, QTextStream &out)
{
    out.setEncoding(QStringConverter::Utf8);
    WriteHistoryCsvHeader(out);
    WriteHistoryCsvRows(range, out);
}

void WriteEventsCsv(const QVector<HistoryEvent> &events, QTextStream &out)
{
    out.setEncoding(QStringConverter::Utf8);
    out << "time,event,text\n";
    for (const HistoryEvent &event : events)
        out << UtcTimeText(event.time) << ',' << EventKindName(event.kind) << ',' << CsvFieldText(event.text) << '\n';
}

int OpenHistoryForCommand(const QString &databasePath, const QString &since, const QString &until, HistoryDatabase &db,
                          qint64 &from, qint64 &to, QTextStream &err)
{
    const auto fail = [&err](const QString &line) {
        err << line << '\n';
        err.flush();
        return 2;
    };
    std::optional<qint64> first = std::numeric_limits<qint64>::min(), last = std::numeric_limits<qint64>::max();
    if (!since.isEmpty() && !(first = parseTime(since, false)))
        return fail(Msg(Msgs::HistoryCsvBadDate).arg(since));
    if (!until.isEmpty() && !(last = parseTime(until, true)))
        return fail(Msg(Msgs::HistoryCsvBadDate).arg(until));
    if (*first > *last)
        return fail(Msg(Msgs::HistoryCsvReversed));
    if (!QFileInfo(databasePath).isFile())
        return fail(Msg(Msgs::HistoryCsvNoFile).arg(databasePath));
    if (!db.OpenForReading(databasePath))
        return fail(Msg(Msgs::HistoryCsvUnreadable).arg(databasePath, db.ErrorText()));
    from = *first;
    to = *last;
    return 0;
}

void VisitStored(HistoryDatabase &db, qint64 from, qint64 to, RangeVisitor &visitor)
{
    const auto span = db.TimeSpan();
    if (!span)
        return;
    // Consecutive pieces: each one's first deltas come from the sample before it.
    for (qint64 start = std::max(from, span->first), end = std::min(to, span->second); start <= end;) {
        const qint64 last = std::min(end, start + ChunkSeconds - 1);
        db.Visit(start, last, visitor);
        start = last + 1;
    }
}

int HistoryCsvCommand(const QString &databasePath, const QString &since, const QString &until, QTextStream &out,
                      QTextStream &err)
{
    HistoryDatabase db;
    qint64 from = 0, to = 0;
    if (const int code = OpenHistoryForCommand(databasePath, since, until, db, from, to, err))
        return code;
    out.setEncoding(QStringConverter::Utf8);
    WriteHistoryCsvHeader(out);
    HistoryCsvWriter writer(out);
    VisitStored(db, from, to, writer);
    out.flush();
    return 0;
}
