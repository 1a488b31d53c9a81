/*
 * Runs DesktopNotifier against a fake notification service on a private D-Bus daemon, with both
 * ends in this one process. Two named connections lead to that bus: one exports the service
 * object, the other is handed to the notifier. A test chooses how the service answers, raises and
 * clears alarms by key, then compares the recorded calls and the fallback's texts. Calls and
 * answers are delivered by the event loop, so they arrive while a QTRY macro waits, not between
 * two plain statements. The bus, the connections and the object last for the whole run, while the
 * service name is taken and given up around each test.
 */
#include "notify/DesktopNotifier.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>
#include <csignal>
#include <memory>
#include <sys/prctl.h>

namespace {
// Name and path are those of the desktop notification standard, which the notifier calls, so the
// fake has to sit at the same place.
const QString ServiceName = QStringLiteral("org.freedesktop.Notifications");
const QString ServicePath = QStringLiteral("/org/freedesktop/Notifications");
// These are Qt's names for connections within this process, not names on the bus. With two of
// them, the calls really travel through the daemon.
const QString ServiceConnection = QStringLiteral("tarmon-test-service");
const QString ClientConnection = QStringLiteral("tarmon-test-client");
const QString AppName = QStringLiteral("Tarsel Monitor");
const QString AppIcon = QStringLiteral("tarmon");
} // namespace

// A session bus of the test's own: no service files, so nothing is started on demand.
class PrivateBus {
public:
    // Returns true only once the daemon has told its address, so clients can connect right away. A
    // missing program, an unwritable folder or a daemon that ends early gives false.
    bool Start()
    {
        const QString program = QStandardPaths::findExecutable(QStringLiteral("dbus-daemon"));
        if (program.isEmpty() || !m_dir.isValid())
            return false;
        QFile config(m_dir.filePath(QStringLiteral("bus.conf")));
        if (!config.open(QIODevice::WriteOnly))
            return false;
        // The daemon picks the socket's file name inside the folder, which is why its address must
        // be read back. Without the allow rules the service could not own its name and calls to it
        // would be refused.
        config.write(
            QStringLiteral("<busconfig><type>session</type><listen>unix:dir=%1</listen><auth>EXTERNAL</auth>"
                           "<policy context=\"default\"><allow send_destination=\"*\"/><allow eavesdrop=\"true\"/>"
                           "<allow own=\"*\"/>"
                           "</policy></busconfig>")
                .arg(m_dir.path())
                .toUtf8());
        // Closing writes the buffered text out before the daemon reads the file.
        config.close();
        // Only errors are passed on to the test's output; standard output stays readable here for
        // the address.
        m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        // Gone with the test even when it crashes.
        m_process.setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGKILL); });
        // With --nofork the daemon remains the direct child, so Stop() and the death signal reach
        // it.
        m_process.start(program, {QStringLiteral("--config-file=") + config.fileName(), QStringLiteral("--nofork"),
                                  QStringLiteral("--print-address")});
        if (!m_process.waitForStarted(5000))
            return false;
        // Waits at most 50 times 100 ms, about 5 seconds, and gives up sooner when the daemon has
        // ended. Without a line the address below stays empty.
        for (int i = 0; i < 50 && !m_process.canReadLine() && m_process.state() == QProcess::Running; ++i)
            m_process.waitForReadyRead(100);
        Address = QString::fromUtf8(m_process.readLine()).trimmed();
        return !Address.isEmpty();
    }
    // May be called twice, as cleanupTestCase() and the destructor do; the second call finds no
    // process and returns. A daemon that ignores the polite request for 3 seconds is killed.
    void Stop()
    {
        if (m_process.state() == QProcess::NotRunning)
            return;
        m_process.terminate();
        if (!m_process.waitForFinished(3000)) {
            m_process.kill();
            m_process.waitForFinished(3000);
        }
    }
    ~PrivateBus() { Stop(); }

    QString Address;

private:
    // Declared before the process and so destroyed after it: the folder with the socket outlives
    // the daemon.
    QTemporaryDir m_dir;
    QProcess m_process;
};

// The notification service: records every Notify call and answers as told.
class FakeNotificationService : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Notifications")
public:
    // Id answers at once, Held keeps the call until ReleaseHeld(), and None leaves the caller to
    // run into its timeout. Error and WrongType answer at once, but without a usable id.
    enum class Answer { Id, Error, WrongType, Held, None };
    struct Call {
        QString AppName;
        quint32 ReplacesId = 0;
        QString AppIcon, Summary, Body;
        QStringList Actions;
        QVariantMap Hints;
        qint32 ExpireTimeout = 0;
        quint32 Id = 0; // answered
    };

    // The id counter is left alone, so ids do not repeat from one test to the next.
    void Reset()
    {
        Calls.clear();
        Mode = Answer::Id;
        m_held.clear();
    }
    // Answers the held calls with ids.
    void ReleaseHeld()
    {
        // The exchange empties the member first, so the loop walks a list that nothing else
        // changes.
        for (const QDBusMessage &message : std::exchange(m_held, {}))
            reply(message);
    }

    Answer Mode = Answer::Id;
    QList<Call> Calls;

