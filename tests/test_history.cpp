/*
 * Checks the line's history on its way from a sample to the stored row, the event list and the CSV
 * export. Most cases build samples with lineAt and grown, give them to a LineSampler that feeds a
 * HistoryRecorder, and then compare the recorder's signals, what it reads back, the CSV text and
 * the file as seen over a separate SQLite connection. The cases share one fake clock, so those
 * that move it set it back at their end. The SQLite connections opened in a case must be gone when
 * it ends, or cleanup fails it.
 */
#include "history/HistoryCsv.h"
#include "history/HistoryRecorder.h"
#include "history/SampleCoding.h"
#include "i18n/Translator.h"
#include "linedata/FigureText.h"
#include "linedata/LineIntervals.h"
#include "support/FakeClock.h"
#include "support/FedRecorder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTextStream>
#include <QtTest>
#include <csignal>
#include <sys/resource.h>

// Lets the data table of intervalRules carry whole samples as columns.
Q_DECLARE_METATYPE(LineSample)

namespace {

// A fixed moment in UTC, 2026-12-15T16:20:00Z. The expected CSV rows and the minutes in the range
// cases spell it out, so they change together with it.
const qint64 T0 = QDateTime(QDate(2026, 12, 15), QTime(16, 20), Qt::UTC).toSecsSinceEpoch();

// A line in sync at 8000/1024 kbit/s, up for 1700 s, with a few errors so far.
LineSample lineAt(qint64 time)
{
    // Margins and attenuations are in tenths of a dB, so 65 is 6.5 dB. The 1700 s come from the
    // superframes: 100000 of 17 ms each.
    LineSample s;
    s.time = time;
    s.dsRateKbps = 8000;
    s.usRateKbps = 1024;
    s.dsMarginTenths = 65;
    s.usMarginTenths = 120;
    s.dsAttenuationTenths = 205;
    s.usAttenuationTenths = 110;
    s.dsSuperframes = 100000;
    s.usSuperframes = 100000;
    // A counter at 0 is a known figure and an empty one is not. Starting from 0 makes the deltas
    // of the next sample known as well.
    for (auto &counter : s.counters)
        counter = 0;
    s.counters[LineSample::DsCrcInterleaved] = 10;
    s.counters[LineSample::DsFecInterleaved] = 100;
    s.counters[LineSample::UsCrcInterleaved] = 2;
    s.counters[LineSample::UsFecInterleaved] = 20;
    return s;
}

// The next minute's sample of a steady line.
LineSample grown(const LineSample &before, qint64 seconds = 60)
{
    LineSample s = before;
    // A minute adds 60 * 1000 / 17 = 3529 superframes, rounded down. The error counters rise by
    // the same steps however long the interval is. The superframes and the three counters raised
    // here must be present in the sample before, as they are used without a check.
    s.time += seconds;
    *s.dsSuperframes += seconds * 1000 / 17;
    *s.usSuperframes += seconds * 1000 / 17;
    *s.counters[LineSample::DsCrcInterleaved] += 5;
    *s.counters[LineSample::DsFecInterleaved] += 30;
    *s.counters[LineSample::UsFecInterleaved] += 1;
    return s;
}

// Stores count samples a minute apart from T0 in one transaction; next is the sample after them.
bool storeMinuteSamples(const QString &path, int count, LineSample &next)
{
    next = lineAt(T0);
    HistoryDatabase db;
    // Writes through the database class itself, without a recorder or sampler, as thousands of
    // samples in a single transaction are much quicker than one commit each.
    if (db.OpenForWriting(path, false) != HistoryDatabase::Opened::Ok || !db.Begin())
        return false;
    // The first sample is marked as following a gap, for there is nothing before it. The step to
    // the next sample also runs after the last insert, so a caller finds the last stored time at
    // next.time - 60.
    for (int n = 0; n < count; ++n, next = grown(next))
        if (!db.InsertSample(next, n == 0))
            return false;
    return db.Commit();
}

// The piece after the last newline is dropped, so the size of the list is the header plus the
// rows.
QStringList csvLines(const HistoryRange &range)
{
    QString text;
    QTextStream out(&text);
    WriteHistoryCsv(range, out);
    out.flush();
    return text.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

// The fields of a CSV row by the header's names.
QHash<QString, QString> fieldsOf(const QString &header, const QString &row)
{
    // Cuts at each comma, so it fits only rows without quoted text, which the samples and resyncs
    // are.
    const QStringList names = header.split(QLatin1Char(','));
    const QStringList values = row.split(QLatin1Char(','));
    QHash<QString, QString> fields;
    // A row that is too short gets a marker in place of an empty text. Otherwise a missing column
    // would pass for one that is there and empty, which many rows expect.
    for (qsizetype n = 0; n < names.size(); ++n)
        fields[names[n]] = n < values.size() ? values[n] : QStringLiteral("<missing>");
    return fields;
}

// Every "name=value" of expected is the row's.
void compareFields(const QString &header, const QString &row, const QString &expected)
{
    const QHash<QString, QString> fields = fieldsOf(header, row);
    // The same number of commas in both lines rules out a row whose values have slipped by a
    // column.
    QCOMPARE(row.count(QLatin1Char(',')), header.count(QLatin1Char(',')));
    for (const QString &pair : expected.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        const QString name = pair.section(QLatin1Char('='), 0, 0);
        // Looked up first because reading an unknown name from the hash gives an empty text, so a
        // misspelled "name=" would otherwise count as met.
        QVERIFY2(fields.contains(name), qPrintable(name));
        // Nothing after the equals sign is an expectation too: the field must be empty.
        QVERIFY2(fields[name] == pair.section(QLatin1Char('='), 1),
                 qPrintable(QStringLiteral("%1 is '%2' in %3").arg(pair, fields[name], row)));
    }
}

// Looks into the file past the recorder. Returns the number of rows, which is 0 for a statement
// that gives none, such as an INSERT, and -1 if the file does not open or the statement fails.
// result gets the first column of the first row and stays untouched without one.
int sqlite(const QString &path, const QString &sql, QVariant *result = nullptr)
{
    int rows = -1;
    {
        // The inner block ends the query and the connection object before removeDatabase is
        // called, as Qt requires; a connection still in use would be reported and its queries
        // would stop working.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("test-peek"));
        db.setDatabaseName(path);
        if (db.open()) {
            QSqlQuery query(db);
            if (query.exec(sql)) {
                rows = 0;
                while (query.next()) {
                    if (rows == 0 && result)
                        *result = query.value(0);
                    ++rows;
                }
            }
        }
    }
    QSqlDatabase::removeDatabase(QStringLiteral("test-peek"));
    return rows;
}

// What a visit hands out, a line each: seconds after T0, the gap, the DS CRC delta, the DS margin.
class VisitLog final : public RangeVisitor {
public:
    QStringList lines;
    void Sample(const SampleRow &row) override
    {
        // A missing figure is logged as a dash, so it cannot be taken for a counted 0.
        const auto text = [](const auto &value) { return value ? QString::number(*value) : QStringLiteral("-"); };
        lines << QStringLiteral("sample %1 gap=%2 crc=%3 margin=%4")
                     .arg(row.sample.time - T0)
                     .arg(int(row.afterGap))
                     .arg(text(row.ErrorDelta(true, SampleRow::Error::Crc)), text(row.sample.dsMarginTenths));
    }
    void Resync(const ResyncEvent &event) override { lines << QStringLiteral("resync %1").arg(event.time - T0); }
};

} // namespace

// Cases with a _data slot run once for each of its rows, and init work that must be fresh for each
// row therefore stands in the case itself.
class TestHistory final : public QObject {
    Q_OBJECT
    QTemporaryDir m_dir;
    // Takes the place of the wall clock for the code under test. Its time shows up in the name
    // given to a broken file and in the cases about pruning and clock changes.
    FakeClock m_clock;
    int m_files = 0;

    // A path of a file of its own for each case.
    QString freshPath()
    {
        // The number goes into the folder, not the file name, so the journal files beside a
        // database and the folder listings of the CSV cases belong to one case only.
        const QString folder = m_dir.filePath(QString::number(++m_files));
        QDir().mkpath(folder);
        return folder + QStringLiteral("/History.sqlite");
    }

    // Runs the export as the command line would, but into strings. An empty since or until leaves
    // that end open. The return value is what would go to standard output, while code and errors
    // are filled for the caller.
    QString runCsvCommand(const QString &path, const QString &since, const QString &until, int &code, QString &errors)
    {
        QString text;
        QTextStream out(&text), err(&errors);
        code = HistoryCsvCommand(path, since, until, out, err);
        out.flush();
        err.flush();
        return text;
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        QVERIFY(QSqlDatabase::isDriverAvailable(QStringLiteral("QSQLITE")));
        // The cases that move the clock call this slot again as their last step to return to this
        // time.
        m_clock.setNow(QDateTime(QDate(2026, 12, 15), QTime(17, 5, 9)));
    }

    // Qt keeps connection names for the whole process. This runs after each case and each data
    // row, when the case's own objects are destroyed, so a name still listed is one that a
    // recorder or reader did not remove.
    void cleanup() { QVERIFY2(QSqlDatabase::connectionNames().isEmpty(), "a connection was left behind"); }

