/*
 * Feeds small made-up histories through the steps that turn line samples into a verdict, and
 * compares the results with figures worked out by hand. Samples go through BinsOf into bins,
 * BarsOf gathers quarter-hour bins into wider bars, MeasuresOf sums bins up into RangeMeasures,
 * and VerdictOf turns those into a level with rules, reasons and advice. Later steps are also
 * tested alone, on bins or measures filled in by hand, so a failure points at one step.
 * RangeVerdict and VerdictWatch are instead fed a history or single samples and asked for their
 * text. Times are offsets from one UTC midnight, which keeps bin starts and indexes easy to work
 * out.
 */
#include "i18n/Translator.h"
#include "record/ErrorBins.h"
#include "record/LineReport.h"
#include "record/LineVerdict.h"
#include "record/ReportPaper.h"
#include "record/VerdictWatch.h"

#include <QDateTime>
#include <QtTest>

// QTest::addColumn and QFETCH carry values through the meta-type system, and the verdict table has
// a whole RangeMeasures as a column.
Q_DECLARE_METATYPE(RangeMeasures)

namespace {

// Midnight in UTC is a multiple of 86400 seconds, so a time modulo a quarter, an hour or a day
// gives the offset inside it without a correction.
const qint64 Day0 = QDateTime(QDate(2026, 12, 1), QTime(0, 0), Qt::UTC).toSecsSinceEpoch();

// A sample at minute of Day0: its interval's DS CRC (interleaved), showtime, DS margin in tenths,
// DS rate.
SampleRow row(int minute, bool afterGap, std::optional<qint64> crc, bool showtime = true, int margin = 90,
              int rate = 8000)
{
    SampleRow r;
    r.afterGap = afterGap;
    r.sample.time = Day0 + minute * 60;
    r.sample.showtime = showtime;
    // Out of showtime the margin and rate stay empty rather than zero, so such a sample must not
    // pull down a bin's minimum or average.
    if (showtime) {
        r.sample.dsMarginTenths = margin;
        r.sample.dsRateKbps = rate;
    }
    // An empty crc means that the interval's errors are unknown, as after a gap; zero means a
    // known interval without errors. The bins must tell the two apart.
    r.deltas[LineSample::DsCrcInterleaved] = crc;
    return r;
}

// An hour of five-minute samples: errors in the first quarter, a drop and a resync in the
// second, a gap (program stopped 30..40) in the third, a quiet fourth.
HistoryRange sampledHour()
{
    // A sample's own values count in the quarter that holds its time, but its delta counts in the
    // quarter its interval ends in. The sample at minute 15 therefore gives its 4 errors to the
    // first quarter and its margin of 50 to the second.
    HistoryRange range;
    range.samples = {row(-5, true, std::nullopt, true, 80), // opens the first interval
                     row(0, false, 1, true, 80),            // ends an interval before the range
                     row(5, false, 0, true, 70),
                     row(10, false, 2, true, 60),
                     row(15, false, 4, true, 50),
                     row(20, false, 0, false),
                     row(25, false, 3, true, 90, 6000),
                     row(30, false, 0),
                     row(40, true, std::nullopt),
                     row(45, false, 5),
                     row(50, false, 0),
                     row(55, false, 0),
                     row(60, false, 0)};
    ResyncEvent resync;
    // The resync falls at minute 25, the first sample back in showtime after the drop at minute
    // 20, so both belong to the second quarter.
    resync.time = Day0 + 25 * 60;
    range.resyncs = {resync};
    return range;
}

// A baseline on which no rule fires. Each row of the verdict table changes only the fields it is
// about, so the rules it expects come from that change alone.
RangeMeasures quietMonth()
{
    RangeMeasures m;
    m.monitoredDays = 30;
    m.coverage = 1;
    m.erroredIntervalShare = 0.01;
    m.rateShare = 0.95;
    return m;
}

} // namespace