public slots:
    // Qt fills the trailing message parameter itself; it is not part of the D-Bus signature that
    // callers see.
    void Notify(const QString &appName, quint32 replacesId, const QString &appIcon, const QString &summary,
                const QString &body, const QStringList &actions, const QVariantMap &hints, qint32 expireTimeout,
                const QDBusMessage &message)
    {
        Calls.append({appName, replacesId, appIcon, summary, body, actions, hints, expireTimeout});
        // Without this Qt would send an empty reply when the slot returns, which would spoil Held
        // and None and come on top of the explicit answers.
        message.setDelayedReply(true);
        switch (Mode) {
        case Answer::Id:
            return reply(message);
        case Answer::Error:
            bus().send(message.createErrorReply(QDBusError::Failed, QStringLiteral("refused")));
            return;
        case Answer::WrongType:
            // The text looks like an id but is a string, while the standard demands an unsigned
            // 32-bit number.
            bus().send(message.createReply(QStringLiteral("41")));
            return;
        case Answer::Held:
            m_held.append(message);
            return;
        case Answer::None:
            return;
        }
    }

private:
    static QDBusConnection bus() { return QDBusConnection(ServiceConnection); }
    void reply(const QDBusMessage &message)
    {
        // The id is noted at the newest call. A test that compares ids must therefore not let
        // another call come in while one is held.
        Calls.last().Id = m_nextId;
        bus().send(message.createReply(QVariant::fromValue(m_nextId++)));
    }

    QList<QDBusMessage> m_held;
    // Starts above 0, because a ReplacesId of 0 means that nothing is replaced.
    quint32 m_nextId = 41;
};

class TestNotify : public QObject {
    Q_OBJECT
    PrivateBus m_bus;
    FakeNotificationService m_service;
    QStringList m_fallbacks; // "summary/body/urgency"

    static QDBusConnection clientBus() { return QDBusConnection(ClientConnection); }
    static QDBusConnection serviceBus() { return QDBusConnection(ServiceConnection); }
    // The standard wants a byte here, so an urgency sent as an int counts as missing. The expected
    // values are 2 for a raise (critical) and 1 for a clear (normal).
    static int urgency(const FakeNotificationService::Call &call)
    {
        const QVariant hint = call.Hints.value(QStringLiteral("urgency"));
        return hint.metaType() == QMetaType::fromType<uchar>() ? hint.value<uchar>() : -1; // a byte, or -1
    }
    // The fallback callback writes to m_fallbacks through this object, so the notifier must not
    // outlive it; the tests keep it in a local.
    std::unique_ptr<DesktopNotifier> notifier(const QDBusConnection &bus = clientBus(),
                                              int replyTimeoutMs = DesktopNotifier::ReplyTimeoutMs)
    {
        return std::make_unique<DesktopNotifier>(
            AppName, AppIcon,
            [this](const QString &summary, const QString &body, DesktopNotifier::Urgency level) {
                // An empty body leaves two slashes in a row, as in "Modem reachable//1".
                m_fallbacks << QStringLiteral("%1/%2/%3").arg(summary, body).arg(int(level));
            },
            bus, replyTimeoutMs);
    }

private slots:
    void initTestCase()
    {
        if (QStandardPaths::findExecutable(QStringLiteral("dbus-daemon")).isEmpty())
            QSKIP("dbus-daemon is not installed");
        QVERIFY(m_bus.Start());
        QVERIFY(QDBusConnection::connectToBus(m_bus.Address, ServiceConnection).isConnected());
        QVERIFY(QDBusConnection::connectToBus(m_bus.Address, ClientConnection).isConnected());
        // The methods are plain slots, which Qt exports only when asked to. The interface name
        // comes from the class info of the fake.
        QVERIFY(serviceBus().registerObject(ServicePath, &m_service, QDBusConnection::ExportAllSlots));
    }
    void init()
    {
        m_service.Reset();
        m_fallbacks.clear();
        // Taken anew for each test, as some tests give the name up to play a missing service.
        QVERIFY(serviceBus().registerService(ServiceName));
    }
    void cleanup() { serviceBus().unregisterService(ServiceName); }
    void cleanupTestCase()
    {
        // Both connections are closed before the daemon stops, so neither sees its bus vanish.
        QDBusConnection::disconnectFromBus(ClientConnection);
        QDBusConnection::disconnectFromBus(ServiceConnection);
        m_bus.Stop();
    }

