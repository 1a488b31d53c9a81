#include "HistoryCsv.h"

#include "HistoryDatabase.h"
#include "i18n/Translator.h"
#include "linedata/FigureText.h"

#include <QDateTime>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTextStream>
#include <charconv>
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

// A row's fields straight into bytes, the row in one piece: a year of rows is millions of
// fields. A row holds at most 32 fields of at most 21 characters.
class CsvLine {
public:
    explicit CsvLine(QByteArray &out) : m_out(out) {}

    template <typename T> void Number(const std::optional<T> &value)
    {
        separate();
        if (value)
            digits(qint64(*value));
    }
    // Tenths of a decibel with '.' as the separator, whatever the locale: 65 -> 6.5, -5 -> -0.5.
    void Decibels(const std::optional<int> &tenths)
    {
        separate();
        if (!tenths)
            return;
        const qint64 value = *tenths, whole = value < 0 ? -value : value;
        if (value < 0)
            *m_at++ = '-';
        digits(whole / 10);
        *m_at++ = '.';
        *m_at++ = char('0' + whole % 10);
    }
    // The UTC time as Qt's ISO text (2026-03-14T15:09:00Z); the years 1970 to 9999 without it.
    void Time(qint64 time)
    {
        separate();
        constexpr qint64 day = 24 * 60 * 60;
        if (time < 0 || time > HistoryDatabase::LatestTime) {
            const QByteArray text = UtcTimeText(time).toLatin1().left(MaxField);
            m_at = std::copy(text.begin(), text.end(), m_at);
            return;
        }
        // Days to the civil date (proleptic Gregorian), eras of 400 years from 0000-03-01.
        const qint64 days = time / day + 719468, seconds = time % day;
        const qint64 era = days / 146097, dayOfEra = days - era * 146097;
        const qint64 yearOfEra = (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
        const qint64 dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
        const qint64 monthIndex = (5 * dayOfYear + 2) / 153;
        const qint64 dayOfMonth = dayOfYear - (153 * monthIndex + 2) / 5 + 1;
        const qint64 month = monthIndex < 10 ? monthIndex + 3 : monthIndex - 9;
        const qint64 year = yearOfEra + era * 400 + (month <= 2 ? 1 : 0);
        two(year / 100);
        two(year % 100);
        *m_at++ = '-';
        two(month);
        *m_at++ = '-';
        two(dayOfMonth);
        *m_at++ = 'T';
        two(seconds / 3600);
        *m_at++ = ':';
        two(seconds / 60 % 60);
        *m_at++ = ':';
        two(seconds % 60);
        *m_at++ = 'Z';
    }
    void Empty(int count = 1)
    {
        for (int n = 0; n < count; ++n)
            separate();
    }
    void Text(const char *text)
    {
        separate();
        for (; *text; ++text)
            *m_at++ = *text;
    }
    void End()
    {
        *m_at++ = '\n';
        m_out.append(m_text.data(), m_at - m_text.data());
    }

private:
    static constexpr int MaxFields = 32, MaxField = 21;

    void separate()
    {
        if (std::exchange(m_first, false))
            return;
        *m_at++ = ',';
    }
    void digits(qint64 value) { m_at = std::to_chars(m_at, m_at + MaxField, value).ptr; }
    void two(qint64 value)
    {
        *m_at++ = char('0' + value / 10);
        *m_at++ = char('0' + value % 10);
    }

    QByteArray &m_out;
    std::array<char, MaxFields *(MaxField + 1) + 1> m_text;
    char *m_at = m_text.data();
    bool m_first = true;
};

// A counter's interval delta of both paths added; empty when neither path has one.
std::optional<qint64> pathSum(const SampleRow &row, int interleaved, int fast)
{
    const std::optional<qint64> &a = row.deltas[interleaved];
    const std::optional<qint64> &b = row.deltas[fast];
    return a || b ? std::optional<qint64>(a.value_or(0) + b.value_or(0)) : std::nullopt;
}

void writeSample(const SampleRow &row, QByteArray &out)
{
    const LineSample &s = row.sample;
    using E = SampleRow::Error;
    CsvLine line(out);
    line.Time(s.time);
    line.Empty();
    line.Number(s.dsRateKbps);
    line.Number(s.usRateKbps);
    line.Decibels(s.dsMarginTenths);
    line.Decibels(s.usMarginTenths);
    line.Decibels(s.dsAttenuationTenths);
    line.Decibels(s.usAttenuationTenths);
    for (const E error : {E::Crc, E::Fec, E::Hec}) {
        line.Number(row.ErrorDelta(true, error));
        line.Number(row.ErrorDelta(false, error));
    }
    line.Number(s.LineUptimeSeconds());
    line.Number(pathSum(row, LineSample::DsNcdInterleaved, LineSample::DsNcdFast));
    line.Number(pathSum(row, LineSample::UsNcdInterleaved, LineSample::UsNcdFast));
    line.Number(pathSum(row, LineSample::DsLcdInterleaved, LineSample::DsLcdFast));
    line.Number(pathSum(row, LineSample::UsLcdInterleaved, LineSample::UsLcdFast));
    line.Number(row.deltas[LineSample::Los]);
    line.Number(row.deltas[LineSample::Sef]);
    line.Empty(4); // the old rates and margins of a resync row
    line.Number(row.deltas[LineSample::ErroredSeconds]);
    line.Number(row.deltas[LineSample::SeverelyErroredSeconds]);
    line.Number(s.dsAttainableKbps);
    line.Number(s.usAttainableKbps);
    line.Number(s.showtime ? std::optional<int>(int(*s.showtime)) : std::nullopt);
    line.Number(s.dsTransmitPowerDbm);
    line.Number(s.usTransmitPowerDbm);
    line.End();
}

// A resync row holds what the line trained to: the new rates and the margins after in the
// sample columns, the old rates and the margins before in the last four; the attenuation,
// error and up-time columns stay empty (the sample of the same time carries them).
void writeResync(const ResyncEvent &event, QByteArray &out)
{
    CsvLine line(out);
    line.Time(event.time);
    line.Text("resync");
    line.Number(event.newDsRateKbps);
    line.Number(event.newUsRateKbps);
    line.Decibels(event.dsMarginAfterTenths);
    line.Decibels(event.usMarginAfterTenths);
    line.Empty(15); // attenuations, the interval's errors, up-time, NCD, LCD, LOS, SEF
    line.Number(event.oldDsRateKbps);
    line.Number(event.oldUsRateKbps);
    line.Decibels(event.dsMarginBeforeTenths);
    line.Decibels(event.usMarginBeforeTenths);
    line.Empty(7); // the figures of the sample of the same time
    line.End();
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

HistoryCsvWriter::~HistoryCsvWriter()
{
    Flush();
}

void HistoryCsvWriter::Sample(const SampleRow &row)
{
    writeSample(row, m_rows);
    if (m_rows.size() >= BufferBytes)
        Flush();
}

void HistoryCsvWriter::Resync(const ResyncEvent &event)
{
    writeResync(event, m_rows);
}

void HistoryCsvWriter::Flush()
{
    if (m_rows.isEmpty())
        return;
    // The rows are ASCII: the same bytes in UTF-8.
    if (QIODevice *device = m_out.device()) {
        m_out.flush();
        device->write(m_rows);
    } else {
        m_out << QLatin1StringView(m_rows);
    }
    m_rows.clear();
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
    db.MapForLongRead();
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
    writer.Flush();
    out.flush();
    return 0;
}
