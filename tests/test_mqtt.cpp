// MQTT with Home Assistant discovery against a real Mosquitto broker on 127.0.0.1.
#include "i18n/Translator.h"
#include "monitor/MqttFeed.h"
#include "mqtt/HomeAssistantDevice.h"
#include "support/LocalBroker.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#if defined(__SANITIZE_THREAD__)
// The broker and mosquitto_sub are started (fork and exec) while the network thread runs.
extern "C" const char *__tsan_default_options()
{
    // By default ThreadSanitizer ends the child of a multi-threaded fork as soon as that child
    // creates a thread. Zero lets it go on.
    return "die_after_fork=0";
}
#endif

// Tests that talk to a broker start their own LocalBroker, so retained messages of one cannot
// reach another. The feed connects and publishes in the background, so results are polled with the
// QTRY macros. Their timeouts are upper bounds, not fixed waits.
class TestMqtt : public QObject {
    Q_OBJECT
    QTemporaryDir m_home;
    QStringList m_log;

    // The returned function keeps this object's pointer, so a feed that gets it must end before
    // the test object does. The feeds here are locals of the test functions, which ensures that.
    MqttFeed::LogFunction log()
    {
        return [this](const QString &line) { m_log << line; };
    }
    bool logged(const MessageText &message)
    {
        // Only the text before the first placeholder can be compared, since the logged line has
        // the values filled in: "Lost %1" would match "Lost router". A message that began with a
        // placeholder would match any line.
        const QString start = Msg(message).section(QLatin1Char('%'), 0, 0);
        return std::any_of(m_log.cbegin(), m_log.cend(), [&](const QString &line) { return line.startsWith(start); });
    }
    // The changes go into a copy, so the global Config stays as LoadConfig() left it. The port is
    // read here even when the broker has not been started yet, so it must stay the same across
    // Start().
    static SConfig settingsFor(const LocalBroker &broker)
    {
        SConfig settings = Config;
        settings.MqttHost = QStringLiteral("127.0.0.1");
        settings.MqttPort = broker.Port();
        settings.MqttTopicPrefix = QStringLiteral("test");
        return settings;
    }
    // Prefix and host name must match those the feed works with, "test" from settingsFor() and
    // MqttFeed::HostName(). Otherwise the tests would watch topics that nobody publishes.
    static HomeAssistantDevice device()
    {
        return HomeAssistantDevice(QStringLiteral("test"), MqttFeed::HostName(), {});
    }
    // The margin is in tenths, so 65 is published as "6.5". The upstream rate is left unset, which
    // publishesTheDeviceAndRemovesIt() expects to see as "None".
    static SampleRow sample(int dsRate)
    {
        SampleRow row;
        row.sample.time = 1'800'000'000;
        row.sample.dsRateKbps = dsRate;
        row.sample.dsMarginTenths = 65;
        row.sample.showtime = true;
        return row;
    }

private slots:
    void initTestCase()
    {
        // A skip in initTestCase() skips the whole class, including the tests that need no broker.
        if (!LocalBroker::Installed())
            QSKIP("mosquitto and mosquitto-clients are not installed");
        // The path must be set before LoadConfig(), or the settings would be read from elsewhere.
        // The folder is new and holds no such file yet.
        SetConfigPath(m_home.filePath(QStringLiteral("tarmon.INI")));
        LoadConfig();
    }
    // Runs before each test and each data row, so logged() cannot find a line of an earlier one.
    void init() { m_log.clear(); }

