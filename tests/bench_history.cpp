// The line history over a year: build/tests/bench_history [folder [years]]
// Records a year of 60 s samples (525,600 rows, with a few resyncs and gaps) through the recorder,
// one sample per transaction as the monitor does, then times what the History page and
// --history-csv do with it. A folder that already holds History.sqlite is measured as it is.
// With years, that many years up to now are written a day per transaction (no insert timing):
// the files of several years the stall benchmark reads too.
// Goals: insert < 1 ms, 30-day plot data < 50 ms (streamed, no month of rows in memory), file
// < 80 MB per year.
#include "history/ColumnReduction.h"
#include "history/HistoryCsv.h"
#include "history/HistoryRecorder.h"
#include "history/PlotData.h"
#include "history/RangeSummary.h"
#include "support/FedRecorder.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTextStream>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <sys/resource.h>
#include <vector>

namespace {

constexpr int YearSamples = 365 * 24 * 60;
constexpr qint64 Day = 24 * 60 * 60;

// A line at 8 Mbit/s that breathes with the day, has a CRC burst now and then and trains again
// a few times a year; the machine is off a few times (gaps of hours).
class LineModel {
public:
    explicit LineModel(qint64 start) : m_time(start) { train(8128); }

    // The next sample, and whether a gap came before it.
    LineSample next(bool &gap)
    {
        gap = false;
        m_time += 60;
        if (m_random.bounded(100000) < 3) { // about 15 a year
            m_time += 3600 * (1 + m_random.bounded(10));
            gap = true;
        }
        if (m_random.bounded(100000) < 2) // about 10 a year
            train(m_random.bounded(2) ? 7616 : 8128);
        const double hour = double(m_time % Day) / 3600.0;
        const double evening = std::cos((hour - 21.0) / 24.0 * 2.0 * M_PI); // worst at 21:00
        const bool burst = m_random.bounded(1000) < 2;
        m_sample.time = m_time;
        m_sample.dsMarginTenths = int(std::lround(75 - 15 * evening)) + int(m_random.bounded(5)) - 2;
        m_sample.usMarginTenths = 120 + int(m_random.bounded(5)) - 2;
        m_sample.dsAttenuationTenths = 325 + int(m_random.bounded(3)) - 1;
        m_sample.usAttenuationTenths = 180;
        add(LineSample::DsCrcInterleaved,
            burst ? 50 + m_random.bounded(500) : (evening > 0.8 ? m_random.bounded(4) : 0));
        add(LineSample::DsFecInterleaved, 20 + m_random.bounded(200) + (burst ? 5000 : 0));
        add(LineSample::DsHecInterleaved, burst ? m_random.bounded(50) : 0);
        add(LineSample::UsCrcInterleaved, m_random.bounded(1000) < 5 ? 1 : 0);
        add(LineSample::UsFecInterleaved, m_random.bounded(20));
        add(LineSample::UsHecInterleaved, 0);
        add(LineSample::Los, 0);
        add(LineSample::Sef, burst && m_random.bounded(10) == 0 ? 1 : 0);
        *m_sample.dsSuperframes += 3529;
        *m_sample.usSuperframes += 3529;
        return m_sample;
    }

private:
    void train(int dsRate)
    {
        m_sample.dsRateKbps = dsRate;
        m_sample.usRateKbps = 1024;
        m_sample.dsSuperframes = 0;
        m_sample.usSuperframes = 0;
        for (int c = 0; c < LineSample::CounterCount; ++c)
            m_sample.counters[c] = 0;
        // The fast path is not used: the modem prints it as 0. Nor are NCD and LCD counted.
    }
    void add(int counter, quint32 count) { *m_sample.counters[counter] += count; }

    QRandomGenerator m_random{20261215};
    qint64 m_time;
    LineSample m_sample;
};

double ms(qint64 ns)
{
    return double(ns) / 1e6;
}

qint64 cpuNs()
{
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return qint64(now.tv_sec) * 1000000000 + now.tv_nsec;
}

// The process's peak resident memory so far.
double peakMb()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_maxrss) / 1024.0;
}

