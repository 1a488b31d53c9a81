// The report of a generated month, written by the monitor without windows, read back as text.
#include "base/DateText.h"
#include "history/HistoryDatabase.h"
#include "log/LogFiles.h"
#include "monitor/CommandLine.h"
#include "monitor/RecordCommands.h"
#include "monitor/ReportRunner.h"
#include "platform/Paths.h"

#include <QCryptographicHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// Midnight in UTC, so a time modulo Day is the second of the UTC day; evening() depends on this.
const qint64 Month = QDateTime(QDate(2026, 11, 1), QTime(0, 0), Qt::UTC).toSecsSinceEpoch();
// Five minutes give 3 samples a quarter hour and 288 a day. Resync times and gap edges must be
// whole steps from Month, because the loop in writeMonth finds them by exact comparison.
constexpr qint64 Step = 5 * 60;
constexpr qint64 Day = 24 * 60 * 60;
// Written into the history as the later of two trainings and looked for again in the PDF and the
// JSON, so one constant serves both sides.
const QString TrainedLine = QStringLiteral("ADSL2+, Annex A, interleaved, DSLAM ALCB, driver 7.04.03.00");
// Three resyncs; the second one has the modem's syslog lines around it.
const QVector<qint64> ResyncTimes{Month + 4 * Day + 10 * 3600, Month + 11 * Day + 20 * 3600 + 30 * 60,
                                  Month + 19 * Day + 3 * 3600 + 15 * 60};
// From 02:00 up to but not including 04:00 on the 15th: 24 samples are missing, and the day bin of
// the 15th has to be invalid.
const qint64 GapFrom = Month + 14 * Day + 2 * 3600, GapTo = Month + 14 * Day + 4 * 3600;

bool evening(qint64 time)
{
    // 22:00 itself is outside, which leaves 36 samples an evening, 19:00 to 21:55.
    const qint64 hour = time % Day / 3600;
    return hour >= 19 && hour < 22;
}

// November 2026 every five minutes: 9 dB of DS margin, 4.5 dB from 19:00 to 22:00 with CRC errors,
// a line that trains again three times, two hours without the program.
void writeMonth(const QString &path)
{
    // A failed check in a helper returns from the helper only, not from the test. That is why the
    // tests ask currentTestFailed after makeHome.
    HistoryDatabase db;
    QCOMPARE(db.OpenForWriting(path, false), HistoryDatabase::Opened::Ok);
    // One transaction holds the whole month of 8616 samples; SQLite would otherwise commit each
    // insert on its own, which is far slower.
    QVERIFY(db.Begin());
    // The line counts as trained a day before the month, so the superframe count is already above
    // zero at the first sample.
    qint64 crc = 0, es = 0, trainedAt = Month - Day;
    int dsRate = 8000;
    bool afterGap = true;
    qsizetype nextResync = 0;
    for (qint64 t = Month; t < Month + 30 * Day; t += Step) {
        // Nothing is stored in the gap, but the flag stays set until the next sample written, the
        // one at 04:00, which must not be joined to the one at 01:55.
        if (t >= GapFrom && t < GapTo) {
            afterGap = true;
            continue;
        }
        LineSample s;
        s.time = t;
        // The sample one step before a resync is out of showtime and carries no values: for the
        // resync of 10:00 on the 5th that is the one at 09:55.
        const bool training = nextResync < ResyncTimes.size() && t + Step == ResyncTimes[nextResync];
        if (nextResync < ResyncTimes.size() && t == ResyncTimes[nextResync]) {
            ResyncEvent resync;
            resync.time = t;
            // The old rate must be stored before the next line lowers dsRate. The three resyncs go
            // from 8000 to 7744, 7488 and 7232.
            resync.oldDsRateKbps = dsRate;
            resync.newDsRateKbps = dsRate -= 256;
            resync.oldUsRateKbps = resync.newUsRateKbps = 768;
            resync.dsMarginBeforeTenths = 45;
            resync.dsMarginAfterTenths = 95;
            QVERIFY(db.InsertResync(resync));
            QVERIFY(db.InsertEvent({t + 20, EventKind::PppDown, QStringLiteral("PPP session closed")}));
            QVERIFY(db.InsertEvent({t + 60, EventKind::WanAddressChanged, QStringLiteral("10.0.0.1 → 10.0.0.2")}));
            // The counters start again from zero, as after a new training, so whoever computes
            // differences meets a total lower than the last one. The second resync is at 20:30, in
            // the evening, so its own sample already shows 3.
            crc = es = 0;
            trainedAt = t;
            ++nextResync;
        }
        s.showtime = !training;
        if (!training) {
            if (evening(t)) {
                // These are running totals, not errors per interval: 3 more with each evening
                // sample, 36 * 3 = 108 for a whole evening.
                crc += 3;
                es += 1;
            }
            s.dsRateKbps = dsRate;
            s.usRateKbps = 768;
            s.dsAttainableKbps = 12000;
            s.usAttainableKbps = 1100;
            s.dsMarginTenths = evening(t) ? 45 : 90;
            s.usMarginTenths = 120;
            s.dsAttenuationTenths = 325;
            s.usAttenuationTenths = 180;
            s.counters[LineSample::DsCrcInterleaved] = crc;
            s.counters[LineSample::UsCrcInterleaved] = 0;
            s.counters[LineSample::ErroredSeconds] = es;
            s.counters[LineSample::SeverelyErroredSeconds] = 0;
            // Grows with the time since the last training and is 0 at a resync; 300 seconds later
            // it is 17647 by integer division.
            s.dsSuperframes = (t - trainedAt) * 1000 / 17;
        }
        QVERIFY(db.InsertSample(s, afterGap));
        afterGap = false;
    }
    // Stored after events of later dates, so the order of insertion is not the order of time.
    QVERIFY(db.InsertEvent({Month + 9 * Day, EventKind::AlarmRaised, QStringLiteral("DS margin low")}));
    QVERIFY(db.InsertEvent({Month + Day, EventKind::LineTrained, QStringLiteral("G.dmt, Annex A, fast, DSLAM ALCB")}));
    QVERIFY(db.InsertEvent({Month + 2 * Day, EventKind::LineTrained, TrainedLine}));
    QVERIFY(db.Commit());
}