    void deviceNodes_data()
    {
        QTest::addColumn<QString>("host");
        QTest::addColumn<QString>("node");
        QTest::newRow("plain") << "router"
                               << "tarmon_router";
        QTest::newRow("dots and blanks") << "Home Server.lan"
                                         << "tarmon_home_server_lan";
        // The slash becomes one underscore, and the two neighbours "#+" share a single one.
        QTest::newRow("wildcards and levels") << "a/b#+c"
                                              << "tarmon_a_b_c";
        QTest::newRow("empty") << ""
                               << "tarmon_monitor";
        // The host part is cut to 64 characters, so the node is 7 + 64 = 71 characters long.
        QTest::newRow("long") << QString(500, QLatin1Char('x'))
                              << QStringLiteral("tarmon_") + QString(64, QLatin1Char('x'));
    }
    // Whatever the host is called, the node is one topic level and an object id.
    void deviceNodes()
    {
        QFETCH(QString, host);
        QFETCH(QString, node);
        const HomeAssistantDevice device(QStringLiteral("tarmon"), host, {});
        QCOMPARE(device.NodeId(), node);
        // The shown name keeps the host as it was given; only the node is lowercased, replaced and
        // cut.
        QCOMPARE(device.DeviceName(), QStringLiteral("tarmon ") + host);
        QCOMPARE(device.StatusTopic(), QStringLiteral("tarmon/%1/status").arg(node));
    }

    void topicPrefixes_data()
    {
        QTest::addColumn<QString>("prefix");
        QTest::addColumn<bool>("valid");
        QTest::newRow("one level") << "tarmon" << true;
        QTest::newRow("levels") << "home/dsl-1/line_a" << true;
        QTest::newRow("empty") << "" << false;
        // MQTT keeps # and + for subscriptions; a topic that is published to must not contain
        // them.
        QTest::newRow("wildcard #") << "home/#" << false;
        QTest::newRow("wildcard +") << "+/x" << false;
        QTest::newRow("empty level") << "a//b" << false;
        QTest::newRow("leading slash") << "/a" << false;
        QTest::newRow("trailing slash") << "a/" << false;
        QTest::newRow("control character") << "a\nb" << false;
        // Five levels are refused while three pass above. The limit between them is not pinned by
        // these rows, and neither is a level of exactly 64 characters.
        QTest::newRow("too deep") << "a/b/c/d/e" << false;
        QTest::newRow("too long a level") << QString(65, QLatin1Char('a')) << false;
    }
    void topicPrefixes()
    {
        QFETCH(QString, prefix);
        QFETCH(bool, valid);
        QCOMPARE(HomeAssistantDevice::ValidPrefix(prefix), valid);
    }

    // While the broker is away a topic waits once, with its last payload, however often it changes;
    // a removed topic waits as one empty message.
    void outboxHoldsEachTopicOnce()
    {
        MqttOutbox box;
        // After this first call the box serves number 1, which Take() has to name to get anything.
        // The last check passes 0 and gets nothing.
        box.Reconfigure({}, {});
        for (int i = 0; i < 10000; ++i)
            box.Set("t/rate", std::to_string(i));
        box.Set("t/gone", "x");
        box.Remove("t/gone");
        const std::vector<MqttMessage> waiting = box.Take(false, 1);
        // The 10000 changes count as one message and the removal as another. The removal is
        // expected first although t/rate was set earlier.
        QCOMPARE(waiting.size(), std::size_t(2));
        QCOMPARE(waiting[0].topic + "=" + waiting[0].payload, std::string("t/gone="));
        QCOMPARE(waiting[1].topic + "=" + waiting[1].payload, std::string("t/rate=9999"));
        // Taking a message ends its wait, so without a new connect it is not handed out twice. The
        // reconnect below yields only t/rate, as a removed topic is no longer held.
        QVERIFY(box.Take(false, 1).empty());
        QCOMPARE(box.Take(true, 1).size(), std::size_t(1)); // a connect sends what is held again
        QVERIFY(box.Take(true, 0).empty());                 // but not to a broker it no longer serves
    }