    // clang-format off
    void intervalRules_data()
    {
        QTest::addColumn<LineSample>("before");
        QTest::addColumn<LineSample>("after");
        QTest::addColumn<bool>("markGap");
        QTest::addColumn<bool>("resync");
        QTest::addColumn<bool>("afterGap");
        // Both texts are lists of name=value pairs for compareFields, which checks only the
        // columns named. The resync text is used only where a resync is expected.
        QTest::addColumn<QString>("sampleFields"); // of the later sample's CSV row
        QTest::addColumn<QString>("resyncFields"); // of the resync's CSV row

        const LineSample a = lineAt(T0);
        const LineSample steady = grown(a);
        // The uptime follows from the superframes: 103529 * 17 ms = 1759.99 s, cut to 1759. The
        // CRC delta is 15 - 10 = 5.
        QTest::newRow("steady growth") << a << steady << false << false << false
            << "ds_crc=5 us_crc=0 ds_fec=30 us_fec=1 ds_hec=0 ds_margin_db=6.5 line_uptime_s=1759 los=0" << "";

        // The rates are the same, but the superframes went from 100000 to 1000, which is enough
        // for a resync. The new training is 1000 * 17 ms = 17 s old. The error counters went on,
        // so their deltas are the plain differences.
        LineSample retrained = steady;
        retrained.dsSuperframes = 1000;
        QTest::newRow("superframes fell") << a << retrained << false << true << false
            << "ds_crc=5 ds_fec=30 line_uptime_s=17" << "event=resync ds_rate_kbps=8000 old_ds_rate_kbps=8000";

        // The opposite case: the superframes grew as usual and the changed rate alone makes the
        // resync. Its row carries the new and the old figures side by side and leaves the counters
        // and the uptime empty, as those belong to the sample's row.
        LineSample slower = steady;
        slower.dsRateKbps = 7616;
        slower.dsMarginTenths = 90;
        QTest::newRow("a rate changed") << a << slower << false << true << false
            << "ds_rate_kbps=7616 ds_crc=5"
            << "event=resync ds_rate_kbps=7616 us_rate_kbps=1024 ds_margin_db=9.0 old_ds_rate_kbps=8000 "
               "old_us_rate_kbps=1024 old_ds_margin_db=6.5 old_us_margin_db=12.0 ds_crc= line_uptime_s=";

        // The superframes counting on: the same training, the counter restarted.
        LineSample reset = steady;
        // The counter falls from 10 to 3. What it counted before the restart is unknown, so the
        // delta is the new value, 3, and not a negative number.
        reset.counters[LineSample::DsCrcInterleaved] = 3;
        QTest::newRow("one counter fell") << a << reset << false << false << false
            << "ds_crc=3 ds_fec=30" << "";

        // A fall from close to 2^32 is taken for a 32-bit wrap instead: 296 up to the limit and
        // 104 after it make 400. Treated as a restart it would have been 104.
        LineSample nearWrap = a;
        nearWrap.counters[LineSample::DsCrcInterleaved] = (qint64(1) << 32) - 296;
        LineSample wrapped = grown(nearWrap);
        wrapped.counters[LineSample::DsCrcInterleaved] = 104;
        QTest::newRow("a counter wrapped") << nearWrap << wrapped << false << false << false
            << "ds_crc=400 ds_fec=30" << "";

        // Losing showtime is the resync, with empty new rates in its row. The counters can still
        // be read and give their usual delta.
        LineSample down = grown(a);
        down.showtime = false;
        down.dsRateKbps.reset();
        down.usRateKbps.reset();
        down.dsMarginTenths.reset();
        down.usMarginTenths.reset();
        QTest::newRow("the line went down") << a << down << false << true << false
            << "ds_rate_kbps= ds_margin_db= ds_crc=5" << "event=resync ds_rate_kbps= old_ds_rate_kbps=8000";
        // The superframes fell against the sample of the line that was down, yet no second resync
        // is expected, since going down was already told as one. The CRC counter went from 15 back
        // to 10, so it counts as restarted and gives 10.
        LineSample up = a;
        up.time = down.time + 60;
        up.showtime = true;
        up.dsSuperframes = 1000;
        QTest::newRow("trained again after going down") << down << up << false << false << false
            << "ds_rate_kbps=8000 ds_crc=10" << "";

        // At one sample a minute the limit is 2.5 periods, 150 s, and this is one second more. The
        // deltas stay empty, for what happened meanwhile is not known, but the uptime does not
        // depend on the sample before: 108882 * 17 ms is 1850 s.
        QTest::newRow("a gap") << a << grown(a, 151) << false << false << true
            << "ds_crc= us_crc= ds_fec= ds_hec= line_uptime_s=1850 los=" << "";
        QTest::newRow("2.5 periods is no gap yet") << a << grown(a, 150) << false << false << false
            << "ds_crc=5" << "";
        // The samples are only a minute apart, so the mark alone must make the gap and empty the
        // deltas.
        QTest::newRow("a gap the controller marked") << a << steady << true << false << true
            << "ds_crc= ds_fec=" << "";
        // A gap hides the deltas but not the resync: comparing the two samples still shows the
        // superframes fallen.
        LineSample retrainedLater = retrained;
        retrainedLater.time += 3600;
        QTest::newRow("a resync across a gap") << a << retrainedLater << false << true << true
            << "ds_crc=" << "event=resync";

        // A margin of -5 tenths has a whole part of 0, so the sign must be written separately to
        // give -0.5. An attenuation of 0 is a figure and prints as 0.0, not as an empty field.
        LineSample tenths = steady;
        tenths.dsMarginTenths = 71;
        tenths.usMarginTenths = -5;
        tenths.dsAttenuationTenths = 0;
        QTest::newRow("tenths in the margin") << a << tenths << false << false << false
            << "ds_margin_db=7.1 us_margin_db=-0.5 ds_attenuation_db=0.0" << "";

        // A direction's CRC count is summed over its two paths. Downstream one of them is missing
        // and the other gives 4, so the sum is 4; upstream both are missing and the field stays
        // empty. A missing rate or superframe count is no change either, so there is no resync.
        LineSample missing = steady;
        missing.counters[LineSample::DsCrcInterleaved].reset();
        missing.counters[LineSample::UsCrcInterleaved].reset();
        missing.counters[LineSample::UsCrcFast].reset();
        missing.dsRateKbps.reset();
        missing.dsMarginTenths.reset();
        missing.dsSuperframes.reset();
        missing.counters[LineSample::DsCrcFast] = 4;
        QTest::newRow("a missing figure") << a << missing << false << false << false
            << "ds_crc=4 us_crc= ds_fec=30 ds_rate_kbps= ds_margin_db= line_uptime_s=" << "";
    }
    // clang-format on
    void intervalRules()
    {
        QFETCH(LineSample, before);
        QFETCH(LineSample, after);
        QFETCH(bool, markGap);
        QFETCH(bool, resync);
        QFETCH(bool, afterGap);
        QFETCH(QString, sampleFields);
        QFETCH(QString, resyncFields);

        QStringList reports;
        // The second argument receives the lines the recorder wants to tell the user. An empty
        // list at the end means that it had nothing to complain about.
        HistoryRecorder recorder(freshPath(), [&reports](const QString &line) { reports << line; });
        LineSampler sampler;
        FeedRecorder(sampler, recorder);
        // The spies are in place before the first sample, so index 0 is the row of before and
        // index 1 that of after.
        QSignalSpy stored(&recorder, &HistoryRecorder::SampleStored);
        QSignalSpy resyncs(&sampler, &LineSampler::ResyncFound);
        sampler.Take(before);
        // The mark has to come between the two samples, since it applies to the next one taken.
        if (markGap)
            sampler.MarkGap();
        sampler.Take(after);
        QCOMPARE(reports, QStringList());
        QCOMPARE(stored.size(), 2);
        QCOMPARE(resyncs.size(), resync ? 1 : 0);
        const auto row = stored.at(1).at(0).value<SampleRow>();
        QCOMPARE(row.afterGap, afterGap);
        QCOMPARE(row.sample.dsMarginTenths, after.dsMarginTenths);

        // What is read back is what was told, and the CSV holds it.
        const HistoryRange range = recorder.Read(before.time, after.time);
        QCOMPARE(range.samples.size(), 2);
        QCOMPARE(range.resyncs.size(), resync ? 1 : 0);
        QCOMPARE(range.samples[1].afterGap, afterGap);
        QVERIFY(range.samples[1].deltas == row.deltas);
        const QStringList lines = csvLines(range);
        // A header and two samples, and with a resync one more line. It comes before the sample of
        // the same time, so it is lines[2] and the later sample is the last line either way.
        QCOMPARE(lines.size(), resync ? 4 : 3);
        // The appended pair demands an empty event column, which tells a sample's row from a
        // resync's.
        compareFields(lines[0], lines.last(), sampleFields + QStringLiteral(" event="));
        if (resync) {
            const auto event = resyncs.at(0).at(0).value<ResyncEvent>();
            QCOMPARE(event.time, after.time);
            QCOMPARE(event.oldDsRateKbps, before.dsRateKbps);
            QCOMPARE(event.newDsRateKbps, after.dsRateKbps);
            QCOMPARE(event.dsMarginBeforeTenths, before.dsMarginTenths);
            QCOMPARE(event.dsMarginAfterTenths, after.dsMarginTenths);
            compareFields(lines[0], lines[2], resyncFields);
        }
    }

    // The pure rules, without the store: no delta ever goes negative.
    void deltasAfterResetAreTheNewValue()
    {
        LineSample before = lineAt(T0), after = grown(before);
        // The counter falls from 100 to 0, so the new value, and with it the delta, is 0. The
        // result is a known zero and not an empty figure.
        after.counters[LineSample::DsFecInterleaved] = 0;
        after.counters[LineSample::Los] = 1;
        const auto deltas = CounterDeltas(before, after);
        QCOMPARE(deltas[LineSample::DsFecInterleaved], std::optional<qint64>(0));
        QCOMPARE(deltas[LineSample::DsCrcInterleaved], std::optional<qint64>(5));
        QCOMPARE(deltas[LineSample::Los], std::optional<qint64>(1));
        QVERIFY(!FindResync(before, after)); // the superframes counted on
        // Less than the 100000 before: the same pair of samples now counts as a new training.
        after.dsSuperframes = 10;
        QVERIFY(FindResync(before, after));
        QVERIFY(!FindResync(before, grown(before)));
        // Told of a gap, the row has no deltas at all, although both samples are complete. Without
        // a sample before, as in the next check, the row follows a gap even when the caller says
        // otherwise.
        QVERIFY(MakeSampleRow(&before, after, true).deltas == decltype(deltas){});
        QVERIFY(MakeSampleRow(nullptr, after, false).afterGap);
    }

