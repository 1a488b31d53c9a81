/*
 * Runs counter readings through a usage meter into a history file and checks the hourly totals,
 * then checks billing periods, the usage report and the byte texts on their own. For the totals, a
 * poll string is parsed into readings, the meter classifies the step since the previous reading,
 * and just the counted steps reach the recorder. The totals are read once before the recorder is
 * closed and once after the file is opened again. Days are computed in local time, so the time
 * zone is set to UTC before the first test.
 */
#include "history/HistoryRecorder.h"
#include "usage/TrafficUsage.h"
#include "usage/UsageMeter.h"

#include <QTemporaryDir>
#include <QtTest>
#include <ctime>

namespace {

// The texts passed in end in "Z"; without it the time would be read as local.
QDateTime utc(const QString &text)
{
    return QDateTime::fromString(text, Qt::ISODate).toUTC();
}

// Polls as "<seconds after start>:<in>/<out>[/<up-time ticks>[/<ifSpeed of both>]]" ("-" for no
// up-time) through a meter into a recorder; returns the counted steps' kinds as letters: c counted,
// f first, r restarted, g gap, j jumped.
QString feedPolls(UsageMeter &meter, HistoryRecorder &recorder, const QDateTime &start, const QString &polls)
{
    QString kinds;
    for (const QString &poll : polls.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        // The meter takes milliseconds and the recorder seconds, so the time is kept in seconds
        // and multiplied only for the reading.
        const qint64 time = start.toSecsSinceEpoch() + poll.section(QLatin1Char(':'), 0, 0).toLongLong();
        const QStringList figures = poll.section(QLatin1Char(':'), 1).split(QLatin1Char('/'));
        CounterReading reading{.timeMs = time * 1000,
                               .in = quint32(figures.value(0).toULongLong()),
                               .out = quint32(figures.value(1).toULongLong()),
                               .uptimeTicks = {},
                               .inSpeedBps = {},
                               .outSpeedBps = {}};
        // An up-time that is absent or "-" leaves the optional empty, which is not the same as an
        // up-time of 0. The "-" lets a poll give a speed without an up-time.
        if (figures.size() > 2 && figures[2] != QLatin1String("-"))
            reading.uptimeTicks = quint32(figures[2].toULongLong());
        if (figures.size() > 3)
            reading.inSpeedBps = reading.outSpeedBps = quint32(figures[3].toULongLong());
        const UsageStep step = meter.Take(reading);
        // The letter is picked by the enum's number, so "cfrgj" must keep the order in which
        // UsageStep::Kind lists its values.
        kinds += QLatin1Char("cfrgj"[int(step.kind)]);
        // The whole step is booked at the time of the poll that ended it, not spread over the
        // interval.
        if (step.kind == UsageStep::Kind::Counted)
            recorder.RecordTraffic(time, step.in, step.out);
    }
    return kinds;
}

// "MM-ddTHH=<in>/<out>" per hour, in time order.
QString hourText(const QVector<TrafficHour> &hours)
{
    QStringList texts;
    for (const TrafficHour &hour : hours)
        texts << QDateTime::fromSecsSinceEpoch(hour.hour, Qt::UTC).toString(QStringLiteral("MM-ddTHH")) +
                     QStringLiteral("=%1/%2").arg(hour.in).arg(hour.out);
    return texts.join(QLatin1Char(' '));
}

} // namespace

class TestUsage final : public QObject {
    Q_OBJECT

private slots:
    // Qt Test calls this slot by its name, once, before the other tests.
    void initTestCase()
    {
        // Days and billing periods are local: the tests' days are UTC days.
        qputenv("TZ", "UTC");
        // Makes the C library read TZ again after the change.
        tzset();
    }