class TestRecord : public QObject {
    Q_OBJECT
private slots:
    // Expected figures can be followed by hand. In the first quarter the intervals ending at 5, 10
    // and 15 bring 0 + 2 + 4 = 6 errors, two of the three errored, and the samples at 0, 5 and 10
    // have margins 80, 70 and 60. For the day, the rates are ten samples of 8000 and one of 6000,
    // so 86000 / 11; the sample at minute 60 is among them, the one at minute -5 is not.
    void quarterBins_data()
    {
        QTest::addColumn<qint64>("binSeconds");
        QTest::addColumn<int>("index");
        QTest::addColumn<bool>("valid");
        QTest::addColumn<qint64>("crc");
        QTest::addColumn<int>("intervals");
        QTest::addColumn<int>("erroredIntervals");
        QTest::addColumn<int>("resyncs");
        QTest::addColumn<qint64>("downSeconds");
        QTest::addColumn<int>("minMargin");
        QTest::addColumn<int>("maxMargin");
        QTest::addColumn<double>("averageRate");
        // The interval ending at 00:00 belongs to the bin before the range.
        QTest::newRow("00:00 errors") << ErrorBin::QuarterSeconds << 0 << true << qint64(6) << 3 << 2 << 0 << qint64(0)
                                      << 60 << 80 << 8000.0;
        QTest::newRow("00:15 drop and resync")
            << ErrorBin::QuarterSeconds << 1 << true << qint64(3) << 3 << 1 << 1 << qint64(300) << 50 << 90 << 7000.0;
        QTest::newRow("00:30 gap: invalid")
            << ErrorBin::QuarterSeconds << 2 << false << qint64(5) << 1 << 1 << 0 << qint64(0) << 90 << 90 << 8000.0;
        QTest::newRow("00:45 quiet") << ErrorBin::QuarterSeconds << 3 << true << qint64(0) << 3 << 0 << 0 << qint64(0)
                                     << 90 << 90 << 8000.0;
        QTest::newRow("the day: part missing") << ErrorBin::DaySeconds << 0 << false << qint64(14) << 10 << 4 << 1
                                               << qint64(300) << 50 << 90 << 86000.0 / 11;
    }
    void quarterBins()
    {
        QFETCH(qint64, binSeconds);
        QFETCH(int, index);
        // The range starts 7 seconds late on purpose: the first bin must still start at Day0, so
        // the start is rounded down to a bin boundary.
        const QVector<ErrorBin> bins =
            BinsOf(sampledHour(), Day0 + 7, Day0 + (binSeconds == ErrorBin::DaySeconds ? ErrorBin::DaySeconds : 3600),
                   binSeconds);
        QCOMPARE(bins.size(), binSeconds == ErrorBin::DaySeconds ? 1 : 4);
        const ErrorBin &bin = bins[index];
        QCOMPARE(bin.start, Day0 + index * binSeconds);
        QTEST(bin.Valid(), "valid");
        // Only the interleaved counter is given, so the sum has to work with the fast one empty.
        // The fallback of -1 keeps an empty result from passing as a count of zero.
        QTEST(bin.PathSum(LineSample::DsCrcInterleaved, LineSample::DsCrcFast).value_or(-1), "crc");
        QTEST(bin.intervals, "intervals");
        QTEST(bin.erroredIntervals, "erroredIntervals");
        QTEST(bin.resyncs, "resyncs");
        QTEST(bin.downSeconds, "downSeconds");
        QTEST(bin.dsMargin.min.value_or(-1), "minMargin");
        QTEST(bin.dsMargin.max.value_or(-1), "maxMargin");
        QTEST(bin.dsRate.average.value_or(-1), "averageRate");
        QVERIFY(!bin.counts[LineSample::UsCrcInterleaved]); // never given: stays empty
    }