// The modem's syslog as the collector keeps it: lines near the second resync, one far from any.
void writeSyslog(const QString &logFolder)
{
    // The folder is joined to the name as it is, so it must end with a slash; makeHome passes
    // "Logs/".
    QFile file(logFolder + MonthlyLogName(QStringLiteral("SyslogD"), QDate(2026, 11, 1)));
    QVERIFY(file.open(QIODevice::WriteOnly));
    // Writes local time, as the log has it. The zone is set to UTC in initTestCase, so these lines
    // match the history's times.
    const auto line = [&file](qint64 time, const char *text) {
        file.write((DateTimeText(QDateTime::fromSecsSinceEpoch(time)) + QLatin1Char(' ') + QString::fromLatin1(text) +
                    QStringLiteral("\r\n"))
                       .toLatin1());
    };
    // An hour before the resync must stay out of the report, while 20 seconds before and 30 after
    // must be in it.
    line(ResyncTimes[1] - 3600, "kernel: far from any resync");
    line(ResyncTimes[1] - 20, "kernel: DSL carrier lost");
    line(ResyncTimes[1] + 30, "kernel: DSL carrier is up");
    // The collector's short form: the day of the month and the time.
    const QDateTime shortly = QDateTime::fromSecsSinceEpoch(ResyncTimes[1] + 40);
    // The line starts with "(12)" and gives neither month nor year, so a reader has to take them
    // from elsewhere, such as the month in the file's name.
    file.write((QStringLiteral("(%1) ").arg(shortly.date().day()) + TimeText(shortly.time()) +
                QStringLiteral(" pppd: short form\r\n"))
                   .toLatin1());
    file.write(QByteArray(5000, 'x') + "\r\n"); // a line too long, without a time
}

// A home folder with the generated month and its syslog.
void makeHome(const QTemporaryDir &home)
{
    QVERIFY(home.isValid());
    writeMonth(home.filePath(QStringLiteral("History.sqlite")));
    QVERIFY(QDir(home.path()).mkpath(QStringLiteral("Logs")));
    writeSyslog(home.filePath(QStringLiteral("Logs/")));
}

// Runs pdftotext with its output sent to stdout. If the program cannot be started or takes over a
// minute the result is empty, which the caller reports as its own failure; -layout keeps words of
// one printed line together.
QString pdfText(const QString &pdf)
{
    QProcess process;
    process.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    if (!process.waitForFinished(60000))
        return {};
    return QString::fromUtf8(process.readAllStandardOutput());
}

} // namespace

