// The pieces of a chart's axis that a test drives without a window: the time ticks a span gets
// and the zoomed view into a span.
#include "base/TimeTicks.h"
#include "widgets/AxisZoom.h"

#include <QDateTime>
#include <QtTest>
#include <ctime>

namespace {

// The texts carry no zone, so Qt reads them as local time. They mean UTC because initTestCase puts
// the process in UTC before the rows are built.
qint64 utc(const char *text)
{
    return QDateTime::fromString(QString::fromLatin1(text), Qt::ISODate).toSecsSinceEpoch();
}

// The ticks as "hh:mm", "d.M" (a day), "M" (a month), "yyyy" (a year), "d.M/hh:mm", in local time.
QString ticksText(const QVector<TimeTicks::Tick> &ticks)
{
    QStringList texts;
    for (const TimeTicks::Tick &tick : ticks) {
        // Local time is the zone in force at the moment of this call, so a test that switches
        // zones must build its text before it switches back.
        const QDateTime moment = QDateTime::fromSecsSinceEpoch(tick.time);
        switch (tick.label) {
        case TimeTicks::Label::Time:
            texts << moment.toString(QStringLiteral("hh:mm"));
            break;
        case TimeTicks::Label::Day:
            texts << moment.toString(QStringLiteral("d.M"));
            break;
        case TimeTicks::Label::Month:
            texts << moment.toString(QStringLiteral("M"));
            break;
        case TimeTicks::Label::Year:
            texts << moment.toString(QStringLiteral("yyyy"));
            break;
        case TimeTicks::Label::DayTime:
            texts << moment.toString(QStringLiteral("d.M/hh:mm"));
            break;
        }
    }
    // No ticks join to an empty text, which is what the rows for empty, reversed and zero-width
    // spans expect.
    return texts.join(QLatin1Char(' '));
}

} // namespace