    // The stored figures come back as they were; a short or damaged blob leaves figures empty.
    void figuresSurviveStorage()
    {
        LineSample sample = lineAt(T0);
        // The figures are chosen for what an encoding easily loses: a sign, a value beyond 32
        // bits, an absent figure, a counter at its upper limit and a counter that is present but
        // 0.
        sample.usMarginTenths = -35;
        sample.dsSuperframes = qint64(1) << 40;
        sample.usAttenuationTenths.reset();
        sample.counters[LineSample::Sef] = LineSample::MaxCount;
        sample.counters[LineSample::Los] = 0;
        const QByteArray bytes = EncodeSampleFigures(sample);
        LineSample decoded;
        decoded.time = sample.time;
        DecodeSampleFigures(bytes.constData(), bytes.size(), decoded);
        QCOMPARE(decoded.usMarginTenths, sample.usMarginTenths);
        QCOMPARE(decoded.dsSuperframes, sample.dsSuperframes);
        QCOMPARE(decoded.usAttenuationTenths, std::nullopt);
        QCOMPARE(decoded.counters, sample.counters);
        QCOMPARE(decoded.dsRateKbps, sample.dsRateKbps);

        // Tries each length short of the full one. The last counter comes last in the bytes, so it
        // must be empty however little is cut off, and the decoder may not read past the size it
        // is given.
        for (qsizetype size = 0; size < bytes.size(); ++size) {
            LineSample cut;
            DecodeSampleFigures(bytes.constData(), size, cut);
            QVERIFY(!cut.counters.back());
        }
        const QByteArray garbage(40, '\xff');
        LineSample damaged;
        DecodeSampleFigures(garbage.constData(), garbage.size(), damaged);
        QVERIFY(!damaged.dsRateKbps);

        // A figure out of its range (a crafted file) is refused, not wrapped.
        for (qint64 wrong : {std::numeric_limits<qint64>::max(), std::numeric_limits<qint64>::min(), qint64(-1),
                             LineSample::MaxCount + 1}) {
            // The encoder writes such values as they are; it is the decoder that must turn them
            // away, one figure at a time.
            LineSample crafted = sample;
            crafted.counters[LineSample::Los] = wrong;
            crafted.dsSuperframes = wrong;
            LineSample read;
            const QByteArray craftedBytes = EncodeSampleFigures(crafted);
            DecodeSampleFigures(craftedBytes.constData(), craftedBytes.size(), read);
            QCOMPARE(read.counters[LineSample::Los], std::nullopt);
            QCOMPARE(read.LineUptimeSeconds(), std::nullopt);
            // A figure beside the refused ones comes through, so the decoder still finds its place
            // in the bytes after refusing a value.
            QCOMPARE(read.counters[LineSample::Sef], sample.counters[LineSample::Sef]);
            // This sample never went through the decoder. The uptime checks the range itself, as
            // the largest 64-bit number times 17 ms would not fit.
            QCOMPARE(crafted.LineUptimeSeconds(), std::nullopt);
        }
        const QByteArray wideRate("\x01\x80\x80\x80\x80\x80\x40", 7); // bit 0, then 2^40 zigzagged
        // The bytes are well formed, but 2^40 is too much for a rate. The figure must come back
        // empty and not as its lower bits.
        LineSample wide;
        DecodeSampleFigures(wideRate.constData(), wideRate.size(), wide);
        QCOMPARE(wide.dsRateKbps, std::nullopt);
    }

    void storeReadsBackAndExports()
    {
        const QString path = freshPath();
        QStringList reports;
        HistoryRecorder recorder(path, [&reports](const QString &line) { reports << line; });
        LineSampler sampler;
        FeedRecorder(sampler, recorder);
        QSignalSpy stored(&recorder, &HistoryRecorder::SampleStored);
        QSignalSpy resyncs(&sampler, &LineSampler::ResyncFound);
        QList<LineSample> samples{lineAt(T0)};
        samples[0].dsTransmitPowerDbm = -2; // before driver 07.05 printed as 16777214
        samples[0].usTransmitPowerDbm = 12;
        for (int n = 1; n < 5; ++n)
            samples << grown(samples.last());
        // The CRC counter falls from 25 to 1 and gives a delta of 1. The 3529 superframes are
        // 59.99 s of training, shown as 59.
        samples[3].dsRateKbps = 7616; // the line trained again before the fourth sample
        samples[3].dsSuperframes = 3529;
        samples[3].counters[LineSample::DsCrcInterleaved] = 1;
        samples[3].dsMarginTenths = 90;
        // This sample was grown before the fourth was changed, so its figures have to be set again
        // to follow it: 7058 superframes are 119 s, and the CRC delta is 4 - 1 = 3.
        samples[4].dsRateKbps = 7616;
        samples[4].dsSuperframes = 7058;
        samples[4].counters[LineSample::DsCrcInterleaved] = 4;
        samples[4].dsMarginTenths = 88;
        for (const LineSample &sample : samples)
            sampler.Take(sample);
        QCOMPARE(reports, QStringList());
        QCOMPARE(stored.size(), 5);
        QCOMPARE(resyncs.size(), 1);
        for (const QString &file : {path, path + QStringLiteral("-wal")})
            QCOMPARE(QFile::permissions(file) & 0077, QFileDevice::Permissions());

        const HistoryRange all = recorder.Read(T0 - 1000, T0 + 1000);
        QCOMPARE(all.samples.size(), 5);
        for (int n = 0; n < 5; ++n) {
            QCOMPARE(all.samples[n].sample.time, samples[n].time);
            QCOMPARE(all.samples[n].sample.counters, samples[n].counters);
            QCOMPARE(all.samples[n].sample.dsSuperframes, samples[n].dsSuperframes);
            // Only the first sample has nothing before it; the resync at the fourth does not count
            // as a gap.
            QCOMPARE(all.samples[n].afterGap, n == 0);
            // The deltas read from the file must be the ones told by the signal when the sample
            // was stored.
            QVERIFY(all.samples[n].deltas == stored.at(n).at(0).value<SampleRow>().deltas);
        }
        QCOMPARE(all.resyncs.size(), 1);
        QCOMPARE(all.resyncs[0].time, samples[3].time);

        // clang-format off
        const QStringList expected{
            "time,event,ds_rate_kbps,us_rate_kbps,ds_margin_db,us_margin_db,ds_attenuation_db,us_attenuation_db,"
            "ds_crc,us_crc,ds_fec,us_fec,ds_hec,us_hec,line_uptime_s,"
            "ds_ncd,us_ncd,ds_lcd,us_lcd,los,sef,old_ds_rate_kbps,old_us_rate_kbps,old_ds_margin_db,old_us_margin_db,"
            "errored_s,severely_errored_s,ds_attainable_kbps,us_attainable_kbps,showtime,ds_tx_power_dbm,us_tx_power_dbm",
            "2026-12-15T16:20:00Z,,8000,1024,6.5,12.0,20.5,11.0,,,,,,,1700,,,,,,,,,,,,,,,,-2,12",
            "2026-12-15T16:21:00Z,,8000,1024,6.5,12.0,20.5,11.0,5,0,30,1,0,0,1759,0,0,0,0,0,0,,,,,0,0,,,,-2,12",
            "2026-12-15T16:22:00Z,,8000,1024,6.5,12.0,20.5,11.0,5,0,30,1,0,0,1819,0,0,0,0,0,0,,,,,0,0,,,,-2,12",
            "2026-12-15T16:23:00Z,resync,7616,1024,9.0,12.0,,,,,,,,,,,,,,,,8000,1024,6.5,12.0,,,,,,,",
            "2026-12-15T16:23:00Z,,7616,1024,9.0,12.0,20.5,11.0,1,0,30,1,0,0,59,0,0,0,0,0,0,,,,,0,0,,,,-2,12",
            "2026-12-15T16:24:00Z,,7616,1024,8.8,12.0,20.5,11.0,3,0,30,1,0,0,119,0,0,0,0,0,0,,,,,0,0,,,,-2,12"};
        // clang-format on
        QCOMPARE(csvLines(all), expected);

        // A range that starts later takes its first deltas from the sample before it.
        const HistoryRange later = recorder.Read(samples[1].time, samples[3].time);
        QCOMPARE(later.samples.size(), 3);
        QVERIFY(!later.samples[0].afterGap);
        QCOMPARE(later.samples[0].ErrorDelta(true, SampleRow::Error::Crc), std::optional<qint64>(5));
        QCOMPARE(csvLines(later).mid(1), expected.mid(2, 4));
        // Both ends of a range are included, so this one begins a second after a sample and ends a
        // second before the next.
        QCOMPARE(recorder.Read(T0 + 1, T0 + 59).samples.size(), 0);

        // A second recorder and a reader of the same file live beside it, each on its own connection.
        HistoryRecorder second(path, {});
        // Qt finds connections by name, so two recorders on one path must not use the same one, or
        // the second would take the first one's connection away.
        QCOMPARE(QSqlDatabase::connectionNames().size(), 2);
        QCOMPARE(second.Read(T0, T0 + 1000).samples.size(), 5);
        QString errors;
        // Starts at a value that the command does not return here, so a code that was never set
        // cannot look like success.
        int code = -1;
        const QString text = runCsvCommand(path, {}, {}, code, errors);
        QCOMPARE(code, 0);
        QCOMPARE(errors, QString());
        // The command reads the file by a path of its own and must give the same text as the
        // recorder's range, with a newline after the last row.
        QCOMPARE(text, expected.join(QLatin1Char('\n')) + QLatin1Char('\n'));
    }