// Builds a new home folder for each test that needs a history, so no test sees files left by
// another.
class TestReport : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { qputenv("TZ", "UTC"); } // the syslog's local times; the child inherits it

    // The month is marginal in both languages for the same reason: three hours of low margin every
    // evening. The resyncs fall on three different days, and one a day is not enough to fire a
    // rule.
    void reportOfAMonth_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("verdict");
        QTest::addColumn<QString>("resyncs");
        QTest::newRow("Russian") << "Russian.lng"
                                 << "Линия на грани"
                                 << "Ресинхронизаций: 3";
        QTest::newRow("English") << "English.lng"
                                 << "The line is marginal"
                                 << "Resyncs: 3";
    }
    void reportOfAMonth()
    {
        QFETCH(QString, language);
        QFETCH(QString, verdict);
        QFETCH(QString, resyncs);
        QTemporaryDir home;
        makeHome(home);
        if (QTest::currentTestFailed())
            return;
        // Only the English file is put into the home folder. The Russian run names a file that is
        // not there and must still produce Russian text.
        QFile::copy(QStringLiteral(LANGUAGE_DIR "/English.lng"), home.filePath(QStringLiteral("English.lng")));
        QFile ini(home.filePath(QStringLiteral("tarmon.INI")));
        QVERIFY(ini.open(QIODevice::WriteOnly));
        ini.write("[Extra]\r\nLanguage=" + language.toLatin1() + "\r\n");
        // Closing writes the buffered text out; the child started below has to find the setting on
        // disk.
        ini.close();

        const QString pdf = home.filePath(QStringLiteral("month.pdf"));
        QProcess tarmon;
        // Passes the child's error output on to the test's own, so its messages can be seen when
        // the run fails.
        tarmon.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        tarmon.start(QStringLiteral(TARMON_HEADLESS_EXE),
                     {QStringLiteral("--report"), QStringLiteral("--since"), QStringLiteral("2026-11-01"),
                      QStringLiteral("--until"), QStringLiteral("2026-11-30"), QStringLiteral("--out"), pdf,
                      QStringLiteral("--home"), home.path()});
        QVERIFY(tarmon.waitForFinished(120000));
        QCOMPARE(tarmon.exitCode(), 0);

        QFile csv(home.filePath(QStringLiteral("month.csv")));
        QVERIFY(csv.open(QIODevice::ReadOnly));
        // The hash is taken from the CSV as it lies on disk, and the same digest must stand in
        // both the PDF and the JSON, which ties the three files together.
        const QByteArray hash = QCryptographicHash::hash(csv.readAll(), QCryptographicHash::Sha256).toHex();
        const QString text = pdfText(pdf);
        QVERIFY2(!text.isEmpty(), "pdftotext (poppler-utils) reads the PDF");
        QVERIFY2(text.contains(verdict), qPrintable(text.left(2000)));
        QVERIFY(text.contains(resyncs));
        QVERIFY(text.contains(QStringLiteral("19:00–22:00")));
        QVERIFY(text.contains(QStringLiteral("DSL carrier lost")));
        QVERIFY(text.contains(QStringLiteral("pppd: short form")));
        QVERIFY(!text.contains(QStringLiteral("far from any resync")));
        QVERIFY(text.contains(QString::fromLatin1(hash)));
        QVERIFY(text.contains(TrainedLine)); // the line as last trained by the period's end

        QFile json(home.filePath(QStringLiteral("month.json")));
        QVERIFY(json.open(QIODevice::ReadOnly));
        const QJsonObject root = QJsonDocument::fromJson(json.readAll()).object();
        // The level is the same word in the Russian and the English run: the JSON does not follow
        // the chosen language.
        QCOMPARE(root[QStringLiteral("verdict")][QStringLiteral("level")].toString(), QStringLiteral("marginal"));
        QCOMPARE(root[QStringLiteral("resync_count")].toInt(), 3);
        QCOMPARE(root[QStringLiteral("line")][QStringLiteral("text")].toString(), TrainedLine);
        QCOMPARE(root[QStringLiteral("csv")][QStringLiteral("sha256")].toString(), QString::fromLatin1(hash));
        const QJsonObject bins = root[QStringLiteral("quarter_hour_bins")].toObject();
        // 30 days of 96 quarters are 2880 rows, so the last day is included and the two hours of
        // the gap keep their rows.
        QCOMPARE(bins[QStringLiteral("rows")].toArray().size(), 30 * 96);
        QCOMPARE(bins[QStringLiteral("rows")][0].toArray().size(), bins[QStringLiteral("columns")].toArray().size());

        if (qEnvironmentVariableIsSet("TARMON_REPORT_ARTIFACTS")) { // pages to look at, by hand
            const QString kept = qEnvironmentVariable("TARMON_REPORT_ARTIFACTS") + QLatin1Char('/') +
                                 QString(language).replace(QStringLiteral(".lng"), QStringLiteral(".pdf"));
            // QFile::copy refuses to overwrite, so a page kept from an earlier run has to go
            // first.
            QFile::remove(kept);
            QVERIFY(QFile::copy(pdf, kept));
        }
    }

    void dayBinsOfTheMonth()
    {
        QTemporaryDir home;
        makeHome(home);
        if (QTest::currentTestFailed())
            return;
        QString csv, errors;
        QTextStream out(&csv), err(&errors);
        // Called directly in this process, with strings in place of the output and error streams.
        QCOMPARE(BinsCsvCommand(home.filePath(QStringLiteral("History.sqlite")), QStringLiteral("2026-11-01"),
                                QStringLiteral("2026-11-30"), 24 * 60 * 60, out, err),
                 0);
        const QStringList lines = csv.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        // A header and 30 days, so the line's index is also the day of the month.
        QCOMPARE(lines.size(), 31);
        const QStringList columns = lines[0].split(QLatin1Char(','));
        // Finds the column by its name in the header, so the order of columns may change. An
        // unknown name gives index -1 and an empty string, which fails the comparison.
        const auto field = [&](int day, const char *column) {
            return lines[day].split(QLatin1Char(',')).value(columns.indexOf(QLatin1String(column)));
        };
        QCOMPARE(field(1, "start"), QStringLiteral("2026-11-01T00:00:00Z"));
        QCOMPARE(field(2, "valid"), QStringLiteral("1"));
        QCOMPARE(field(15, "valid"), QStringLiteral("0")); // two hours without the program
        QCOMPARE(field(12, "resyncs"), QStringLiteral("1"));
        QCOMPARE(field(2, "ds_crc_interleaved"), QString::number(36 * 3)); // 19:00..22:00, 3 a sample
        QCOMPARE(field(2, "ds_margin_min_db"), QStringLiteral("4.5"));

        // A period of no samples is refused with a line.
        csv.clear();
        QCOMPARE(BinsCsvCommand(home.filePath(QStringLiteral("History.sqlite")), QStringLiteral("2030-01-01"),
                                QStringLiteral("2030-12-31"), 15 * 60, out, err),
                 2);
        // The refusal is code 2 with a message on the error stream, and not even a header in the
        // output.
        QVERIFY(csv.isEmpty());
        QVERIFY(!errors.isEmpty());
    }

    void theWindowsRunnerWritesTheReport()
    {
        QTemporaryDir home;
        makeHome(home);
        if (QTest::currentTestFailed())
            return;
        // The runner is given only a program, a range and a target file, so the home folder has to
        // be set here before it starts.
        Paths::SetHomeFolder(home.path());
        ReportRunner runner(nullptr, QStringLiteral(TARMON_HEADLESS_EXE));
        // Connected before Start, so the signal cannot be missed.
        QSignalSpy finished(&runner, &ReportRunner::Finished);
        const QString pdf = home.filePath(QStringLiteral("range.pdf"));
        // From the 2nd at 00:00 to the 3rd at 23:59, two whole days with the last minute named as
        // the end.
        QVERIFY(runner.Start(Month + Day, Month + 3 * Day - 60, pdf));
        QVERIFY(!runner.Start(Month, Month + Day, pdf)); // one at a time
        QVERIFY(finished.wait(120000));
        // The signal carries success first and a text second; on success the text names the PDF.
        QVERIFY2(finished[0][0].toBool(), qPrintable(finished[0][1].toString()));
        QVERIFY(finished[0][1].toString().contains(pdf));
        QVERIFY(pdfText(pdf).contains(QStringLiteral("2026-11-02 00:00")));
    }

    // Options that belong to another mode, a missing --since and a second mode are all refused.
    // The mode column matters only in the rows that are not wrong.
    void commandLineOfTheRecord_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<int>("mode");
        QTest::addColumn<bool>("wrong");
        using M = CommandLine::Mode;
        QTest::newRow("bins") << QStringList{"--bins-csv", "--bin", "1d", "--since", "2026-11-01"} << int(M::BinsCsv)
                              << false;
        QTest::newRow("bins of two hours") << QStringList{"--bins-csv", "--bin", "2h"} << int(M::Monitor) << true;
        QTest::newRow("bin without bins") << QStringList{"--history-csv", "--bin", "1d"} << int(M::Monitor) << true;
        QTest::newRow("report") << QStringList{"--report", "--since", "2026-11-01", "--out", "a.pdf"} << int(M::Report)
                                << false;
        QTest::newRow("report without since") << QStringList{"--report"} << int(M::Monitor) << true;
        QTest::newRow("out without report") << QStringList{"--bins-csv", "--out", "a.pdf"} << int(M::Monitor) << true;
        QTest::newRow("two modes") << QStringList{"--report", "--since", "2026-11-01", "--bins-csv"} << int(M::Monitor)
                                   << true;
    }
    void commandLineOfTheRecord()
    {
        QFETCH(QStringList, arguments);
        QFETCH(bool, wrong);
        // The parser gets the program's name as first element, as in a real argument list, so it
        // is put in front here.
        const CommandLine line = ParseCommandLine(QStringList{QStringLiteral("tarmon")} + arguments);
        QCOMPARE(!line.error.isEmpty(), wrong);
        // For a refused line only the presence of an error is checked, not the mode it leaves
        // behind.
        if (!wrong)
            QTEST(int(line.mode), "mode");
    }
};

QTEST_GUILESS_MAIN(TestReport)
#include "test_report.moc"