    // Each clear replaces its own alarm's raise; a raise after a clear is a new entry.
    void clearReplacesItsRaise()
    {
        const auto notify = notifier();
        notify->Raise(QStringLiteral("margin"), QStringLiteral("Low margin"), QStringLiteral("DS 5.1 dB"));
        // Each step waits for its call to arrive, which fixes the indexes used in the checks
        // below.
        QTRY_COMPARE(m_service.Calls.size(), 1);
        notify->Raise(QStringLiteral("ppp"), QStringLiteral("PPP down"), QStringLiteral("60 s"));
        QTRY_COMPARE(m_service.Calls.size(), 2);
        QTRY_COMPARE(notify->ActiveSpells(), 2);
        notify->Clear(QStringLiteral("margin"), QStringLiteral("Margin recovered"), QStringLiteral("DS 7.2 dB"));
        QTRY_COMPARE(m_service.Calls.size(), 3);
        notify->Raise(QStringLiteral("margin"), QStringLiteral("Low margin"), QStringLiteral("DS 4.0 dB"));
        QTRY_COMPARE(m_service.Calls.size(), 4);
        notify->Clear(QStringLiteral("ppp"), QStringLiteral("PPP up"), QString());
        QTRY_COMPARE(m_service.Calls.size(), 5);
        // The margin alarm is still raised from the fourth call, so this one updates that entry
        // instead of opening another.
        notify->Raise(QStringLiteral("margin"), QStringLiteral("Low margin"), QStringLiteral("DS 3.0 dB"));
        QTRY_COMPARE(m_service.Calls.size(), 6);

        const QList<FakeNotificationService::Call> &calls = m_service.Calls;
        QCOMPARE(calls[0].AppName, AppName);
        QCOMPARE(calls[0].AppIcon, AppIcon);
        QCOMPARE(calls[0].Summary, QStringLiteral("Low margin"));
        QCOMPARE(calls[0].Body, QStringLiteral("DS 5.1 dB"));
        QCOMPARE(calls[2].Summary, QStringLiteral("Margin recovered"));
        QCOMPARE(calls[2].Body, QStringLiteral("DS 7.2 dB"));
        for (const FakeNotificationService::Call &call : calls) {
            QCOMPARE(call.Hints.value(QStringLiteral("image-path")).toString(), AppIcon); // each carries the icon
            QVERIFY(call.Actions.isEmpty());
            // -1 leaves it to the service how long the notification stays.
            QCOMPARE(call.ExpireTimeout, -1);
        }
        QCOMPARE(urgency(calls[0]), 2);
        QCOMPARE(urgency(calls[1]), 2);
        QCOMPARE(urgency(calls[2]), 1);
        QCOMPARE(urgency(calls[3]), 2);
        QCOMPARE(urgency(calls[4]), 1);
        QCOMPARE(calls[0].ReplacesId, 0u);
        QCOMPARE(calls[1].ReplacesId, 0u);
        QCOMPARE(calls[2].ReplacesId, calls[0].Id); // the margin clear
        QCOMPARE(calls[3].ReplacesId, 0u);          // a new spell
        QCOMPARE(calls[4].ReplacesId, calls[1].Id); // the PPP clear
        QCOMPARE(calls[5].ReplacesId, calls[3].Id); // raised again while raised
        // The PPP alarm is cleared and the margin alarm raised again, so one spell is left.
        QCOMPARE(notify->ActiveSpells(), 1);
        QVERIFY(m_fallbacks.isEmpty());
    }

    // A clear that comes before the service answered the raise waits for the raise's id.
    void clearBeforeRaiseAnsweredWaitsForItsId()
    {
        const auto notify = notifier();
        m_service.Mode = FakeNotificationService::Answer::Held;
        notify->Raise(QStringLiteral("resyncs"), QStringLiteral("Resyncs"), QStringLiteral("3 in the last hour"));
        QTRY_COMPARE(m_service.Calls.size(), 1);
        notify->Clear(QStringLiteral("resyncs"), QStringLiteral("Resyncs over"), QString());
        // The mode must change before the release. The answer to the raise lets the waiting clear
        // go out, and that call would otherwise be held too.
        m_service.Mode = FakeNotificationService::Answer::Id;
        m_service.ReleaseHeld();
        QTRY_COMPARE(m_service.Calls.size(), 2);
        QCOMPARE(m_service.Calls[1].Summary, QStringLiteral("Resyncs over"));
        QCOMPARE(m_service.Calls[1].ReplacesId, m_service.Calls[0].Id);
        QCOMPARE(urgency(m_service.Calls[1]), 1);
        QCOMPARE(notify->ActiveSpells(), 0);
        QVERIFY(m_fallbacks.isEmpty());
    }