    // A visit hands out the rows one at a time, merged in time order with the resyncs (the one
    // of a sample's time first), each row whole: nothing of the row before stays in it.
    void visitHandsRowsInTimeOrder()
    {
        const QString path = freshPath();
        HistoryRecorder recorder(path, {});
        LineSampler sampler;
        FeedRecorder(sampler, recorder);
        QList<LineSample> samples{lineAt(T0)};
        for (int n = 1; n < 4; ++n)
            samples << grown(samples.last());
        samples[3].dsRateKbps = 7616; // trained again: the recorder stores a resync at 180
        samples[3].dsSuperframes = 3529;
        samples[3].counters[LineSample::DsCrcInterleaved] = 1;
        samples[3].dsMarginTenths = 90;
        // 300 s is more than 2.5 minutes, so the sample at 480 follows a gap. Together with the
        // margin removed below, it shows that the delta and margin of the row at 180 are not left
        // in it.
        samples << grown(samples.last(), 300); // after a gap, without a margin
        samples[4].dsMarginTenths.reset();
        for (const LineSample &sample : samples)
            sampler.Take(sample);
        // Resyncs at no sample's time, as a file of another program may hold them.
        for (qint64 offset : {90, 490})
            QCOMPARE(sqlite(path, QStringLiteral("INSERT INTO resyncs (time) VALUES (%1)").arg(T0 + offset)), 0);

        // The range begins after the first sample, which is not handed out but still gives the row
        // at 60 its delta of 5. The inserted resyncs at 90 and 490 belong to no sample and come in
        // between by time alone.
        VisitLog log;
        recorder.Visit(T0 + 60, T0 + 500, log);
        const QStringList expected{"sample 60 gap=0 crc=5 margin=65", // deltas from the sample before the range
                                   "resync 90",
                                   "sample 120 gap=0 crc=5 margin=65",
                                   "resync 180",
                                   "sample 180 gap=0 crc=1 margin=90",
                                   "sample 480 gap=1 crc=- margin=-",
                                   "resync 490"};
        QCOMPARE(log.lines, expected);

        VisitLog none;
        // An end before the start and a stretch between two samples both hand out nothing.
        recorder.Visit(T0 + 500, T0 + 60, none);
        recorder.Visit(T0 + 1, T0 + 59, none);
        QCOMPARE(none.lines, QStringList());
    }

    // A restart is a gap, but the line's resync while the program was not running is found.
    void restartIsAGap()
    {
        const QString path = freshPath();
        LineSample first = lineAt(T0);
        {
            HistoryRecorder recorder(path, {});
            LineSampler sampler;
            FeedRecorder(sampler, recorder);
            // The block ends the first recorder and sampler, which stands for the program's exit.
            // Only the file remains.
            sampler.Take(first);
        }
        HistoryRecorder recorder(path, {});
        LineSampler sampler;
        FeedRecorder(sampler, recorder);
        QSignalSpy resyncs(&sampler, &LineSampler::ResyncFound);
        LineSample next = grown(first);
        next.dsSuperframes = 10;
        // The new sampler has taken no sample yet, so a resync at its first one can only be found
        // against the last sample in the file, whose 100000 superframes are now 10.
        sampler.Take(next);
        QCOMPARE(resyncs.size(), 1);
        const HistoryRange range = recorder.Read(T0, T0 + 60);
        QCOMPARE(range.samples.size(), 2);
        QVERIFY(range.samples[1].afterGap);
        // The samples are just a minute apart, but what happened between the two runs is not
        // known.
        QCOMPARE(range.samples[1].ErrorDelta(true, SampleRow::Error::Crc), std::nullopt);
        QCOMPARE(range.resyncs.size(), 1);
    }

    void brokenFileIsRenamed_data()
    {
        QTest::addColumn<bool>("database"); // a database that fails quick_check, else no database at all
        QTest::newRow("not a database") << false;
        QTest::newRow("fails quick_check") << true;
    }
    void brokenFileIsRenamed()
    {
        QFETCH(bool, database);
        const QString path = freshPath();
        QByteArray content;
        if (database) {
            {
                // The recorder is closed at the end of this block before the file is changed by
                // hand. Closing the last connection moves the journal's content into the main
                // file, so the damage meets the real pages.
                HistoryRecorder recorder(path, {});
                LineSampler sampler;
                FeedRecorder(sampler, recorder);
                LineSample sample = lineAt(T0);
                for (int n = 0; n < 500; ++n)
                    sampler.Take(sample = grown(sample));
            }
            QFile file(path);
            QVERIFY(file.open(QIODevice::ReadWrite));
            // Makes sure that the page overwritten below lies within the file and does not just
            // lengthen it.
            QVERIFY(file.size() > 5 * 4096);
            // The first page, with the header, stays as it was. The file therefore still opens as
            // a database and only the check of its content can find the damage.
            file.seek(3 * 4096); // a page of the samples' tree
            file.write(QByteArray(4096, '\x55'));
            file.close();
            QVERIFY(file.open(QIODevice::ReadOnly));
            // Read after the damage, as it is this state that must be found under the new name.
            content = file.readAll();
        } else {
            content = "[Options]\r\nThis is not a database, but it is long enough to be taken for one?\r\n";
            content += QByteArray(200, 'x');
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(content);
        }

        QStringList reports;
        HistoryRecorder recorder(path, [&reports](const QString &line) { reports << line; });
        LineSampler sampler;
        FeedRecorder(sampler, recorder);
        // The suffix is the fake clock's date and time, 17:05:09 on the day set in initTestCase.
        const QString broken = path + QStringLiteral(".broken-20261215-170509");
        QCOMPARE(reports.size(), 1);
        // The text of the message is compared around its placeholders, so the test holds in
        // whatever words it is written: from the start up to the path, then from the new name to
        // the end. The reason in the middle is left open.
        QVERIFY2(reports[0].startsWith(Msg(Msgs::HistoryFileBroken).section(QLatin1Char('%'), 0, 0) + path),
                 qPrintable(reports[0]));
        QVERIFY2(reports[0].endsWith(broken + Msg(Msgs::HistoryFileBroken).section(QStringLiteral("%3"), 1)),
                 qPrintable(reports[0]));
        QFile kept(broken);
        QVERIFY(kept.open(QIODevice::ReadOnly));
        // The broken file is renamed and not changed, so what can be rescued from it is still
        // there.
        QCOMPARE(kept.readAll(), content);

        // The fresh file records.
        sampler.Take(lineAt(T0));
        QCOMPARE(recorder.Read(T0, T0).samples.size(), 1);
        QVERIFY(!recorder.IsPaused());
        QCOMPARE(reports.size(), 1);
        QVariant check;
        // A sound file gives exactly one row with the word ok; a damaged one gives rows that name
        // the faults.
        QCOMPARE(sqlite(path, QStringLiteral("PRAGMA integrity_check"), &check), 1);
        QCOMPARE(check.toString(), QStringLiteral("ok"));
    }

    void newerFileIsLeftAlone()
    {
        const QString path = freshPath();
        // SQLite creates the file for this statement, with a version number and no tables.
        QCOMPARE(sqlite(path, QStringLiteral("PRAGMA user_version = 99")), 0);
        QStringList reports;
        HistoryRecorder recorder(path, [&reports](const QString &line) { reports << line; });
        LineSampler sampler;
        FeedRecorder(sampler, recorder);
        sampler.Take(lineAt(T0));
        QCOMPARE(reports, QStringList{Msg(Msgs::HistoryNewerFile).arg(path)});
        // No row means that no table was created, so neither opening the file nor the sample has
        // written a schema into it.
        QCOMPARE(sqlite(path, QStringLiteral("SELECT name FROM sqlite_schema")), 0);
    }

    // The folder refuses the file (a file stands in its place, which stops root too): paused with
    // one line, the samples wait and are written when the folder is there.
    void unwritableFolderPausesAndResumes()
    {
        const QString folder = m_dir.filePath(QStringLiteral("blocked"));
        QFile placeholder(folder);
        QVERIFY(placeholder.open(QIODevice::WriteOnly));
        placeholder.close();
        const QString path = folder + QStringLiteral("/History.sqlite");
        QStringList reports;
        HistoryRecorder recorder(path, [&reports](const QString &line) { reports << line; });
        LineSampler sampler;
        FeedRecorder(sampler, recorder);
        QSignalSpy stored(&recorder, &HistoryRecorder::SampleStored);
        // The recorder tries the file as soon as it is made, so the pause is told before there is
        // any sample.
        QCOMPARE(reports.size(), 1);
        // The reason is filled in as an empty text, so the comparison covers the message up to the
        // place where the system's own words begin.
        QVERIFY2(reports[0].startsWith(Msg(Msgs::HistoryPaused).arg(path, QString())), qPrintable(reports[0]));
        QVERIFY(recorder.IsPaused());

        LineSample sample = lineAt(T0);
        for (int n = 0; n < 3; ++n)
            sampler.Take(sample = grown(sample));
        // Three samples and three more failures add nothing to the one line already told.
        QCOMPARE(reports.size(), 1);
        QCOMPARE(recorder.QueuedSamples(), 3);
        QCOMPARE(stored.size(), 0);

        QVERIFY(placeholder.remove());
        QVERIFY(QDir().mkdir(folder));
        // The next sample is also the next try. It finds the folder and is written with the three
        // that waited, hence 4 in the message below.
        sampler.Take(sample = grown(sample));
        QCOMPARE(reports, QStringList({reports[0], Msg(Msgs::HistoryResumed).arg(4)}));
        QVERIFY(!recorder.IsPaused());
        QCOMPARE(stored.size(), 4);
        const HistoryRange range = recorder.Read(T0, sample.time);
        QCOMPARE(range.samples.size(), 4);
        // The first sample of the file follows a gap as always. The others waited in order and
        // keep their deltas, so the pause itself leaves no hole.
        QVERIFY(range.samples[0].afterGap);
        for (int n = 1; n < 4; ++n)
            QVERIFY(!range.samples[n].afterGap);
    }