    // CRC per hour: the DS CRC of the intervals that ended within the last hour.
    void crcPerHourCountsTheLastHour()
    {
        LocalBroker broker;
        QVERIFY(broker.Start());
        MqttWatch watch(broker.Port());
        MqttFeed feed(log());
        feed.Apply(settingsFor(broker));
        const QString topic = device().StateTopic(MqttEntity::CrcPerHour);
        // Besides the value, this wait shows that the feed is connected and the watch is receiving
        // before the first interval is handed over.
        QTRY_COMPARE_WITH_TIMEOUT(watch.Last(topic), QStringLiteral("None"), 10000); // no interval yet
        // Each interval carries its crc in the interleaved counter and 1 more in the fast one, so
        // a total that is right proves that both are added.
        const auto interval = [&feed](qint64 minute, qint64 crc) {
            SampleRow row = sample(8128);
            row.sample.time += minute * 60;
            row.afterGap = false;
            row.deltas[LineSample::DsCrcInterleaved] = crc;
            row.deltas[LineSample::DsCrcFast] = 1;
            feed.Sample(row);
        };
        interval(0, 100);
        interval(30, 20);
        // 100 + 1 from the first interval and 20 + 1 from the second make 122.
        QTRY_COMPARE_WITH_TIMEOUT(watch.Last(topic), QStringLiteral("122"), 10000);
        // The first interval now lies exactly 3600 seconds back and no longer counts, which leaves
        // 21 + 6 = 27.
        interval(60, 5); // the first interval is an hour old
        QTRY_COMPARE_WITH_TIMEOUT(watch.Last(topic), QStringLiteral("27"), 10000);
    }

    // The discovery configs and states reach the broker retained; an alarm switched off and then
    // MQTT switched off leave nothing of the device at the broker.
    void publishesTheDeviceAndRemovesIt()
    {
        LocalBroker broker;
        QVERIFY(broker.Start());
        MqttWatch watch(broker.Port());
        const HomeAssistantDevice ha = device();
        SConfig settings = settingsFor(broker);
        {
            MqttFeed feed(log());
            // The sample comes before the settings that switch MQTT on. It must be kept, since no
            // other sample follows before 8128 is expected at the broker.
            feed.Sample(sample(8128));
            feed.Apply(settings);
            QVERIFY(feed.IsOn());
            QTRY_VERIFY_WITH_TIMEOUT(logged(Msgs::MqttConnected), 10000);
            // Live or retained, as mosquitto_sub's subscription came before or after.
            QTRY_COMPARE_WITH_TIMEOUT(watch.Last(ha.StateTopic(MqttEntity::DsRate)), QStringLiteral("8128"), 10000);
            // From here on the values are compared without waiting, so these topics must have
            // arrived by the time the DsRate state has.
            QCOMPARE(watch.Last(ha.StatusTopic()), QStringLiteral("online"));
            QCOMPARE(watch.Last(ha.StateTopic(MqttEntity::DsMargin)), QStringLiteral("6.5"));
            QCOMPARE(watch.Last(ha.StateTopic(MqttEntity::UsRate)), QStringLiteral("None"));
            QCOMPARE(watch.Last(ha.StateTopic(AlarmRule::LowMargin)), QStringLiteral("OFF"));
            // Without a config message the text is empty and so is the object, which makes the
            // comparisons below fail.
            const QJsonObject resyncs =
                QJsonDocument::fromJson(watch.Last(ha.ConfigTopic(MqttEntity::Resyncs)).toUtf8()).object();
            // With this class Home Assistant takes a falling value as a counter that started
            // again, not as a negative change.
            QCOMPARE(resyncs.value(QStringLiteral("state_class")).toString(), QStringLiteral("total_increasing"));
            QCOMPARE(resyncs.value(QStringLiteral("state_topic")).toString(), ha.StateTopic(MqttEntity::Resyncs));
            QCOMPARE(resyncs.value(QStringLiteral("device")).toObject().value(QStringLiteral("name")).toString(),
                     ha.DeviceName());

            feed.Sample(sample(4064)); // on change
            QTRY_VERIFY_WITH_TIMEOUT(watch.Saw("0 " + ha.StateTopic(MqttEntity::DsRate) + "=4064"), 10000);
            ActiveAlarm held;
            held.rule = AlarmRule::LowMargin;
            feed.Alarms({held});
            QTRY_VERIFY_WITH_TIMEOUT(watch.Saw("0 " + ha.StateTopic(AlarmRule::LowMargin) + "=ON"), 10000);

            // Only one rule changes while the host stays, so the feed has to withdraw this alarm
            // alone. An empty retained message makes a broker delete what it kept for that topic.
            settings.Alarms.lowMargin = false;
            feed.Apply(settings);
            QTRY_VERIFY_WITH_TIMEOUT(watch.Saw("0 " + ha.ConfigTopic(AlarmRule::LowMargin) + "="), 10000);
            // Checked without waiting, so the state's empty message must come no later than the
            // config's.
            QVERIFY(watch.Saw("0 " + ha.StateTopic(AlarmRule::LowMargin) + "="));

            // An empty host switches MQTT off. IsOn() tells so at once, while the removals still
            // travel to the broker and are waited for.
            settings.MqttHost.clear();
            feed.Apply(settings);
            QVERIFY(!feed.IsOn());
            QTRY_VERIFY_WITH_TIMEOUT(watch.Saw("0 " + ha.ConfigTopic(MqttEntity::DsRate) + "="), 10000);
        }
        // The feed has ended with the block above. A fresh subscriber gets what the broker still
        // keeps, so an empty result proves that nothing was left behind.
        MqttWatch retained(broker.Port(), true);
        QVERIFY(retained.Finished(10000));
        QVERIFY2(retained.Lines().isEmpty(), qPrintable(retained.Text()));
    }

