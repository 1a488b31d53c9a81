// The History page: the reduction of a range to pixel columns, the range's summary, the page's
// plots with their alarm markers, tooltips, refreshes and the CSV export. The Events page: its
// filter, list, refreshes and export.
#include "base/DateText.h"
#include "history/BinStrip.h"
#include "history/ColumnReduction.h"
#include "history/EventTimeline.h"
#include "history/EventsPage.h"
#include "history/HistoryChart.h"
#include "history/HistoryCsv.h"
#include "history/HistoryPage.h"
#include "history/PlotRange.h"
#include "history/RangeSelector.h"
#include "history/RangeSummary.h"
#include "i18n/Translator.h"
#include "i18n/WidgetProperties.h"
#include "linedata/FigureText.h"
#include "record/VerdictWatch.h"
#include "support/FakeClock.h"
#include "usage/TrafficCsv.h"
#include "usage/UsageChart.h"
#include "usage/UsagePage.h"
#include "widgets/MessageBoxes.h"

#include <QComboBox>
#include <QDateTimeEdit>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTextStream>
#include <QToolButton>
#include <QTreeView>
#include <QtTest>

// Drives the history, events and usage pages, and the calculations under them, with made-up
// samples, and compares the outcome with texts, pixels and counts worked out by hand. A test
// builds sample rows, hands them to a page through fake readers that answer within the call, then
// reads back the page's labels, chart, list or exported file. The readers record what they were
// asked, so a test also proves when a page reads and when it doesn't. Time comes from a fake clock
// that is set before each test, and tests that move it do so before the page reads. The page
// structs own their widgets and readers, and declare the page last so that it is destroyed first.
// The metatype lets a bar's level be a column of test data.
Q_DECLARE_METATYPE(BinStripModel::Level)

namespace {

// Hour-aligned (UTC), so that the hours of the error bars start with the range.
constexpr qint64 T0 = 1699999200;
// Both are qint64, so products such as 6 * Hour already have the type of the qint64 data columns,
// which QtTest checks when a value is streamed into a row.
constexpr qint64 Minute = 60, Hour = 3600;

// Makes one sample whose figures, apart from the DS margin, are the same in every row, so that a
// test can name the expected texts: 455 tenths is shown as 45.5 dB. An empty dsMargin stands for a
// sample that lacks this figure.
SampleRow row(qint64 time, std::optional<int> dsMargin, bool afterGap = false)
{
    SampleRow r;
    r.sample.time = time;
    r.sample.dsMarginTenths = dsMargin;
    r.sample.usMarginTenths = 90;
    r.sample.dsAttenuationTenths = 455;
    r.sample.usAttenuationTenths = 250;
    r.sample.dsRateKbps = 8128;
    r.sample.usRateKbps = 800;
    r.afterGap = afterGap;
    // Deltas count from the sample before, so a row after a gap gets none. The other counters stay
    // unset, which is not the same as zero: the tooltips show them as "?" and the reduction gives
    // no value for them.
    if (!afterGap)
        r.deltas[LineSample::DsFecInterleaved] = 10;
    return r;
}

// Samples every minute from `from` to `to` (both included), DS margin 6.0 dB.
QVector<SampleRow> minutes(qint64 from, qint64 to, bool firstAfterGap)
{
    QVector<SampleRow> rows;
    // The end is included, so a run of n minutes has n + 1 samples: T0 to T0 + 9 * Minute gives
    // ten. Callers that want a whole number of samples an hour stop a minute early.
    for (qint64 t = from; t <= to; t += Minute)
        rows << row(t, 60, firstAfterGap && t == from);
    // With firstAfterGap the run of n + 1 samples has n intervals with deltas, since the first row
    // has none. The expected sums below count on this.
    return rows;
}

// The DS margin column by column: "-" empty, "60" one value, "12..60" a span, "~" joined to the
// column before.
QString marginColumns(const ReducedRange &reduced)
{
    // Turns the reduction into one string, so that a single comparison covers the presence, the
    // extremes and the joins of all columns, and a failure prints the whole picture.
    QStringList cells;
    for (const PlotColumn &column : reduced.columns) {
        const SeriesColumn &cell = column.series[int(PlotSeries::DsMargin)];
        // A column without a value has no join to show either; the next column that holds a value
        // says whether the line runs across the empty ones.
        if (!cell.present) {
            cells << QStringLiteral("-");
            continue;
        }
        QString text =
            cell.min == cell.max ? QString::number(cell.min) : QStringLiteral("%1..%2").arg(cell.min).arg(cell.max);
        // The join is told by the column on the right. "60 - ~60" therefore means one line drawn
        // over an empty column, and "60 - 60" means two separate lines.
        cells << (cell.joinsPrevious ? QLatin1Char('~') + text : text);
    }
    return cells.join(QLatin1Char(' '));
}

// Six hours up to the fake now: margins of 6.0 dB, an hour without samples from 2:00 (the first
// sample after it marks the gap), a resync at 4:00, a margin dip at 3:17, CRC in hour 3.
struct KnownRange {
    // The end equals the time the clock is set to before each test, so a page that shows the last
    // six hours asks for exactly this range.
    qint64 from = T0, to = T0 + 6 * Hour;
    qint64 gapFrom = T0 + 2 * Hour, gapTo = T0 + 3 * Hour; // no samples in [gapFrom, gapTo)
    qint64 resync = T0 + 4 * Hour;
    HistoryRange range;
    // Builds the samples in two runs and then changes some of them in place. The figures that
    // tests expect, such as 118 CRC in hour 3 or 299 covered minutes, follow from these steps.
    KnownRange()
    {
        range.from = from;
        range.to = to;
        // The first run has 120 samples, 0:00 to 1:59, and the second 181, 3:00 to 6:00. Each
        // starts after a gap, so they give 119 + 180 = 299 intervals, the "4 h 59 min of 6 h" the
        // page shows.
        range.samples = minutes(from, gapFrom - Minute, true) + minutes(gapTo, to, true);
        for (SampleRow &r : range.samples) {
            if (r.sample.time == T0 + 3 * Hour + 17 * Minute)
                r.sample.dsMarginTenths = 25;
            // From the resync on, the margin is 8.0 dB and the DS rate 7000, so a tooltip tells
            // which side of the resync it describes. The dip at 3:17 comes before that and keeps
            // its 2.5 dB.
            if (r.sample.time >= resync) {
                r.sample.dsMarginTenths = *r.sample.dsMarginTenths + 20;
                r.sample.dsRateKbps = 7000;
            }
            // Dividing and multiplying by Hour cuts a time down to the start of its hour, which
            // works because T0 lies on an hour. The sample at 3:00 follows the gap and gets no
            // CRC, so hour 3 has 59 intervals of 2, or 118.
            if (r.sample.time / Hour * Hour == T0 + 3 * Hour && !r.afterGap)
                r.deltas[LineSample::DsCrcInterleaved] = 2;
        }
        // The event carries the same rates as the samples around it: 8128 before and 7000 after.
        ResyncEvent event;
        event.time = resync;
        event.oldDsRateKbps = 8128;
        event.newDsRateKbps = 7000;
        range.resyncs << event;
    }
    // Answers a read as a store would, with both ends included. Pieces of a long range must
    // therefore start one second after the piece before ends, or a sample on the border would be
    // counted twice.
    HistoryRange read(qint64 f, qint64 t) const
    {
        // The answer takes the range that was asked for, not the range of the stored data, so that
        // asking for thirty days yields thirty days with samples in the last six hours.
        HistoryRange part;
        part.from = f;
        part.to = t;
        for (const SampleRow &r : range.samples)
            if (r.sample.time >= f && r.sample.time <= t)
                part.samples << r;
        for (const ResyncEvent &e : range.resyncs)
            if (e.time >= f && e.time <= t)
                part.resyncs << e;
        return part;
    }
};

// The translator over the source tree's language files, as Translator while it lives.
struct Languages {
    // Must live as long as Translator points to it. The tests declare Languages before the page,
    // so the page is destroyed while the translator is still there.
    TLexTranslator translator;
    Languages()
    {
        // Directory and properties are set before the pointer is published, so nobody who goes
        // through Translator meets a translator without them.
        translator.SetDirectory(QStringLiteral(LANGUAGE_DIR "/"));
        translator.SetProperties(std::make_unique<WidgetProperties>());
        Translator = &translator;
    }
    // Clears the global pointer, so the tests that follow run without a translator and get the
    // Russian texts they compare with.
    ~Languages() { Translator = nullptr; }
};

// The history's reads made of a range reader and an event reader, answered at once; counts the
// range reads and remembers their ranges.
struct FakeReads final : HistoryReads {
    // May be left empty, as Timeline does, which has events but no samples. A visit is then
    // recorded and yields nothing.
    std::function<HistoryRange(qint64, qint64)> range;
    EventReader events;
    // One entry for each piece asked for, in the order of the calls. Tests clear it just before
    // the step they look at.
    QList<std::pair<qint64, qint64>> visits;
    // Records the piece before answering, so even a read without a range reader is seen by the
    // tests.
    void Visit(qint64 from, qint64 to, RangeVisitor &visitor) override
    {
        visits << std::pair(from, to);
        if (range)
            VisitRange(range(from, to), visitor);
    }
    // The last argument is not used: the fake returns whatever the reader finds, however many
    // events that is.
    QVector<HistoryEvent> ReadEvents(qint64 from, qint64 to, const QList<EventKind> &kinds, int) override
    {
        return events ? events(from, to, kinds) : QVector<HistoryEvent>();
    }
};

// A page in a sheet of the main window's page size, owned by a form named like the main window.
struct Page {
    // Members are destroyed in reverse order, so the page goes first, while its sheet, its owner
    // and the reads it was given still exist. Keep the page as the last member.
    QWidget owner, sheet;
    FakeReads history;
    // Counts whole reads of a range, however many pieces they took; the pieces themselves are in
    // history.visits.
    int reads = 0;
    std::unique_ptr<HistoryPage> page;
    explicit Page(std::function<HistoryRange(qint64, qint64)> read, EventReader readEvents = {},
                  HistoryPage::NoteMaker makeNote = {})
    {
        // The names have to be set before the page is made and before the translator is given the
        // form, so that both find the widgets under the names they have in the program.
        owner.setObjectName(QStringLiteral("TarmonForm"));
        sheet.setObjectName(QStringLiteral("HistorySheet"));
        sheet.resize(488, 152);
        history.range = std::move(read);
        // The alarms are read with a range's last piece: once a read.
        history.events = [this, readEvents](qint64 from, qint64 to, const QList<EventKind> &kinds) {
            ++reads;
            return readEvents ? readEvents(from, to, kinds) : QVector<HistoryEvent>();
        };
        // Made last in the constructor, when both readers are in place. The event reader refers to
        // this object, so a Page has to stay where it was built.
        page = std::make_unique<HistoryPage>(&sheet, &owner, AskAtOnce(history), std::move(makeNote));
    }
    HistoryChart &chart() const { return *page->Chart; }
};

// A timeline of a few events up to the fake now, newest first; remembers what it was asked.
struct Timeline {
    // One call of read with its arguments. The number of questions tells how often a page read,
    // and the last one tells which filter was in force.
    struct Question {
        qint64 from, to;
        QList<EventKind> kinds;
    };
    // Tests refer to these by index: 0 and 1 are the alarms and 3 is the PPP event. The event at
    // index 4 lies 54 hours before the clock's time, so it is outside 24 hours and inside 7 days.
    QVector<HistoryEvent> events{
        {T0 + 5 * Hour + 50 * Minute, EventKind::AlarmCleared, QStringLiteral("Запас в норме")},
        {T0 + 5 * Hour, EventKind::AlarmRaised, QStringLiteral("Низкий запас")},
        {T0 + 4 * Hour, EventKind::Resync, QStringLiteral("Ресинхронизация: DS 8128 -> 7000 кбит/с")},
        {T0 + 3 * Hour, EventKind::PppDown, QStringLiteral("PPP не работает")},
        {T0 - 2 * 24 * Hour, EventKind::ProgramStarted, QStringLiteral("0.02")},
    };
    QList<Question> asked;