    // A full disk (here: the file-size limit, which binds root too) pauses the recording; when
    // space is back every sample is written. A longer pause keeps the newest samples only.
    void fullDiskPausesAndResumes()
    {
        const QString path = freshPath();
        QStringList reports;
        HistoryRecorder recorder(path, [&reports](const QString &line) { reports << line; });
        LineSampler sampler;
        FeedRecorder(sampler, recorder);
        recorder.SetQueueLimit(5);
        LineSample sample = lineAt(T0);
        sampler.Take(sample);

        // Writing past the limit sends SIGXFSZ, which ends a process by default. With the signal
        // ignored the write fails with an error instead, and that error is what the recorder has
        // to deal with.
        std::signal(SIGXFSZ, SIG_IGN);
        rlimit old{};
        getrlimit(RLIMIT_FSIZE, &old);
        rlimit none = old;
        // Only the soft limit is lowered. The hard one stays, so the process may raise the limit
        // again without special rights.
        none.rlim_cur = 1; // every write past the first byte of any file fails
        // The limit holds for the whole process, the test's own output included. It is therefore
        // lifted again before any result is checked or printed.
        const auto recordBlocked = [&](int count) {
            setrlimit(RLIMIT_FSIZE, &none);
            for (int n = 0; n < count; ++n)
                sampler.Take(sample = grown(sample));
            setrlimit(RLIMIT_FSIZE, &old);
        };
        recordBlocked(3);
        QCOMPARE(reports.size(), 1);
        QVERIFY2(reports[0].startsWith(Msg(Msgs::HistoryPaused).arg(path, QString())), qPrintable(reports[0]));
        QCOMPARE(recorder.QueuedSamples(), 3);
        // With the limit gone this sample is written together with the three waiting ones: 4 in
        // the message, and 5 in the file with the one from before.
        sampler.Take(sample = grown(sample));
        QCOMPARE(reports.last(), Msg(Msgs::HistoryResumed).arg(4));
        HistoryRange range = recorder.Read(T0, sample.time);
        QCOMPARE(range.samples.size(), 5);
        // Each interval keeps its delta of 5, so the pause has not been stored as a gap.
        for (int n = 1; n < 5; ++n)
            QCOMPARE(range.samples[n].ErrorDelta(true, SampleRow::Error::Crc), std::optional<qint64>(5));

        // Longer than the queue holds: the oldest waiting samples go, and the interval after them.
        recordBlocked(8);
        QCOMPARE(reports.size(), 3);
        sampler.Take(sample = grown(sample));
        QCOMPARE(reports.size(), 4);
        QCOMPARE(reports.last(), Msg(Msgs::HistoryResumedWithLoss).arg(5).arg(4));
        range = recorder.Read(T0, sample.time);
        QCOMPARE(range.samples.size(), 10);
        // The sample before this one was dropped, so its interval is unknown and it is marked as a
        // gap. The next one has its neighbour again.
        QVERIFY(range.samples[5].afterGap);
        QCOMPARE(range.samples[5].sample.time, T0 + 9 * 60);
        QVERIFY(!range.samples[6].afterGap);
        QVariant check;
        QCOMPARE(sqlite(path, QStringLiteral("PRAGMA integrity_check"), &check), 1);
        QCOMPARE(check.toString(), QStringLiteral("ok"));
    }

    // Another process holding the write lock: the recorder waits the busy timeout at most, then
    // holds the sample until the lock is gone.
    void lockedFileIsRetried()
    {
        const QString path = freshPath();
        QStringList reports;
        HistoryRecorder recorder(path, [&reports](const QString &line) { reports << line; });
        LineSampler sampler;
        FeedRecorder(sampler, recorder);
        LineSample sample = lineAt(T0);
        sampler.Take(sample);
        {
            QSqlDatabase other = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("test-lock"));
            other.setDatabaseName(path);
            QVERIFY(other.open());
            QSqlQuery lock(other);
            // Takes SQLite's write lock at once, without writing anything, so the recorder can
            // read but not write until the COMMIT below.
            QVERIFY(lock.exec(QStringLiteral("BEGIN IMMEDIATE")));
            QElapsedTimer waited;
            waited.start();
            // Returns only when the recorder has given up waiting. The time is printed for
            // information and not checked, as it depends on the machine.
            sampler.Take(sample = grown(sample));
            qInfo("waited %lld ms for the lock", waited.elapsed());
            QVERIFY(recorder.IsPaused());
            QCOMPARE(recorder.QueuedSamples(), 1);
            // Ends the lock within the block, so the query and the connection are gone before the
            // name is removed.
            QVERIFY(lock.exec(QStringLiteral("COMMIT")));
        }
        QSqlDatabase::removeDatabase(QStringLiteral("test-lock"));
        sampler.Take(sample = grown(sample));
        // One line for the pause and one for the end of it; all three samples are in the file.
        QCOMPARE(reports.size(), 2);
        QCOMPARE(recorder.Read(T0, sample.time).samples.size(), 3);
    }

    void pruneKeepsRecentSamples()
    {
        const QString path = freshPath();
        HistoryRecorder recorder(path, {});
        LineSampler sampler;
        FeedRecorder(sampler, recorder);
        constexpr qint64 day = 24 * 60 * 60;
        const qint64 now = T0 + 400 * day;
        // Two samples lie around the limit of 10 days: the one that is a second older must go and
        // the one at exactly 10 days must stay.
        QList<qint64> times{now - 12 * day, now - 10 * day - 1, now - 10 * day, now - 9 * day, now - day, now};
        LineSample sample = lineAt(0);
        for (qint64 time : times) {
            sample = grown(sample);
            // The times are far apart and set by hand; grown is used here only for rising
            // counters.
            sample.time = time;
            // A changed rate makes each sample but the first a resync, so six samples give five.
            // This shows that resyncs are pruned by the same limit.
            sample.dsRateKbps = *sample.dsRateKbps + 1; // a resync each
            sampler.Take(sample);
        }
        QCOMPARE(recorder.Read(0, now).samples.size(), 6);
        QCOMPARE(recorder.Read(0, now).resyncs.size(), 5);

        recorder.SetKeepDays(10);
        recorder.Prune(now);
        HistoryRange range = recorder.Read(0, now);
        QList<qint64> kept;
        for (const SampleRow &row : range.samples)
            kept << row.sample.time;
        QCOMPARE(kept, times.mid(2));
        // The four samples kept are the last four, and each has its resync.
        QCOMPARE(range.resyncs.size(), 4);
        QVERIFY(range.samples[0].afterGap); // its sample before is gone

        // Once a day the recorder prunes by itself, by the clock of the samples.
        m_clock.setNow(QDateTime::fromSecsSinceEpoch(now + 2 * day));
        // Two hours after the last prune none is due, although the fake clock is already two days
        // ahead. The four samples kept and this one make 5.
        sample = grown(sample, 2 * 3600);
        sampler.Take(sample);
        QCOMPARE(recorder.Read(0, sample.time).samples.size(), 5);
        // Now more than a day has passed by the samples. The limit moves to 10 days before this
        // sample, so the ones of 10 and 9 days before now go, and the four newest stay.
        sample = grown(sample, day);
        sampler.Take(sample);
        QCOMPARE(recorder.Read(0, sample.time).samples.size(), 4);
        initTestCase();
    }

    // A prune of many samples goes in steps, a transaction each, and leaves the WAL journal empty;
    // the samples of the last KeepDays stay.
    void largePruneGoesInSteps()
    {
        const QString path = freshPath();
        // More than three full steps and a rest, so a prune that stops after one step, or handles
        // only full ones, leaves too many samples.
        constexpr int count = 3 * HistoryRecorder::PruneStepSamples + 7;
        LineSample sample;
        QVERIFY(storeMinuteSamples(path, count, sample));
        // storeMinuteSamples leaves the sample after the last one stored, so the newest in the
        // file is a minute earlier.
        const qint64 last = sample.time - 60;
        HistoryRecorder recorder(path, {});
        recorder.SetKeepDays(1);
        recorder.Prune(last);
        const HistoryRange range = recorder.Read(0, last);
        // A day of minutes is 1440 samples, and one more because the sample at exactly one day is
        // kept.
        QCOMPARE(range.samples.size(), 24 * 60 + 1);
        QCOMPARE(range.samples.first().sample.time, last - 24 * 60 * 60);
        // The size is 0 for an empty journal and also when there is no such file, so either is
        // accepted.
        QCOMPARE(QFileInfo(path + QStringLiteral("-wal")).size(), 0);
    }

    // The daily prune takes a step with the sample that makes it due, and the others each on a
    // turn of the event loop: what the recorder's thread has queued meanwhile goes between them.
    void dailyPruneGoesAStepAtATime()
    {
        const QString path = freshPath();
        constexpr int count = 3 * HistoryRecorder::PruneStepSamples + 7;
        LineSample sample;
        QVERIFY(storeMinuteSamples(path, count, sample));
        HistoryRecorder recorder(path, {});
        recorder.SetKeepDays(1);
        LineSampler sampler;
        FeedRecorder(sampler, recorder);
        // Clock and sample agree, so the sample counts as taken at its own time.
        m_clock.setNow(QDateTime::fromSecsSinceEpoch(sample.time));
        sampler.Take(sample);
        // Nothing has returned to the event loop since Take, so exactly one step has been done:
        // all stored samples and the new one, less PruneStepSamples.
        QCOMPARE(recorder.Read(0, sample.time).samples.size(), count + 1 - HistoryRecorder::PruneStepSamples);
        // The retry runs the event loop between its looks, and that is what lets the other steps
        // happen.
        QTRY_COMPARE(recorder.Read(0, sample.time).samples.size(), 24 * 60 + 1);
        QCOMPARE(QFileInfo(path + QStringLiteral("-wal")).size(), 0);
        initTestCase();
    }