    // Whatever keeps the service from answering with an id, the fallback shows each notification once.
    void failedAnswerFallsBack_data()
    {
        QTest::addColumn<FakeNotificationService::Answer>("answer");
        QTest::addColumn<bool>("serviceOnBus");
        QTest::addColumn<bool>("connected");
        // Two where the service owns its name, for the raise and the clear; none where no call can
        // reach it.
        QTest::addColumn<int>("calls"); // as the service saw them
        QTest::newRow("error") << FakeNotificationService::Answer::Error << true << true << 2;
        QTest::newRow("reply of another type") << FakeNotificationService::Answer::WrongType << true << true << 2;
        QTest::newRow("no reply") << FakeNotificationService::Answer::None << true << true << 2;
        QTest::newRow("no service") << FakeNotificationService::Answer::Id << false << true << 0;
        // A connection name that was never opened gives a connection that is not connected.
        QTest::newRow("no bus") << FakeNotificationService::Answer::Id << false << false << 0;
    }
    void failedAnswerFallsBack()
    {
        QFETCH(FakeNotificationService::Answer, answer);
        QFETCH(bool, serviceOnBus);
        QFETCH(bool, connected);
        QFETCH(int, calls);
        m_service.Mode = answer;
        // Only the name goes; the connection and the object stay. With no service files on this
        // bus, a call to the name fails instead of starting something.
        if (!serviceOnBus)
            QVERIFY(serviceBus().unregisterService(ServiceName));
        // The short timeout serves the "no reply" row, where both calls have to run out before the
        // fallbacks are complete.
        const auto notify =
            notifier(connected ? clientBus() : QDBusConnection(QStringLiteral("tarmon-test-none")), 200);

        notify->Raise(QStringLiteral("unreachable"), QStringLiteral("Modem unreachable"), QStringLiteral("60 s"));
        // Cleared without waiting for the raise's outcome. The fallback must still show the raise
        // first, then the clear, each with its own urgency.
        notify->Clear(QStringLiteral("unreachable"), QStringLiteral("Modem reachable"), QString());
        QTRY_COMPARE(m_fallbacks.size(), 2);
        QCOMPARE(m_fallbacks,
                 QStringList({QStringLiteral("Modem unreachable/60 s/2"), QStringLiteral("Modem reachable//1")}));
        QCOMPARE(m_service.Calls.size(), calls);
        if (calls == 2)
            QCOMPARE(m_service.Calls[1].ReplacesId, 0u); // the raise has no id to replace
        QCOMPARE(notify->ActiveSpells(), 0);
    }

    // Off: no call and no fallback, not even for a call made before; the first notification after
    // switching on goes out.
    void switchedOffSendsNothing_data()
    {
        QTest::addColumn<bool>("serviceOnBus");
        QTest::newRow("service") << true;
        QTest::newRow("no service") << false;
    }
    void switchedOffSendsNothing()
    {
        QFETCH(bool, serviceOnBus);
        if (!serviceOnBus)
            QVERIFY(serviceBus().unregisterService(ServiceName));
        const auto notify = notifier();
        notify->Raise(QStringLiteral("dyndns"), QStringLiteral("DynDNS refused"), QStringLiteral("badauth"));
        // The raise is already on its way. Switching off forgets its spell at once, and its later
        // answer or failure must not bring anything back.
        notify->SetEnabled(false); // before the answer
        QCOMPARE(notify->ActiveSpells(), 0);
        // This clear and the raise below come while the notifier is off. They are dropped, not
        // kept for later, as the counts at the end show.
        notify->Clear(QStringLiteral("dyndns"), QStringLiteral("DynDNS accepted"), QStringLiteral("good"));
        notify->Raise(QStringLiteral("margin"), QStringLiteral("Low margin"), QStringLiteral("DS 5.1 dB"));
        notify->SetEnabled(true);
        notify->Raise(QStringLiteral("wan"), QStringLiteral("WAN address"), QStringLiteral("10.0.0.2"));
        // Calls from one connection arrive in order: the switched-on one last.
        if (serviceOnBus) {
            QTRY_COMPARE(m_service.Calls.size(), 2);
            QCOMPARE(m_service.Calls[0].Summary, QStringLiteral("DynDNS refused"));
            QCOMPARE(m_service.Calls[1].Summary, QStringLiteral("WAN address"));
            QVERIFY(m_fallbacks.isEmpty());
        } else {
            // The first raise fails too, but it was made before the switch-off, so its failure
            // shows nothing although the notifier is on again.
            QTRY_COMPARE(m_fallbacks.size(), 1);
            QCOMPARE(m_fallbacks[0], QStringLiteral("WAN address/10.0.0.2/2"));
        }
        // Only the WAN raise is left. It counts as a spell in both rows, so a raise shown by the
        // fallback is tracked as well.
        QCOMPARE(notify->ActiveSpells(), 1);
    }
};

QTEST_GUILESS_MAIN(TestNotify)
#include "test_notify.moc"
