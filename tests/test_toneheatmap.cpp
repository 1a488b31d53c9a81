/*
 * Checks how ToneHeatMap sorts timed readings of per-tone values into rows, averages them per cell
 * and turns a figure into a colour. The binning test adds readings to one fixed map and looks at
 * single cells, the ranges test builds maps with awkward bounds and asks only for row numbers, and
 * the colour test needs no map at all. An empty optional stands for "no value" throughout.
 */
#include "line/ToneHeatMap.h"

#include <QtTest>

using Snr = QVector<std::optional<double>>;
using Reading = std::pair<qint64, Snr>;
// The aliases are needed here: the commas in std::pair and std::tuple would otherwise be taken as
// separators of macro arguments.
Q_DECLARE_METATYPE(QList<Reading>)
using Expected = std::tuple<int, int, std::optional<double>>; // row, tone, mean
Q_DECLARE_METATYPE(QList<Expected>)

class TestToneHeatMap final : public QObject {
    Q_OBJECT

private slots:
    // Readings over 0..99 in 4 rows of 25 s each.
    void binning_data()
    {
        QTest::addColumn<QList<Reading>>("readings");
        QTest::addColumn<int>("readingsKept");
        QTest::addColumn<int>("tones");
        QTest::addColumn<QList<Expected>>("cells");
        QTest::newRow("none") << QList<Reading>{} << 0 << 0 << QList<Expected>{{0, 0, {}}};
        // Times 0, 25 and 99 fall in rows 0, 1 and 3. The tone count is that of the longest
        // reading, 3, and a tone that a shorter reading lacks stays empty.
        QTest::newRow("one a row") << QList<Reading>{{0, {10.0, 20.0}}, {25, {30.0}}, {99, {40.0, 50.0, 60.0}}} << 3
                                   << 3 << QList<Expected>{{0, 0, 10.0}, {0, 1, 20.0}, {1, 0, 30.0},
                                                           {1, 1, {}},   {2, 0, {}},   {3, 2, 60.0}};
        // All three times lie in row 2 (50 to 74) and need not come in order. Tone 0 is (10 + 20)
        // / 2 = 15, as the NaN is left out, yet that reading still counts as kept.
        QTest::newRow("the mean of a row, gaps left out")
            << QList<Reading>{{50, {10.0, {}}}, {74, {20.0, 8.0}}, {60, {std::nan(""), {}}}} << 3 << 2
            << QList<Expected>{{2, 0, 15.0}, {2, 1, 8.0}};
        // Both ends of the range are inclusive, so -1 and 100 are the nearest times that are
        // dropped.
        QTest::newRow("outside the range")
            << QList<Reading>{{-1, {10.0}}, {100, {10.0}}} << 0 << 0 << QList<Expected>{{0, 0, {}}, {3, 0, {}}};
        // Of 600 tones 512 are kept, so 511 is the last one. Asking for a tone or row outside the
        // map gives an empty value.
        QTest::newRow("more tones than a line has")
            << QList<Reading>{{1, Snr(600, 7.0)}} << 1 << 512
            << QList<Expected>{{0, 511, 7.0}, {0, 512, {}}, {-1, 0, {}}, {4, 0, {}}};
    }
    void binning()
    {
        QFETCH(QList<Reading>, readings);
        QFETCH(QList<Expected>, cells);
        ToneHeatMap map(0, 99, 4);
        for (const auto &[time, snr] : readings)
            map.Add(time, snr);
        QTEST(map.Readings(), "readingsKept");
        QTEST(map.Tones(), "tones");
        for (const auto &[row, tone, mean] : cells)
            QCOMPARE(map.Cell(row, tone), mean);
    }

    void ranges_data()
    {
        QTest::addColumn<qint64>("from");
        QTest::addColumn<qint64>("to");
        QTest::addColumn<int>("rows");
        QTest::addColumn<int>("madeRows");
        QTest::addColumn<qint64>("time");
        QTest::addColumn<std::optional<int>>("row");
        QTest::newRow("reversed: empty") << qint64(10) << qint64(0) << 4 << 0 << qint64(5) << std::optional<int>();
        QTest::newRow("a second") << qint64(5) << qint64(5) << 4 << 4 << qint64(5) << std::optional<int>(0);
        // The range is two seconds long, so second 1 starts at row 1 * 10 / 2 = 5.
        QTest::newRow("more rows than seconds")
            << qint64(0) << qint64(1) << 10 << 10 << qint64(1) << std::optional<int>(5);
        // The expected 990 is 99 * 1000 / 100, so it has to change along with MaxRows.
        QTest::newRow("rows bounded") << qint64(0) << qint64(99) << 100000 << ToneHeatMap::MaxRows << qint64(99)
                                      << std::optional<int>(990);
        QTest::newRow("no rows asked") << qint64(0) << qint64(99) << -3 << 1 << qint64(99) << std::optional<int>(0);
        // The span is 2^64 seconds, which does not fit in 64 bits. Time 0 lies exactly halfway,
        // hence row 2 of 4.
        QTest::newRow("the widest span") << std::numeric_limits<qint64>::min() << std::numeric_limits<qint64>::max()
                                         << 4 << 4 << qint64(0) << std::optional<int>(2);
    }
    void ranges()
    {
        QFETCH(qint64, from);
        QFETCH(qint64, to);
        QFETCH(int, rows);
        QFETCH(qint64, time);
        const ToneHeatMap map(from, to, rows);
        QTEST(map.Rows(), "madeRows");
        QTEST(map.RowOf(time), "row");
    }

    void colourScale_data()
    {
        QTest::addColumn<std::optional<double>>("snr");
        QTest::addColumn<quint32>("colour");
        QTest::newRow("no figure") << std::optional<double>() << quint32(0x000000);
        // NaN compares false with every bound, so it needs its own case. Black marks "no value"
        // and differs from the dark blue of the scale's bottom.
        QTest::newRow("not a number") << std::optional<double>(std::nan("")) << quint32(0x000000);
        QTest::newRow("below the scale") << std::optional<double>(-20) << quint32(0x000080);
        QTest::newRow("its bottom") << std::optional<double>(0) << quint32(0x000080);
        // The blue lies above the bottom's 0x80, so this row fails if colours snap to a stop and
        // are not blended.
        QTest::newRow("between two stops") << std::optional<double>(6) << quint32(0x0000c0);
        QTest::newRow("the middle stop") << std::optional<double>(36) << quint32(0x00c000);
        QTest::newRow("its top") << std::optional<double>(60) << quint32(0xff0000);
        QTest::newRow("above the scale") << std::optional<double>(95) << quint32(0xff0000);
    }
    void colourScale()
    {
        QFETCH(std::optional<double>, snr);
        QTEST(ToneHeatMap::ColourOf(snr), "colour");
    }
};

QTEST_GUILESS_MAIN(TestToneHeatMap)
#include "test_toneheatmap.moc"