    // A clock set years ahead (a machine booted with a wrong date) costs no stored sample at once,
    // and a day's worth per daily prune while the older samples are there.
    void clockJumpAheadKeepsSamples()
    {
        constexpr qint64 day = 24 * 60 * 60;
        HistoryRecorder recorder(freshPath(), {});
        recorder.SetKeepDays(10);
        LineSampler sampler;
        FeedRecorder(sampler, recorder);
        LineSample sample = lineAt(T0);
        // Moves clock and sample together. As the superframes grow with the time passed, even the
        // long jump is no resync.
        const auto take = [&](qint64 time) {
            sample = grown(sample, time - sample.time);
            m_clock.setNow(QDateTime::fromSecsSinceEpoch(time));
            sampler.Take(sample);
        };
        // One sample each 6 hours from 0 to 72, which makes 13.
        for (int hour = 0; hour <= 72; hour += 6)
            take(T0 + hour * 3600);
        const qint64 wrong = T0 + 3 * 365 * day;
        take(wrong);
        // By the new date all 13 earlier samples are far older than the 10 days to keep, yet they
        // are still there together with the new one.
        QCOMPARE(recorder.Read(0, wrong).samples.size(), 14);
        const QVector<HistoryEvent> events = recorder.ReadEvents(0, wrong, {EventKind::ClockChanged});
        QCOMPARE(events.size(), 1);
        QCOMPARE(events[0].time, wrong);
        // The event's text has to name the last time before the jump as well as the new one.
        QVERIFY2(events[0].text.contains(UtcTimeText(T0 + 72 * 3600)) && events[0].text.contains(UtcTimeText(wrong)),
                 qPrintable(events[0].text));

        // A day later the daily prune is due. It takes only the first day of samples, so the
        // oldest moves from T0 to T0 + 1 day and not up to the 10-day limit; the next one takes it
        // to T0 + 2 days.
        take(wrong + day);
        QCOMPARE(recorder.Read(0, wrong + day).samples.first().sample.time, T0 + day);
        take(wrong + 2 * day);
        QCOMPARE(recorder.Read(0, wrong + 2 * day).samples.first().sample.time, T0 + 2 * day);
        initTestCase();
    }

    // A clock set back goes on recording, in this run and in the next: the file's times only grow,
    // each sample one second after the one before until the clock is past the newest again.
    void clockSetBackKeepsRecording()
    {
        const QString path = freshPath();
        LineSample sample = lineAt(T0);
        QList<qint64> expected;
        // sample keeps the time the clock showed. The shift to later seconds happens on the way
        // into the file, so each call can name the clock's time directly.
        const auto take = [&](LineSampler &sampler, qint64 time) {
            sample = grown(sample, time - sample.time);
            m_clock.setNow(QDateTime::fromSecsSinceEpoch(time));
            sampler.Take(sample);
        };
        {
            HistoryRecorder recorder(path, {});
            LineSampler sampler;
            FeedRecorder(sampler, recorder);
            for (qint64 minute : {0, 1, 2, 3})
                take(sampler, T0 + minute * 60);
            // The newest stored time is T0 + 180, so this sample goes to 181 and the next one to
            // 182, although the clock says an hour earlier.
            take(sampler, T0 - 3600);
            take(sampler, T0 - 3540);
        }
        {
            HistoryRecorder recorder(path, {});
            LineSampler sampler;
            FeedRecorder(sampler, recorder);
            // A new run must learn the newest time from the file: the clock is still behind, and
            // the sample goes to 183.
            take(sampler, T0 - 3480);
            // Past 183 at last, so this sample keeps its own time.
            take(sampler, T0 + 240);
            const HistoryRange range = recorder.Read(0, T0 + 3600);
            QList<qint64> times;
            for (const SampleRow &row : range.samples)
                times << row.sample.time - T0;
            QCOMPARE(times, QList<qint64>({0, 60, 120, 180, 181, 182, 183, 240}));
            const QVector<HistoryEvent> events = recorder.ReadEvents(0, T0 + 3600, {EventKind::ClockChanged});
            QCOMPARE(events.size(), 2); // one a run
            // Events come newest first, so the last in the list is that of the first run, stored
            // at the shifted time. Its text still tells the time the clock really showed.
            QCOMPARE(events.last().time, T0 + 181);
            QVERIFY2(events.last().text.contains(UtcTimeText(T0 - 3600)), qPrintable(events.last().text));
        }
        initTestCase();
    }

    // The CSV's times read as UtcTimeText writes them, at the ends of months, centuries and time.
    void csvTimes_data()
    {
        QTest::addColumn<qint64>("time");
        QTest::newRow("epoch") << qint64(0);
        // The last second of a leap day and, in the next row, the first second after it. 2000 is a
        // leap year as it can be divided by 400; 2100 is not, so there 28 February is followed
        // directly by 1 March.
        QTest::newRow("2000-02-29") << qint64(951868799);
        QTest::newRow("2000-03-01") << qint64(951868800);
        QTest::newRow("2100-02-28 23:59:59") << qint64(4107542399);
        QTest::newRow("2100-03-01") << qint64(4107542400);
        QTest::newRow("2026-12-31 23:59:59") << qint64(1798761599);
        QTest::newRow("latest") << HistoryDatabase::LatestTime;
        // One second before the epoch is the evening of the day before, so the division into days
        // must round down and not towards zero.
        QTest::newRow("before 1970") << qint64(-1);
    }
    void csvTimes()
    {
        QFETCH(qint64, time);
        HistoryRange range;
        SampleRow row;
        row.sample = lineAt(time);
        range.samples << row;
        // A resync at the same time, because its row is written apart from the sample's and has to
        // show the time in the same way.
        ResyncEvent resync;
        resync.time = time;
        range.resyncs << resync;
        QString text;
        QTextStream out(&text);
        WriteHistoryCsv(range, out);
        out.flush();
        const QStringList rows = text.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        QCOMPARE(rows.size(), 3);
        for (const QString &line : rows.mid(1))
            QCOMPARE(line.section(QLatin1Char(','), 0, 0), UtcTimeText(time));
        // Sample and resync fill different columns, but both must have as many as the header.
        QCOMPARE(rows[1].count(QLatin1Char(',')), rows[0].count(QLatin1Char(',')));
        QCOMPARE(rows[2].count(QLatin1Char(',')), rows[0].count(QLatin1Char(',')));
    }

    void csvCommandRejects_data()
    {
        QTest::addColumn<QString>("file"); // "" for none, "text" for one that is no database
        QTest::addColumn<QString>("since");
        QTest::addColumn<QString>("until");
        QTest::addColumn<QString>("error");
        // The messages are built here with Msg, so the table does not depend on their wording.
        QTest::newRow("bad month") << "db"
                                   << "2026-13-01"
                                   << "" << Msg(Msgs::HistoryCsvBadDate).arg("2026-13-01");
        QTest::newRow("bad until") << "db"
                                   << ""
                                   << "yesterday" << Msg(Msgs::HistoryCsvBadDate).arg("yesterday");
        QTest::newRow("bad hour") << "db"
                                  << "2026-12-15T25:00"
                                  << "" << Msg(Msgs::HistoryCsvBadDate).arg("2026-12-15T25:00");
        QTest::newRow("reversed") << "db"
                                  << "2026-12-16"
                                  << "2026-12-15" << Msg(Msgs::HistoryCsvReversed);
        QTest::newRow("missing database") << ""
                                          << ""
                                          << "" << Msg(Msgs::HistoryCsvNoFile);
        QTest::newRow("not a database") << "text"
                                        << ""
                                        << "" << Msg(Msgs::HistoryCsvUnreadable);
    }
    void csvCommandRejects()
    {
        QFETCH(QString, file);
        QFETCH(QString, since);
        QFETCH(QString, until);
        QFETCH(QString, error);
        const QString path = freshPath();
        if (file == QLatin1String("db")) {
            HistoryRecorder recorder(path, {});
            LineSampler sampler;
            FeedRecorder(sampler, recorder);
            sampler.Take(lineAt(T0));
        } else if (file == QLatin1String("text")) {
            QFile text(path);
            QVERIFY(text.open(QIODevice::WriteOnly));
            text.write(QByteArray(3000, 'x'));
        }
        // Taken before the command runs and compared at the end: a refused export must not create
        // a file, not even where the database is missing and SQLite would make one if opened for
        // writing.
        const QStringList before = QDir(QFileInfo(path).path()).entryList(QDir::Files);
        QString errors;
        int code = -1;
        // Nothing may go to the output before the refusal, or a redirected export would hold a
        // part of a table.
        QCOMPARE(runCsvCommand(path, since, until, code, errors), QString());
        QCOMPARE(code, 2);
        QCOMPARE(errors.count(QLatin1Char('\n')), 1);
        // A message that still has a placeholder, such as one for the path, is compared only up to
        // it. The others must match to the last character.
        QVERIFY2(errors.startsWith(error.section(QLatin1Char('%'), 0, 0)), qPrintable(errors));
        if (!error.contains(QLatin1Char('%')))
            QCOMPARE(errors, error + QLatin1Char('\n'));
        QCOMPARE(QDir(QFileInfo(path).path()).entryList(QDir::Files), before);
    }

