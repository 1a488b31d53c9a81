#include "base/DateText.h"
#include "base/LockedLogFile.h"
#include "log/LogFiles.h"
#include "platform/Paths.h"
#include "settings/Settings.h"
#include "support/FakeClock.h"

#include <QDir>
#include <QFile>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QtTest>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

class TestLogfiles : public QObject {
    Q_OBJECT
    QTemporaryDir m_dir;
    // The log functions take no time, so a test sets this clock first; the month in the file name
    // and the stamp on the line must both follow it.
    FakeClock m_clock;

    QByteArray read(const QString &name) const
    {
        // A file that can't be opened reads as empty, so a log that was never written fails the
        // comparison with its expected lines.
        QFile f(m_dir.filePath(name));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

private slots:
    void initTestCase()
    {
        // The expected texts have the US form (month first, AM/PM), so the machine's own locale
        // must not decide.
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
        SetLogFolder(m_dir.path() + QLatin1Char('/'));
    }

    // clang-format off
    void dateTimeText_data()
    {
        QTest::addColumn<QDateTime>("dateTime");
        QTest::addColumn<QString>("text");
        QTest::newRow("afternoon") << QDateTime(QDate(2008, 5, 3), QTime(14, 5, 9)) << "5/3/08 2:05:09 PM";
        // The date alone must also parse back to 0:00:00.
        QTest::newRow("midnight leaves the time out") << QDateTime(QDate(2008, 5, 3), QTime(0, 0)) << "5/3/08";
        QTest::newRow("one second after midnight") << QDateTime(QDate(2008, 5, 3), QTime(0, 0, 1)) << "5/3/08 12:00:01 AM";
    }
    // clang-format on
    void dateTimeText()
    {
        QFETCH(QDateTime, dateTime);
        QFETCH(QString, text);
        QCOMPARE(DateTimeText(dateTime), text);
        // The way back must give the same moment, so the two-digit 08 has to become 2008 again.
        QCOMPARE(ParseDateTimeText(text), std::optional<QDateTime>(dateTime));
    }

    void monthlyNames()
    {
        QCOMPARE(MonthlyLogName(QStringLiteral("Tarmon"), QDate(2008, 5, 1)), QStringLiteral("Tarmon_05_2008.Log"));
        QCOMPARE(MonthlyLogName(QStringLiteral("Commands"), QDate(2026, 12, 31)),
                 QStringLiteral("Commands_12_2026.Log"));
    }

    void mainLogRollsOverAtMidnightAndAppends()
    {
        Config.TarselLog = true;
        QFile old(m_dir.filePath(QStringLiteral("Tarmon_12_2025.Log")));
        QVERIFY(old.open(QIODevice::WriteOnly));
        old.write("earlier line\r\n");
        old.close();

        m_clock.setNow(QDateTime(QDate(2025, 12, 31), QTime(23, 59, 59)));
        WriteMainLog(QStringLiteral("Смена IP - 1.2.3.4->5.6.7.8"));
        m_clock.setNow(QDateTime(QDate(2026, 1, 1), QTime(0, 0, 1)));
        WriteMainLog(QStringLiteral("next"));
        QCOMPARE(read(QStringLiteral("Tarmon_12_2025.Log")),
                 QByteArray("earlier line\r\n12/31/25 11:59:59 PM \xd1\xec\xe5\xed\xe0 IP - 1.2.3.4->5.6.7.8\r\n"));
        QCOMPARE(read(QStringLiteral("Tarmon_01_2026.Log")), QByteArray("1/1/26 12:00:01 AM next\r\n"));
        // A new log holds events and addresses: the user's alone.
        QCOMPARE(QFile::permissions(m_dir.filePath(QStringLiteral("Tarmon_01_2026.Log"))),
                 QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadUser | QFileDevice::WriteUser);
    }

    void switchedOffLogsTouchNothing()
    {
        m_clock.setNow(QDateTime(QDate(2027, 2, 1), QTime(8, 0)));
        // Config outlives each test, so both switches are set here, whatever ran before.
        Config.TarselLog = false;
        Config.LogCommands = false;
        WriteMainLog(QStringLiteral("x"));
        WriteCommandLog(QStringLiteral("x"));
        QVERIFY(!QFile::exists(m_dir.filePath(QStringLiteral("Tarmon_02_2027.Log"))));
        QVERIFY(!QFile::exists(m_dir.filePath(QStringLiteral("Commands_02_2027.Log"))));
        // The main log stays off, so this also shows that the command log has a switch of its own.
        Config.LogCommands = true;
        WriteCommandLog(QStringLiteral("ps"));
        QCOMPARE(read(QStringLiteral("Commands_02_2027.Log")), QByteArray("2/1/27 8:00:00 AM ps\r\n"));
    }

    // Many failed lines make one report per file and reason; the next line written makes one more.
    void failedWritesAreToldOncePerFileAndReason()
    {
        m_clock.setNow(QDateTime(QDate(2027, 3, 1), QTime(8, 0)));
        Config.TarselLog = true;
        Config.LogCommands = true;
        QStringList reports;
        SetLogWriteReceiver([&reports](const LogWriteReport &report) {
            // A failure is kept as "path: reason" and a recovery as the bare path, so one list
            // checks kind and order together.
            reports << (report.failed ? report.path + QStringLiteral(": ") + report.reason : report.path);
        });
        const QString folder = m_dir.filePath(QStringLiteral("blocked"));
        SetLogFolder(folder + QLatin1Char('/'));
        // The receiver holds a reference to the local reports. The guard, declared after it, runs
        // first, also when a failed check returns early, so no later write can reach a dead list.
        const auto restore = qScopeGuard([this] {
            SetLogWriteReceiver({});
            SetLogFolder(m_dir.path() + QLatin1Char('/'));
        });
        const QString mainLog = folder + QStringLiteral("/Tarmon_03_2027.Log");
        const QString commandLog = folder + QStringLiteral("/Commands_03_2027.Log");
        const auto writeAll = [] {
            // Three rounds on two files make six writes a call, of which only the first on each
            // file may be reported.
            for (int n = 0; n < 3; ++n) {
                WriteMainLog(QStringLiteral("x"));
                WriteCommandLog(QStringLiteral("ps"));
            }
        };
        // No folder; then a file in its place, which refuses every entry, even to root; then the folder.
        writeAll();
        QFile placeholder(folder);
        QVERIFY(placeholder.open(QIODevice::WriteOnly));
        placeholder.close();
        writeAll();
        QVERIFY(placeholder.remove());
        QVERIFY(QDir().mkdir(folder));
        writeAll();

        const auto failed = [](const QString &path, int error) {
            return path + QStringLiteral(": ") + QString::fromLocal8Bit(std::strerror(error));
        };
        // Eighteen writes, six reports: two for ENOENT, two more because the reason changed to
        // ENOTDIR, and two for the first lines that got through.
        QCOMPARE(reports, QStringList({failed(mainLog, ENOENT), failed(commandLog, ENOENT), failed(mainLog, ENOTDIR),
                                       failed(commandLog, ENOTDIR), mainLog, commandLog}));
        // Only the last three lines are there: those refused earlier are dropped, not kept for
        // later.
        QCOMPARE(read(QStringLiteral("blocked/Tarmon_03_2027.Log")).count('\n'), 3);
    }

    void blockedLogsFolderFallsBackToHome()
    {
        QTemporaryDir home;
        const QString folder = home.path() + QLatin1Char('/');
        QCOMPARE(Paths::MakeLogFolder(folder), folder + QLatin1String("Logs/"));
        QVERIFY(QFileInfo(folder + QLatin1String("Logs")).isDir());
        QCOMPARE(QFile::permissions(folder + QLatin1String("Logs")) & 0077, QFileDevice::Permissions());

        QTemporaryDir blocked;
        const QString blockedFolder = blocked.path() + QLatin1Char('/');
        QFile file(blockedFolder + QLatin1String("Logs"));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.close();
        QCOMPARE(Paths::MakeLogFolder(blockedFolder), blockedFolder);
    }

    void lockedLogFileAppendsWholeLines()
    {
        const QString path = m_dir.filePath(QStringLiteral("SyslogD.Log"));
        QFile existing(path);
        QVERIFY(existing.open(QIODevice::WriteOnly));
        existing.write("old\r\n");
        existing.close();
        {
            LockedLogFile file;
            file.SetFileName(path);
            QVERIFY(file.IsOpen());
            // Another cooperating writer is kept out while the file is open.
            const int other = ::open(QFile::encodeName(path).constData(), O_RDONLY);
            // An flock belongs to the open file description, so a second open conflicts even
            // within one process; LOCK_NB makes the call fail instead of waiting for ever.
            QCOMPARE(::flock(other, LOCK_EX | LOCK_NB), -1);
            ::close(other);
            QVERIFY(file.Write({QStringLiteral("Привет")}));
            file.SetFileName(path); // same name: not reopened
            QVERIFY(file.IsOpen());
            QVERIFY(file.Write({QStringLiteral("two"), QStringLiteral("three")}));
            // A name that can't be opened must also let go of the old file: "nowhere" may not end
            // up in SyslogD.Log, as the last comparison shows.
            file.SetFileName(m_dir.filePath(QStringLiteral("no/such/folder.Log")));
            QVERIFY(!file.IsOpen());
            QVERIFY(!file.Write({QStringLiteral("nowhere")}));
        }
        QCOMPARE(read(QStringLiteral("SyslogD.Log")),
                 QByteArray("old\r\n\xcf\xf0\xe8\xe2\xe5\xf2\r\ntwo\r\nthree\r\n"));
    }
};

QTEST_GUILESS_MAIN(TestLogfiles)
#include "test_logfiles.moc"