    // Quarter hours gathered in bars: a bar is valid only when all its quarters are there and valid.
    void barsOfQuarters_data()
    {
        QTest::addColumn<qint64>("barSeconds");
        QTest::addColumn<qint64>("from"); // the quarters' range after Day0
        QTest::addColumn<qint64>("to");
        QTest::addColumn<QString>("bars"); // "valid/intervals/erroredIntervals/crc/resyncs" each
        QTest::newRow("quarters as they are")
            << ErrorBin::QuarterSeconds << qint64(0) << qint64(3600) << "1/3/2/6/0 1/3/1/3/1 0/1/1/5/0 1/3/0/0/0";
        // The hour adds up its four quarters: 3+3+1+3 intervals, 2+1+1+0 errored, 6+3+5+0 errors.
        // The sums are kept although the third quarter makes the bar invalid.
        QTest::newRow("an hour of them: a gap inside") << qint64(3600) << qint64(0) << qint64(3600) << "0/10/4/14/1";
        QTest::newRow("a day cut by the range") << ErrorBin::DaySeconds << qint64(0) << qint64(3600) << "0/10/4/14/1";
        QTest::newRow("two whole half hours") << qint64(1800) << qint64(0) << qint64(1800) << "1/6/3/9/1";
        // The quarters at 00:15 and 00:30 fall into different half hours, 00:00 and 00:30. The
        // first bar lacks its opening quarter and is invalid although the one quarter it has is
        // valid.
        QTest::newRow("a half hour begun before the range")
            << qint64(1800) << qint64(900) << qint64(2700) << "0/3/1/3/1 0/1/1/5/0";
    }
    void barsOfQuarters()
    {
        QFETCH(qint64, barSeconds);
        QFETCH(qint64, from);
        QFETCH(qint64, to);
        const QVector<ErrorBin> quarters = BinsOf(sampledHour(), Day0 + from, Day0 + to, ErrorBin::QuarterSeconds);
        QStringList bars;
        for (const ErrorBar &bar : BarsOf(quarters, barSeconds)) {
            QCOMPARE(bar.seconds, barSeconds);
            // Bars lie on multiples of their width, not on the first quarter given; otherwise the
            // same half hour would move with the range asked for.
            QCOMPARE(bar.start % barSeconds, 0);
            bars << QStringLiteral("%1/%2/%3/%4/%5")
                        .arg(int(bar.valid))
                        .arg(bar.intervals)
                        .arg(bar.erroredIntervals)
                        .arg(bar.crc.value_or(-1))
                        .arg(bar.resyncs);
        }
        QTEST(bars.join(QLatin1Char(' ')), "bars");
    }

    // The page's bars reach the quarter hour its range ends in, which the verdict leaves out.
    void theRangesBarsReachItsEnd()
    {
        // The end is the last second inside the range, so forty minutes give quarters at 0, 15 and
        // 30, the third one cut short and therefore invalid.
        RangeVerdict verdict(Day0, Day0 + 40 * 60 - 1, 0);
        VisitRange(sampledHour(), verdict);
        const QVector<ErrorBar> bars = verdict.Bars(ErrorBin::QuarterSeconds);
        QCOMPARE(bars.size(), 3);
        QCOMPARE(bars.last().start, Day0 + 30 * 60);
        QVERIFY(!bars.last().valid);
        QCOMPARE(verdict.Bars(ErrorBin::DaySeconds).size(), 1);
    }

    void anEmptyBinIsInvalid()
    {
        // Without samples the range still gets its full row of bins, and an average of nothing
        // stays empty instead of becoming zero.
        const QVector<ErrorBin> bins = BinsOf({}, Day0, Day0 + 3600, ErrorBin::QuarterSeconds);
        QCOMPARE(bins.size(), 4);
        for (const ErrorBin &bin : bins) {
            QVERIFY(!bin.Valid());
            QVERIFY(!bin.dsMargin.average);
        }
    }

    void thePagesVerdictOfACenturyKeepsItsLastDays()
    {
        // The bins of a hundred years would not fit in memory: the last MaxDays count.
        RangeVerdict verdict(Day0 - qint64(100) * 365 * ErrorBin::DaySeconds, Day0 + 3600 - 1, 0);
        VisitRange(sampledHour(), verdict);
        // An hour out of 36500 days is about 0.0001 percent, so 0.01 can appear only if the early
        // years are left out of the total as well as out of memory.
        QVERIFY2(verdict.Text().contains(Msg(Msgs::VerdictCoverage).arg(QStringLiteral("0.01"))),
                 qPrintable(verdict.Text()));
    }

    void aDamagedHistoryKeepsThePdfsTablesBounded()
    {
        LineReport report;
        // Five more resyncs than the table may hold, each a second later than the one before.
        for (qsizetype i = 0; i < MaxTableRows + 5; ++i)
            report.resyncs.append({ResyncEvent{Day0 + i, {}, {}, {}, {}, {}, {}, {}, {}}, {}, {}});
        const ReportPaper paper = ReportPaperOf(report, QStringLiteral("a.csv"), "00", QStringLiteral("tarmon"));
        // The extra row is the note that tells how many were left out, here 5. The list of times
        // gets no such entry and stops at exactly MaxTableRows.
        QCOMPARE(paper.resyncRows.size(), MaxTableRows + 1);
        QCOMPARE(paper.resyncRows.constLast(), QStringList{Msg(Msgs::ReportMoreRows).arg(5)});
        QCOMPARE(paper.resyncTimes.size(), MaxTableRows);
        QVERIFY(paper.eventRows.isEmpty());
        QCOMPARE(paper.summary.constFirst(), Msg(Msgs::ReportResyncCount).arg(MaxTableRows + 5)); // all counted
    }

