// The line history on its own thread: what is queued when it goes is written, a file another
// process holds locked keeps every sample queued until it is free, the reports and answers
// reach the asking thread. Also in the ThreadSanitizer build.
#include "history/HistoryRecorderThread.h"
#include "i18n/Translator.h"

#include <QProcess>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

namespace {

const qint64 T0 = QDateTime(QDate(2026, 12, 20), QTime(10, 0), Qt::UTC).toSecsSinceEpoch();

// The n-th minute's interval of a steady line.
LineInterval intervalAt(int n)
{
    LineInterval interval;
    LineSample &s = interval.row.sample;
    s.time = T0 + 60 * qint64(n);
    s.dsRateKbps = 8000;
    s.dsMarginTenths = 60 + n % 10;
    s.dsSuperframes = 3529 * qint64(n + 1);
    for (auto &counter : s.counters)
        counter = qint64(n) * 3;
    interval.row.afterGap = n == 0;
    return interval;
}

// The sample times of the file, read by a connection of its own.
QList<qint64> storedTimes(const QString &path)
{
    HistoryDatabase db;
    QList<qint64> times;
    if (db.OpenForReading(path))
        for (const SampleRow &row : db.Read(0, T0 + 24 * 3600).samples)
            times << row.sample.time;
    return times;
}

QList<qint64> timesOf(int first, int count)
{
    QList<qint64> times;
    for (int n = first; n < first + count; ++n)
        times << intervalAt(n).row.sample.time;
    return times;
}

// A sqlite3 process that holds the write lock of a file until released. One for all cases:
// the ThreadSanitizer runtime allows one start of a process from a program with threads.
class LockHolder {
public:
    explicit LockHolder(const QString &folder) : m_folder(folder)
    {
        m_process.start(QStandardPaths::findExecutable(QStringLiteral("sqlite3")), {});
    }
    ~LockHolder()
    {
        m_process.write(".quit\n");
        m_process.waitForFinished();
    }
    bool Hold(const QString &path) { return say(QStringLiteral(".open %1\nBEGIN IMMEDIATE;\n").arg(path)); }
    bool Release() { return say(QStringLiteral("ROLLBACK;\n")); }

private:
    // Sends commands, then waits for an answer that comes after them. The answer goes through a
    // file: the pipe holds it back until the end.
    bool say(const QString &commands)
    {
        const QString mark = QStringLiteral("%1/answer-%2").arg(m_folder).arg(++m_answers);
        m_process.write((commands + QStringLiteral(".output %1\nSELECT 'done';\n.output stdout\n").arg(mark)).toUtf8());
        return QTest::qWaitFor([&mark] {
            QFile file(mark);
            return file.open(QIODevice::ReadOnly) && file.readAll().contains("done");
        });
    }

    QProcess m_process;
    const QString m_folder;
    int m_answers = 0;
};

} // namespace

class TestHistoryThread final : public QObject {
    Q_OBJECT
    QTemporaryDir m_dir;
    int m_files = 0;
    LockHolder m_holder{m_dir.path()};

    QString freshPath() { return m_dir.filePath(QStringLiteral("History-%1.sqlite").arg(++m_files)); }

private slots:
    // Written in the order told, though the object goes at once: samples, events and traffic.
    void queuedWritesOutliveTheThread()
    {
        const QString path = freshPath();
        constexpr int count = 300;
        {
            HistoryRecorderThread history(path, {});
            for (int n = 0; n < count; ++n)
                history.Store(intervalAt(n));
            history.RecordEvent(EventKind::ProgramStopped, QStringLiteral("stop"), T0 + 60 * count);
            history.RecordTraffic(T0, 1000, 2000);
        }
        QCOMPARE(storedTimes(path), timesOf(0, count));
        HistoryDatabase db;
        QVERIFY(db.OpenForReading(path));
        QCOMPARE(db.ReadEvents(0, T0 + 60 * count).size(), 1);
        const QVector<TrafficHour> hours = db.ReadTraffic(0, T0 + 3600);
        QCOMPARE(hours.size(), 1);
        QCOMPARE(hours[0].out, quint64(2000));
    }