    // Keeps the order of the events, both ends of the range included. An empty list of kinds means
    // no filter, which is how a page asks for every event.
    QVector<HistoryEvent> read(qint64 from, qint64 to, const QList<EventKind> &kinds)
    {
        // Recorded even if nothing is found, as a filter for a kind that is not in the list still
        // has to ask.
        asked << Question{from, to, kinds};
        QVector<HistoryEvent> found;
        for (const HistoryEvent &event : events)
            if (event.time >= from && event.time <= to && (kinds.isEmpty() || kinds.contains(event.kind)))
                found << event;
        return found;
    }
    // The function refers to this timeline, so the timeline has to outlive the page that is given
    // it. Events a test adds later are found by the next read.
    EventReader reader()
    {
        return [this](qint64 from, qint64 to, const QList<EventKind> &kinds) { return read(from, to, kinds); };
    }
    // The same as the history's reads a page asks.
    HistoryAsk ask()
    {
        history.events = reader();
        return AskAtOnce(history);
    }
    // Held as a member because the ask made from it is used for as long as the page lives.
    FakeReads history;
};

// An Events page in a sheet of the main window's page size, owned by a form named like the main window.
struct Events {
    QWidget owner, sheet;
    // Declared before the page, since the page's reads lead here and the page must be gone first.
    Timeline timeline;
    std::unique_ptr<EventsPage> page;
    Events()
    {
        owner.setObjectName(QStringLiteral("TarmonForm"));
        sheet.resize(488, 152);
        page = std::make_unique<EventsPage>(&sheet, &owner, timeline.ask());
    }
    // The list's rows as shown: "time | kind | text".
    QStringList rows() const
    {
        // Goes through the list's model, not through the timeline, so it shows what the user would
        // see, with texts already made fit for one line.
        const QAbstractItemModel &model = *page->EventsList->model();
        QStringList lines;
        for (int row = 0; row < model.rowCount(); ++row) {
            QStringList cells;
            // Takes the columns in the model's order, time, kind and text, which shownRow below
            // puts together in the same way.
            for (int column = 0; column < model.columnCount(); ++column)
                cells << model.index(row, column).data().toString();
            lines << cells.join(QStringLiteral(" | "));
        }
        return lines;
    }
};

// The text write makes: what an export must have written to its file.
QString csvText(const std::function<void(QTextStream &out)> &write)
{
    QString text;
    QTextStream out(&text);
    write(out);
    out.flush();
    return text;
}

// The row the list is expected to show for an event. The text goes in unchanged, so this fits only
// events whose text is short and printable, as those of Timeline are.
QString shownRow(const HistoryEvent &event)
{
    return DatedMomentText(event.time) + QStringLiteral(" | ") + EventKindText(event.kind) + QStringLiteral(" | ") +
           event.text;
}

// Looks down one pixel column, both ends included, for an exact colour. Pixels blended with the
// background don't match, so a line or marker must have at least one pixel of its full colour
// there.
bool hasColor(const QImage &image, int x, int top, int bottom, const QColor &color)
{
    for (int y = top; y <= bottom; ++y)
        if (image.pixelColor(x, y) == color)
            return true;
    return false;
}

} // namespace

// The suite's slots are run by QtTest: initTestCase once, init before each test and each data row,
// and a slot ending in _data to fill the rows of the slot it is named after. The clock and the
// message boxes are shared by the tests, and init puts both back.
class TestHistoryPage final : public QObject {
    Q_OBJECT
    QTemporaryDir m_dir;
    // The pages and ranges take "now" from here, so "the last 6 hours" is a fixed range and the
    // texts and images don't depend on the day the tests run.
    FakeClock m_clock;
    // The boxes asked for since the test or data row began. Tests use an empty list as proof that
    // an export went through without an error.
    QList<MessageBoxes::Request> m_boxes;