    void measuresFindTheEveningDip()
    {
        // Two whole days of quarter hours; the margin falls under 6 dB 19:00..22:00 each evening.
        QVector<ErrorBin> bins = BinsOf({}, Day0, Day0 + 2 * ErrorBin::DaySeconds, ErrorBin::QuarterSeconds);
        // With no samples behind them the bins are filled by hand. Full coverage makes 192
        // quarters count as 2.0 monitored days, and twelve low quarters an evening make 3.0 hours
        // a day.
        for (ErrorBin &bin : bins) {
            bin.coveredSeconds = bin.seconds;
            const int hour = int(bin.start % ErrorBin::DaySeconds / 3600);
            bin.dsMargin.min = hour >= 19 && hour < 22 ? 40 : 90;
        }
        // Bin 10 is 02:30 of the first day and bin 100, four past the 96 of a day, is 01:00 of the
        // second. The worst day is therefore the second, with 3 of the 4 resyncs.
        bins[10].resyncs = 1;
        bins[100].resyncs = 3;
        const RangeMeasures m = MeasuresOf(bins, 0);
        QCOMPARE(m.monitoredDays, 2.0);
        QCOMPARE(m.lowMarginHoursPerDay, 3.0);
        QCOMPARE(m.lowMarginHours, (std::pair{19, 22}));
        QCOMPARE(m.resyncs, 4);
        QCOMPARE(m.worstDayResyncs, 3);
        QCOMPARE(m.worstDay, Day0 + ErrorBin::DaySeconds);
        // Three hours east of UTC the same dip is 22:00..01:00 local.
        QCOMPARE(MeasuresOf(bins, 3 * 3600).lowMarginHours, (std::pair{22, 1}));
    }

    void theTraysVerdictKeepsTheLastDay()
    {
        // Seven resyncs on the first day make it unstable; a quiet day later they are forgotten.
        VerdictWatch watch;
        // Before the first sample there is no line at all, which differs from the no-data verdict
        // checked at the end.
        QVERIFY(watch.Line(0).isEmpty());
        for (int minute = 0; minute < 2 * 24 * 60; minute += 5) {
            if (minute < 7 * 60 && minute % 60 == 0 && minute > 0) {
                ResyncEvent resync;
                resync.time = Day0 + minute * 60;
                watch.Resync(resync);
            }
            // Only the first sample follows a gap; the others continue an unbroken series, so the
            // watch sees both days as covered.
            watch.Sample(row(minute, minute == 0, 0));
            // At 23:00 the first day's resyncs are all less than a day old, so they must still
            // count. By the end of the loop the last of them is more than a day old.
            if (minute == 23 * 60)
                QVERIFY2(watch.Line(0).contains(Msg(Msgs::VerdictUnstable)), qPrintable(watch.Line(0)));
        }
        QVERIFY2(watch.Line(0).contains(Msg(Msgs::VerdictStable)), qPrintable(watch.Line(0)));
        // A clock far ahead begins the day anew: nothing of it is known yet.
        watch.Sample(row(40 * 24 * 60, false, 0));
        QVERIFY2(watch.Line(0).contains(Msg(Msgs::VerdictNoData)), qPrintable(watch.Line(0)));
    }

