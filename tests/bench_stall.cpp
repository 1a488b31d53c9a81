// The longest stall of the user-interface thread the line history causes:
// build/tests/bench_stall folder [minutes [range-days]]
// The folder holds History.sqlite (bench_history folder years makes one ending now). A 1 ms timer
// measures its own lateness while the recorder's thread opens the file (the monitor's start) and then
// while a sample is recorded every 10 s for minutes (default 10) with the History page shown on
// the last range-days days (default 30). Goal: no stall over 16 ms. Nothing is pruned.
#include "history/HistoryPage.h"
#include "history/HistoryRecorderThread.h"
#include "history/RangeSelector.h"
#include "linedata/LineSampler.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTimer>
#include <QWidget>
#include <cstdio>
#include <memory>

namespace {

// More than the file holds: the benchmark keeps its file as it is.
constexpr int KeepDays = 20 * 366;

// A 1 ms timer's lateness: the longest, and how many ticks came more than 16 ms late.
class StallProbe {
public:
    StallProbe()
    {
        m_timer.setTimerType(Qt::PreciseTimer);
        m_timer.setInterval(1);
        QObject::connect(&m_timer, &QTimer::timeout, [this] { tick(); });
    }
    void Start()
    {
        m_clock.start();
        m_last = 0;
        m_worst = 0;
        m_late = 0;
        m_timer.start();
    }
    void Print(const char *phase) const
    {
        std::printf("%-44s longest stall %8.1f ms, %d stalls over 16 ms\n", phase, double(m_worst) / 1e6, m_late);
    }

private:
    void tick()
    {
        const qint64 now = m_clock.nsecsElapsed();
        const qint64 late = now - m_last - 1000000;
        m_last = now;
        m_worst = std::max(m_worst, late);
        m_late += late > 16000000 ? 1 : 0;
    }

    QTimer m_timer;
    QElapsedTimer m_clock;
    qint64 m_last = 0, m_worst = 0;
    int m_late = 0;
};

LineSample sampleAt(qint64 time, int n)
{
    LineSample sample;
    sample.time = time;
    sample.dsRateKbps = 8128;
    sample.usRateKbps = 1024;
    sample.dsMarginTenths = 70 + n % 5;
    sample.usMarginTenths = 120;
    sample.dsSuperframes = 3529 * qint64(n + 1000000);
    for (int c = 0; c < LineSample::CounterCount; ++c)
        sample.counters[c] = qint64(n + 1000000) * (c + 1);
    return sample;
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    if (argc < 2) {
        std::printf("usage: bench_stall folder [minutes [range-days]]\n");
        return 2;
    }
    const QString path = QString::fromLocal8Bit(argv[1]) + QStringLiteral("/History.sqlite");
    const double minutes = argc > 2 ? QString::fromLocal8Bit(argv[2]).toDouble() : 10;
    const int rangeDays = argc > 3 ? QString::fromLocal8Bit(argv[3]).toInt() : 30;
    const auto report = [](const QString &line) { std::printf("report: %s\n", qPrintable(line)); };

    StallProbe probe;
    std::unique_ptr<HistoryRecorderThread> recorder;
    LineSampler sampler;
    QWidget sheet;
    sheet.resize(1000, 600);
    std::unique_ptr<HistoryPage> page;
    int samples = 0;
    QTimer sampleTimer;
    sampleTimer.setInterval(10000);

    const auto startRecording = [&](const std::optional<LineSample> &last) {
        probe.Print("start-up (open with quick_check)");
        QObject::connect(&sampler, &LineSampler::Sampled, recorder.get(), &HistoryRecorderThread::Store);
        if (last)
            sampler.ContinueFrom(*last);
        page = std::make_unique<HistoryPage>(
            &sheet, &sheet,
            [&](QObject *context, std::function<void(HistoryReads &)> work, std::function<void()> done) {
                recorder->Ask(context, std::move(work), std::move(done));
            });
        QObject::connect(recorder.get(), &HistoryRecorderThread::SampleStored, &page->Selector(),
                         &RangeSelector::Refresh);
        const qint64 now = QDateTime::currentSecsSinceEpoch();
        sheet.show();
        page->Selector().ShowBetween(now - qint64(rangeDays) * 24 * 3600, now + 24 * 3600);
        probe.Start();
        sampleTimer.start();
        QTimer::singleShot(int(minutes * 60000), &app, [&] {
            std::printf("%d samples recorded\n", samples);
            probe.Print("recording with the History page shown");
            app.quit();
        });
    };
    QObject::connect(&sampleTimer, &QTimer::timeout,
                     [&] { sampler.Take(sampleAt(QDateTime::currentSecsSinceEpoch(), samples++)); });
    QTimer::singleShot(100, &app, [&] {
        recorder = std::make_unique<HistoryRecorderThread>(path, report);
        recorder->SetKeepDays(KeepDays);
        QObject::connect(recorder.get(), &HistoryRecorderThread::Opened, &app,
                         [&](const std::optional<LineSample> &last) {
                             QTimer::singleShot(200, &app, [&, last] { startRecording(last); });
                         });
    });
    probe.Start();
    const int rc = app.exec();
    page.reset();
    return rc;
}