    void csvCommandWritesRange_data()
    {
        QTest::addColumn<QString>("since");
        QTest::addColumn<QString>("until");
        QTest::addColumn<QStringList>("times");
        const QString day = QStringLiteral("2026-12-15T");
        QTest::newRow("everything") << ""
                                    << "" << QStringList{"16:20", "16:30", "23:59", "00:00"};
        // A date alone as the end means the whole day, so 23:59:30 is in and midnight of the next
        // day is out.
        QTest::newRow("a day") << "2026-12-15"
                               << "2026-12-15" << QStringList{"16:20", "16:30", "23:59"};
        // A minute as the end covers all its seconds, which is why the sample at 23:59:30 is
        // included. The Z may be written or left out.
        QTest::newRow("minutes, both included") << "2026-12-15T16:30"
                                                << "2026-12-15T23:59Z" << QStringList{"16:30", "23:59"};
        QTest::newRow("from a minute on") << "2026-12-15T16:21"
                                          << "" << QStringList{"16:30", "23:59", "00:00"};
        QTest::newRow("nothing in it") << "2027-01-01"
                                       << "" << QStringList{};
    }
    void csvCommandWritesRange()
    {
        QFETCH(QString, since);
        QFETCH(QString, until);
        QFETCH(QStringList, times);
        const QString path = freshPath();
        HistoryRecorder recorder(path, {});
        LineSampler sampler;
        FeedRecorder(sampler, recorder);
        // The times are 16:20, 16:30, 23:59:30 and 00:00 of the next day. The samples are equal
        // but for the time, so there is no resync, and each gives one row.
        for (qint64 offset : {0, 600, 7 * 3600 + 39 * 60 + 30, 7 * 3600 + 40 * 60})
            sampler.Take(lineAt(T0 + offset));
        // The monitor records meanwhile: the WAL lets the reader in.
        QString errors;
        int code = -1;
        QStringList lines =
            runCsvCommand(path, since, until, code, errors).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        QCOMPARE(code, 0);
        QCOMPARE(errors, QString());
        // Even the range with nothing in it gives the header.
        QVERIFY(lines.value(0).startsWith(QLatin1String("time,event,ds_rate_kbps,")));
        QStringList found;
        for (const QString &line : lines.mid(1))
            found << line.mid(11, 5);
        QCOMPARE(found, times);
    }

    // Read only: the file of a monitor that is not running is read and nothing is created.
    void csvCommandReadsClosedFile()
    {
        // A folder name with characters that have a meaning of their own in a URI, so a path
        // passed on without escaping would lead to another file or none.
        QString path = m_dir.filePath(QStringLiteral("a folder #1 with 100% ?odd& name"));
        QVERIFY(QDir().mkpath(path));
        path += QStringLiteral("/History.sqlite");
        {
            HistoryRecorder recorder(path, {});
            LineSampler sampler;
            FeedRecorder(sampler, recorder);
            sampler.Take(lineAt(T0));
        }
        // Listed after the recorder has closed, so a journal file left by the reader would show up
        // as a difference.
        const QStringList files = QDir(QFileInfo(path).path()).entryList(QDir::Files);
        QString errors;
        int code = -1;
        const QString text = runCsvCommand(path, {}, {}, code, errors);
        QCOMPARE(errors, QString());
        QCOMPARE(code, 0);
        // One newline for the header and one for the single sample.
        QCOMPARE(text.count(QLatin1Char('\n')), 2);
        QCOMPARE(QDir(QFileInfo(path).path()).entryList(QDir::Files), files);
    }
    // Crafted times at the ends of the 64-bit range are damage: the export and the recorder leave
    // them out and end, and the next sample goes after the real newest one.
    void extremeTimesAreLeftOut()
    {
        const QString path = freshPath();
        {
            HistoryRecorder recorder(path, {});
            LineSampler sampler;
            FeedRecorder(sampler, recorder);
            sampler.Take(lineAt(T0));
        }
        for (const QString &time : {QStringLiteral("9223372036854775807"), QStringLiteral("-9223372036854775808")})
            QCOMPARE(sqlite(path, QStringLiteral("INSERT INTO samples (time, after_gap, figures) VALUES (%1, 0, x'00')")
                                      .arg(time)),
                     0);
        QString errors;
        int code = -1;
        const QString text = runCsvCommand(path, {}, {}, code, errors);
        QCOMPARE(code, 0);
        // The two inserted rows are in the file but not in the export, which also has to come to
        // an end with times from which nothing can be subtracted without an overflow.
        QCOMPARE(text.count(QLatin1Char('\n')), 2);

        HistoryRecorder recorder(path, {});
        LineSampler sampler;
        FeedRecorder(sampler, recorder);
        // The newest row by number is the inserted one. If it were taken as the last sample, no
        // later time would be left for the next.
        QCOMPARE(recorder.LastSample()->time, T0);
        sampler.Take(lineAt(T0 + 60));
        QCOMPARE(recorder.Read(0, T0 + 60).samples.last().sample.time, T0 + 60);
        // A stored time far ahead would make the present look like a clock set back, so the
        // absence of this event shows that the row was not considered.
        QCOMPARE(recorder.ReadEvents(0, T0 + 60, {EventKind::ClockChanged}).size(), 0);
    }

    // A file of the version before the timeline is read as it is, and brought up to date with its
    // samples when recording starts; the resync against its last sample is an event.
    void versionOneFileMigrates()
    {
        const QString path = freshPath();
        // Three samples a minute apart, T0 included, as the recorder would have stored them.
        const QList<LineSample> samples{lineAt(T0), grown(lineAt(T0)), grown(grown(lineAt(T0)))};
        {
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("test-v1"));
            db.setDatabaseName(path);
            QVERIFY(db.open());
            QSqlQuery query(db);
            // The tables are made by hand and have no events table. This text is the layout of
            // version 1 and must stay as it is when the current schema changes.
            QVERIFY(query.exec(QStringLiteral("CREATE TABLE samples (time INTEGER PRIMARY KEY, after_gap INTEGER "
                                              "NOT NULL, figures BLOB NOT NULL)")));
            QVERIFY(query.exec(QStringLiteral(
                "CREATE TABLE resyncs (time INTEGER PRIMARY KEY, old_ds_rate_kbps INTEGER, old_us_rate_kbps INTEGER, "
                "new_ds_rate_kbps INTEGER, new_us_rate_kbps INTEGER, ds_margin_before_tenths INTEGER, "
                "us_margin_before_tenths INTEGER, ds_margin_after_tenths INTEGER, us_margin_after_tenths INTEGER)")));
            QVERIFY(query.prepare(QStringLiteral("INSERT INTO samples (time, after_gap, figures) VALUES (?, ?, ?)")));
            for (const LineSample &sample : samples) {
                query.bindValue(0, sample.time);
                query.bindValue(1, sample.time == T0 ? 1 : 0);
                // Only the tables differ between the versions here; the figures are written by the
                // present encoder.
                query.bindValue(2, EncodeSampleFigures(sample));
                QVERIFY(query.exec());
            }
            QVERIFY(query.exec(QStringLiteral("PRAGMA user_version = 1")));
        }
        // Possible only now that the block has ended the query and the connection.
        QSqlDatabase::removeDatabase(QStringLiteral("test-v1"));

        {
            HistoryDatabase reader;
            QVERIFY2(reader.OpenForReading(path), qPrintable(reader.ErrorText()));
            QCOMPARE(reader.Read(T0, T0 + 120).samples.size(), 3);
            // Reading events from a file that has no table for them gives an empty list and no
            // error.
            QCOMPARE(reader.ReadEvents(T0, T0 + 120).size(), 0);
        }
        QVariant version;
        QCOMPARE(sqlite(path, QStringLiteral("PRAGMA user_version"), &version), 1);
        // Opening for reading must leave the version as it was; only the recorder below may raise
        // it.
        QCOMPARE(version.toInt(), 1);

        QStringList reports;
        HistoryRecorder recorder(path, [&reports](const QString &line) { reports << line; });
        LineSampler sampler;
        FeedRecorder(sampler, recorder);
        QSignalSpy stored(&recorder, &HistoryRecorder::EventStored);
        LineSample retrained = grown(samples.last());
        // Below the superframes of the last sample in the old file, so the resync lies between a
        // stored sample and a new one.
        retrained.dsSuperframes = 10;
        sampler.Take(retrained);
        QCOMPARE(reports, QStringList());
        QCOMPARE(sqlite(path, QStringLiteral("PRAGMA user_version"), &version), 1);
        QCOMPARE(version.toInt(), HistoryDatabase::SchemaVersion);
        // One row shows that the part of the schema by this name now exists; the raised version
        // number alone would not prove it.
        QCOMPARE(sqlite(path, QStringLiteral("SELECT name FROM sqlite_schema WHERE name = 'events_by_kind'")), 1);

