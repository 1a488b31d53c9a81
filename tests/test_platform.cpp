// The single-instance hand-over between copies of the program, and where a copy keeps its files.
#include "platform/Paths.h"
#include "platform/SingleInstance.h"
#include "platform/UniqueFd.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QThread>
#include <QtTest>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

sockaddr_un addressOf(const QString &path)
{
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const QByteArray bytes = QFile::encodeName(path);
    std::memcpy(address.sun_path, bytes.constData(), std::min(sizeof address.sun_path - 1, std::size_t(bytes.size())));
    return address;
}

// A socket at path as a copy would connect it; closed when that fails.
UniqueFd connectedTo(const QString &path)
{
    UniqueFd client(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
    const sockaddr_un address = addressOf(path);
    if (::connect(client.Get(), reinterpret_cast<const sockaddr *>(&address), sizeof address) != 0)
        client.Reset();
    return client;
}

// The socket a crashed copy leaves: the file of a socket that no longer listens.
bool leaveStaleSocket(const QString &path)
{
    const UniqueFd listener(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
    const sockaddr_un address = addressOf(path);
    return ::bind(listener.Get(), reinterpret_cast<const sockaddr *>(&address), sizeof address) == 0 &&
           ::listen(listener.Get(), 1) == 0;
}

bool hungUp(int socket)
{
    char byte;
    const ssize_t size = ::recv(socket, &byte, 1, MSG_DONTWAIT);
    return size == 0 || (size < 0 && errno != EAGAIN && errno != EWOULDBLOCK);
}

QString fallbackFolder()
{
    return QStringLiteral("/tmp/tarmon-%1").arg(::getuid());
}

// A folder itself, not a link, of this user alone.
bool isPrivate(const QString &folder)
{
    struct stat info {};
    return ::lstat(QFile::encodeName(folder).constData(), &info) == 0 && S_ISDIR(info.st_mode) &&
           info.st_uid == ::getuid() && (info.st_mode & 077) == 0;
}

// A later copy, as its own process would be: on a thread of its own while this one answers.
bool laterCopyIsPrimary(const QString &folder)
{
    bool primary = true;
    const std::unique_ptr<QThread> copy(QThread::create([&] { primary = SingleInstance(folder).BecomePrimary(); }));
    copy->start();
    while (!copy->wait(10)) // BecomePrimary ends by itself
        QCoreApplication::processEvents();
    return primary;
}

// tarmon --snapshot, as its own process would ask: on a thread of its own while this one answers.
SingleInstance::Outcome askedForSnapshot(const QString &folder)
{
    SingleInstance::Outcome outcome = SingleInstance::Outcome::Done;
    const std::unique_ptr<QThread> copy(QThread::create([&] { outcome = SingleInstance::AskForSnapshot(folder); }));
    copy->start();
    while (!copy->wait(10)) // AskForSnapshot ends by itself
        QCoreApplication::processEvents();
    return outcome;
}

} // namespace

Q_DECLARE_METATYPE(SingleInstance::Outcome)

class TestPlatform final : public QObject {
    Q_OBJECT
    QTemporaryDir m_runtime; // 0700: what the session gives as $XDG_RUNTIME_DIR
    QTemporaryDir m_root;

    QString home() const { return m_root.filePath(QStringLiteral("home")); }
    QString socketIn(const QString &folder) const
    {
        return folder + QLatin1Char('/') + SingleInstance::NameFor(home());
    }

private slots:
    void init()
    {
        qputenv("XDG_RUNTIME_DIR", QFile::encodeName(m_runtime.path()));
        QVERIFY(QDir(m_root.path()).mkpath(QStringLiteral("home")));
    }

    // clang-format off
    void homeFolderRules_data()
    {
        QTest::addColumn<QString>("executableFolder");
        QTest::addColumn<bool>("writable");
        QTest::addColumn<bool>("ownFolder"); // else the per-user folder
        QTest::newRow("installed, as a user") << "/usr/bin" << false << false;
        QTest::newRow("installed, as root") << "/usr/bin" << true << false;
        QTest::newRow("local install, as root") << "/usr/local/bin" << true << false;
        QTest::newRow("a folder of /opt") << "/opt/tarmon/bin" << true << false;
        QTest::newRow("/opt itself") << "/opt" << true << false;
        QTest::newRow("/sbin") << "/sbin" << true << false;
        QTest::newRow("a build tree") << "/home/me/tarmon/build" << true << true;
        QTest::newRow("an unpacked archive") << "/home/me/Downloads/tarmon" << true << true;
        QTest::newRow("a name only like a system folder") << "/optional/tarmon" << true << true;
        QTest::newRow("a read-only folder of one's own") << "/home/me/ro" << false << false;
        QTest::newRow("up and back into /usr") << "/home/../usr/bin" << true << false;
    }
    // clang-format on
    void homeFolderRules()
    {
        QFETCH(QString, executableFolder);
        QFETCH(bool, writable);
        QFETCH(bool, ownFolder);
        const QString user = QStringLiteral("/home/me/.config");
        QCOMPARE(Paths::HomeFolderFor(executableFolder, writable, user),
                 ownFolder ? executableFolder + QLatin1Char('/') : user + QStringLiteral("/tarmon/"));
    }

    void homeFolderIsPrivate()
    {
        const QString folder = m_root.filePath(QStringLiteral("made/deep/tarmon"));
        QVERIFY(Paths::MakePrivateFolder(folder));
        QVERIFY(isPrivate(folder));
        QVERIFY(Paths::MakePrivateFolder(folder)); // there already
    }

    // clang-format off
    void oneCopyPerHomeFolder_data()
    {
        QTest::addColumn<QString>("secondFolder"); // the first copy works in "home"
        QTest::addColumn<bool>("secondIsPrimary");
        QTest::newRow("same folder") << "home" << false;
        QTest::newRow("same folder with a trailing slash") << "home/" << false;
        QTest::newRow("same folder through a link") << "link" << false;
        QTest::newRow("other folder") << "other" << true;
        QTest::newRow("other, deep folder") << QStringLiteral("deep/%1/%1").arg(QString(100, u'd')) << true;
    }
    // clang-format on
    void oneCopyPerHomeFolder()
    {
        QFETCH(QString, secondFolder);
        QFETCH(bool, secondIsPrimary);
        QTemporaryDir root;
        QVERIFY(QDir(root.path()).mkpath(QStringLiteral("home")));
        QVERIFY(QFile::link(root.filePath(QStringLiteral("home")), root.filePath(QStringLiteral("link"))));
        QVERIFY(QDir(root.path()).mkpath(secondFolder));

        SingleInstance first(root.filePath(QStringLiteral("home")));
        QVERIFY(first.BecomePrimary());
        QSignalSpy shown(&first, &SingleInstance::ShowRequested);
        QCOMPARE(laterCopyIsPrimary(root.filePath(secondFolder)), secondIsPrimary);
        QCOMPARE(shown.count(), secondIsPrimary ? 0 : 1);
    }

    // The socket lives only in a folder no one else can enter: the runtime folder when it is such,
    // else a folder of the program's own; it goes when the first copy ends.
    void socketFolder_data()
    {
        QTest::addColumn<QString>("runtime"); // relative to the test's folder; empty: not set
        QTest::addColumn<int>("mode");
        QTest::addColumn<bool>("used");
        QTest::newRow("private runtime folder") << "runtime" << 0700 << true;
        QTest::newRow("runtime folder open to others") << "runtime" << 0755 << false;
        QTest::newRow("runtime folder through a link") << "link" << 0700 << false;
        QTest::newRow("runtime folder not set") << "" << 0700 << false;
    }
    void socketFolder()
    {
        QFETCH(QString, runtime);
        QFETCH(int, mode);
        QFETCH(bool, used);
        QTemporaryDir root;
        const QString folder = root.filePath(QStringLiteral("runtime"));
        QVERIFY(QDir().mkpath(folder));
        QCOMPARE(::chmod(QFile::encodeName(folder).constData(), mode_t(mode)), 0);
        QVERIFY(QFile::link(folder, root.filePath(QStringLiteral("link"))));
        if (runtime.isEmpty())
            qunsetenv("XDG_RUNTIME_DIR");
        else
            qputenv("XDG_RUNTIME_DIR", QFile::encodeName(root.filePath(runtime)));
        const QString socket = socketIn(used ? folder : fallbackFolder());
        {
            SingleInstance first(home());
            QVERIFY(first.BecomePrimary());
            QVERIFY(QFileInfo::exists(socket));
            QCOMPARE(QFileInfo::exists(socketIn(folder)), used);
            QSignalSpy shown(&first, &SingleInstance::ShowRequested);
            QVERIFY(!laterCopyIsPrimary(home()));
            QCOMPARE(shown.count(), 1);
        }
        QVERIFY(!QFileInfo::exists(socket));
        QVERIFY(used || isPrivate(fallbackFolder()));
    }

    // A crashed copy's socket does not keep the next start from listening.
    void staleSocketIsReplaced()
    {
        QVERIFY(leaveStaleSocket(socketIn(m_runtime.path())));
        QVERIFY(QFileInfo::exists(socketIn(m_runtime.path())));
        SingleInstance first(home());
        QVERIFY(first.BecomePrimary());
        QSignalSpy shown(&first, &SingleInstance::ShowRequested);
        QVERIFY(!laterCopyIsPrimary(home()));
        QCOMPARE(shown.count(), 1);
    }

    // A copy that is shutting down no longer answers: a later start waits for it to end, then
    // runs, instead of handing "show" to a copy that is going.
    void closingCopyIsWaitedFor()
    {
        auto first = std::make_unique<SingleInstance>(home());
        QVERIFY(first->BecomePrimary());
        QSignalSpy shown(first.get(), &SingleInstance::ShowRequested);
        first->SetClosing();
        std::atomic<bool> primary{false};
        const std::unique_ptr<QThread> later(
            QThread::create([&] { primary = SingleInstance(home()).BecomePrimary(); }));
        later->start();
        QTest::qWait(500); // it called and was not answered
        QVERIFY(!later->isFinished());
        first.reset(); // the closing copy ends
        QVERIFY(later->wait(10000));
        QVERIFY(primary);
        QCOMPARE(shown.count(), 0);
    }

    // Only "show\n" shows the window; the first copy hangs up after at most that many bytes, and
    // hears the next copy all the same.
    void callerIsHeard_data()
    {
        QTest::addColumn<QByteArray>("message");
        QTest::addColumn<int>("shows");
        QTest::newRow("show") << QByteArray("show\n") << 1;
        QTest::newRow("other words") << QByteArray("hide\n") << 0;
        QTest::newRow("a snapshot asked for") << QByteArray("snapshot\n") << 0;
        QTest::newRow("show without its line end") << QByteArray("show") << 0;
        QTest::newRow("nothing") << QByteArray() << 0;
        QTest::newRow("a flood") << QByteArray(4096, 's') << 0;
    }
    void callerIsHeard()
    {
        QFETCH(QByteArray, message);
        QFETCH(int, shows);
        SingleInstance first(home());
        QVERIFY(first.BecomePrimary());
        QSignalSpy shown(&first, &SingleInstance::ShowRequested);
        const UniqueFd caller = connectedTo(socketIn(m_runtime.path()));
        QVERIFY(caller.IsOpen());
        QCOMPARE(::send(caller.Get(), message.constData(), std::size_t(message.size()), MSG_NOSIGNAL),
                 ssize_t(message.size()));
        ::shutdown(caller.Get(), SHUT_WR);
        QTRY_VERIFY(hungUp(caller.Get()));
        QCOMPARE(shown.count(), shows);
        QVERIFY(!laterCopyIsPrimary(home()));
        QCOMPARE(shown.count(), shows + 1);
    }

    // The running copy takes a snapshot when asked; a copy without a taker, one that fails or is
    // closing refuses; with none running the asker hears so.
    void snapshotAsked_data()
    {
        QTest::addColumn<int>("taker"); // -1 none, 0 failing, 1 taking
        QTest::addColumn<bool>("closing");
        QTest::addColumn<SingleInstance::Outcome>("outcome");
        QTest::addColumn<int>("taken");
        QTest::newRow("taken") << 1 << false << SingleInstance::Outcome::Done << 1;
        QTest::newRow("the line is down") << 0 << false << SingleInstance::Outcome::Refused << 1;
        QTest::newRow("no taker") << -1 << false << SingleInstance::Outcome::Refused << 0;
        QTest::newRow("closing") << 1 << true << SingleInstance::Outcome::Refused << 0;
    }
    void snapshotAsked()
    {
        QFETCH(int, taker);
        QFETCH(bool, closing);
        QFETCH(SingleInstance::Outcome, outcome);
        QFETCH(int, taken);
        QCOMPARE(askedForSnapshot(home()), SingleInstance::Outcome::NoneRuns);
        SingleInstance first(home());
        QVERIFY(first.BecomePrimary());
        int asked = 0;
        if (taker >= 0)
            first.SetSnapshotTaker([&asked, taker] {
                ++asked;
                return taker == 1;
            });
        if (closing)
            first.SetClosing();
        QSignalSpy shown(&first, &SingleInstance::ShowRequested);
        QCOMPARE(askedForSnapshot(home()), outcome);
        QCOMPARE(asked, taken);
        QCOMPARE(shown.count(), 0);
    }
};

QTEST_GUILESS_MAIN(TestPlatform)
#include "test_platform.moc"