    // Opened tells the newest sample; answers come back on this thread, in the order asked,
    // and none reaches a context that is gone.
    void answersComeBackToTheAskingThread()
    {
        const QString path = freshPath();
        {
            HistoryRecorderThread history(path, {});
            history.Store(intervalAt(0));
            history.Store(intervalAt(1));
        }
        HistoryRecorderThread history(path, {});
        QSignalSpy opened(&history, &HistoryRecorderThread::Opened);
        QVERIFY(opened.wait());
        const auto last = opened.first().first().value<std::optional<LineSample>>();
        QVERIFY(last);
        QCOMPARE(last->time, intervalAt(1).row.sample.time);

        QList<int> answered;
        QObject context;
        auto gone = std::make_unique<QObject>();
        int events = -1;
        for (int n = 0; n < 3; ++n) {
            history.Ask(
                &context, [&events](HistoryReads &reads) { events = int(reads.ReadEvents(0, T0 + 3600).size()); },
                [&answered, n] {
                    QCOMPARE(QThread::currentThread(), QCoreApplication::instance()->thread());
                    answered << n;
                });
            history.Ask(
                gone.get(), [](HistoryReads &) {}, [&answered] { answered << -1; });
        }
        gone.reset();
        QTRY_COMPARE(answered, QList<int>({0, 1, 2}));
        QCOMPARE(events, 0);
    }

    // Another process holds the write lock: the recorder says so once, keeps the samples queued
    // and writes every one of them once the lock is gone.
    void lockedFileKeepsSamplesQueued()
    {
        const QString path = freshPath();
        QStringList reports;
        HistoryRecorderThread history(path, [&reports](const QString &line) { reports << line; });
        QSignalSpy stored(&history, &HistoryRecorderThread::SampleStored);
        history.Store(intervalAt(0));
        QVERIFY(stored.wait());

        QVERIFY(m_holder.Hold(path));

        history.Store(intervalAt(1));
        history.Store(intervalAt(2));
        QTRY_COMPARE(reports.size(), 1);
        QVERIFY2(reports[0].startsWith(Msg(Msgs::HistoryLocked).section(QLatin1Char('%'), 0, 0)) &&
                     reports[0].contains(path),
                 qPrintable(reports[0]));
        QCOMPARE(stored.size(), 1);

        QVERIFY(m_holder.Release());
        history.Store(intervalAt(3));
        QTRY_COMPARE(stored.size(), 4);
        QVERIFY2(reports.size() == 2, qPrintable(reports.join(QLatin1Char('\n'))));
        // Resumed with the sample after the lock, or with one that was waiting for it.
        QVERIFY2(reports[1].startsWith(Msg(Msgs::HistoryResumed).section(QLatin1Char('%'), 0, 0)),
                 qPrintable(reports[1]));
        QList<qint64> times; // read on the recorder's thread: one connection to the file in this process
        history.Wait([&times](HistoryRecorder &recorder) {
            for (const SampleRow &row : recorder.Read(0, T0 + 3600).samples)
                times << row.sample.time;
        });
        QCOMPARE(times, timesOf(0, 4));
    }

    // Still locked when the recorder goes: a few more tries, then one line says what was not
    // written.
    void lockedAtExitIsTold()
    {
        const QString path = freshPath();
        QStringList reports;
        auto history =
            std::make_unique<HistoryRecorderThread>(path, [&reports](const QString &line) { reports << line; });
        QSignalSpy opened(history.get(), &HistoryRecorderThread::Opened);
        QVERIFY(opened.wait());
        QVERIFY(m_holder.Hold(path));
        history->Store(intervalAt(0));
        history->Store(intervalAt(1));
        history.reset(); // while the lock is held
        QVERIFY(m_holder.Release());
        QCOMPARE(reports.size(), 2);
        QVERIFY2(
            reports[1].startsWith(Msg(Msgs::HistoryNotWrittenAtExit).arg(2).arg(0).section(QLatin1Char('%'), 0, 0)),
            qPrintable(reports[1]));
    }
};

QTEST_GUILESS_MAIN(TestHistoryThread)
#include "test_historythread.moc"
