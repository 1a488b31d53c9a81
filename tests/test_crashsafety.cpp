// Kill -9 at random moments while settings and log lines are written: nothing written may be
// lost or torn. The writer is a forked child that tells the test, through a pipe, each time
// one of its writes has returned.
#include "base/Cp1251.h"
#include "base/DateText.h"
#include "base/FileError.h"
#include "base/LockedLogFile.h"
#include "history/HistoryRecorderThread.h"
#include "history/SampleCoding.h"
#include "log/LogFiles.h"
#include "settings/Settings.h"
#include "support/FakeClock.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QSignalSpy>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <algorithm>
#include <array>
#include <csignal>
#include <functional>
#include <poll.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

constexpr int MaxWritesPerChild = 100000; // a child that is never killed stops by itself

// The child's side: runs write(n) for n = first, first + 1, ... and reports each n that returned.
[[noreturn]] void writerLoop(int reportFd, int first, const std::function<void(int)> &write)
{
    for (int n = first; n < first + MaxWritesPerChild; ++n) {
        write(n);
        if (::write(reportFd, &n, sizeof n) != sizeof n)
            break;
    }
    ::_exit(0);
}

struct KillResult {
    int lastReported = -1; // the last write that returned before the kill, -1 if none
    bool killedBySignal = false;
};

// Forks a writer, lets it run until it has reported startWrites writes and then for a random
// while, kills it with SIGKILL and reaps it.
KillResult runAndKill(int first, const std::function<void(int)> &write, QRandomGenerator &random, int startWrites = 1)
{
    int fds[2];
    if (::pipe(fds) != 0)
        return {};
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(fds[0]);
        writerLoop(fds[1], first, write);
    }
    ::close(fds[1]);
    KillResult result;
    const auto readReports = [&](int timeoutMs) {
        pollfd p{fds[0], POLLIN, 0};
        while (::poll(&p, 1, timeoutMs) == 1) {
            int n = 0;
            if (::read(fds[0], &n, sizeof n) != sizeof n)
                return;
            result.lastReported = n;
            if (timeoutMs > 0 && n >= first + startWrites - 1)
                return;
        }
    };
    readReports(5000); // the child is writing
    QThread::usleep(random.bounded(2000));
    ::kill(child, SIGKILL);
    int status = 0;
    ::waitpid(child, &status, 0);
    result.killedBySignal = WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
    readReports(0); // reports written before the kill
    ::close(fds[0]);
    return result;
}

QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

mode_t modeOf(const QString &path)
{
    struct stat info {};
    return ::stat(QFile::encodeName(path).constData(), &info) == 0 ? info.st_mode & 0777 : 0;
}

} // namespace

class TestCrashSafety final : public QObject {
    Q_OBJECT

private:
    QTemporaryDir m_dir;
    QRandomGenerator m_random{20260314};
    const QDateTime m_now{QDate(2026, 3, 14), QTime(15, 9, 26)};
    FakeClock m_clock;
    static constexpr int Kills = 150;
    static constexpr int HistoryKills = 60; // each round also reads the whole file back

    // Lines of growing and varying length, so that a kill can land inside a long write.
    static QString lineText(int n)
    {
        return QStringLiteral("line %1 Линия ").arg(n) + QString((n % 9) * 700, QLatin1Char('a' + n % 26));
    }

    // Every line reported written must follow the lines of the earlier rounds, whole; after them
    // at most the beginning of the next line, which a kill may cut short (the kernel copies a
    // write page by page). The next writer ends such a torn line before its own.
    static void checkLog(const QByteArray &content, const std::function<QByteArray(int)> &lineBytes, QByteArray &before,
                         int &next, int &torn, const KillResult &kill)
    {
        QVERIFY2(content.startsWith(before), "earlier lines changed");
        qsizetype at = before.size();
        for (int n = next; n <= kill.lastReported; ++n) {
            QVERIFY2(content.mid(at).startsWith(lineBytes(n)),
                     qPrintable(QStringLiteral("line %1 lost or torn").arg(n)));
            at += lineBytes(n).size();
        }
        const QByteArray tail = content.mid(at);
        const QByteArray following = lineBytes(kill.lastReported + 1);
        QVERIFY2(following.startsWith(tail), "a foreign or mixed line");
        const bool cut = !tail.isEmpty() && tail != following;
        torn += cut ? 1 : 0;
        before = cut ? content + "\r\n" : content;
        next = kill.lastReported + (tail.isEmpty() ? 1 : 2);
    }