    // A broker that is away is tried again; when it comes, it gets the whole device.
    void sendsEverythingWhenTheBrokerComes()
    {
        LocalBroker broker;
        MqttFeed feed(log());
        // The broker exists but does not run, so nothing listens on its port and the first attempt
        // fails.
        feed.Apply(settingsFor(broker));
        feed.Sample(sample(2048));
        QTRY_VERIFY_WITH_TIMEOUT(logged(Msgs::MqttFailed), 10000);
        QVERIFY(broker.Start());
        // The longer limit leaves room for the pause before the feed tries again.
        QTRY_VERIFY_WITH_TIMEOUT(logged(Msgs::MqttConnected), 20000);
        MqttWatch watch(broker.Port());
        const HomeAssistantDevice ha = device();
        QTRY_COMPARE_WITH_TIMEOUT(watch.Last(ha.StateTopic(MqttEntity::DsRate)), QStringLiteral("2048"), 10000);
        QVERIFY(!watch.Last(ha.ConfigTopic(MqttEntity::LineUp)).isEmpty());
        // The two lines are the one failure and the one connect.
        QCOMPARE(std::count_if(m_log.cbegin(), m_log.cend(),
                               [](const QString &line) { return line.contains(QStringLiteral("MQTT")); }),
                 2); // one failure told, however often it was tried
    }