    void verdictRules_data()
    {
        QTest::addColumn<RangeMeasures>("measures");
        QTest::addColumn<int>("level");
        QTest::addColumn<QStringList>("rules");
        QTest::addColumn<QString>("reasonPart");
        // Takes a fresh copy of the quiet month, lets the row change it and returns it, so rows
        // cannot affect each other.
        const auto with = [](auto change) {
            RangeMeasures m = quietMonth();
            change(m);
            return m;
        };
        using L = VerdictLevel;
        QTest::newRow("quiet") << quietMonth() << int(L::Stable) << QStringList() << QString();
        // Default measures have no monitored time. That gives a level of its own with no rule and
        // no reason, not a stable line.
        QTest::newRow("no samples") << RangeMeasures() << int(L::NoData) << QStringList() << QString();
        QTest::newRow("one resync a day")
            << with([](RangeMeasures &m) { m.worstDayResyncs = 1; }) << int(L::Stable) << QStringList() << QString();
        QTest::newRow("two resyncs a day") << with([](RangeMeasures &m) {
            m.worstDayResyncs = 2;
            m.worstDay = Day0;
        }) << int(L::Marginal) << QStringList{"resyncs"}
                                           << "2026-12-01";
        QTest::newRow("seven resyncs a day") << with([](RangeMeasures &m) { m.worstDayResyncs = 7; })
                                             << int(L::Unstable) << QStringList{"resyncs"} << "7 ";
        QTest::newRow("evening margin dip") << with([](RangeMeasures &m) {
            m.lowMarginHoursPerDay = 3;
            m.lowMarginHours = std::pair{19, 23};
        }) << int(L::Marginal) << QStringList{"low_ds_margin"}
                                            << "19:00–23:00";
        QTest::newRow("low margin all day") << with([](RangeMeasures &m) { m.lowMarginHoursPerDay = 20; })
                                            << int(L::Unstable) << QStringList{"low_ds_margin"} << "20 ";
        QTest::newRow("errored seconds counted") << with([](RangeMeasures &m) {
            m.erroredSecondShare = 0.005;
            m.erroredIntervalShare = 0.5; // the firmware's own count wins
        }) << int(L::Marginal) << QStringList{"errored_seconds"}
                                                 << "0.50 %";
        QTest::newRow("errored intervals") << with([](RangeMeasures &m) { m.erroredIntervalShare = 0.25; })
                                           << int(L::Unstable) << QStringList{"errored_intervals"} << "25 %";
        QTest::newRow("ten SES a day") << with([](RangeMeasures &m) { m.sesPerDay = 10; }) << int(L::Marginal)
                                       << QStringList{"severely_errored_seconds"} << "10";
        QTest::newRow("down 2 % of the time") << with([](RangeMeasures &m) { m.downShare = 0.02; }) << int(L::Unstable)
                                              << QStringList{"not_in_showtime"} << "2.0 %";
        // This rule and the coverage rule add a reason but leave the level at Stable, so a
        // non-empty rule list does not mean a bad line.
        QTest::newRow("rate 61 % of attainable only informs")
            << with([](RangeMeasures &m) { m.rateShare = 0.61; }) << int(L::Stable) << QStringList{"rate_of_attainable"}
            << "61 %";
        QTest::newRow("too few samples") << with([](RangeMeasures &m) { m.coverage = 0.3; }) << int(L::Stable)
                                         << QStringList{"coverage"} << "30 %";
        // Three resyncs and 5 % of downtime fire together. The level comes from the worse of them,
        // while both rules stay listed, in this order.
        QTest::newRow("the worst rule sets the level") << with([](RangeMeasures &m) {
            m.worstDayResyncs = 3;
            m.downShare = 0.05;
        }) << int(L::Unstable) << QStringList{"resyncs", "not_in_showtime"}
                                                       << QString();
    }
    void verdictRules()
    {
        QFETCH(RangeMeasures, measures);
        QFETCH(QStringList, rules);
        QFETCH(QString, reasonPart);
        const Verdict verdict = VerdictOf(measures);
        QTEST(int(verdict.level), "level");
        QCOMPARE(verdict.rules, rules);
        // Rules and reasons run in parallel, one reason for each rule, so the first reason checked
        // below belongs to the first rule.
        QCOMPARE(verdict.reasons.size(), rules.size());
        if (!reasonPart.isEmpty())
            QVERIFY2(verdict.reasons.constFirst().contains(reasonPart), qPrintable(verdict.reasons.constFirst()));
        // Advice is present exactly when some rule fired, also for rules that only inform.
        QCOMPARE(verdict.advice.isEmpty(), rules.isEmpty());
        if (verdict.level == VerdictLevel::Unstable)
            QVERIFY(verdict.advice.contains(Msg(Msgs::AdviceCallIsp)));
        // removeDuplicates works on a copy and returns how many entries it dropped; zero means
        // that no advice is given twice, even when several rules fire.
        QCOMPARE(QStringList(verdict.advice).removeDuplicates(), 0);
    }
};

// Runs the slots under a QCoreApplication, so no display is needed.
QTEST_GUILESS_MAIN(TestRecord)
#include "test_record.moc"