    void killWhileLogging(const QString &path, const std::function<void(int)> &write,
                          const std::function<QByteArray(int)> &lineBytes)
    {
        QByteArray before;
        int next = 0, torn = 0;
        for (int round = 0; round < Kills; ++round) {
            const KillResult kill = runAndKill(next, write, m_random);
            QVERIFY(kill.killedBySignal);
            checkLog(readFile(path), lineBytes, before, next, torn, kill);
            if (QTest::currentTestFailed())
                return;
        }
        qInfo("%d kills, %d lines written, %d torn by the kill and ended by the next writer", Kills, next, torn);
    }

private slots:
    void initTestCase()
    {
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
        QVERIFY(m_dir.isValid());
        m_clock.setNow(m_now);
        SetLogFolder(m_dir.path() + QLatin1Char('/'));
        SetConfigPath(m_dir.filePath(QStringLiteral("Tarmon.ini")));
    }

    // Two complete settings alternate; the file is always one of them and stays owner-only.
    void iniIsOldOrNewAfterKill()
    {
        const auto setState = [this](int n) {
            Config = SConfig();
            LoadConfig();
            Config.IP = QStringLiteral("10.0.%1.138").arg(n % 2);
            Config.Pass = n % 2 ? QStringLiteral("secret") : QStringLiteral("другой пароль");
            Config.Login = QStringLiteral("root");
            Config.LastTime = m_now;
            Config.UCommand[4] = n % 2 ? QStringLiteral("ps") : QString(3000, QLatin1Char('x'));
            Config.SNMPPort = 161 + n % 2;
        };
        const QString path = ConfigPath();
        std::array<QByteArray, 2> states;
        for (int n : {0, 1, 0}) {
            setState(n);
            SaveConfig();
            states[n % 2] = readFile(path);
        }
        QVERIFY(states[0] != states[1] && !states[0].isEmpty());
        QCOMPARE(modeOf(path), mode_t(0600));

        std::array<int, 2> seen{};
        for (int round = 0; round < Kills; ++round) {
            const KillResult kill = runAndKill(
                round % 2,
                [&](int n) {
                    setState(n);
                    SaveConfig();
                },
                m_random);
            QVERIFY(kill.killedBySignal);
            const QByteArray content = readFile(path);
            const auto state = std::ranges::find(states, content);
            QVERIFY2(
                state != states.end(),
                qPrintable(QStringLiteral("round %1: %2 bytes, neither old nor new").arg(round).arg(content.size())));
            ++seen[state - states.begin()];
            QCOMPARE(modeOf(path), mode_t(0600));
        }
        qInfo("%d kills: old/new content %d/%d", Kills, seen[0], seen[1]);
        QVERIFY(seen[0] > 0 && seen[1] > 0); // the kills did land on both sides
    }

    void monthlyLogKeepsEveryReturnedLine()
    {
        const QString path = LogFolder() + MonthlyLogName(QStringLiteral("Tarmon"), m_now.date());
        killWhileLogging(
            path, [](int n) { WriteMonthlyLog(QStringLiteral("Tarmon"), lineText(n)); },
            [this](int n) { return ToAnsi(DateTimeText(m_now) + QLatin1Char(' ') + lineText(n)) + "\r\n"; });
    }

    void syslogFileKeepsEveryReturnedLine()
    {
        const QString path = m_dir.filePath(QStringLiteral("Syslog.log"));
        killWhileLogging(
            path,
            [path](int n) {
                static LockedLogFile *file = nullptr; // made in the child, where it takes the file lock
                if (!file) {
                    file = new LockedLogFile;
                    file->SetFileName(path);
                }
                file->Write({lineText(n)});
            },
            [](int n) { return ToAnsi(lineText(n)) + "\r\n"; });
    }