    // What "Export CSV..." of a page did with a file of the test's folder as the user's choice.
    struct Export {
        // Offered by the page before the user chooses. The export goes to the test's own path, so
        // this is looked at only for its ending.
        QString suggested; // the path the page offered
        bool written = false;
        QString text;
    };
    // A template because the three pages share no type here. It needs a page with a
    // ChooseExportPath that can be set and the button that starts the export.
    template <typename ExportingPage>
    Export exportThrough(ExportingPage &page, QAbstractButton *button, const QString &fileName)
    {
        const QString path = m_dir.filePath(fileName);
        Export done;
        // Takes the place of the file dialog. It refers to locals of this call, so a test that
        // exports once more from the same page sets a new chooser first, as exportCsv does.
        page.ChooseExportPath = [&](const QString &suggested) {
            done.suggested = suggested;
            return path;
        };
        // The file is read right after the click, which works because the fake reads answer at
        // once and the export is finished when click returns.
        button->click();
        QFile file(path);
        // A file that cannot be opened leaves written false and the text empty, so tests check
        // written before they compare the text.
        done.written = file.open(QIODevice::ReadOnly);
        done.text = QString::fromUtf8(file.readAll());
        return done;
    }

private slots:
    void initTestCase()
    {
        // Without the folder the export tests have nowhere to write, so the whole run stops here.
        QVERIFY(m_dir.isValid());
        QDir().mkpath(QStringLiteral(ARTIFACT_DIR));
        // Answers each box with Ok instead of showing it, since an open box would wait for a user
        // and block the run.
        MessageBoxes::SetHandler([this](QWidget *, const MessageBoxes::Request &request) {
            m_boxes << request;
            return QMessageBox::Ok;
        });
    }
    void init()
    {
        // Set anew each time because the English rows of some tests change the default locale,
        // which would otherwise reach the tests after them and their decimal points and dates.
        QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia));
        // Six hours after T0 is the last sample of KnownRange. A test that needs another moment
        // moves the clock itself, and this line brings it back for the next one.
        m_clock.setNow(QDateTime::fromSecsSinceEpoch(T0 + 6 * Hour));
        m_boxes.clear();
    }
    // The handler refers to this object, so it is taken out before the object goes.
    void cleanupTestCase() { MessageBoxes::SetHandler({}); }

    // The rows state the range's end as the last second it includes, hence the "- 1": T0 to T0 +
    // 10 * Minute - 1 is 600 seconds, which 20 columns divide into 30 seconds each without a
    // remainder.
    void reduction_data()
    {
        QTest::addColumn<QVector<SampleRow>>("samples");
        QTest::addColumn<qint64>("to");
        QTest::addColumn<int>("columns");
        QTest::addColumn<QString>("expected");

        // 30 s per column: every other column holds a sample, the line runs across the empty ones.
        QTest::newRow("fewer samples than columns") << minutes(T0, T0 + 9 * Minute, false) << T0 + 10 * Minute - 1 << 20
                                                    << "60 - ~60 - ~60 - ~60 - ~60 - ~60 - ~60 - ~60 - ~60 - ~60 -";

        // 10 samples per column; one sample of 1.2 dB stays in its column's extremes.
        QVector<SampleRow> dip = minutes(T0, T0 + Hour - Minute, false);
        // Sample 23 lies at 1380 seconds. With 600 seconds a column it falls into column 2, the
        // third, whose cell becomes "12..60" while the others keep a single value.
        dip[23].sample.dsMarginTenths = 12;
        QTest::newRow("more samples, a one-sample dip kept")
            << dip << T0 + Hour - 1 << 6 << "60 ~60 ~12..60 ~60 ~60 ~60";

        // Samples at minutes 0 to 9 and 30 to 59 leave columns 1 and 2 empty. Column 3 starts with
        // a row after a gap, so it has no "~": the line must not be drawn across the missing
        // twenty minutes.
        QTest::newRow("a gap stays empty")
            << minutes(T0, T0 + 10 * Minute - Minute, false) + minutes(T0 + 30 * Minute, T0 + Hour - Minute, true)
            << T0 + Hour - 1 << 6 << "60 - - 60 ~60 ~60";

        QVector<SampleRow> broken = minutes(T0, T0 + 9 * Minute, false);
        // No sample is missing here. Sample 5 lies at 300 seconds, in column 10, and its mark
        // alone is enough to end the line before it.
        broken[5].afterGap = true;
        QTest::newRow("afterGap breaks the line")
            << broken << T0 + 10 * Minute - 1 << 20 << "60 - ~60 - ~60 - ~60 - ~60 - 60 - ~60 - ~60 - ~60 - ~60 -";

        QVector<SampleRow> missing = minutes(T0, T0 + 9 * Minute, false);
        // The sample is there but has no margin. Column 6 stays empty, and column 8 is not joined
        // although its sample has no gap mark, because the sample before it had nothing to connect
        // to.
        missing[3].sample.dsMarginTenths.reset();
        QTest::newRow("a missing figure breaks the line")
            << missing << T0 + 10 * Minute - 1 << 20 << "60 - ~60 - ~60 - - - 60 - ~60 - ~60 - ~60 - ~60 - ~60 -";

        // The first column is "60" and not "~60": the samples of the five minutes before the range
        // are dropped and don't serve as the start of a line either.
        QTest::newRow("samples outside the range are left out")
            << minutes(T0 - 5 * Minute, T0 + 20 * Minute, false) << T0 + 10 * Minute - 1 << 5 << "60 ~60 ~60 ~60 ~60";
    }
    void reduction()
    {
        // Runs one row. The range always starts at T0, so the rows give only its end.
        QFETCH(QVector<SampleRow>, samples);
        QFETCH(qint64, to);
        QFETCH(int, columns);
        QFETCH(QString, expected);
        HistoryRange range;
        range.from = T0;
        range.to = to;
        range.samples = samples;
        const ReducedRange reduced = ReduceToColumns(range, columns);
        // The count is asked for exactly, also where there are fewer samples than columns, since a
        // column stands for a pixel of the plot.
        QCOMPARE(reduced.Count(), columns);
        QCOMPARE(marginColumns(reduced), expected);
    }

    // Each column's errors are those of the worst hour it touches; the resync is in its column.
    void reductionErrorsAndResyncs()
    {
        const KnownRange known;
        HistoryRange range = known.range;
        // One second less than six hours makes 21600 seconds, so the twelve columns are 1800
        // seconds each and two of them share an hour. The sample at 6:00 falls out of the range.
        range.to = T0 + 6 * Hour - 1;
        const ReducedRange reduced = ReduceToColumns(range, 12); // half an hour each
        QCOMPARE(reduced.ColumnStart(1), T0 + Hour / 2);
        // The resync is 14400 seconds after T0, and 14400 / 1800 = 8.
        QCOMPARE(reduced.ColumnOf(known.resync), 8);
        for (int c = 0; c < 12; ++c)
            QCOMPARE(reduced.columns[c].resyncs, c == 8 ? 1 : 0);
        // Hour 0: 59 intervals of 10 FEC (the first sample starts after a gap).
        QCOMPARE(reduced.columns[0].errors.dsFec, std::optional<qint64>(590));
        // Column 1 covers the second half of hour 0 and still shows 590: a column carries the
        // errors of the hour, not those of its own thirty minutes.
        QCOMPARE(reduced.columns[1].errors.dsFec, std::optional<qint64>(590));
        // No row of hour 0 has a CRC count, and that must stay "unknown" instead of turning into a
        // good-looking zero.
        QCOMPARE(reduced.columns[0].errors.dsCrc, std::nullopt);
        QCOMPARE(reduced.columns[4].errors.dsFec, std::nullopt); // the gap
        // Hour 3 has 59 intervals of 2 CRC, which is 118, in both of its columns.
        QCOMPARE(reduced.columns[6].errors.dsCrc, std::optional<qint64>(118));
        QCOMPARE(reduced.columns[7].errors.dsCrc, std::optional<qint64>(118));
        QCOMPARE(reduced.columns[6].errors.usCrc, std::nullopt);
        // Unlike the errors, the samples are the column's own: minutes 0 to 29, so the last one is
        // at 0:29 and not at 0:30.
        QCOMPARE(reduced.columns[0].samples, 30);
        QCOMPARE(reduced.columns[0].firstTime, T0);
        QCOMPARE(reduced.columns[0].lastTime, T0 + 29 * Minute);
    }

    void summary()
    {
        // Every minute of six hours; a gap from 2:00 to 2:30; resyncs at 1:00 and 4:00; DS margin 8.0 dB
        // but 3.5 dB at 3:17 and again at 5:00; one CRC per interval, 30 at 3:20, 5 upstream at 0:10.
        HistoryRange range;
        // The data are made so that each figure of the summary has one right answer that can be
        // counted by hand.
        range.from = T0;
        range.to = T0 + 6 * Hour;
        // 361 minutes less the 30 left out give 331 samples. Two of them start a run, which leaves
        // the 329 intervals that the sums below use.
        for (int k = 0; k <= 360; ++k) {
            if (k >= 120 && k < 150)
                continue;
            SampleRow r = row(T0 + k * Minute, k == 197 || k == 300 ? 35 : 80, k == 0 || k == 150);
            if (!r.afterGap)
                r.deltas[LineSample::DsCrcInterleaved] = k == 200 ? 30 : 1;
            // Upstream errors on the other counter are added to the same total, so this interval
            // counts 1 + 5 = 6.
            if (k == 10)
                r.deltas[LineSample::UsCrcFast] = 5;
            range.samples << r;
        }
        // The samples know nothing of these resyncs, as their rate stays the same. The events
        // alone divide the six hours into syncs of about one, three and two hours.
        for (int k : {60, 240}) {
            ResyncEvent event;
            event.time = T0 + k * Minute;
            range.resyncs << event;
        }
        const RangeSummary summary = SummarizeRange(range);
        QCOMPARE(summary.resyncs, 2);
        // The sync lasts to its last sample, at 3:59, so it is 179 minutes and not 180. The half
        // hour without samples from 2:00 doesn't end it, because no resync was seen there.
        QCOMPARE(summary.longestSyncSeconds, std::optional<qint64>(179 * Minute)); // 1:00 to 3:59
        QCOMPARE(summary.longestSyncStart, T0 + Hour);
        QCOMPARE(summary.minDsMarginTenths, std::optional<int>(35));
        // The same lowest margin comes twice, at 3:17 and at 5:00, and the earlier time is the one
        // reported.
        QCOMPARE(summary.minDsMarginTime, T0 + 197 * Minute);
        // 329 intervals of a minute: 327 of 1 CRC, one of 30, one of 1 + 5.
        QVERIFY(summary.crcPerHourMean);
        // The sum is 363 errors in 329 minutes, about 66.2 an hour. It is scaled by the minutes
        // with data; with the whole six hours it would be 60.5.
        QVERIFY(qFuzzyCompare(*summary.crcPerHourMean, (327.0 + 30 + 6) * 60 / 329));
        QCOMPARE(summary.crcWorstHour, std::optional<qint64>(59 + 30)); // hour 3: 59 of 1 and one of 30
        QCOMPARE(summary.crcWorstHourStart, T0 + 3 * Hour);
        QCOMPARE(summary.coveredSeconds, 329 * Minute);
        QCOMPARE(summary.rangeSeconds, 6 * Hour);
        // 329 of 360 minutes is 91.4 percent, and the part after the point is dropped.
        QCOMPARE(summary.CoveredPercent(), 91);

        // The texts have fixed places, which the other tests and the page's labels use as well: 0
        // resyncs, 1 longest sync, 2 lowest margin, 3 CRC, 4 coverage.
        const QStringList texts = SummaryTexts(summary);
        QCOMPARE(texts.size(), 5);
        QCOMPARE(texts[0], QStringLiteral("Ресинхронизаций: 2"));
        QCOMPARE(texts[1], QStringLiteral("Самая долгая синхронизация: 2 ч 59 мин"));
        QCOMPARE(texts[2], QStringLiteral("Мин. запас DS: 3.5 дБ (%1)").arg(MomentText(T0 + 197 * Minute)));
        QCOMPARE(texts[3], QStringLiteral("CRC в час: в среднем 66.2 за 5 ч 29 мин данных, худший полный час 89 (%1)")
                               .arg(MomentText(T0 + 3 * Hour)));
        QCOMPARE(texts[4], QStringLiteral("Данные: 5 ч 29 мин из 6 ч (91%)"));
    }

    // The CRC mean says how much data it is scaled from; the worst hour is one with data all through.
    void summaryCrcOverFullHours_data()
    {
        QTest::addColumn<QVector<SampleRow>>("samples");
        QTest::addColumn<QString>("text");
        // The start of the worst hour, or -1 if no hour has data all through.
        QTest::addColumn<qint64>("worst");
        // Five samples with the first after a gap are four intervals. They hold 11 + 1 + 1 + 1 =
        // 14 errors in 4 minutes, and 14 * 60 / 4 = 210 an hour.
        QVector<SampleRow> fewMinutes = minutes(T0, T0 + 4 * Minute, true);
        for (int k = 1; k <= 4; ++k)
            fewMinutes[k].deltas[LineSample::DsCrcInterleaved] = k == 2 ? 11 : 1;
        QTest::newRow("a few minutes: no full hour")
            << fewMinutes << "в среднем 210.0 за 4 мин данных, полного часа нет" << qint64(-1);
        // Hour 0 full with 1 CRC a minute; hour 2 from 2:00 with 20 a minute for 5 minutes.
        QVector<SampleRow> hours =
            minutes(T0, T0 + Hour, true) + minutes(T0 + 2 * Hour, T0 + 2 * Hour + 5 * Minute, true);
        // Hour 0 gets 60 errors in 60 minutes, since the sample at 1:00 closes its last interval.
        // The five minutes from 2:00 add 100, so the mean is 160 * 60 / 65 = 147.7. Those minutes
        // are far worse per minute, but their hour is not full and cannot be the worst.
        for (SampleRow &r : hours)
            if (!r.afterGap)
                r.deltas[LineSample::DsCrcInterleaved] = r.sample.time < T0 + 2 * Hour ? 1 : 20;
        QTest::newRow("a partial hour is no worst hour")
            << hours
            << QStringLiteral("в среднем 147.7 за 1 ч 5 мин данных, худший полный час 60 (%1)").arg(MomentText(T0))
            << T0;
        QVector<SampleRow> unknown = hours;
        // Interval 30 loses its count. It leaves both the sum and the time, so the mean is 159 *
        // 60 / 64 = 149.1, and hour 0 is no longer full.
        unknown[30].deltas[LineSample::DsCrcInterleaved].reset();
        QTest::newRow("an interval without its CRC breaks the hour")
            << unknown << "в среднем 149.1 за 1 ч 4 мин данных, полного часа нет" << qint64(-1);
    }
    void summaryCrcOverFullHours()
    {
        QFETCH(QVector<SampleRow>, samples);
        QFETCH(qint64, worst);
        HistoryRange range;
        range.from = T0;
        range.to = T0 + 3 * Hour;
        range.samples = samples;
        const RangeSummary summary = SummarizeRange(range);
        // Checks the start only when there is a worst hour, as it means nothing otherwise.
        QCOMPARE(summary.crcWorstHour.has_value(), worst >= 0);
        if (worst >= 0)
            QCOMPARE(summary.crcWorstHourStart, worst);
        QFETCH(QString, text);
        // Only the CRC text is compared; the other four depend on parts of the data these rows
        // don't care about.
        QCOMPARE(SummaryTexts(summary)[3], QStringLiteral("CRC в час: ") + text);
    }

    void summaryOfNothing()
    {
        HistoryRange range;
        range.from = T0;
        range.to = T0 + Hour;
        // A range without samples must give "no value" for the figures, not zero, while the number
        // of resyncs and the coverage are truly zero.
        const RangeSummary summary = SummarizeRange(range);
        QCOMPARE(summary.resyncs, 0);
        QCOMPARE(summary.longestSyncSeconds, std::nullopt);
        QCOMPARE(summary.minDsMarginTenths, std::nullopt);
        QCOMPARE(summary.crcPerHourMean, std::nullopt);
        QCOMPARE(summary.CoveredPercent(), 0);
        QCOMPARE(SummaryTexts(summary)[2], QStringLiteral("Мин. запас DS: нет данных"));
        // The length of the range is still known, so the text says how much is missing.
        QCOMPARE(SummaryTexts(summary)[4], QStringLiteral("Данные: 0 мин из 1 ч (0%)"));
    }

    // A line that goes down (rate 0) ends a sync; the sync after it starts again.
    void summaryLineDown()
    {
        HistoryRange range;
        range.from = T0;
        range.to = T0 + Hour;
        range.samples = minutes(T0, T0 + Hour, true);
        // Samples 20 to 24 have no rate. The line is back at 0:25, and from there to 1:00 is 35
        // minutes, longer than the stretch before the break. No resync event is needed for this.
        for (int k = 20; k < 25; ++k)
            range.samples[k].sample.dsRateKbps = 0;
        const RangeSummary summary = SummarizeRange(range);
        QCOMPARE(summary.longestSyncSeconds, std::optional<qint64>(35 * Minute)); // 0:25 to 1:00
        QCOMPARE(summary.longestSyncStart, T0 + 25 * Minute);
    }

    void durations_data()
    {
        QTest::addColumn<qint64>("seconds");
        QTest::addColumn<QString>("text");
        // Whole minutes are counted down, so 59 seconds are still 0 minutes.
        QTest::newRow("seconds") << qint64(59) << "0 мин";
        QTest::newRow("minutes") << qint64(12 * Minute + 30) << "12 мин";
        // A zero second part is left out: 6 hours, not 6 hours 0 minutes. The same holds for whole
        // days.
        QTest::newRow("hours") << qint64(6 * Hour) << "6 ч";
        QTest::newRow("hours and minutes") << qint64(3 * Hour + 12 * Minute) << "3 ч 12 мин";
        QTest::newRow("days") << qint64(30 * 24 * Hour) << "30 д";
        // At most two units are shown. With days the minutes are dropped, so 2 days, 4 hours and
        // 59 minutes read as 2 days 4 hours.
        QTest::newRow("days and hours") << qint64(2 * 24 * Hour + 4 * Hour + 59 * Minute) << "2 д 4 ч";
    }
    void durations()
    {
        QFETCH(qint64, seconds);
        QFETCH(QString, text);
        QCOMPARE(DurationText(seconds), text);
    }

    void plotRanges()
    {
        // Passed in by hand: a range of the "last" kind has no times of its own and works them out
        // from the moment it is given.
        const qint64 now = T0 + 100 * Hour;
        QCOMPARE(PlotRange::Last(PlotRange::Span::Days7).From(now), now - 7 * 24 * Hour);
        QCOMPARE(PlotRange::Last(PlotRange::Span::Hours6).To(now), now);
        QVERIFY(PlotRange::Last(PlotRange::Span::Days30).IncludesNow(now));
        // Ends given the wrong way round are put in order, so From is never after To, whichever
        // edit the user changed.
        const PlotRange past = PlotRange::Between(now - Minute, now - Hour); // swapped
        QCOMPARE(past.From(now), now - Hour);
        QVERIFY(!past.IncludesNow(now));
        // A range with its end in the future includes now as well, so it keeps growing with new
        // samples like the "last" ranges.
        QVERIFY(PlotRange::Between(now - Hour, now + Hour).IncludesNow(now));
    }

    // The plots of a known range, in Russian and English: the gap's columns of the margin plot
    // hold no line, the resync's column holds the marker.
    void renderedPage_data()
    {
        // The empty name is the language the program has without a language file, Russian. These
        // rows also serve the tests of the strip and of the events page.
        QTest::addColumn<QString>("language");
        QTest::newRow("russian") << "";
        QTest::newRow("english") << "English.lng";
    }
    void renderedPage()
    {
        QFETCH(QString, language);
        // Done before the page is made, so that its date edits and texts are made with the locale
        // in force.
        if (!language.isEmpty())
            QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
        const KnownRange known;
        Languages languages;
        Page p([&known](qint64 f, qint64 t) { return known.read(f, t); });
        // The forms have to be known before the language changes, as the change goes through the
        // forms it was given.
        languages.translator.SetForms({&p.owner});
        languages.translator.ChangeLanguage(language);
        // Chosen before the sheet is shown. The page doesn't read until it is in view, so it reads
        // these six hours at once and not the default 24 first.
        p.page->Selector().ShowLast(PlotRange::Span::Hours6);
        p.sheet.show();
        QVERIFY(QTest::qWaitForWindowExposed(&p.sheet));
        // Composes the texts that are put together from figures again, now that language and range
        // are set.
        p.page->ShowTexts();
        QCOMPARE(p.page->Selector().Range().Kind(), PlotRange::Span::Hours6);
        QVERIFY(p.page->HistoryRange6h->isChecked());
        QVERIFY(!p.page->HistoryRange24h->isChecked());

        const QImage image = p.sheet.grab().toImage();
        QVERIFY(image.save(QStringLiteral(ARTIFACT_DIR "/history-page-%1.png").arg(QTest::currentDataTag())));
        // The chart alone, larger, to look at.
        p.chart()
            .grab()
            .scaled(p.chart().size() * 2)
            .save(QStringLiteral(ARTIFACT_DIR "/history-chart-%1.png").arg(QTest::currentDataTag()));

        // The plots whole, also where the page scrolls them.
        HistoryChart &chart = p.chart();
        // Taken from the chart itself and not from the sheet, because the sheet's image shows only
        // the part the scroll area has in view.
        const QImage plots = chart.grab().toImage();
        const QRect margin = chart.PanelRect(HistoryChart::MarginPanel);
        const auto x = [&](qint64 t) { return chart.XOf(t); };
        // With more than 300 columns an hour is over 50 pixels wide, which leaves the gap enough
        // columns to look at below.
        QVERIFY(chart.Columns() > 300);
        // The columns inside the gap: white, neither line colour nor anything else.
        const int gapLeft = x(known.gapFrom - Minute) + 1, gapRight = x(known.gapTo) - 1;
        // Makes sure that the loop after it really looks at something; with a gap of no width it
        // would pass without a check.
        QVERIFY2(gapRight - gapLeft > 40, qPrintable(QStringLiteral("%1..%2").arg(gapLeft).arg(gapRight)));
        // Starts and ends a pixel inside the gap, because the last point before it and the first
        // one after it may touch the border columns. Grid lines run through and are allowed.
        for (int column = gapLeft + 1; column < gapRight; ++column)
            for (int y = margin.top(); y <= margin.bottom(); ++y)
                QVERIFY2(plots.pixelColor(column, y) == Qt::white ||
                             plots.pixelColor(column, y) == HistoryChart::GridColor,
                         qPrintable(
                             QStringLiteral("(%1, %2) %3").arg(column).arg(y).arg(plots.pixelColor(column, y).name())));
        // Lines on both sides of the gap.
        QVERIFY(hasColor(plots, x(known.gapFrom - 2 * Minute), margin.top(), margin.bottom(), HistoryChart::DsColor));
        QVERIFY(hasColor(plots, x(known.gapTo + Minute), margin.top(), margin.bottom(), HistoryChart::DsColor));
        // The marker at the resync, in every plot, and nowhere near.
        for (int panel = 0; panel < HistoryChart::PanelCount; ++panel) {
            const QRect area = chart.PanelRect(panel);
            QVERIFY(hasColor(plots, x(known.resync), area.top(), area.bottom(), HistoryChart::ResyncColor));
            // Three pixels to the left there is no marker, so the line is narrow and stands at the
            // resync's own column.
            QVERIFY(!hasColor(plots, x(known.resync) - 3, area.top(), area.bottom(), HistoryChart::ResyncColor));
        }
        // CRC bars in hour 3 only.
        const QRect errors = chart.PanelRect(HistoryChart::ErrorPanel);
        QVERIFY(hasColor(plots, x(T0 + 3 * Hour + 30 * Minute), errors.top(), errors.bottom(), HistoryChart::DsColor));
        // Hour 0 has FEC but no CRC counts. Its column must show the FEC colour and not the CRC
        // one, which proves that the two are drawn apart.
        QVERIFY(!hasColor(plots, x(T0 + 30 * Minute), errors.top(), errors.bottom(), HistoryChart::DsColor));
        QVERIFY(hasColor(plots, x(T0 + 30 * Minute), errors.top(), errors.bottom(), HistoryChart::DsFecColor));

        // Every control in view, none over another; the summary's texts whole.
        const QList<QWidget *> row = {p.page->HistoryRange6h,  p.page->HistoryRange24h, p.page->HistoryRange7d,
                                      p.page->HistoryRange30d, p.page->HistoryFrom,     p.page->HistoryTo,
                                      p.page->HistoryExport};
        for (int i = 0; i < row.size(); ++i) {
            QVERIFY2(row[i]->geometry().right() < p.sheet.width(), qPrintable(row[i]->objectName()));
            // Compares neighbours from left to right, so the list above has to keep the order in
            // which the controls stand.
            if (i > 0)
                QVERIFY2(row[i - 1]->geometry().right() < row[i]->geometry().left(), qPrintable(row[i]->objectName()));
        }
        for (QToolButton *button : {p.page->HistoryRange6h, p.page->HistoryRange24h, p.page->HistoryRange7d,
                                    p.page->HistoryRange30d, p.page->HistoryExport})
            QVERIFY2(button->fontMetrics().horizontalAdvance(button->text()) + 6 <= button->width(),
                     qPrintable(button->text()));
        // More room is asked for than for the buttons, since the edit needs space beside its text.
        for (QDateTimeEdit *edit : {p.page->HistoryFrom, p.page->HistoryTo})
            QVERIFY2(edit->fontMetrics().horizontalAdvance(edit->text()) + 24 <= edit->width(),
                     qPrintable(edit->text()));
        for (QLabel *label : p.page->SummaryLabels) {
            QVERIFY(!label->text().isEmpty());
            // The whole text has to fit, as a label cuts off what is too wide without any sign.
            // The Russian and the English texts differ in length, so both rows matter.
            QVERIFY2(label->fontMetrics().horizontalAdvance(label->text()) <= label->width(),
                     qPrintable(label->text()));
            QVERIFY(label->geometry().bottom() < p.sheet.height());
        }
        if (language.isEmpty()) {
            QCOMPARE(p.page->HistoryExport->text(), QStringLiteral("Экспорт CSV..."));
            QCOMPARE(p.page->SummaryLabels[0]->text(), QStringLiteral("Ресинхронизаций: 1"));
        } else {
            QCOMPARE(p.page->HistoryExport->text(), QStringLiteral("Export CSV..."));
            QCOMPARE(p.page->HistoryRange7d->toolTip(), QStringLiteral("The last 7 days"));
            QCOMPARE(p.page->SummaryLabels[0]->text(), QStringLiteral("Resyncs: 1"));
            // 119 intervals before the gap and 180 after it are 299 minutes, and 299 / 360 is 83
            // percent.
            QCOMPARE(p.page->SummaryLabels[4]->text(), QStringLiteral("Data: 4 h 59 min of 6 h (83%)"));
        }
    }

    // A language change reaches the composed texts too.
    void followsLanguageChange()
    {
        const KnownRange known;
        Languages languages;
        Page p([&known](qint64 f, qint64 t) { return known.read(f, t); });
        languages.translator.SetForms({&p.owner});
        p.sheet.show();
        QVERIFY(QTest::qWaitForWindowExposed(&p.sheet));
        // The default 24 hours include the whole known range, so its one resync is counted without
        // choosing a range.
        QCOMPARE(p.page->SummaryLabels[0]->text(), QStringLiteral("Ресинхронизаций: 1"));
        languages.translator.ChangeLanguage(QStringLiteral("English.lng"));
        // Sent by hand to the sheet. The summary and the tooltips are composed by the page and not
        // set as widget properties, so the page has to hear of the change and compose them again.
        QEvent change(QEvent::LanguageChange);
        QCoreApplication::sendEvent(&p.sheet, &change);
        QCOMPARE(p.page->SummaryLabels[0]->text(), QStringLiteral("Resyncs: 1"));
        QCOMPARE(p.page->HistoryRange6h->text(), QStringLiteral("6 h"));
        // The chart makes its tooltip when asked, so this shows that it uses the new language and
        // not a text kept from before.
        QVERIFY(p.chart().TextAt(QPoint(p.chart().XOf(T0 + 30 * Minute), 5)).contains(QStringLiteral("Margin, dB: ")));
        QCOMPARE(p.chart().accessibleName(), QStringLiteral("Line history plots"));
        // Entry 0 is all plots together, so a panel is found at its number plus one.
        QCOMPARE(p.page->HistoryPlots->itemText(1), QStringLiteral("Margin"));
        QCOMPARE(p.page->HistoryWholeRange->text(), QStringLiteral("Whole range"));
        languages.translator.ChangeLanguage(QStringLiteral("Russian.lng"));
        QCoreApplication::sendEvent(&p.sheet, &change);
        QCOMPARE(p.page->SummaryLabels[0]->text(), QStringLiteral("Ресинхронизаций: 1"));
    }

    // Thirty days of a minute apart with noise, two gaps and resyncs: the one-minute dip to 1.0 dB
    // still reaches down in its column.
    void renderedThirtyDays()
    {
        const qint64 now = T0 + 30 * 24 * Hour;
        // Moved before the page is made, so that the last 30 days start exactly at T0.
        m_clock.setNow(QDateTime::fromSecsSinceEpoch(now));
        const qint64 dip = T0 + 11 * 24 * Hour + 7 * Hour + 13 * Minute;
        HistoryRange all;
        quint32 noise = 12345;
        // A small generator with a fixed start, so each run gets the same noise and the same
        // pixels. It returns a whole number from -spread to +spread: next(4) gives one of nine
        // values.
        const auto next = [&noise](int spread) {
            noise = noise * 1103515245u + 12345u;
            return int((noise >> 16) % quint32(2 * spread + 1)) - spread;
        };
        bool afterGap = true;
        for (qint64 t = T0; t <= now; t += Minute) {
            // Leaves out two days from day 5 and three hours from day 20. Setting afterGap while
            // skipping marks the first sample that is kept again.
            if ((t >= T0 + 5 * 24 * Hour && t < T0 + 7 * 24 * Hour) ||
                (t >= T0 + 20 * 24 * Hour && t < T0 + 20 * 24 * Hour + 3 * Hour)) {
                afterGap = true;
                continue;
            }
            SampleRow r = row(t, 60 + next(4), afterGap);
            r.sample.usMarginTenths = 100 + next(3);
            r.sample.dsAttenuationTenths = 455 + next(1);
            // Comes after the noise is added, so the dip is exactly 1.0 dB, far below the 5.6 to
            // 6.4 dB of the other samples.
            if (t == dip)
                r.sample.dsMarginTenths = 10;
            if (!afterGap) {
                // next(3) is above 2 for one of its seven values, so most intervals have no CRC
                // and the others up to 10.
                r.deltas[LineSample::DsCrcInterleaved] = next(3) > 2 ? next(5) + 5 : 0;
                r.deltas[LineSample::DsFecInterleaved] = next(40) + 40;
                r.deltas[LineSample::UsFecInterleaved] = next(3) + 3;
            }
            afterGap = false;
            all.samples << r;
        }
        for (qint64 t : {T0 + 3 * 24 * Hour, T0 + 15 * 24 * Hour + 4 * Hour}) {
            ResyncEvent event;
            event.time = t;
            all.resyncs << event;
        }
        // Borrows KnownRange for its read function. Its own samples are replaced, so its other
        // fields, such as the gap and the resync, don't describe these data.
        const KnownRange reader = [&] {
            KnownRange k;
            k.range = all;
            return k;
        }();
        Page p([&reader](qint64 f, qint64 t) { return reader.read(f, t); });
        p.page->Selector().ShowLast(PlotRange::Span::Days30);
        p.sheet.show();
        QVERIFY(QTest::qWaitForWindowExposed(&p.sheet));
        const QImage image = p.sheet.grab().toImage();
        QVERIFY(image.save(QStringLiteral(ARTIFACT_DIR "/history-page-30days.png")));
        p.chart().grab().scaled(p.chart().size() * 2).save(QStringLiteral(ARTIFACT_DIR "/history-chart-30days.png"));
        HistoryChart &chart = p.chart();
        const QImage plots = chart.grab().toImage();
        const QRect margin = chart.PanelRect(HistoryChart::MarginPanel);
        const int x = chart.XOf(dip);
        // The lowest DS pixel of the dip's column and of its neighbours.
        const auto lowest = [&](int column) {
            for (int y = margin.bottom(); y >= margin.top(); --y)
                if (plots.pixelColor(column, y) == HistoryChart::DsColor)
                    return y;
            return -1;
        };
        // One minute out of the hour or so that a column covers has to reach down to the bottom
        // edge. Two columns further on the line is back up, so the dip is not smeared over its
        // neighbours either.
        QVERIFY(lowest(x) >= margin.bottom() - 3);
        QVERIFY(lowest(x - 2) < margin.bottom() - 5);
        QVERIFY(lowest(x + 2) < margin.bottom() - 5);
        // The text begins a span at 1.0, which shows that the column kept its lowest value beside
        // the usual ones.
        QVERIFY(chart.TextAt(QPoint(chart.XOf(dip), margin.center().y())).contains(QStringLiteral("DS 1.0–")));
        QCOMPARE(p.page->Summary().minDsMarginTime, dip);
    }

    // The tooltip of a point: its time and values; of the gap: no data; of the resync: its time.
    void tooltips()
    {
        const KnownRange known;
        Page p([&known](qint64 f, qint64 t) { return known.read(f, t); });
        p.sheet.show();
        QVERIFY(QTest::qWaitForWindowExposed(&p.sheet));
        p.page->Selector().ShowLast(PlotRange::Span::Hours6);
        HistoryChart &chart = p.chart();
        const int y = chart.PanelRect(HistoryChart::MarginPanel).center().y();
        const qint64 t = T0 + 30 * Minute;
        const QStringList lines = chart.TextAt(QPoint(chart.XOf(t), y)).split(QLatin1Char('\n'));
        // The lines are the time, margin, attenuation, rate and errors, in this order. A fixed
        // number also shows that no resync or alarm line was added to a column that has none.
        QVERIFY2(lines.size() == 5, qPrintable(lines.join(QLatin1Char('|'))));
        QVERIFY2(lines[0].startsWith(DateText(QDateTime::fromSecsSinceEpoch(t).date())), qPrintable(lines[0]));
        QVERIFY2(lines[0].contains(HourMinuteText(QDateTime::fromSecsSinceEpoch(t).time())), qPrintable(lines[0]));
        QCOMPARE(lines[1], QStringLiteral("Запас, дБ: DS 6.0, US 9.0"));
        QCOMPARE(lines[2], QStringLiteral("Затухание, дБ: DS 45.5, US 25.0"));
        QCOMPARE(lines[3], QStringLiteral("Скорость, кбит/с: DS 8128, US 800"));
        // FEC is the hour's 59 intervals of 10. The counters that the samples don't have are shown
        // as "?", so that missing is not taken for none.
        QCOMPARE(lines[4], QStringLiteral("CRC/FEC в час: DS ?/590, US ?/?"));

        // The dip at 3:17 is in its column's span.
        const QString dip = chart.TextAt(QPoint(chart.XOf(T0 + 3 * Hour + 17 * Minute), y));
        // At this width a column holds about one sample. Depending on the exact width the dip has
        // its column alone or shares it with a normal sample, so both texts are right.
        QVERIFY2(dip.contains(QStringLiteral("DS 2.5–6.0")) || dip.contains(QStringLiteral("DS 2.5,")),
                 qPrintable(dip));

        const QString gap = chart.TextAt(QPoint(chart.XOf(known.gapFrom + 30 * Minute), y));
        QVERIFY2(gap.endsWith(QStringLiteral("нет данных")), qPrintable(gap));

        const QString resync = chart.TextAt(QPoint(chart.XOf(known.resync), y));
        // The column has the moment of the resync and, as the margin is 8.0 there, the values
        // after it.
        QVERIFY2(resync.contains(QStringLiteral("Ресинхронизация: ")) && resync.contains(QStringLiteral("DS 8.0")),
                 qPrintable(resync));
        QVERIFY(chart.TextAt(QPoint(2, y)).isEmpty()); // the titles' gutter
    }

    // A range that ends after now reads only the samples after those it shows when one is
    // stored; another range is read whole, a long one in pieces that follow each other.
    void refreshAppendsNewSamples()
    {
        // Not const, unlike in the other tests: the reader refers to it, and a sample added later
        // is found by the next read.
        KnownRange known;
        Page p([&known](qint64 f, qint64 t) { return known.read(f, t); });
        p.sheet.show();
        QVERIFY(QTest::qWaitForWindowExposed(&p.sheet));
        // Ends six hours after now, so the range is the user's own and still takes in new samples.
        p.page->Selector().ShowBetween(T0, T0 + 12 * Hour);
        QCOMPARE(p.page->Summary().resyncs, 1);
        QCOMPARE(p.page->Summary().minDsMarginTenths, std::optional<int>(25));

        // A minute after the last sample and lower than any margin so far, so the summary changes
        // only if the new sample really got in.
        SampleRow dip = row(known.to + Minute, 12);
        known.range.samples << dip;
        m_clock.setNow(QDateTime::fromSecsSinceEpoch(dip.sample.time));
        // Forgets the reads so far, so that the list holds nothing but what the refresh asks.
        p.history.visits.clear();
        p.page->Selector().Refresh();
        // Starts one second after the newest sample shown, as both ends of a read are included;
        // starting at the sample itself would take it twice.
        const QList<std::pair<qint64, qint64>> appended{{known.to + 1, T0 + 12 * Hour}};
        QCOMPARE(p.history.visits, appended);
        QCOMPARE(p.page->Summary().minDsMarginTenths, std::optional<int>(12));
        QCOMPARE(p.page->Summary().resyncs, 1); // what was read before stays

        p.history.visits.clear();
        p.page->Selector().ShowLast(PlotRange::Span::Days30);
        const qint64 from = dip.sample.time - PlotRange::SpanSeconds(PlotRange::Span::Days30);
        // Thirty days are more than one piece. The checks after this say how the pieces join: the
        // first starts at the range's start, each next one a second after the end before it, and
        // the last ends now.
        QCOMPARE(p.history.visits.size(), 5);
        QCOMPARE(p.history.visits.first().first, from);
        for (qsizetype n = 1; n < p.history.visits.size(); ++n)
            QCOMPARE(p.history.visits[n].first, p.history.visits[n - 1].second + 1);
        QCOMPARE(p.history.visits.last().second, dip.sample.time);
        // The dip came in by an appended read before. It is found again here, when the range is
        // read from the start.
        QCOMPARE(p.page->Summary().minDsMarginTenths, std::optional<int>(12));
    }

    // The plots at least 120 px tall in the smallest page (where they scroll) and filling a large
    // one; one plot alone after a click on its title, all again after a second; the Events list
    // grows with its page.
    void plotsTall_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::addColumn<QString>("language");
        QTest::addColumn<int>("alone"); // the panel whose title is clicked, AllPanels: none
        QTest::newRow("smallest page") << QSize(488, 152) << "" << int(HistoryChart::AllPanels);
        QTest::newRow("large page, english") << QSize(1000, 700) << "English.lng" << int(HistoryChart::AllPanels);
        QTest::newRow("rate alone") << QSize(700, 400) << "" << int(HistoryChart::RatePanel);
        QTest::newRow("errors alone, english") << QSize(488, 152) << "English.lng" << int(HistoryChart::ErrorPanel);
    }
    void plotsTall()
    {
        QFETCH(QSize, size);
        QFETCH(QString, language);
        QFETCH(int, alone);
        const KnownRange known;
        Languages languages;
        Page p([&known](qint64 f, qint64 t) { return known.read(f, t); });
        languages.translator.SetForms({&p.owner});
        languages.translator.ChangeLanguage(language);
        p.page->Selector().ShowLast(PlotRange::Span::Hours6);
        // Resized before the sheet is shown, so the layout and the first read work with the final
        // size.
        p.sheet.resize(size);
        p.sheet.show();
        QVERIFY(QTest::qWaitForWindowExposed(&p.sheet));
        HistoryChart &chart = p.chart();
        if (alone != HistoryChart::AllPanels) {
            // Three pixels from the panel's corner lies in the gutter with the titles, not on the
            // plot itself, where a press would begin a zoom.
            QTest::mouseClick(&chart, Qt::LeftButton, {}, QPoint(3, chart.PanelRect(alone).top() + 3));
            QCOMPARE(chart.ShownPanel(), alone);
            // Chart and choice have to agree, and the choice has "all plots" in front, hence the
            // plus one.
            QCOMPARE(p.page->HistoryPlots->currentIndex(), alone + 1);
        }
        QCoreApplication::processEvents(); // the scroll area's layout
        const auto *area = p.sheet.findChild<QScrollArea *>(QStringLiteral("HistoryPlotArea"));
        QVERIFY(area);
        QVERIFY(p.sheet.grab().save(QStringLiteral(ARTIFACT_DIR "/history-plots-%1.png").arg(QTest::currentDataTag())));
        int shown = 0;
        for (int panel = 0; panel < HistoryChart::PanelCount; ++panel) {
            const QRect plot = chart.PanelRect(panel);
            // A panel that is not shown has an empty rectangle, which is how the chart tells that
            // it takes no space.
            QCOMPARE(plot.isEmpty(), alone != HistoryChart::AllPanels && panel != alone);
            if (!plot.isEmpty()) {
                ++shown;
                QVERIFY2(plot.height() >= HistoryChart::MinimumPlotHeight, qPrintable(QString::number(plot.height())));
            }
        }
        QCOMPARE(shown, alone == HistoryChart::AllPanels ? int(HistoryChart::PanelCount) : 1);
        // Scrolled only where the page is too low; otherwise filled.
        const bool fits = area->viewport()->height() >= chart.minimumHeight();
        QCOMPARE(area->verticalScrollBar()->isVisible(), !fits);
        if (fits)
            QCOMPARE(chart.height(), area->viewport()->height());
        QVERIFY(chart.width() >= area->viewport()->width() - 1);
        QVERIFY(
            !chart.TextAt(QPoint(chart.XOf(T0 + Hour), chart.PanelRect(std::max(alone, 0)).center().y())).isEmpty());

        if (alone != HistoryChart::AllPanels) {
            // The panel is alone now and stands at another place, so its rectangle is asked for
            // again before the second click on the title.
            QTest::mouseClick(&chart, Qt::LeftButton, {}, QPoint(3, chart.PanelRect(alone).top() + 3));
            QCOMPARE(chart.ShownPanel(), int(HistoryChart::AllPanels));
            p.page->HistoryPlots->setCurrentIndex(alone + 1); // the choice does the same
            QCOMPARE(chart.ShownPanel(), alone);
        }

        // Uses the same sizes for the other page: the list has to take what the controls leave, up
        // to three control heights and 12 pixels.
        Events e;
        e.sheet.resize(size);
        e.sheet.show();
        QVERIFY(QTest::qWaitForWindowExposed(&e.sheet));
        QVERIFY2(e.page->EventsList->height() >= size.height() - 3 * RangeSelector::ControlHeight - 12,
                 qPrintable(QString::number(e.page->EventsList->height())));
    }

    // Gestures over the plots zoom into a part of the six hours, read it at full width and turn on
    // the way back; "Whole range" goes back. Times within two columns of the whole range.
    void zoomGestures_data()
    {
        QTest::addColumn<QString>("gesture");
        QTest::addColumn<qint64>("from"); // after T0
        QTest::addColumn<qint64>("to");
        QTest::newRow("drag") << "drag 3600 7200" << Hour << 2 * Hour;
        QTest::newRow("drag leftwards") << "drag 7200 3600" << Hour << 2 * Hour;
        QTest::newRow("a click is no zoom") << "drag 3600 3600" << qint64(0) << 6 * Hour;
        // One step of the wheel leaves 0.8 of the range around the pointer. Six hours become 4 h
        // 48 min, and with the pointer in the middle 36 minutes go on each side.
        QTest::newRow("wheel in about the pointer") << "wheel 10800 120" << 36 * Minute << 5 * Hour + 24 * Minute;
        // The view never gets larger than the chosen range, so turning outwards from the whole
        // range changes nothing.
        QTest::newRow("wheel out: the whole range") << "wheel 10800 -120" << qint64(0) << 6 * Hour;
        QTest::newRow("key + about the middle") << "key +" << 36 * Minute << 5 * Hour + 24 * Minute;
        // The way out is the reverse of the way in: one hour divided by 0.8 is 75 minutes, which
        // is 7 min 30 s more on each side.
        QTest::newRow("keys: drag, -") << "drag 3600 7200; key -" << Hour - 7 * Minute - 30
                                       << 2 * Hour + 7 * Minute + 30;
        // A step sideways is a tenth of what is shown, so an hour moves by 6 minutes and keeps its
        // length.
        QTest::newRow("keys: drag, right pans")
            << "drag 3600 7200; key Right" << Hour + 6 * Minute << 2 * Hour + 6 * Minute;
        QTest::newRow("keys: drag, escape") << "drag 3600 7200; key Escape" << qint64(0) << 6 * Hour;
        QTest::newRow("drag, shift+wheel pans")
            << "drag 3600 7200; pan 3600 -120" << Hour + 6 * Minute << 2 * Hour + 6 * Minute;
    }
    void zoomGestures()
    {
        QFETCH(QString, gesture);
        QFETCH(qint64, from);
        QFETCH(qint64, to);
        const KnownRange known;
        Page p([&known](qint64 f, qint64 t) { return known.read(f, t); });
        p.page->Selector().ShowLast(PlotRange::Span::Hours6);
        p.sheet.resize(700, 500);
        p.sheet.show();
        QVERIFY(QTest::qWaitForWindowExposed(&p.sheet));
        HistoryChart &chart = p.chart();
        const int y = chart.PanelRect(HistoryChart::MarginPanel).center().y();
        // The seconds a pixel stands for, rounded up. The mouse can only hit whole pixels, so
        // times are compared with two of these as the allowed difference.
        const qint64 column = 6 * Hour / chart.Columns() + 1;
        // Plays the steps of a row one after the other. It is a function because the test zooms a
        // second time further down.
        const auto perform = [&] {
            for (const QString &step : gesture.split(QStringLiteral("; "))) {
                const QStringList words = step.split(QLatin1Char(' '));
                // Worked out anew for each step, since the axis changes with each zoom: 3600 is at
                // the left edge once the drag has shown 1:00 to 2:00. For a key the number is zero
                // and not used.
                const int x1 = chart.XOf(T0 + words[1].toLongLong());
                if (words[0] == QLatin1String("key")) {
                    static const QHash<QString, Qt::Key> keys{{QStringLiteral("+"), Qt::Key_Plus},
                                                              {QStringLiteral("-"), Qt::Key_Minus},
                                                              {QStringLiteral("Right"), Qt::Key_Right},
                                                              {QStringLiteral("Escape"), Qt::Key_Escape}};
                    QTest::keyClick(&chart, keys.value(words[1]));
                } else if (words[0] == QLatin1String("drag")) {
                    QTest::mousePress(&chart, Qt::LeftButton, {}, QPoint(x1, y));
                    QTest::mouseMove(&chart, QPoint(chart.XOf(T0 + words[2].toLongLong()), y));
                    QTest::mouseRelease(&chart, Qt::LeftButton, {}, QPoint(chart.XOf(T0 + words[2].toLongLong()), y));
                } else {
                    QWheelEvent wheel(QPointF(x1, y), chart.mapToGlobal(QPointF(x1, y)), {},
                                      QPoint(0, words[2].toInt()), Qt::NoButton,
                                      words[0] == QLatin1String("pan") ? Qt::ShiftModifier : Qt::NoModifier,
                                      Qt::NoScrollPhase, false);
                    QCoreApplication::sendEvent(&chart, &wheel);
                }
            }
        };
        perform();
        // Derived from the row's times: a row that expects the full six hours also expects the
        // page to say it isn't zoomed.
        const bool zoomed = to - from < 6 * Hour;
        QCOMPARE(p.page->Zoom().IsZoomed(), zoomed);
        QVERIFY2(std::abs(p.page->Zoom().From() - (T0 + from)) <= 2 * column,
                 qPrintable(QString::number(p.page->Zoom().From() - T0)));
        QVERIFY2(std::abs(p.page->Zoom().To() - (T0 + to)) <= 2 * column,
                 qPrintable(QString::number(p.page->Zoom().To() - T0)));
        // What the plots show is what was read; the way back is there while zoomed.
        QCOMPARE(chart.Data().from, p.page->Zoom().From());
        QCOMPARE(chart.Data().to, p.page->Zoom().To());
        QCOMPARE(p.page->HistoryWholeRange->isEnabled(), zoomed);
        if (gesture == QLatin1String("drag 3600 7200"))
            QVERIFY(p.sheet.grab().save(QStringLiteral(ARTIFACT_DIR "/history-zoomed.png")));
        // A refresh while zoomed keeps the view; the way back shows the whole range.
        p.page->Selector().Refresh();
        QCOMPARE(p.page->Zoom().IsZoomed(), zoomed);
        p.page->HistoryWholeRange->click();
        QVERIFY(!p.page->Zoom().IsZoomed());
        QCOMPARE(chart.Data().from, p.page->Selector().From());
        QVERIFY(!p.page->HistoryWholeRange->isEnabled());
        // So does choosing the range again.
        perform();
        // The button of this range is already checked. Clicking it again still has to lead back to
        // the whole range.
        p.page->HistoryRange6h->click();
        QVERIFY(!p.page->Zoom().IsZoomed());
        QCOMPARE(chart.Data().to, p.page->Selector().To());
    }

    // clang-format off
    void binStripBars_data()
    {
        QTest::addColumn<qint64>("span");
        QTest::addColumn<qint64>("barSeconds");
        // Up to three days, the three days themselves included, a bar is a quarter of an hour. One
        // second more and it is a day, so a long range doesn't get hundreds of bars too thin to
        // see.
        QTest::newRow("6 h") << 6 * Hour << qint64(BinStripModel::QuarterSeconds);
        QTest::newRow("3 days") << 3 * 24 * Hour << qint64(BinStripModel::QuarterSeconds);
        QTest::newRow("3 days and a second") << 3 * 24 * Hour + 1 << qint64(BinStripModel::DaySeconds);
        QTest::newRow("30 days") << 30 * 24 * Hour << qint64(BinStripModel::DaySeconds);
        QTest::newRow("nothing") << qint64(0) << qint64(BinStripModel::QuarterSeconds);
    }
    // clang-format on
    void binStripBars()
    {
        QFETCH(qint64, span);
        // Compares with the column of that name in the current row, so the expected value needs no
        // variable of its own.
        QTEST(BinStripModel::BarSeconds(span), "barSeconds");
    }

    // clang-format off
    void binStripLevel_data()
    {
        using L = BinStripModel::Level;
        QTest::addColumn<qint64>("covered");
        QTest::addColumn<qint64>("erroredSeconds"); // -1: not counted
        QTest::addColumn<int>("erroredIntervals");
        QTest::addColumn<int>("resyncs");
        QTest::addColumn<BinStripModel::Level>("level");
        QTest::newRow("no samples") << qint64(0) << qint64(-1) << 0 << 0 << L::Unknown;
        QTest::newRow("clean") << qint64(900) << qint64(0) << 0 << 0 << L::Clean;
        // With errored seconds known, the border is 1 percent of the covered seconds: 8 of 900 is
        // below it and 9 of 900 is exactly on it, which already counts as bad.
        QTest::newRow("8 of 900 s errored") << qint64(900) << qint64(8) << 0 << 0 << L::Errored;
        QTest::newRow("9 of 900 s: 1 %") << qint64(900) << qint64(9) << 0 << 0 << L::Bad;
        // Three seconds are 1 percent of the 300 covered ones, though only a third of a percent of
        // the quarter hour. The covered time is what counts.
        QTest::newRow("ES of a part covered") << qint64(300) << qint64(3) << 0 << 0 << L::Bad;
        // A resync alone makes the bar bad, even with no errored second at all.
        QTest::newRow("a resync") << qint64(900) << qint64(0) << 0 << 1 << L::Bad;
        QTest::newRow("no ES: no CRC") << qint64(900) << qint64(-1) << 0 << 0 << L::Clean;
        // Without errored seconds the share of intervals with errors decides. One in ten is still
        // "errored" and two in ten are bad.
        QTest::newRow("no ES: 1 of 10 intervals") << qint64(900) << qint64(-1) << 1 << 0 << L::Errored;
        QTest::newRow("no ES: 2 of 10 intervals") << qint64(900) << qint64(-1) << 2 << 0 << L::Bad;
    }
    // clang-format on
    void binStripLevel()
    {
        QFETCH(qint64, covered);
        QFETCH(qint64, erroredSeconds);
        ErrorBar bar;
        bar.seconds = BinStripModel::QuarterSeconds;
        bar.coveredSeconds = covered;
        // Negative leaves the field unset, so the intervals are used instead. A zero is set, as it
        // means that seconds were counted and none was errored.
        if (erroredSeconds >= 0)
            bar.erroredSeconds = erroredSeconds;
        QFETCH(int, erroredIntervals);
        bar.erroredIntervals = erroredIntervals;
        // Stays 10 also in the row without samples, so it is the covered time of zero that makes
        // that bar unknown.
        bar.intervals = 10;
        QFETCH(int, resyncs);
        bar.resyncs = resyncs;
        QTEST(BinStripModel::LevelOf(bar), "level");
    }

    // The strip under the plots: a bar per quarter hour of the range the plots show, made of the
    // note's rows; the gap hatched, the errors and the resync red, and its read-out; it follows a
    // zoom and a long range gets a bar per day.
    void binStripFollowsTheRange_data() { renderedPage_data(); }
    void binStripFollowsTheRange()
    {
        QFETCH(QString, language);
        const KnownRange known;
        Languages languages;
        // The third argument gives the page something that collects the rows it reads. Without it,
        // as in the other tests, nothing gathers the bins for the strip.
        Page p([&known](qint64 f, qint64 t) { return known.read(f, t); }, {},
               [](qint64 from, qint64 to) { return std::make_unique<RangeVerdict>(from, to, 0); });
        languages.translator.SetForms({&p.owner});
        languages.translator.ChangeLanguage(language);
        p.page->Selector().ShowLast(PlotRange::Span::Hours6);
        p.sheet.resize(700, 500);
        p.sheet.show();
        QVERIFY(QTest::qWaitForWindowExposed(&p.sheet));
        p.page->ShowTexts();
        BinStrip &strip = *p.page->Strip;
        // A reference to the strip's own model, so the checks after the zoom and after the change
        // to 30 days see its new bars.
        const BinStripModel &model = strip.Model();
        QCOMPARE(model.BarAt(model.From()), 0); // the quarter hours the range cuts too
        QCOMPARE(model.BarAt(model.To()), model.Bars().size() - 1);
        // Six hours have 24 quarters. The range's last second begins one more, which makes 25.
        QVERIFY(model.Bars().size() <= 25);
        const auto barAt = [&](qint64 time) { return model.BarAt(time); };
        using L = BinStripModel::Level;
        // These intervals have 10 FEC each and the bar is still clean, since corrected errors
        // don't lower the level.
        QCOMPARE(model.LookOf(barAt(T0 + 30 * Minute)).level, L::Clean);
        QVERIFY(!model.LookOf(barAt(T0 + 30 * Minute)).hatched);
        QVERIFY(model.LookOf(barAt(known.gapFrom + 20 * Minute)).hatched);
        QCOMPARE(model.LookOf(barAt(known.gapFrom + 20 * Minute)).level, L::Unknown);
        QCOMPARE(model.LookOf(barAt(T0 + 3 * Hour + 20 * Minute)).level, L::Bad); // CRC every interval
        QCOMPARE(model.LookOf(barAt(known.resync)).level, L::Bad);
        QCOMPARE(model.Bars()[barAt(known.resync)].resyncs, 1);

        // The bars line up with the plots' time axis.
        HistoryChart &chart = p.chart();
        const int chartX = chart.XOf(T0 + 30 * Minute);
        // Chart and strip are different widgets, so the position goes through screen coordinates
        // before it is compared with the bar.
        const int stripX = strip.mapFromGlobal(chart.mapToGlobal(QPoint(chartX, 0))).x();
        QVERIFY2(strip.BarRect(barAt(T0 + 30 * Minute)).contains(stripX, 2), qPrintable(QString::number(stripX)));
        const QImage image = strip.grab().toImage();
        const auto colorIn = [&](int index) {
            // The middle of the bar and close to its lower edge, away from the borders to its
            // neighbours.
            return image.pixelColor(strip.BarRect(index).center().x(), image.height() - 3);
        };
        QCOMPARE(colorIn(barAt(T0 + 30 * Minute)), QColor(0x43, 0xa0, 0x47));
        QCOMPARE(colorIn(barAt(known.resync)), QColor(0xd3, 0x2f, 0x2f));
        QVERIFY(p.sheet.grab().save(QStringLiteral(ARTIFACT_DIR "/history-strip-%1.png").arg(QTest::currentDataTag())));

        // The bar from 3:15 to 3:30 holds 15 intervals of 2 CRC, which is 30. Its start is
        // expected in UTC and is followed by a dash, as the text names a span.
        const QString text = model.TextOf(barAt(T0 + 3 * Hour + 20 * Minute), 0);
        const QString start =
            QDateTime::fromSecsSinceEpoch(T0 + 3 * Hour + 15 * Minute, Qt::UTC).toString(QStringLiteral("HH:mm"));
        QVERIFY2(text.contains(QStringLiteral("CRC: 30")) && text.contains(start + QChar(0x2013)), qPrintable(text));
        QVERIFY2(model.TextOf(barAt(known.gapFrom + 20 * Minute), 0)
                     .endsWith(language.isEmpty() ? QStringLiteral("нет замеров") : QStringLiteral("no samples")),
                 qPrintable(model.TextOf(barAt(known.gapFrom + 20 * Minute), 0)));
        QCOMPARE(strip.accessibleName(),
                 language.isEmpty() ? QStringLiteral("Ошибки по 15 мин") : QStringLiteral("Errors per 15 min"));

        // A zoom reads the bins of what the plots show.
        QTest::mousePress(&chart, Qt::LeftButton, {}, QPoint(chart.XOf(T0 + 3 * Hour), 20));
        QTest::mouseMove(&chart, QPoint(chart.XOf(T0 + 5 * Hour), 20));
        QTest::mouseRelease(&chart, Qt::LeftButton, {}, QPoint(chart.XOf(T0 + 5 * Hour), 20));
        QVERIFY(p.page->Zoom().IsZoomed());
        // The ends come from pixels and seldom fall on a quarter hour, so the first and last bar
        // are usually cut, and both must still be there.
        QCOMPARE(model.From(), p.page->Zoom().From());
        QCOMPARE(model.To(), p.page->Zoom().To());
        QCOMPARE(model.BarAt(model.From()), 0);
        QCOMPARE(model.BarAt(model.To()), model.Bars().size() - 1);
        // Counts the quarters the view touches: 3:00 to 5:00 sharp would be 20 - 12 + 1 = 9.
        QCOMPARE(model.Bars().size(), int((model.To() / 900 - model.From() / 900) + 1));

        // Thirty days: a bar a day, the days before the samples unknown, the cut days hatched.
        p.page->Selector().ShowLast(PlotRange::Span::Days30);
        QCOMPARE(model.Bars().first().seconds, BinStripModel::DaySeconds);
        // Thirty times 24 hours touch 31 days, or 30 if the ends fall on the borders of days. The
        // last day is not over yet, so its bar is hatched.
        QVERIFY(model.Bars().size() >= 30 && model.Bars().size() <= 31);
        QVERIFY(model.LookOf(model.Bars().size() - 1).hatched);
        QCOMPARE(strip.accessibleName(),
                 language.isEmpty() ? QStringLiteral("Ошибки по суткам") : QStringLiteral("Errors per day"));
    }

    // A stored sample reads the range again only when the range reaches now and the page is in view.
    void refresh()
    {
        const KnownRange known;
        Page p([&known](qint64 f, qint64 t) { return known.read(f, t); });
        QCOMPARE(p.reads, 0); // nothing before the page is in view
        p.sheet.show();
        QVERIFY(QTest::qWaitForWindowExposed(&p.sheet));
        // The counts that follow are relative to this one, so each step states how many reads it
        // adds.
        const int shown = p.reads;
        QCOMPARE(shown, 1);
        QCOMPARE(p.page->Selector().Range().Kind(), PlotRange::Span::Hours24);

        m_clock.setNow(QDateTime::fromSecsSinceEpoch(T0 + 6 * Hour + Minute));
        p.page->Selector().Refresh();
        QCOMPARE(p.reads, shown + 1);
        // A range up to now moves its end with the clock, and the edit shows it. Compared in
        // minutes, as seconds don't matter in the edit.
        QCOMPARE(p.page->HistoryTo->dateTime().toSecsSinceEpoch() / 60, (T0 + 6 * Hour + Minute) / 60);

        p.page->Selector().ShowBetween(T0, T0 + Hour); // in the past
        QCOMPARE(p.reads, shown + 2);
        QVERIFY(!p.page->HistoryRange24h->isChecked());
        p.page->Selector().Refresh();
        // New samples cannot fall into a range that is over, so a refresh must not read.
        QCOMPARE(p.reads, shown + 2);

        p.page->Selector().ShowLast(PlotRange::Span::Days30);
        QCOMPARE(p.reads, shown + 3);
        p.sheet.hide();
        p.page->Selector().Refresh();
        // Nothing is read for a hidden page, but it may be out of date then, so showing it again
        // reads once more.
        QCOMPARE(p.reads, shown + 3);
        p.sheet.show();
        QCOMPARE(p.reads, shown + 4);

        // The edits set a range of the user's once they settle.
        p.page->HistoryFrom->setDateTime(QDateTime::fromSecsSinceEpoch(T0 + Hour));
        // Two changes in a row give one read, not two. The page waits until the edits have
        // settled, so the check has to wait as well.
        p.page->HistoryTo->setDateTime(QDateTime::fromSecsSinceEpoch(T0 + 2 * Hour));
        QTRY_COMPARE(p.reads, shown + 5);
        QCOMPARE(p.page->Selector().Range().Kind(), PlotRange::Span::Custom);
        QCOMPARE(p.page->Selector().Range().From(0), T0 + Hour);
        // The user picks a minute, and the whole of it belongs to the range, hence the 59 seconds
        // at the end. The argument is 0 because a custom range doesn't depend on now.
        QCOMPARE(p.page->Selector().Range().To(0), T0 + 2 * Hour + 59);
        QVERIFY(!p.page->HistoryRange30d->isChecked());
    }

    void exportCsv()
    {
        const KnownRange known;
        Page p([&known](qint64 f, qint64 t) { return known.read(f, t); });
        p.page->Selector().ShowLast(PlotRange::Span::Hours6);
        // The page is never shown in this test: an export reads its range itself and doesn't need
        // the plots.
        const Export done = exportThrough(*p.page, p.page->HistoryExport, QStringLiteral("история.csv"));
        QVERIFY(done.suggested.endsWith(QStringLiteral(".csv")));
        QVERIFY(m_boxes.isEmpty());
        QVERIFY(done.written);
        QCOMPARE(done.text, csvText([&](QTextStream &out) { WriteHistoryCsv(known.read(T0, T0 + 6 * Hour), out); }));
        // Thirty days are written in pieces: the same rows as at once.
        p.page->Selector().ShowLast(PlotRange::Span::Days30);
        const Export month = exportThrough(*p.page, p.page->HistoryExport, QStringLiteral("месяц.csv"));
        QVERIFY(month.written);
        // The samples all lie in the last six hours, so a month gives the very same rows. Doubled
        // or lost rows at the borders of pieces, or a second header, would show here.
        QCOMPARE(month.text, done.text);
        QVERIFY(p.page->HistoryExport->isEnabled());

        // A folder that is not there: the box names the file and the reason.
        const QString bad = m_dir.filePath(QStringLiteral("missing/history.csv"));
        p.page->ChooseExportPath = [&](const QString &) { return bad; };
        p.page->ExportCsv();
        QCOMPARE(m_boxes.size(), 1);
        QCOMPARE(m_boxes[0].icon, QMessageBox::Critical);
        QVERIFY2(m_boxes[0].text.startsWith(QStringLiteral("Не удаётся записать ") + QDir::toNativeSeparators(bad) +
                                            QStringLiteral(": ")),
                 qPrintable(m_boxes[0].text));
        // The words around the path are 20 and 2 characters long, so anything above 22 is the
        // reason. Its wording is the system's and isn't compared.
        QVERIFY(m_boxes[0].text.size() > QDir::toNativeSeparators(bad).size() + 22);

        // Cancelled: nothing written, no box.
        p.page->ChooseExportPath = [](const QString &) { return QString(); };
        p.page->ExportCsv();
        QCOMPARE(m_boxes.size(), 1);
    }

    // The range's alarms reach the chart, which marks them and names them in the tooltip of
    // their column; a crowded column's tooltip counts the rest.
    void alarmMarkers()
    {
        const KnownRange known;
        Timeline timeline;
        Page p([&known](qint64 f, qint64 t) { return known.read(f, t); }, timeline.reader());
        p.page->Selector().ShowLast(PlotRange::Span::Hours6);
        p.sheet.show();
        QVERIFY(QTest::qWaitForWindowExposed(&p.sheet));
        HistoryChart &chart = p.chart();
        // The question belongs to the read of the six hours, and its ends have to be those of the
        // data the chart shows.
        const Timeline::Question &asked = timeline.asked.last();
        QCOMPARE(asked.kinds, QList<EventKind>({EventKind::AlarmRaised, EventKind::AlarmCleared}));
        QCOMPARE(asked.from, chart.Data().from);
        QCOMPARE(asked.to, chart.Data().to);
        // Two of the five events are alarms within the range. They keep the order of the answer,
        // newest first.
        QCOMPARE(chart.Alarms().size(), 2);
        QCOMPARE(chart.Alarms()[0].time, timeline.events[0].time);
        QCOMPARE(chart.Alarms()[1].time, timeline.events[1].time);

        const int y = chart.PanelRect(HistoryChart::MarginPanel).center().y();
        const qint64 raised = timeline.events[1].time;
        const QString tip = chart.TextAt(QPoint(chart.XOf(raised), y));
        // The alarm is the tooltip's last line, after the values of the column.
        QVERIFY2(
            tip.endsWith(QStringLiteral("\nТревога ") + DatedMomentText(raised) + QStringLiteral(": Низкий запас")),
            qPrintable(tip));
        QVERIFY(!chart.TextAt(QPoint(chart.XOf(raised) - 3, y)).contains(QStringLiteral("Тревога")));

        const QImage image = chart.grab().toImage();
        QVERIFY(image.save(QStringLiteral(ARTIFACT_DIR "/history-chart-alarms.png")));
        for (const auto &[time, color] : {std::pair{raised, HistoryChart::AlarmRaisedColor},
                                          std::pair{timeline.events[0].time, HistoryChart::AlarmClearedColor}}) {
            for (int panel = 0; panel < HistoryChart::PanelCount; ++panel) {
                const QRect area = chart.PanelRect(panel);
                QVERIFY(hasColor(image, chart.XOf(time), area.top(), area.bottom(), color));
                // The neighbouring columns stay free, as with the resync marker.
                QVERIFY(!hasColor(image, chart.XOf(time) - 3, area.top(), area.bottom(), color));
            }
        }

        // Ten alarms at one moment with very long texts, and one event of another kind. The chart
        // takes the ten and leaves the other out.
        chart.SetAlarms(QVector<HistoryEvent>(10, HistoryEvent{raised, EventKind::AlarmRaised, QString(5000, u'x')}) +
                        QVector<HistoryEvent>{{raised, EventKind::PppDown, QStringLiteral("not an alarm")}});
        QCOMPARE(chart.Alarms().size(), 10);
        const QStringList lines = chart.TextAt(QPoint(chart.XOf(raised), y)).split(QLatin1Char('\n'));
        // Three alarms are named and the other seven counted, so a bad hour cannot make a tooltip
        // taller than the screen. The named texts are cut as well.
        QCOMPARE(lines.last(), QStringLiteral("и ещё событий: 7"));
        QVERIFY(lines[lines.size() - 2].size() < 300);
    }

    // The kind and the range chosen are what the page asks for; the list shows what it is given,
    // in that order, with the kinds' names and the moments as the plots show them.
    void eventsFilter_data()
    {
        QTest::addColumn<QString>("kind"); // stored name; empty: every kind
        QTest::addColumn<int>("span");
        // Indexes into the events rather than texts, as the texts are made with the locale that is
        // set when the test runs.
        QTest::addColumn<QList<int>>("shown"); // of Timeline::events
        QTest::newRow("every kind, 24 h") << "" << int(PlotRange::Span::Hours24) << QList<int>{0, 1, 2, 3};
        QTest::newRow("every kind, 7 d") << "" << int(PlotRange::Span::Days7) << QList<int>{0, 1, 2, 3, 4};
        QTest::newRow("PPP down") << "ppp_down" << int(PlotRange::Span::Hours24) << QList<int>{3};
        QTest::newRow("alarms raised, 30 d") << "alarm_raised" << int(PlotRange::Span::Days30) << QList<int>{1};
        // The filter may find nothing. The list is then empty, and the page has still asked for
        // that kind alone.
        QTest::newRow("program stopped") << "program_stopped" << int(PlotRange::Span::Days7) << QList<int>{};
    }
    void eventsFilter()
    {
        QFETCH(QString, kind);
        QFETCH(int, span);
        QFETCH(QList<int>, shown);
        Events e;
        QVERIFY(e.timeline.asked.isEmpty()); // nothing before the page is in view
        e.sheet.show();
        QVERIFY(QTest::qWaitForWindowExposed(&e.sheet));
        QCOMPARE(e.timeline.asked.size(), 1);
        // One entry for every kind of event and "all events" in front, so a new kind changes this
        // number.
        QCOMPARE(e.page->EventsKind->count(), 17);
        QCOMPARE(e.page->EventsKind->currentText(), QStringLiteral("Все события"));

        QList<EventKind> kinds;
        if (!kind.isEmpty()) {
            kinds << *EventKindOfName(kind);
            // Picked by its shown name, as a user would. The choice reads at once, without another
            // button.
            e.page->EventsKind->setCurrentText(EventKindText(kinds[0]));
            QCOMPARE(e.timeline.asked.size(), 2);
        }
        // The buttons are in the order of the spans, so the distance from Hours24 is the index.
        // The order of PlotRange::Span has to stay 24 hours, 7 days, 30 days for this.
        QToolButton *button = QList<QToolButton *>{e.page->EventsRange24h, e.page->EventsRange7d,
                                                   e.page->EventsRange30d}[span - int(PlotRange::Span::Hours24)];
        button->click();
        QVERIFY(button->isChecked());
        const qint64 now = T0 + 6 * Hour;
        const Timeline::Question &asked = e.timeline.asked.last();
        // Looks at the last question only. For 24 hours the button was already chosen, and the
        // test doesn't depend on whether clicking it reads again.
        QCOMPARE(asked.kinds, kinds);
        QCOMPARE(asked.to, now);
        QCOMPARE(asked.from, now - PlotRange::SpanSeconds(PlotRange::Span(span)));

        QStringList expected;
        for (int i : shown)
            expected << shownRow(e.timeline.events[i]);
        QCOMPARE(e.rows(), expected);
        QCOMPARE(e.page->Events().size(), shown.size());
    }

    // A stored event reads the range again only while the page is in view, and the range reaches now.
    void eventsRefresh()
    {
        Events e;
        // The page has not been in view yet, so this must have no effect, and the first read comes
        // with the sheet.
        e.page->Selector().Refresh();
        QVERIFY(e.timeline.asked.isEmpty());
        e.sheet.show();
        QVERIFY(QTest::qWaitForWindowExposed(&e.sheet));
        QCOMPARE(e.timeline.asked.size(), 1);
        // At the very moment the range ends, which is included, so the new event is the first row
        // after the refresh.
        e.timeline.events.prepend({T0 + 6 * Hour, EventKind::PppUp, QStringLiteral("PPP работает")});
        e.page->Selector().Refresh();
        QCOMPARE(e.timeline.asked.size(), 2);
        QCOMPARE(e.rows().first(), shownRow(e.timeline.events[0]));
        e.sheet.hide();
        e.page->Selector().Refresh();
        QCOMPARE(e.timeline.asked.size(), 2);
        e.sheet.show();
        QCOMPARE(e.timeline.asked.size(), 3);
        e.page->Selector().ShowBetween(T0, T0 + Hour); // in the past
        e.page->Selector().Refresh();
        // One read for choosing the past range, and none for the refresh after it.
        QCOMPARE(e.timeline.asked.size(), 4);
    }

    // A page made on a sheet already in view (built when its tab is first shown) reads once, as
    // if it had been shown then.
    void eventsMadeInView()
    {
        QWidget owner, sheet;
        owner.setObjectName(QStringLiteral("TarmonForm"));
        sheet.resize(488, 152);
        sheet.show();
        QVERIFY(QTest::qWaitForWindowExposed(&sheet));
        Timeline timeline;
        // Declared after the timeline and the sheet, so it is destroyed before them.
        EventsPage page(&sheet, &owner, timeline.ask());
        QVERIFY(timeline.asked.isEmpty()); // after the page has connected to the read
        // The read comes from the event loop, not from the constructor. The second look after
        // processEvents shows that no other read was waiting behind it.
        QTRY_COMPARE(timeline.asked.size(), 1);
        QCoreApplication::processEvents();
        QCOMPARE(timeline.asked.size(), 1);
        QCOMPARE(page.EventsList->model()->rowCount(), 4); // the last 24 hours
    }

    // An event's text on one line of the list: what is not printable as blanks, a long one cut.
    void eventLineText_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("line");
        // Ten characters with a limit of ten: a text that just fits isn't cut and gets no
        // ellipsis.
        QTest::newRow("plain") << "Вход, 10 с"
                               << "Вход, 10 с";
        // Each character is replaced by a blank of its own, so a line break of two characters
        // gives two blanks.
        QTest::newRow("line breaks and tabs") << "a\r\nb\tc"
                                              << "a  b c";
        // A QStringLiteral keeps the zero character inside the text; a plain string would end
        // there.
        QTest::newRow("controls and direction marks") << QStringLiteral("a\u0000b\u202Ec\u0007") << "a b c ";
        QTest::newRow("beyond the basic plane") << QStringLiteral("ok \U0001F600") << QStringLiteral("ok \U0001F600");
        // The first ten characters stay and the ellipsis comes on top, so the line may be one
        // longer than the limit.
        QTest::newRow("cut") << "0123456789abc" << QStringLiteral("0123456789\u2026");
        QTest::newRow("cut before a pair")
            << QStringLiteral("012345678\U0001F600") << QStringLiteral("012345678\u2026");
        // Half of a pair on its own is not a character that can be shown, so it becomes a blank
        // like the controls. A whole pair, as above, is kept.
        QTest::newRow("a lone surrogate") << QStringLiteral("a") + QChar(0xD800) + QStringLiteral("b") << "a b";
    }
    void eventLineText()
    {
        QFETCH(QString, text);
        QFETCH(QString, line);
        QCOMPARE(EventLineText(text, 10), line);
    }

    // The file holds the rows shown, with their whole texts; the list shows a hostile text on one
    // line, cut.
    void eventsExport()
    {
        Events e;
        // Holds what could upset a CSV file and a list: a comma, quotes, a line break, a mark that
        // turns the writing direction, and a length of over 100,000.
        const QString hostile = QStringLiteral("a,\"b\"\r\n\u202E") + QString(100000, u'x');
        e.timeline.events.prepend({T0 + 5 * Hour + 55 * Minute, EventKind::DynDnsAnswer, hostile});
        e.sheet.show();
        QVERIFY(QTest::qWaitForWindowExposed(&e.sheet));
        e.page->EventsKind->setCurrentText(EventKindText(EventKind::DynDnsAnswer));
        e.page->EventsRange7d->click();
        const QStringList rows = e.rows();
        QCOMPARE(rows.size(), 1);
        // The 100 characters above the limit leave room for the time, the name of the kind and the
        // separators of the row.
        QVERIFY(rows[0].size() < EventTable::MaxTextChars + 100);
        QVERIFY(!rows[0].contains(u'\n') && !rows[0].contains(u'\r') && !rows[0].contains(QChar(0x202E)));

        // Back to all kinds, so the export covers the other events too and shows that it follows
        // the filter in force.
        e.page->EventsKind->setCurrentIndex(0);
        const Export done = exportThrough(*e.page, e.page->EventsExport, QStringLiteral("события.csv"));
        QVERIFY(done.suggested.endsWith(QStringLiteral(".csv")));
        QVERIFY(m_boxes.isEmpty());
        QVERIFY(done.written);
        // All of them are of the last 7 days.
        QCOMPARE(done.text, csvText([&](QTextStream &out) { WriteEventsCsv(e.timeline.events, out); }));
    }

    // The Usage page reads once it is in view: the billing period's totals against the quota, its
    // days or the 12 periods as bars, a refresh while in view, and the export of the hours read.
    void usagePage()
    {
        // Times in the local zone at ten in the morning, well inside the day, so that each hour
        // falls on the day that is meant.
        const auto at = [](int month, int day) { return QDateTime(QDate(2026, month, day), QTime(10, 0)); };
        m_clock.setNow(at(12, 20));
        // The first hour belongs to the billing period before the current one, the second to its
        // second day.
        QVector<TrafficHour> stored{{at(11, 20).toSecsSinceEpoch(), 1ull << 30, 0},
                                    {at(12, 16).toSecsSinceEpoch(), 3ull << 30, 1ull << 29}};
        int reads = 0;
        QWidget owner, sheet;
        owner.setObjectName(QStringLiteral("TarmonForm"));
        sheet.resize(488, 152);
        UsagePage page(
            &sheet, &owner,
            [&](qint64 from, qint64 to) {
                ++reads;
                QVector<TrafficHour> hours;
                for (const TrafficHour &hour : stored)
                    if (hour.hour >= from && hour.hour <= to)
                        hours << hour;
                return hours;
            },
            [] { return UsageSettings{.quotaBytes = 4ull << 30, .billingDay = 15, .direction = UsageDirection::In}; });
        page.Refresh();
        QCOMPARE(reads, 0); // not in view
        sheet.show();
        QVERIFY(QTest::qWaitForWindowExposed(&sheet));
        QCOMPARE(reads, 1);
        // Periods start on the 15th, so on 20 December the current one runs to 14 January, across
        // the end of the year.
        QCOMPARE(page.UsagePeriodLabel->text(),
                 Msg(Msgs::UsagePeriod).arg(Msg(Msgs::UsageRange).arg("15.12.2026", "14.01.2027")));
        QCOMPARE(
            page.UsageQuotaLabel->text(),
            Msg(Msgs::UsageQuota).arg(Msg(Msgs::UsageOfQuota).arg(ByteText(3ull << 30), ByteText(4ull << 30)).arg(75)));
        // A bar for each day from 15 December to 14 January, 31 in all, so 16 December has index
        // 1.
        QCOMPARE(page.UsageBars->Bars().size(), 31);
        QCOMPARE(page.UsageBars->Bars()[1].in, 3ull << 30);
        page.UsageMonths->click();
        QCOMPARE(page.UsageBars->Bars().size(), 12);
        // The last of the twelve bars is the current period. November's hour lies in the one
        // before it, at index 10.
        QCOMPARE(page.UsageBars->Bars()[10].in, 1ull << 30);
        QCOMPARE(page.UsageBars->Bars()[11].out, 1ull << 29);

        stored.append({at(12, 19).toSecsSinceEpoch(), 5, 6});
        page.Refresh();
        // Switching from days to periods made no read of its own, as the hours at hand already
        // cover the twelve periods.
        QCOMPARE(reads, 2);
        const Export done = exportThrough(page, page.UsageExport, QStringLiteral("трафик.csv"));
        QVERIFY(done.written);
        QVERIFY(m_boxes.isEmpty());
        // The export takes in the hours of the whole read, not only those of the current period,
        // so November's is there too.
        QCOMPARE(page.Hours().size(), 3);
        QCOMPARE(done.text, csvText([&](QTextStream &out) { WriteTrafficCsv(page.Hours(), out); }));
        QVERIFY(done.text.startsWith(QStringLiteral("hour,in_bytes,out_bytes\n")));
    }

    // The row fits the sheet in both languages; the names follow the language.
    void eventsPageRendered_data() { renderedPage_data(); }
    void eventsPageRendered()
    {
        QFETCH(QString, language);
        if (!language.isEmpty())
            QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
        Languages languages;
        Events e;
        languages.translator.SetForms({&e.owner});
        languages.translator.ChangeLanguage(language);
        e.sheet.show();
        QVERIFY(QTest::qWaitForWindowExposed(&e.sheet));
        e.page->ShowTexts();
        QVERIFY(e.sheet.grab().save(QStringLiteral(ARTIFACT_DIR "/events-page-%1.png").arg(QTest::currentDataTag())));
        // A sheet whose layout needs more room would have grown when shown, so the unchanged width
        // is the proof.
        QCOMPARE(e.sheet.width(), 488); // the row's controls fit it
        const QList<QWidget *> row = {e.page->EventsRange24h, e.page->EventsRange7d, e.page->EventsRange30d,
                                      e.page->EventsFrom,     e.page->EventsTo,      e.page->EventsExport};
        for (int i = 0; i < row.size(); ++i) {
            QVERIFY2(row[i]->geometry().right() < e.sheet.width(), qPrintable(row[i]->objectName()));
            if (i > 0)
                QVERIFY2(row[i - 1]->geometry().right() < row[i]->geometry().left(), qPrintable(row[i]->objectName()));
        }
        for (QToolButton *button :
             {e.page->EventsRange24h, e.page->EventsRange7d, e.page->EventsRange30d, e.page->EventsExport})
            QVERIFY2(button->fontMetrics().horizontalAdvance(button->text()) + 6 <= button->width(),
                     qPrintable(button->text()));
        QVERIFY(e.page->EventsKind->geometry().right() < e.sheet.width());
        // From here on the order from top to bottom: the range row, the choice of the kind, then
        // the list down to the sheet's lower edge.
        QVERIFY(e.page->EventsKind->geometry().top() > e.page->EventsFrom->geometry().bottom());
        QVERIFY(e.page->EventsList->geometry().top() > e.page->EventsKind->geometry().bottom());
        QVERIFY(e.page->EventsList->geometry().bottom() < e.sheet.height());
        const QAbstractItemModel &model = *e.page->EventsList->model();
        const bool english = !language.isEmpty();
        QCOMPARE(e.page->EventsKind->itemText(0),
                 english ? QStringLiteral("All events") : QStringLiteral("Все события"));
        QCOMPARE(model.headerData(EventTable::TimeColumn, Qt::Horizontal).toString(),
                 english ? QStringLiteral("Time") : QStringLiteral("Время"));
        // Row 3 is the PPP event, as the default 24 hours show the first four events of the
        // timeline in their order.
        QCOMPARE(model.index(3, EventTable::KindColumn).data().toString(),
                 english ? QStringLiteral("PPP down") : QStringLiteral("PPP не работает"));
        QCOMPARE(e.page->EventsExport->text(),
                 english ? QStringLiteral("Export CSV...") : QStringLiteral("Экспорт CSV..."));
    }

    // 30 days of samples a minute apart, reduced for a plot 1,000 pixels wide.
    void benchReduce30Days()
    {
        HistoryRange range;
        range.from = T0;
        range.to = T0 + 30 * 24 * Hour;
        range.samples = minutes(range.from, range.to - Minute, true);
        // 30 days of 1440 minutes are 43,200 samples, and the last one is a minute before the end.
        QCOMPARE(range.samples.size(), 43200);
        ReducedRange reduced;
        QBENCHMARK
        {
            reduced = ReduceToColumns(range, 1000);
        }
        // Checked outside the measured block, which may run many times, so that the measurement
        // holds nothing but the reduction.
        QCOMPARE(reduced.Count(), 1000);
        RangeSummary summary;
        QBENCHMARK
        {
            summary = SummarizeRange(range);
        }
        // 43,199 of 43,200 minutes are covered. The percentage is cut and not rounded, so 100 is
        // kept for a range without a missing minute.
        QCOMPARE(summary.CoveredPercent(), 99);
    }
};

// Makes the program's main function, with the application object that the widgets need, and runs
// the slots above. The class is defined in a source file, so its generated meta-object code has to
// be included after it.
QTEST_MAIN(TestHistoryPage)
#include "test_historypage.moc"