// QtTest calls a slot named with _data once to fill the table, then the slot it belongs to once
// per row. The zone is shared by the whole process: it stays UTC except inside
// ticksAcrossClockChanges, which has to put it back.
class TestChartAxis final : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        qputenv("TZ", "UTC");
        // Setting the variable is not enough: tzset makes the C library read it again.
        tzset();
    }

    void ticks_data()
    {
        QTest::addColumn<qint64>("from");
        QTest::addColumn<qint64>("to");
        QTest::addColumn<int>("pixels");
        QTest::addColumn<QString>("expected");
        // Labels 40 pixels wide.
        QTest::newRow("ten minutes") << utc("2026-12-02T12:00:00") << utc("2026-12-02T12:10:00") << 400
                                     << "2.12/12:00 12:02 12:04 12:06 12:08 12:10";
        // 400 pixels over six hours give 66 to an hour but 33 to half an hour, less than a label's
        // 40, so the step is an hour. A tick exactly on the end of the span counts.
        QTest::newRow("six hours, midnight shows the day") << utc("2026-12-02T00:00:00") << utc("2026-12-02T06:00:00")
                                                           << 400 << "2.12 01:00 02:00 03:00 04:00 05:00 06:00";
        // Eight hours on 300 pixels give 37 to an hour, too few for a label, so the ticks go two
        // hours apart. The span ends one second before 06:00, which keeps that tick out.
        QTest::newRow("a night") << utc("2026-12-01T22:00:00") << utc("2026-12-02T05:59:59") << 300
                                 << "22:00 2.12 02:00 04:00";
        // Weeks count from the first of the month: 1, 8, 15, 22. The 29th is dropped because it
        // lies two days before 1.12, about 27 pixels at 13 a day, and the labels would overlap.
        QTest::newRow("thirty days, weeks from the first")
            << utc("2026-11-05T00:00:00") << utc("2026-12-05T00:00:00") << 400 << "8.11 15.11 22.11 1.12";
        QTest::newRow("thirty days, wide") << utc("2026-11-05T00:00:00") << utc("2026-12-05T00:00:00") << 1300
                                           << "5.11 6.11 7.11 8.11 9.11 10.11 11.11 12.11 13.11 14.11 15.11 16.11 "
                                              "17.11 18.11 19.11 20.11 21.11 22.11 23.11 24.11 25.11 26.11 27.11 "
                                              "28.11 29.11 30.11 1.12 2.12 3.12 4.12 5.12";
        // Steps of two days run over the odd days of a month. 31.12 is left out: 1.1 follows a day
        // later, 22 pixels on, where a label needs 40.
        QTest::newRow("two-day steps: none squeezed before the first")
            << utc("2026-12-26T00:00:00") << utc("2027-01-04T00:00:00") << 200 << "27.12 29.12 1.1 3.1";
        QTest::newRow("a year, January shows the year")
            << utc("2026-01-01T00:00:00") << utc("2026-12-31T23:59:59") << 400 << "2026 3 5 7 9 11";
        // A month gets about 17 pixels, so two months (33) are too narrow and three (50) fit. The
        // quarters start in months 1, 4, 7 and 10, and January shows as its year.
        QTest::newRow("two years") << utc("2025-01-01T00:00:00") << utc("2026-12-31T23:59:59") << 400
                                   << "2025 4 7 10 2026 4 7 10";
        QTest::newRow("five years: years, never days")
            << utc("2022-01-01T00:00:00") << utc("2026-12-31T23:59:59") << 300 << "2022 2023 2024 2025 2026";
        // Ten pixels to a year make five years the first step here that fits a label. The ticks
        // fall on multiples of five, so the first is 2010 and not the span's own start.
        QTest::newRow("twenty years") << utc("2006-01-01T00:00:00") << utc("2025-12-31T23:59:59") << 200
                                      << "2010 2015 2020 2025";
        // The distance between these ends does not fit a qint64, so it can't be had by plain
        // subtraction. The expected ticks stay within years of four digits.
        QTest::newRow("the whole calendar") << std::numeric_limits<qint64>::min() << std::numeric_limits<qint64>::max()
                                            << 400 << "1000 2000 3000 4000 5000 6000 7000 8000 9000";
        QTest::newRow("an empty span") << utc("2026-12-02T12:00:00") << utc("2026-12-02T12:00:00") << 400 << "";
        QTest::newRow("a reversed span") << utc("2026-12-02T12:00:00") << utc("2026-12-02T11:00:00") << 400 << "";
        // With no width there is no step that fits, and the answer is no ticks rather than a
        // division by zero.
        QTest::newRow("no pixels") << utc("2026-12-02T00:00:00") << utc("2026-12-03T00:00:00") << 0 << "";
    }
    void ticks()
    {
        QFETCH(qint64, from);
        QFETCH(qint64, to);
        QFETCH(int, pixels);
        QFETCH(QString, expected);
        const QVector<TimeTicks::Tick> ticks = TimeTicks::Of(from, to, pixels, 40);
        QCOMPARE(ticksText(ticks), expected);
        // With n ticks there are n - 1 gaps of at least 40 pixels, so 400 pixels allow at most 11
        // ticks. A negative width would count as 0.
        QVERIFY(ticks.size() * 40 <= std::max(pixels, 0) + 40);
    }

    // Local time where the clocks go forward and back: each hour once, none twice.
    void ticksAcrossClockChanges_data()
    {
        // The rows are built while the zone is still UTC, so the ends are UTC moments: 23:00 on 28
        // March is midnight of the 29th in central Europe.
        QTest::addColumn<qint64>("from");
        QTest::addColumn<qint64>("to");
        QTest::addColumn<QString>("expected");
        // 00:00 to 06:00 local, central European time.
        QTest::newRow("forward") << utc("2026-03-28T23:00:00") << utc("2026-03-29T04:00:00")
                                 << "29.3 01:00 03:00 04:00 05:00 06:00";
        // These ends are seven hours apart though the local clock shows six, because the hour from
        // 02:00 runs twice. The text has 02:00 once. In the row above, five hours pass and 02:00
        // doesn't exist.
        QTest::newRow("back") << utc("2026-10-24T22:00:00") << utc("2026-10-25T05:00:00")
                              << "25.10 01:00 02:00 03:00 04:00 05:00 06:00";
    }
    void ticksAcrossClockChanges()
    {
        QFETCH(qint64, from);
        QFETCH(qint64, to);
        // A POSIX rule, which needs no zone database: one hour ahead of UTC, summer time from the
        // last Sunday of March to the last Sunday of October at 03:00.
        qputenv("TZ", "CET-1CEST,M3.5.0,M10.5.0/3");
        tzset();
        const QString shown = ticksText(TimeTicks::Of(from, to, 400, 40));
        // UTC comes back before the comparison, since QTEST leaves the function on a mismatch and
        // later tests would then run in this zone.
        qputenv("TZ", "UTC");
        tzset();
        QTEST(shown, "expected");
    }

    // Operations on a view into 0..1000 at least 10 wide: "zoom a b", "at anchor factor",
    // "pan by", "reset", "span a b"; changed: + or - per operation that reports it.
    void zoom_data()
    {
        // A span operation leaves no mark in the last column. "zoom 100 200; reset; reset" gives
        // "++-", as the second reset finds nothing to undo.
        QTest::addColumn<QString>("operations");
        QTest::addColumn<QString>("view");
        QTest::addColumn<QString>("changed");
        QTest::newRow("drag") << "zoom 100 200"
                              << "100..200 zoomed"
                              << "+";
        QTest::newRow("drag backwards") << "zoom 200 100"
                                        << "100..200 zoomed"
                                        << "+";
        // The least width counts both ends: 497..506 holds ten values, about the middle 501.
        QTest::newRow("too narrow: widened about its middle") << "zoom 500 502"
                                                              << "497..506 zoomed"
                                                              << "+";
        // Widening about 997 would give 993..1002. The view is then moved back by 2, not cut, so
        // it keeps its ten values.
        QTest::newRow("too narrow at the edge: inside") << "zoom 995 999"
                                                        << "991..1000 zoomed"
                                                        << "+";
        QTest::newRow("wider than the span: the span") << "zoom -50 2000"
                                                       << "0..1000"
                                                       << "-";
        QTest::newRow("wheel in, the anchor stays") << "at 500 0.5"
                                                    << "250..750 zoomed"
                                                    << "+";
        // The anchor keeps its share of the view. 100 lies a quarter into 0..400, and halving both
        // sides gives 100 - 50 and 100 + 150, where it is again a quarter in.
        QTest::newRow("wheel in at a quarter") << "zoom 0 400; at 100 0.5"
                                               << "50..250 zoomed"
                                               << "++";
        QTest::newRow("wheel out to the span") << "zoom 100 200; at 150 100"
                                               << "0..1000"
                                               << "++";
        QTest::newRow("wheel out unzoomed") << "at 500 2"
                                            << "0..1000"
                                            << "-";
        // The factor asks for a width of 1, which is raised to the minimum, with 250 still near a
        // quarter of the way in.
        QTest::newRow("wheel in to the minimum") << "at 250 0.001"
                                                 << "248..257 zoomed"
                                                 << "+";
        QTest::newRow("wheel at the minimum") << "at 250 0.001; at 250 0.5"
                                              << "248..257 zoomed"
                                              << "+-";
        // None of the three factors gives a usable width, so each is refused and the view stays as
        // it was.
        QTest::newRow("a bad factor") << "at 500 nan; at 500 0; at 500 -2"
                                      << "0..1000"
                                      << "---";
        // The pan by -1000 moves 150..250 as far as 0..100 and keeps its width. The last one can't
        // move and reports no change.
        QTest::newRow("pan, stopped at the edge") << "zoom 100 200; pan 50; pan -1000; pan -1"
                                                  << "0..100 zoomed"
                                                  << "+++-";
        QTest::newRow("pan unzoomed") << "pan 100"
                                      << "0..1000"
                                      << "-";
        QTest::newRow("reset") << "zoom 100 200; reset; reset"
                               << "0..1000"
                               << "++-";
        // The view ended where the old span ended, so it moves along with the new end by 60.
        QTest::newRow("span moves on: a view at its end follows") << "zoom 900 1000; span 60 1060"
                                                                  << "960..1060 zoomed"
                                                                  << "+";
        QTest::newRow("span moves on: a view inside stays") << "zoom 100 200; span 60 1060"
                                                            << "100..200 zoomed"
                                                            << "+";
        QTest::newRow("span moves past the view: moved inside") << "zoom 0 100; span 60 1060"
                                                                << "60..160 zoomed"
                                                                << "+";
        // 100..200 would fit into 0..500, but the span's width has changed from 1000 to 500, so
        // the zoom is dropped.
        QTest::newRow("another span: unzoomed") << "zoom 100 200; span 0 500"
                                                << "0..500"
                                                << "+";
        // The width is the same as before, but the new span doesn't touch the view, so there is
        // nothing to keep.
        QTest::newRow("a span away from the view: unzoomed") << "zoom 100 200; span 2000 3000"
                                                             << "2000..3000"
                                                             << "+";
        // The ends are cut to plus and minus 2^60, which leaves room in a qint64 for the width.
        // The pan distance and the factor are far beyond it and must not overflow either.
        QTest::newRow("the widest axis") << "span -9223372036854775807 9223372036854775807; zoom 0 100; pan "
                                            "9223372036854775807; at 0 1e300"
                                         << "-1152921504606846976..1152921504606846976"
                                         << "+++";
        QTest::newRow("a span narrower than the minimum") << "span 0 5; zoom 1 2"
                                                          << "0..5"
                                                          << "-";
    }
    void zoom()
    {
        QFETCH(QString, operations);
        QFETCH(QString, view);
        QFETCH(QString, changed);
        AxisZoom zoom(10);
        zoom.SetSpan(0, 1000);
        QString reported;
        for (const QString &operation : operations.split(QStringLiteral("; "))) {
            const QStringList words = operation.split(QLatin1Char(' '));
            // A missing word reads as 0, since value() gives an empty text beyond the end of the
            // list.
            const auto number = [&](int i) { return words.value(i).toLongLong(); };
            if (words[0] == QLatin1String("span")) {
                zoom.SetSpan(number(1), number(2));
                // SetSpan's effect shows in the final view alone, so it is kept out of the
                // reported signs.
                continue;
            }
            bool done = false;
            if (words[0] == QLatin1String("zoom"))
                done = zoom.ZoomTo(number(1), number(2));
            else if (words[0] == QLatin1String("at"))
                done = zoom.ZoomAt(number(1), words.value(2).toDouble());
            else if (words[0] == QLatin1String("pan"))
                done = zoom.Pan(number(1));
            else
                done = zoom.Reset();
            reported += done ? QLatin1Char('+') : QLatin1Char('-');
        }
        // The suffix tells a view that fills the span from one that is zoomed, which the two
        // numbers alone would not check.
        QCOMPARE(QStringLiteral("%1..%2").arg(zoom.From()).arg(zoom.To()) +
                     (zoom.IsZoomed() ? QStringLiteral(" zoomed") : QString()),
                 view);
        QCOMPARE(reported, changed);
    }
};

QTEST_GUILESS_MAIN(TestChartAxis)
#include "test_chartaxis.moc"