    // clang-format off
    void hourlyTotals_data()
    {
        QTest::addColumn<QString>("start"); // UTC
        QTest::addColumn<QString>("polls");
        QTest::addColumn<QString>("kinds");
        QTest::addColumn<QString>("hours");

        // The last poll comes at 11:00:30, so its 1000/50 go to hour 11 in full, although half of
        // the interval lay in hour 10.
        QTest::newRow("counted per hour of the poll")
            << "2026-12-10T10:59:00Z" << "0:1000/100/0 30:3000/200/3000 90:4000/250/9000"
            << "fcc" << "12-10T10=2000/100 12-10T11=1000/50";
        // From 4294967000 it is 296 to the top at 2^32, and 704 more make 1000. The rising up-time
        // shows that the agent did not restart.
        QTest::newRow("a 32-bit wrap while the agent ran")
            << "2026-12-10T10:00:00Z" << "0:4294967000/0/100 10:704/10/1100"
            << "fc" << "12-10T10=1000/10";
        // The poll that jumped adds nothing but becomes the new base: 1704 - 704 = 1000.
        QTest::newRow("a counter back without the up-time is not counted")
            << "2026-12-10T10:00:00Z" << "0:4294967000/0 10:704/10 20:1704/20"
            << "fjc" << "12-10T10=1000/10";
        // The up-time falls from 91000 to 200, so the third poll only sets a new base. The total
        // is 1000000 + 1000 in and 100 + 10 out.
        QTest::newRow("up-time fell: the agent restarted, nothing invented")
            << "2026-12-10T10:00:00Z" << "0:5000000/500/90000 10:6000000/600/91000 20:100/10/200 30:1100/20/1200"
            << "fcrc" << "12-10T10=1001000/110";
        // Taken as a wrap, the step from 500001000 to 50 would be 3794966346 bytes in ten seconds,
        // so it is refused even though the up-time rose. The steps before and after it give 1000
        // each.
        QTest::newRow("a counter reset while the up-time rose is no wrap")
            << "2026-12-10T10:00:00Z" << "0:500000000/0/100 10:500001000/0/1100 20:50/0/2100 30:1050/0/3100"
            << "fcjc" << "12-10T10=2000/0";
        // net-snmp's snmpd refreshes its counters every ~3 s: 1-s polls see 12.5 MB/s in 37.5 MB steps.
        QTest::newRow("a refresh of three seconds in one poll")
            << "2026-12-10T10:00:00Z"
            << "0:0/0/0 1:0/0/100 2:0/0/200 3:37500000/0/300 4:37500000/0/400 5:37500000/0/500 6:75000000/0/600"
            << "fcccccc" << "12-10T10=75000000/0";
        // 8000000 bit/s are 1000000 bytes a second. A step of 6000000 in one second is still
        // counted and one of 7000000 is not; the slack leaves room for counters that are refreshed
        // only every few seconds.
        QTest::newRow("a step bounded by the interface's speed")
            << "2026-12-10T10:00:00Z" << "0:0/0/0/8000000 1:6000000/0/100/8000000 2:13000000/0/200/8000000"
            << "fcj" << "12-10T10=6000000/0";
        // At 1 Gbit/s, 125000000 bytes a second, the step is worth four seconds. The last poll
        // carries no speed and no change, and still counts as a step of 0.
        QTest::newRow("a gigabit interface carries more than the modem's port")
            << "2026-12-10T10:00:00Z" << "0:0/0/0/1000000000 1:500000000/9/100/1000000000 2:500000000/9/200"
            << "fcc" << "12-10T10=500000000/9";
        // Used as a bound, a speed of 0 would refuse every step that moved the counter.
        QTest::newRow("a speed of 0 is none")
            << "2026-12-10T10:00:00Z" << "0:0/0/0/0 1:60000000/0/100/0 3:60000001/0/300/0"
            << "fcc" << "12-10T10=60000001/0";
        // The 940 seconds between the second and third poll are a gap: their 898000 bytes are
        // dropped, and counting goes on from 900000. That leaves 1000 before it and 1000 after it.
        QTest::newRow("a gap adds nothing for its interval")
            << "2026-12-10T10:00:00Z" << "0:1000/0/0 60:2000/0/6000 1000:900000/0/100000 1010:901000/0/101000"
            << "fcgc" << "12-10T10=2000/0";
        // The polls come at 23:59:50, 23:59:55 and 00:00:05, so the second step belongs to the new
        // month.
        QTest::newRow("across a month's end")
            << "2026-11-30T23:59:50Z" << "0:0/0/0 5:500/50/500 15:1500/150/1500"
            << "fcc" << "11-30T23=500/50 12-01T00=1000/100";
    }
    // clang-format on
    // Poll sequences through the meter into the file, read back per hour; a restart, a gap and a
    // counter reset add nothing, a wrap adds what went over the top.
    void hourlyTotals()
    {
        QFETCH(QString, start);
        QFETCH(QString, polls);
        QFETCH(QString, kinds);
        QFETCH(QString, hours);
        // Declared before the recorders so that it is destroyed after them; its destructor deletes
        // the directory with the file in it.
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("History.sqlite"));
        {
            // The inner block ends the first recorder's life before the file is opened again, so
            // the second reading cannot come from its memory.
            HistoryRecorder recorder(path, {});
            UsageMeter meter;
            QCOMPARE(feedPolls(meter, recorder, utc(start), polls), kinds);
            QCOMPARE(hourText(recorder.ReadTraffic(0, std::numeric_limits<qint64>::max())), hours); // not yet written
        }
        HistoryRecorder reopened(path, {});
        // An empty queue shows that the totals compared next come from the file.
        QCOMPARE(reopened.QueuedTrafficHours(), 0);
        QCOMPARE(hourText(reopened.ReadTraffic(0, std::numeric_limits<qint64>::max())), hours); // written as it went
    }

    // clang-format off
    void billingPeriods_data()
    {
        QTest::addColumn<QString>("day");
        QTest::addColumn<int>("billingDay");
        QTest::addColumn<QString>("first");
        QTest::addColumn<QString>("next");

        // The next date is the first day after the period, so it is not part of it.
        QTest::newRow("calendar month") << "2026-12-16" << 1 << "2026-12-01" << "2027-01-01";
        QTest::newRow("the first day itself") << "2026-12-01" << 1 << "2026-12-01" << "2027-01-01";
        QTest::newRow("15th: before it") << "2026-12-14" << 15 << "2026-11-15" << "2026-12-15";
        QTest::newRow("15th: on it") << "2026-12-15" << 15 << "2026-12-15" << "2027-01-15";
        QTest::newRow("15th: across the year") << "2027-01-03" << 15 << "2026-12-15" << "2027-01-15";
        QTest::newRow("28th in February") << "2027-02-28" << 28 << "2027-02-28" << "2027-03-28";
        // 40 becomes 28, a day that exists in every month, February included. The 16th lies before
        // the 28th, so the period began in November.
        QTest::newRow("out of range is clamped") << "2026-12-16" << 40 << "2026-11-28" << "2026-12-28";
    }
    // clang-format on
    void billingPeriods()
    {
        QFETCH(QString, day);
        QFETCH(int, billingDay);
        QFETCH(QString, first);
        QFETCH(QString, next);
        const BillingPeriod period = BillingPeriodOf(QDate::fromString(day, Qt::ISODate), billingDay);
        QCOMPARE(period.first.toString(Qt::ISODate), first);
        QCOMPARE(period.next.toString(Qt::ISODate), next);
    }

    // A billing day of 15: the period's days, totals, the counted direction, the forecast and the
    // twelve periods' totals.
    void reportOfAPeriod()
    {
        const QDateTime now = utc(QStringLiteral("2026-12-20T00:00:00Z")); // 5 days into the period
        QVector<TrafficHour> hours;
        const auto add = [&hours](const char *time, quint64 in, quint64 out) {
            hours.append({utc(QString::fromLatin1(time)).toSecsSinceEpoch(), in, out});
        };
        add("2025-12-20T10:00:00Z", 7, 7);   // 12 periods ago: left out
        add("2026-01-14T23:00:00Z", 100, 1); // the oldest period shown
        add("2026-12-14T23:00:00Z", 50, 5);  // the period before
        add("2026-12-15T00:00:00Z", 1000, 100);
        add("2026-12-15T13:00:00Z", 1000, 100);
        add("2026-12-19T23:00:00Z", 3000, 300);
        const UsageReport report =
            MakeUsageReport(hours, now, {.quotaBytes = 0, .billingDay = 15, .direction = UsageDirection::In});
        QCOMPARE(report.period.first, QDate(2026, 12, 15));
        // From 15 December up to but not including 15 January; days still to come have entries as
        // well.
        QCOMPARE(report.days.size(), 31);
        QCOMPARE(report.days[0].in, 2000u);
        QCOMPARE(report.days[4].out, 300u);
        QCOMPARE(report.in, 5000u);
        QCOMPARE(report.out, 500u);
        // Only the incoming bytes count here, because the direction is In.
        QCOMPARE(report.used, 5000u);
        // 5000 bytes in 5 of 31 days, carried on at the same rate, give 31000.
        QCOMPARE(report.forecast, 5000u * 31 / 5);
        QCOMPARE(report.months.size(), 12);
        QCOMPARE(report.months.first().period.first, QDate(2026, 1, 15));
        // The list starts on 2026-01-15, so both of the earliest hours added above fall before it
        // and this period stays at 0.
        QCOMPARE(report.months.first().in, 0u);
        QCOMPARE(report.months[10].in, 50u);
        QCOMPARE(report.months.last().in, 5000u);
        // The range starts where the oldest listed period does, so hours read for it cover the
        // whole report.
        QCOMPARE(UsageReportRange(now, 15).first, utc(QStringLiteral("2026-01-15T00:00:00Z")).toSecsSinceEpoch());
        quint64 shown = 0;
        for (const PeriodUsage &month : report.months)
            shown += month.in;
        QCOMPARE(shown, 5050u); // the hour of 2026-01-14 lies before the oldest period
    }

    void byteTexts_data()
    {
        QTest::addColumn<quint64>("bytes");
        QTest::addColumn<QString>("text");
        // Units go up in steps of 1024 and the figure keeps three significant digits: 1.50, 12.3,
        // 150. TiB is the last unit, so 5000 of them are written out in full.
        QTest::newRow("bytes") << quint64(17) << "17 Б";
        QTest::newRow("KiB") << quint64(1536) << "1.50 КиБ";
        QTest::newRow("MiB") << quint64(150) * 1024 * 1024 << "150 МиБ";
        QTest::newRow("GiB") << (quint64(123) << 30) / 10 << "12.3 ГиБ";
        QTest::newRow("TiB and beyond") << (quint64(5000) << 40) << "5000 ТиБ";
    }
    void byteTexts()
    {
        QFETCH(quint64, bytes);
        QFETCH(QString, text);
        QCOMPARE(ByteText(bytes), text);
    }
};

QTEST_GUILESS_MAIN(TestUsage)
#include "test_usage.moc"