    // With TLS the broker's certificate must be signed by an authority this machine trusts (the
    // test's own through SSL_CERT_FILE); an unknown one is refused.
    void tlsChecksTheBrokersCertificate()
    {
        if (QStandardPaths::findExecutable(QStringLiteral("openssl")).isEmpty())
            QSKIP("openssl is not installed");
        QTemporaryDir keys;
        // A shell is needed because the command uses && and a redirection. The result is true only
        // when the whole chain ended within 30 seconds with exit code 0.
        const auto run = [&keys](const QString &command) {
            QProcess openssl;
            openssl.setWorkingDirectory(keys.path());
            openssl.start(QStringLiteral("sh"), {QStringLiteral("-c"), command});
            return openssl.waitForFinished(30000) && openssl.exitCode() == 0;
        };
        // The client connects by address, so the certificate must name it as an IP entry in
        // subjectAltName. The chmod opens the private temporary folder to a broker that runs as
        // another user.
        QVERIFY(run(QStringLiteral("openssl req -x509 -newkey rsa:2048 -nodes -keyout ca.key -out ca.pem -days 2 "
                                   "-subj '/CN=tarmon test CA' && "
                                   "openssl req -newkey rsa:2048 -nodes -keyout server.key -out server.csr "
                                   "-subj /CN=127.0.0.1 && echo subjectAltName=IP:127.0.0.1 >san && "
                                   "openssl x509 -req -in server.csr -CA ca.pem -CAkey ca.key -CAcreateserial "
                                   "-out server.pem -days 2 -extfile san && chmod a+rx . && chmod a+r *")));
        LocalBroker broker(QStringLiteral("cafile %1/ca.pem\ncertfile %1/server.pem\nkeyfile %1/server.key\n"
                                          "allow_anonymous true\n")
                               .arg(keys.path()));
        QVERIFY(broker.Start());
        SConfig settings = settingsFor(broker);
        settings.MqttTLS = true;
        {
            MqttFeed feed(log());
            feed.Apply(settings);
            QTRY_VERIFY_WITH_TIMEOUT(logged(Msgs::MqttFailed), 10000);
            // Checked after the failure was logged, so an attempt has really been made by then.
            QVERIFY(!logged(Msgs::MqttConnected));
        }
        // OpenSSL takes its default authorities from this variable, so it is set before the second
        // feed is made. The log still holds the first feed's failure, hence only the connect is
        // awaited below.
        qputenv("SSL_CERT_FILE", keys.filePath(QStringLiteral("ca.pem")).toLocal8Bit());
        MqttFeed feed(log());
        feed.Apply(settings);
        QTRY_VERIFY_WITH_TIMEOUT(logged(Msgs::MqttConnected), 10000);
        qunsetenv("SSL_CERT_FILE");
    }

    // A broker that refuses the login: told once, without the password; the right one connects.
    void refusedLoginKeepsThePasswordOut()
    {
        // This broker is never started; it only lends its folder, because the real one needs the
        // password file's path when it is constructed. Being declared first, it is also destroyed
        // last.
        LocalBroker probe;
        QProcess passwd;
        const QString file = probe.Folder() + QStringLiteral("/passwords");
        passwd.start(QStringLiteral("mosquitto_passwd"), {QStringLiteral("-b"), QStringLiteral("-c"), file,
                                                          QStringLiteral("tarmon"), QStringLiteral("right-one")});
        QVERIFY(passwd.waitForFinished(10000));
        QCOMPARE(passwd.exitCode(), 0);
        // A broker started as root reads it as the user mosquitto.
        QFile::setPermissions(probe.Folder(), QFile::permissions(probe.Folder()) | QFile::ReadOther | QFile::ExeOther);
        QFile::setPermissions(file, QFile::permissions(file) | QFile::ReadOther);
        LocalBroker broker(QStringLiteral("allow_anonymous false\npassword_file %1\n").arg(file));
        QVERIFY(broker.Start());
        SConfig settings = settingsFor(broker);
        settings.MqttUser = QStringLiteral("tarmon");
        // The loop at the end searches for "secret", so this password must contain that word.
        settings.MqttPassword = QStringLiteral("wrong-secret-42");
        MqttFeed feed(log());
        feed.Apply(settings);
        QTRY_VERIFY_WITH_TIMEOUT(logged(Msgs::MqttFailed), 10000);
        // Only the password differs, and the same feed must log in anew because of it.
        settings.MqttPassword = QStringLiteral("right-one");
        feed.Apply(settings);
        QTRY_VERIFY_WITH_TIMEOUT(logged(Msgs::MqttConnected), 10000);
        for (const QString &line : std::as_const(m_log))
            QVERIFY2(!line.contains(QStringLiteral("secret")) && !line.contains(QStringLiteral("right-one")),
                     qPrintable(line));
    }
};

QTEST_GUILESS_MAIN(TestMqtt)
#include "test_mqtt.moc"