    // Kill -9 while the line history records on its thread, one sample per transaction: the file passes
    // PRAGMA integrity_check and holds every sample whose Record returned, each whole; of the
    // sample being written at the kill it holds all or nothing.
    void historyKeepsEveryRecordedSample()
    {
        const QString path = m_dir.filePath(QStringLiteral("History.sqlite"));
        const qint64 start = QDateTime(QDate(2026, 3, 14), QTime(15, 9), Qt::UTC).toSecsSinceEpoch();
        const auto sampleOf = [start](int n) {
            LineSample sample;
            sample.time = start + 60 * qint64(n);
            sample.dsRateKbps = 8000 + n % 7;
            sample.dsMarginTenths = n % 100;
            sample.dsSuperframes = 3529 * qint64(n);
            for (int c = 0; c < LineSample::CounterCount; ++c)
                sample.counters[c] = qint64(n) * (c + 1);
            return sample;
        };
        int next = 0, keptUnreported = 0;
        for (int round = 0; round < HistoryKills; ++round) {
            const KillResult kill = runAndKill(
                next,
                [&](int n) {
                    static LineSampler *sampler = nullptr; // made in the child
                    static HistoryRecorderThread *history = nullptr;
                    if (!sampler) {
                        sampler = new LineSampler;
                        history = new HistoryRecorderThread(
                            path, [](const QString &line) { qWarning("%s", qPrintable(line)); });
                        QObject::connect(sampler, &LineSampler::Sampled, history, &HistoryRecorderThread::Store);
                        QSignalSpy opened(history, &HistoryRecorderThread::Opened);
                        if (opened.wait() && opened.first().first().value<std::optional<LineSample>>())
                            sampler->ContinueFrom(*opened.first().first().value<std::optional<LineSample>>());
                    }
                    // Returns once the recorder's thread has written it.
                    QSignalSpy stored(history, &HistoryRecorderThread::SampleStored);
                    sampler->Take(sampleOf(n));
                    if (!stored.wait())
                        ::_exit(3);
                },
                m_random);
            QVERIFY(kill.killedBySignal);
            QVERIFY(kill.lastReported >= next);

            QString check;
            QList<int> stored;
            bool whole = true;
            {
                QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("crash-check"));
                db.setDatabaseName(path);
                QVERIFY(db.open());
                QSqlQuery query(db);
                QVERIFY(query.exec(QStringLiteral("PRAGMA integrity_check")) && query.next());
                check = query.value(0).toString();
                QVERIFY(query.exec(QStringLiteral("SELECT time, figures FROM samples ORDER BY time")));
                while (query.next()) {
                    const int n = int((query.value(0).toLongLong() - start) / 60);
                    LineSample sample;
                    sample.time = query.value(0).toLongLong();
                    const QByteArray figures = query.value(1).toByteArray();
                    DecodeSampleFigures(figures.constData(), figures.size(), sample);
                    const LineSample expected = sampleOf(n);
                    whole = whole && sample.time == expected.time && sample.dsRateKbps == expected.dsRateKbps &&
                            sample.dsMarginTenths == expected.dsMarginTenths &&
                            sample.dsSuperframes == expected.dsSuperframes && sample.counters == expected.counters;
                    stored << n;
                }
            }
            QSqlDatabase::removeDatabase(QStringLiteral("crash-check"));
            QCOMPARE(check, QStringLiteral("ok"));
            QVERIFY2(whole, "a sample is not as it was recorded");
            // Every sample so far, in order; the one being written at the kill may be there too.
            QVERIFY2(stored.size() == kill.lastReported + 1 || stored.size() == kill.lastReported + 2,
                     qPrintable(QStringLiteral("round %1: %2 samples stored, %3 recorded")
                                    .arg(round)
                                    .arg(stored.size())
                                    .arg(kill.lastReported + 1)));
            QCOMPARE(stored.last(), int(stored.size()) - 1);
            keptUnreported += stored.size() == kill.lastReported + 2 ? 1 : 0;
            next = int(stored.size());
        }
        qInfo("%d kills, %d samples recorded, %d written though Record had not returned", HistoryKills, next,
              keptUnreported);
    }

    // A full disk (here: the file-size limit) ends a write part way: the part is taken back,
    // so the file holds whole lines only, and the lines after space is freed are whole too.
    void fullDiskKeepsWholeLines_data()
    {
        QTest::addColumn<bool>("memo");
        QTest::newRow("monthly log") << false;
        QTest::newRow("syslog file") << true;
    }
    void fullDiskKeepsWholeLines()
    {
        QFETCH(bool, memo);
        const QDateTime later = m_now.addMonths(memo ? 2 : 1); // a file of its own
        m_clock.setNow(later);
        const QString path = memo ? m_dir.filePath(QStringLiteral("Full.log"))
                                  : LogFolder() + MonthlyLogName(QStringLiteral("Tarmon"), later.date());
        LockedLogFile syslogFile;
        if (memo)
            syslogFile.SetFileName(path);
        const auto write = [&](int n) {
            if (memo) {
                syslogFile.Write({lineText(n)});
                return;
            }
            WriteMonthlyLog(QStringLiteral("Tarmon"), lineText(n));
        };
        const auto lineBytes = [&](int n) {
            return ToAnsi(memo ? lineText(n) : DateTimeText(later) + QLatin1Char(' ') + lineText(n)) + "\r\n";
        };

        std::signal(SIGXFSZ, SIG_IGN);
        rlimit old{};
        getrlimit(RLIMIT_FSIZE, &old);
        rlimit small = old;
        small.rlim_cur = 10000;
        setrlimit(RLIMIT_FSIZE, &small);
        int failures = 0;
        for (int n = 0; n < 30; ++n) {
            try {
                write(n);
            } catch (const FileError &e) {
                QVERIFY(QString::fromUtf8(e.what()).contains(path));
                ++failures;
            }
        }
        setrlimit(RLIMIT_FSIZE, &old);
        write(30);
        m_clock.setNow(m_now);

        QByteArray content = readFile(path);
        QVERIFY(content.size() <= 10000 + lineBytes(30).size());
        int wholeLines = 0;
        for (int n = 0; n <= 30 && !content.isEmpty(); ++n)
            if (content.startsWith(lineBytes(n))) {
                content.remove(0, lineBytes(n).size());
                ++wholeLines;
            }
        QVERIFY2(content.isEmpty(), "a torn line is left in the file");
        QVERIFY(wholeLines > 1 && wholeLines < 30);
        QVERIFY(memo || failures == 31 - wholeLines);
    }

    // The settings cannot be written where the home folder refuses files: the error names
    // the file, nothing half-written is left, and the settings in memory are kept.
    void unwritableHomeKeepsSettings()
    {
        const QString blocked = m_dir.filePath(QStringLiteral("home"));
        QFile placeholder(blocked); // a file where the folder should be refuses every entry, even to root
        QVERIFY(placeholder.open(QIODevice::WriteOnly));
        placeholder.close();
        const QString path = blocked + QStringLiteral("/Tarmon.ini");
        SetConfigPath(path);
        Config.IP = QStringLiteral("10.0.0.138");
        QString error;
        try {
            SaveConfig();
        } catch (const FileError &e) {
            error = QString::fromUtf8(e.what());
        }
        SetConfigPath(m_dir.filePath(QStringLiteral("Tarmon.ini")));
        QVERIFY2(error.contains(path), qPrintable(error));
        QCOMPARE(Config.IP, QStringLiteral("10.0.0.138"));
        QCOMPARE(QDir(m_dir.path()).entryList({QStringLiteral("home*")}, QDir::Files | QDir::Dirs),
                 QStringList{QStringLiteral("home")});
    }
};

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    TestCrashSafety test;
    return QTest::qExec(&test, argc, argv);
}

#include "test_crashsafety.moc"