        const HistoryRange range = recorder.Read(T0, retrained.time);
        QCOMPARE(range.samples.size(), 4);
        // The old samples are still neighbours and keep their deltas. Only the new one, the first
        // of this run, follows a gap.
        QCOMPARE(range.samples[2].ErrorDelta(true, SampleRow::Error::Crc), std::optional<qint64>(5));
        QVERIFY(range.samples[3].afterGap);
        QCOMPARE(range.resyncs.size(), 1);
        const QVector<HistoryEvent> events = recorder.ReadEvents(T0, retrained.time);
        QCOMPARE(events.size(), 1);
        QCOMPARE(stored.size(), 1);
        QCOMPARE(events[0].kind, EventKind::Resync);
        QCOMPARE(events[0].time, retrained.time);
        // The message takes the figures in pairs of old and new: downstream rate, upstream rate,
        // downstream margin. They are equal here because only the superframes changed.
        QCOMPARE(events[0].text, Msg(Msgs::HistoryResyncEvent).arg("8000", "8000", "1024", "1024", "6.5", "6.5"));
    }

    // Newest first, the later told first within a second; texts as they were, however quoted;
    // rows of a newer program's kind left out and overlong texts cut; old events pruned.
    void eventsReadBackNewestFirst()
    {
        const QString path = freshPath();
        HistoryRecorder recorder(path, {});
        QSignalSpy stored(&recorder, &HistoryRecorder::EventStored);
        // Quotes and a semicolon would break or change a statement put together as text, so this
        // comes back unchanged only if it is handed over as a value.
        const QString quoted = QStringLiteral("it's \"10.0.0.1\"'); DROP TABLE events; --");
        recorder.RecordEvent(EventKind::ProgramStarted, QStringLiteral("started"), T0);
        recorder.RecordEvent(EventKind::PppDown, QStringLiteral("down"), T0 + 60);
        // Told after the PPP event of the same second, so it must be listed before it. The next
        // event is told later but is older, so it is sorted by its time.
        recorder.RecordEvent(EventKind::AlarmRaised, quoted, T0 + 60);
        recorder.RecordEvent(EventKind::WanAddressChanged, QStringLiteral("10.0.0.1 -> 10.0.0.2"), T0 + 30);
        recorder.RecordEvent(EventKind::ProgramStopped, QString(5000, QLatin1Char('x')), T0 + 120);
        QCOMPARE(stored.size(), 5);
        QCOMPARE(stored.at(2).at(0).value<HistoryEvent>().text, quoted);
        // Written past the recorder, as it would not store either of them: a kind that this
        // program does not know, and a text of 6000 hex digits that has to be cut when it is read.
        for (const QString &row : {QStringLiteral("(%1, 'from_a_newer_program', 'x')").arg(T0 + 90),
                                   QStringLiteral("(%1, 'ppp_up', hex(randomblob(3000)))").arg(T0 + 100)})
            QCOMPARE(sqlite(path, QStringLiteral("INSERT INTO events (time, kind, text) VALUES ") + row), 0);

        const auto listed = [](const QVector<HistoryEvent> &events) {
            QStringList lines;
            for (const HistoryEvent &event : events)
                lines << QStringLiteral("%1 %2").arg(event.time - T0).arg(EventKindName(event.kind));
            return lines;
        };
        const QVector<HistoryEvent> all = recorder.ReadEvents(T0, T0 + 120);
        // The row at 90 with the unknown kind is missing, and the others are not disturbed by it.
        QCOMPARE(listed(all), QStringList({"120 program_stopped", "100 ppp_up", "60 alarm_raised", "60 ppp_down",
                                           "30 wan_address_changed", "0 program_started"}));
        // The 5000 characters told were shortened to the limit. The next check sees the same limit
        // kept for the text that came into the file uncut.
        QCOMPARE(all[0].text, QString(HistoryDatabase::MaxEventTextChars, QLatin1Char('x')));
        QCOMPARE(all[1].text.size(), HistoryDatabase::MaxEventTextChars);
        QCOMPARE(all[2].text, quoted);
        QCOMPARE(all[4].text, QStringLiteral("10.0.0.1 -> 10.0.0.2"));
        QCOMPARE(listed(recorder.ReadEvents(T0 + 30, T0 + 60)),
                 QStringList({"60 alarm_raised", "60 ppp_down", "30 wan_address_changed"}));
        // An empty list of kinds means no filter, and the number after it keeps the newest two.
        QCOMPARE(listed(recorder.ReadEvents(T0, T0 + 120, {}, 2)), QStringList({"120 program_stopped", "100 ppp_up"}));
        QCOMPARE(recorder.ReadEvents(T0 + 60, T0).size(), 0);

        recorder.SetKeepDays(1);
        // With one day to keep the limit falls on T0 + 60. The two events of that very second
        // stay, while those at 0 and 30 go.
        recorder.Prune(T0 + 24 * 60 * 60 + 60);
        QCOMPARE(listed(recorder.ReadEvents(T0, T0 + 120)),
                 QStringList({"120 program_stopped", "100 ppp_up", "60 alarm_raised", "60 ppp_down"}));
    }

    void eventsFilterByKind_data()
    {
        QTest::addColumn<QString>("kinds"); // names as stored
        QTest::addColumn<QString>("times"); // seconds after T0, newest first
        // Two events share the second 60, so without a filter it is listed twice.
        QTest::newRow("every kind") << ""
                                    << "150 120 90 60 60 30 0";
        QTest::newRow("one kind") << "resync"
                                  << "60";
        QTest::newRow("PPP") << "ppp_down ppp_up"
                             << "60 30";
        QTest::newRow("alarms") << "alarm_raised alarm_cleared"
                                << "120 90";
        QTest::newRow("a kind not recorded") << "login_failed"
                                             << "";
    }
    void eventsFilterByKind()
    {
        QFETCH(QString, kinds);
        QFETCH(QString, times);
        HistoryRecorder recorder(freshPath(), {});
        // The offsets rise in the order the events are told, so the expected lists are simply this
        // table read backwards.
        const std::pair<qint64, EventKind> told[] = {{0, EventKind::ProgramStarted},  {30, EventKind::PppDown},
                                                     {60, EventKind::PppUp},          {60, EventKind::Resync},
                                                     {90, EventKind::AlarmRaised},    {120, EventKind::AlarmCleared},
                                                     {150, EventKind::ProgramStopped}};
        for (const auto &[offset, kind] : told)
            recorder.RecordEvent(kind, EventKindName(kind), T0 + offset);
        QList<EventKind> filter;
        for (const QString &name : kinds.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
            // A misspelled name in the table fails here and does not shorten the filter, which if
            // empty would let all kinds through.
            const std::optional<EventKind> kind = EventKindOfName(name);
            QVERIFY2(kind, qPrintable(name));
            filter << *kind;
        }
        QStringList found;
        for (const HistoryEvent &event : recorder.ReadEvents(T0, T0 + 150, filter)) {
            // The times alone cannot tell the two events at 60 apart, so the kind is checked for
            // each event as well.
            QVERIFY(filter.isEmpty() || filter.contains(event.kind));
            found << QString::number(event.time - T0);
        }
        QCOMPARE(found.join(QLatin1Char(' ')), times);
    }

    // The events' CSV: UTC time, stored kind name, the text as it is or quoted where it must be.
    void eventsCsv_data()
    {
        // text is what the event holds and field what must stand in the CSV. A comma, a quote or a
        // line break puts the field in quotes, and a quote inside is doubled.
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("field");
        QTest::newRow("plain") << "PPP down"
                               << "PPP down";
        QTest::newRow("empty") << ""
                               << "";
        QTest::newRow("comma") << "10.0.0.1, 10.0.0.2"
                               << "\"10.0.0.1, 10.0.0.2\"";
        QTest::newRow("quotes") << "answer \"badauth\""
                                << "\"answer \"\"badauth\"\"\"";
        // The line breaks stay as they are inside the quotes, so one event may take several lines
        // of the file.
        QTest::newRow("line breaks") << "a\r\nb\nc"
                                     << "\"a\r\nb\nc\"";
        QTest::newRow("not ASCII") << "Модем недоступен: тайм-аут"
                                   << "Модем недоступен: тайм-аут";
    }
    void eventsCsv()
    {
        QFETCH(QString, text);
        QFETCH(QString, field);
        // The later event is given first and must be written first: the writer keeps the order it
        // gets. The second event has no text, so its row ends with the comma.
        const QVector<HistoryEvent> events{{T0 + 60, EventKind::DynDnsAnswer, text}, {T0, EventKind::PppDown, {}}};
        // Written into bytes to check the encoding too, which must be UTF-8 for the row with
        // Cyrillic text.
        QByteArray bytes;
        QTextStream out(&bytes);
        WriteEventsCsv(events, out);
        out.flush();
        QCOMPARE(QString::fromUtf8(bytes), QStringLiteral("time,event,text\n2026-12-15T16:21:00Z,dyndns_answer,") +
                                               field + QStringLiteral("\n2026-12-15T16:20:00Z,ppp_down,\n"));
    }

    // Events wait with the samples while the file cannot be written; a full queue keeps the newest
    // and says how many went.
    void eventsWaitWhileFileIsBlocked()
    {
        const QString folder = m_dir.filePath(QStringLiteral("blocked-events"));
        QFile placeholder(folder);
        QVERIFY(placeholder.open(QIODevice::WriteOnly));
        placeholder.close();
        QStringList reports;
        HistoryRecorder recorder(folder + QStringLiteral("/History.sqlite"),
                                 [&reports](const QString &line) { reports << line; });
        // The limit counts events here; three of them fill the queue exactly, and nothing is lost
        // yet.
        recorder.SetQueueLimit(3);
        QSignalSpy stored(&recorder, &HistoryRecorder::EventStored);
        const QStringList texts{"a", "b", "c", "d"};
        for (int n = 0; n < 3; ++n)
            recorder.RecordEvent(EventKind::PppDown, texts[n], T0 + n);
        QCOMPARE(recorder.QueuedEvents(), 3);
        QCOMPARE(stored.size(), 0);
        QCOMPARE(reports.size(), 1);

        QVERIFY(placeholder.remove());
        QVERIFY(QDir().mkdir(folder));
        // The folder is back and this event sets off the next try. It is the fourth for a queue of
        // three, so the oldest, a, is given up and b, c and d are written.
        recorder.RecordEvent(EventKind::PppUp, texts[3], T0 + 3);
        QCOMPARE(recorder.QueuedEvents(), 0);
        QCOMPARE(stored.size(), 3);
        // No samples were waiting, so the first line tells of 0, and the lost event gets a line of
        // its own.
        QCOMPARE(reports.mid(1), QStringList({Msg(Msgs::HistoryResumed).arg(0), Msg(Msgs::HistoryEventsLost).arg(1)}));
        QStringList written;
        for (const HistoryEvent &event : recorder.ReadEvents(T0, T0 + 3))
            written << event.text;
        // Read newest first, so the order is the reverse of the one in which they were told.
        QCOMPARE(written, QStringList({"d", "c", "b"}));
    }
};

QTEST_GUILESS_MAIN(TestHistory)
#include "test_history.moc"