// Runs f runs times and prints the fastest and the median, of the wall clock and of the
// process's CPU time (a machine busy with other work slows the first only).
template <typename F> void timeIt(const char *what, int runs, F f)
{
    std::vector<qint64> times, cpu;
    for (int n = 0; n < runs; ++n) {
        QElapsedTimer timer;
        const qint64 cpuStart = cpuNs();
        timer.start();
        f();
        times.push_back(timer.nsecsElapsed());
        cpu.push_back(cpuNs() - cpuStart);
    }
    std::sort(times.begin(), times.end());
    std::sort(cpu.begin(), cpu.end());
    std::printf("%-52s %7.1f ms (median %.1f; CPU %.1f, median %.1f; %d runs)\n", what, ms(times.front()),
                ms(times[times.size() / 2]), ms(cpu.front()), ms(cpu[cpu.size() / 2]), runs);
}

// years of samples ending now, written straight into the file a day per transaction.
bool generate(const QString &path, int years)
{
    HistoryDatabase db;
    if (db.OpenForWriting(path, false) != HistoryDatabase::Opened::Ok) {
        std::printf("cannot write %s: %s\n", qPrintable(path), qPrintable(db.ErrorText()));
        return false;
    }
    const qint64 count = qint64(years) * YearSamples;
    LineModel line(QDateTime::currentSecsSinceEpoch() - count * 60 - 365 * Day * years / 100);
    LineSampler sampler;
    bool written = true;
    QObject::connect(&sampler, &LineSampler::Sampled, [&](const LineInterval &interval) {
        written = written && db.InsertSample(interval.row.sample, interval.row.afterGap) &&
                  (!interval.resync || db.InsertResync(*interval.resync));
    });
    QElapsedTimer timer;
    timer.start();
    for (qint64 n = 0; n < count && written; ++n) {
        if (n % (24 * 60) == 0 && (n == 0 || db.Commit()))
            db.Begin();
        bool gap = false;
        const LineSample sample = line.next(gap);
        if (gap)
            sampler.MarkGap();
        sampler.Take(sample);
    }
    written = written && db.Commit();
    std::printf("generated %lld samples in %.1f s\n", count, double(timer.nsecsElapsed()) / 1e9);
    return written;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QTemporaryDir temporary;
    const QString folder = argc > 1 ? QString::fromLocal8Bit(argv[1]) : temporary.path();
    const QString path = folder + QStringLiteral("/History.sqlite");
    const auto report = [](const QString &line) { std::printf("report: %s\n", qPrintable(line)); };
    qint64 first = 0, last = 0;

    const int years = argc > 2 ? QString::fromLocal8Bit(argv[2]).toInt() : 0;
    if (years > 0 && !QFile::exists(path) && !generate(path, years))
        return 1;
    if (!QFile::exists(path)) {
        std::printf("recording %d samples into %s\n", YearSamples, qPrintable(path));
        HistoryRecorder recorder(path, report);
        LineSampler sampler;
        FeedRecorder(sampler, recorder);
        int resyncs = 0, gaps = 0;
        QObject::connect(&sampler, &LineSampler::ResyncFound, [&resyncs] { ++resyncs; });
        LineModel line(QDateTime(QDate(2026, 1, 1), QTime(0, 0), Qt::UTC).toSecsSinceEpoch());
        std::vector<qint64> insertNs;
        insertNs.reserve(YearSamples);
        QElapsedTimer total;
        total.start();
        for (int n = 0; n < YearSamples; ++n) {
            bool gap = false;
            const LineSample sample = line.next(gap);
            if (gap) {
                sampler.MarkGap();
                ++gaps;
            }
            QElapsedTimer timer;
            timer.start();
            sampler.Take(sample);
            insertNs.push_back(timer.nsecsElapsed());
        }
        const qint64 totalNs = total.nsecsElapsed();
        std::sort(insertNs.begin(), insertNs.end());
        std::printf("recorded in %.1f s: %d resyncs, %d gaps\n", double(totalNs) / 1e9, resyncs, gaps);
        std::printf("insert per sample (one transaction each): mean %.3f ms, median %.3f ms, p99 %.3f ms, "
                    "max %.1f ms\n",
                    ms(totalNs) / YearSamples, ms(insertNs[insertNs.size() / 2]),
                    ms(insertNs[insertNs.size() * 99 / 100]), ms(insertNs.back()));
    }

    {
        QElapsedTimer timer;
        timer.start();
        HistoryRecorder recorder(path, report); // PRAGMA quick_check of the whole file
        std::printf("%-52s %9.1f ms\n", "open with quick_check (the monitor's start)", ms(timer.nsecsElapsed()));
    }
    std::printf("file: %.1f MB (WAL left: %lld bytes)\n", double(QFileInfo(path).size()) / 1e6,
                QFileInfo(path + QStringLiteral("-wal")).size());

    HistoryDatabase db;
    if (!db.OpenForReading(path)) {
        std::printf("cannot read %s: %s\n", qPrintable(path), qPrintable(db.ErrorText()));
        return 1;
    }
    const auto span = db.TimeSpan();
    first = span ? span->first : 0;
    last = span ? span->second : 0;
    const qint64 from = last - 30 * Day + 1;
    // Streamed first, while no read has held a month's rows yet: the peak shows what it needs.
    const double peakBefore = peakMb();
    ReducedRange reduced;
    RangeSummary summary;
    timeIt("30-day plot data streamed: visit + reduce + summary", 10, [&] {
        PlotData data(from, last, 1000);
        db.Visit(from, last, data);
        reduced = data.Columns();
        summary = data.Summary();
    });
    timeIt("whole range streamed: visit + reduce + summary", 2, [&] {
        PlotData data(first, last, 1000);
        db.Visit(first, last, data);
        reduced = data.Columns();
        summary = data.Summary();
    });
    const auto columnSamples = [&reduced] {
        qint64 count = 0;
        for (const PlotColumn &column : reduced.columns)
            count += column.samples;
        return count;
    };
    std::printf("  %lld samples, %d resyncs; peak memory %.1f MB before, %.1f MB after\n", columnSamples(),
                summary.resyncs, peakBefore, peakMb());
    // What the machine takes to hand out the memory of 30 days of rows (as many SampleRow as the
    // range holds, untouched before): a part of every read, whatever the store does.
    timeIt("baseline: fresh memory for 43,200 SampleRow", 10, [] {
        QVector<SampleRow> rows(43200);
        rows[43199].sample.time = 1;
    });
    HistoryRange month;
    timeIt("read 30 days (Read)", 10, [&] { month = db.Read(from, last); });
    std::printf("  %lld samples, %lld resyncs in the 30 days\n", qint64(month.samples.size()),
                qint64(month.resyncs.size()));
    timeIt("reduce 30 days to 1,000 columns (ReduceToColumns)", 10, [&] { reduced = ReduceToColumns(month, 1000); });
    timeIt("summary of 30 days (SummarizeRange)", 10, [&] { summary = SummarizeRange(month); });
    timeIt("30-day plot data: read + reduce + summary", 10, [&] {
        const HistoryRange range = db.Read(from, last);
        reduced = ReduceToColumns(range, 1000);
        summary = SummarizeRange(range);
    });
    std::printf("  peak memory %.1f MB after the reads of whole ranges\n", peakMb());
    db.Close();

    QFile null(QStringLiteral("/dev/null"));
    if (!null.open(QIODevice::WriteOnly))
        return 1;
    timeIt("--history-csv of the year to /dev/null", 2, [&] {
        QTextStream out(&null);
        QString errors;
        QTextStream err(&errors);
        if (HistoryCsvCommand(path, {}, {}, out, err) != 0)
            std::printf("%s", qPrintable(errors));
    });
    std::printf("span %s .. %s\n", qPrintable(QDateTime::fromSecsSinceEpoch(first, Qt::UTC).toString(Qt::ISODate)),
                qPrintable(QDateTime::fromSecsSinceEpoch(last, Qt::UTC).toString(Qt::ISODate)));
    return 0;
}
