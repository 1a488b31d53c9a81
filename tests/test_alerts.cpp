// The alert channels against real peers on 127.0.0.1: a Python HTTP server receives each webhook
// form's raise and clear, aiosmtpd the e-mail over STARTTLS and TLS with a certificate made for
// the test; the outbox keeps a message through an outage and a restart and sends it once. Also run
// under ThreadSanitizer (the outbox's thread).
#include "alerts/AlertChannels.h"
#include "alerts/AlertDispatcher.h"
#include "alerts/AlertOutbox.h"
#include "alerts/DeliveryRules.h"
#include "support/AlertPeer.h"
#include "support/FreePort.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

#if defined(__SANITIZE_THREAD__)
// The peers are processes started (fork and exec) while the outbox's thread runs.
extern "C" const char *__tsan_default_options()
{
    // ThreadSanitizer calls this at startup. By default it ends a child forked from a program with
    // several threads; with 0 the child goes on to its exec.
    return "die_after_fork=0";
}
#endif

namespace {

using namespace Qt::Literals::StringLiterals;

// An upper bound, not a delay: the QTRY macros return as soon as the value matches.
constexpr int PeerWaitMs = 20000;
// Used both for the configured token and in the Telegram row's expected path, so the two agree.
const QString TelegramToken = u"123456:ABCDEFGHIJKLMNOPQRSTUVWXYZabcdef"_s;

// Margins are in tenths of a dB: the 50 here is the 5.0 that the JSON test reads as value and as
// ds_margin.
LineSample sampleLine()
{
    LineSample sample;
    sample.dsRateKbps = 8000;
    sample.usRateKbps = 800;
    sample.dsMarginTenths = 50;
    sample.usMarginTenths = 70;
    return sample;
}

AlertEvent alertEvent(AlertMessage::State state, AlarmRule rule, AlarmSeverity severity, const QString &text,
                      qint64 time)
{
    return {.state = state, .rule = rule, .severity = severity, .text = text, .time = time};
}

// A dispatcher with its outbox in dir, its log lines kept.
struct Rig {
    // The dispatcher's callbacks refer to this object and to dir, so a Rig must stay in place and
    // dir must outlive it: declare the directory first.
    explicit Rig(const QTemporaryDir &dir, AlertRetry retry = {1, 1})
        : dispatcher([this](const QString &line) { log << line; }, [&dir] { return dir.filePath(u"History.sqlite"_s); },
                     retry)
    {
    }
    // Declared before the dispatcher and therefore destroyed after it, so a line logged during its
    // shutdown still finds the list.
    QStringList log;
    AlertDispatcher dispatcher;
};

SConfig webhookConfig(const QString &preset, int port)
{
    SConfig config;
    config.AlertOutboxLimit = 100;
    // Warnings and faults are both on because the tests send either kind: a low margin is a
    // warning, an unreachable modem a fault.
    config.WebhookOn = config.WebhookWarnings = config.WebhookFaults = true;
    config.WebhookPreset = preset;
    config.WebhookUrl = u"http://127.0.0.1:%1/hook"_s.arg(port);
    return config;
}

// HTTP header names do not depend on case, so the peer's spelling does not matter. Empty when the
// request has no such header.
QString header(const QJsonObject &request, const QString &name)
{
    const QJsonObject headers = request.value(u"headers"_s).toObject();
    for (auto it = headers.begin(); it != headers.end(); ++it)
        if (it.key().compare(name, Qt::CaseInsensitive) == 0)
            return it->toString();
    return {};
}

// A machine without these programs skips the tests that need a peer instead of failing them.
bool haveTools()
{
    return !python().isEmpty() && !QStandardPaths::findExecutable(u"openssl"_s).isEmpty();
}

} // namespace

class TestAlerts final : public QObject {
    Q_OBJECT

private slots:
    void quietHoursHoldNoticesAndWarnings_data()
    {
        QTest::addColumn<int>("start");
        QTest::addColumn<int>("end");
        QTest::addColumn<QString>("now");
        QTest::addColumn<int>("severity");
        QTest::addColumn<bool>("test");
        QTest::addColumn<QString>("due");
        // Severities pass through the table as int; the test casts them back to AlarmSeverity.
        const int notice = int(AlarmSeverity::None), warning = int(AlarmSeverity::Warning),
                  fault = int(AlarmSeverity::Fault);
        // Equal start and end hours mean no quiet time, so the message is due at once.
        QTest::newRow("no quiet hours") << 0 << 0 << "2027-01-02T23:30" << warning << false << "2027-01-02T23:30";
        // 22 to 7 spans midnight: held at 23:30, the message is due at 07:00 of the next day,
        // while the row for 03:30 expects 07:00 of the same day.
        QTest::newRow("over midnight, evening")
            << 22 << 7 << "2027-01-02T23:30" << warning << false << "2027-01-03T07:00";
        QTest::newRow("over midnight, night") << 22 << 7 << "2027-01-02T03:30" << notice << false << "2027-01-02T07:00";
        // The start hour belongs to the quiet time, so 22:00 sharp is held.
        QTest::newRow("over midnight, first minute")
            << 22 << 7 << "2027-01-02T22:00" << warning << false << "2027-01-03T07:00";
        // The end hour does not belong to it: at 07:00 sharp the message goes at once.
        QTest::newRow("over midnight, its end")
            << 22 << 7 << "2027-01-02T07:00" << warning << false << "2027-01-02T07:00";
        QTest::newRow("over midnight, day") << 22 << 7 << "2027-01-02T12:30" << warning << false << "2027-01-02T12:30";
        QTest::newRow("a fault goes through") << 22 << 7 << "2027-01-02T23:30" << fault << false << "2027-01-02T23:30";
        // Its severity is that of a notice, which would be held; the Test state lets it pass.
        QTest::newRow("a test goes through") << 22 << 7 << "2027-01-02T23:30" << notice << true << "2027-01-02T23:30";
        QTest::newRow("within a day") << 9 << 17 << "2027-01-02T09:00" << warning << false << "2027-01-02T17:00";
        QTest::newRow("within a day, after") << 9 << 17 << "2027-01-02T17:00" << warning << false << "2027-01-02T17:00";
    }
    void quietHoursHoldNoticesAndWarnings()
    {
        QFETCH(int, start);
        QFETCH(int, end);
        QFETCH(QString, now);
        QFETCH(int, severity);
        QFETCH(bool, test);
        QFETCH(QString, due);
        AlertMessage message;
        message.severity = AlarmSeverity(severity);
        message.state = test ? AlertMessage::State::Test : AlertMessage::State::Raised;
        const auto at = [](const QString &text) {
            QDateTime time = QDateTime::fromString(text, Qt::ISODate);
            // fromString() reads the text as local time. This keeps the clock figures but calls
            // them UTC, so the result does not depend on the machine's time zone.
            time.setTimeSpec(Qt::UTC);
            return time;
        };
        QCOMPARE(AlertDueTime(message, start, end, at(now)), at(due).toSecsSinceEpoch());
    }

    void channelsTakeTheirSeverities_data()
    {
        QTest::addColumn<bool>("on");
        QTest::addColumn<int>("severity");
        QTest::addColumn<bool>("taken");
        QTest::newRow("notice, not chosen") << true << int(AlarmSeverity::None) << false;
        QTest::newRow("warning, chosen") << true << int(AlarmSeverity::Warning) << true;
        QTest::newRow("fault, not chosen") << true << int(AlarmSeverity::Fault) << false;
        QTest::newRow("channel off") << false << int(AlarmSeverity::Warning) << false;
    }
    void channelsTakeTheirSeverities()
    {
        QFETCH(bool, on);
        QFETCH(int, severity);
        QFETCH(bool, taken);
        SConfig config;
        config.MailOn = on;
        // Warnings alone are chosen, so a notice and a fault are both expected to be left out.
        config.MailWarnings = true;
        AlertMessage message;
        message.severity = AlarmSeverity(severity);
        // The pointer is dereferenced without a check, so "mail" must be a name that
        // AlertChannelNamed() knows.
        QCOMPARE(AlertChannelTakes(*AlertChannelNamed(u"mail"_s), config, message), taken);
    }

    void clearPairsWithItsRaise()
    {
        AlertPairs pairs;
        // Raised at 1000 and cleared at 1065, the alarm was held for 65 s; the clear names the
        // channels its raise went to.
        pairs.Raised(u"low_margin"_s, 1000, {u"webhook"_s});
        const AlertPairs::Clear clear = pairs.Cleared(u"low_margin"_s, 1065);
        QCOMPARE(clear.heldSeconds, std::optional<qint64>(65));
        QCOMPARE(clear.channels, std::optional(QSet<QString>{u"webhook"_s}));
        QVERIFY(!pairs.Cleared(u"low_margin"_s, 1100).channels); // one clear per raise
    }

    // Each form of the webhook, a raise and its clear: where they went, the service's header and
    // the text in the field the service reads.
    void webhookFormsReachTheServer_data()
    {
        QTest::addColumn<QString>("preset");
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("headerName");
        QTest::addColumn<QString>("headerValue");
        QTest::addColumn<QString>("field"); // of the JSON body; empty: the body is the text
        QTest::newRow("generic JSON") << "json"
                                      << "/hook"
                                      << "Content-Type"
                                      << "application/json"
                                      << "text";
        // The text is the body itself, so the field is empty; a warning is expected as priority 3.
        QTest::newRow("ntfy") << "ntfy"
                              << "/hook"
                              << "Priority"
                              << "3"
                              << "";
        // The configured address ends in /hook, so this row also shows that /message is appended
        // to it.
        QTest::newRow("Gotify") << "gotify"
                                << "/hook/message"
                                << "X-Gotify-Key"
                                << "gotify-token"
                                << "message";
        // The path is built from the token, which is why the test configures an address without
        // /hook for this form.
        QTest::newRow("Telegram") << "telegram"
                                  << "/bot" + TelegramToken + "/sendMessage"
                                  << "Content-Type"
                                  << "application/json"
                                  << "text";
        QTest::newRow("Discord, Slack") << "chat"
                                        << "/hook"
                                        << "Content-Type"
                                        << "application/json"
                                        << "content";
    }
    void webhookFormsReachTheServer()
    {
        QFETCH(QString, preset);
        QFETCH(QString, path);
        QFETCH(QString, headerName);
        QFETCH(QString, headerValue);
        QFETCH(QString, field);
        if (!haveTools())
            QSKIP("python3 is not installed");
        // Without arguments the peer picks its own port and greets with the number. Anything that
        // is no number becomes 0 and fails the check below.
        AlertPeer peer(u"alert_http_peer.py"_s, {});
        const int port = peer.Greeting().toInt();
        QVERIFY(port > 0);
        QTemporaryDir dir;
        Rig rig(dir);
        SConfig config = webhookConfig(preset, port);
        config.WebhookToken = preset == "telegram"_L1 ? TelegramToken : u"gotify-token"_s;
        config.WebhookChat = u"-100200300"_s;
        // Also the threshold that the JSON form has to report as 6.0.
        config.Alarms.marginDb = 6;
        if (preset == "telegram"_L1)
            config.WebhookUrl = u"http://127.0.0.1:%1"_s.arg(port);
        // The configuration must be in place before Tell(), as it decides which channels take a
        // message.
        rig.dispatcher.Apply(config);
        const QString raise = u"Низкий запас помех: DS 5,0 дБ"_s;
        const std::optional<LineSample> line = sampleLine();
        // The raise is at 1000 and the clear 180 s later, hence the three minutes expected in the
        // text of the clear.
        rig.dispatcher.Tell(
            alertEvent(AlertMessage::State::Raised, AlarmRule::LowMargin, AlarmSeverity::Warning, raise, 1000), line);
        rig.dispatcher.Tell(alertEvent(AlertMessage::State::Cleared, AlarmRule::LowMargin, AlarmSeverity::Warning,
                                       u"Запас помех в норме"_s, 1000 + 3 * 60),
                            line);
        // Waits in an event loop. The checks below rely on the order of arrival: the raise first,
        // the clear second.
        QTRY_COMPARE_WITH_TIMEOUT(peer.Received().size(), 2, PeerWaitMs);
        const QList<QJsonObject> &got = peer.Received();
        // With a field name the body is parsed as JSON and that member read; a body that is no
        // JSON gives empty text and fails the comparison.
        const auto textOf = [&field](const QJsonObject &request) {
            const QString body = request.value(u"body"_s).toString();
            return field.isEmpty() ? body : QJsonDocument::fromJson(body.toUtf8()).object().value(field).toString();
        };
        // The clear must go to the same path with the same header as the raise.
        for (const QJsonObject &request : got) {
            QCOMPARE(request.value(u"path"_s).toString(), path);
            QCOMPARE(header(request, headerName), headerValue);
        }
        QVERIFY2(textOf(got[0]).contains(raise), qPrintable(textOf(got[0])));
        QVERIFY2(textOf(got[1]).contains(u"Запас помех в норме (держалась 3 мин"_s), qPrintable(textOf(got[1])));
        if (preset == "json"_L1) {
            const QJsonObject body = QJsonDocument::fromJson(got[0].value(u"body"_s).toString().toUtf8()).object();
            QCOMPARE(body.value(u"rule"_s).toString(), u"low_margin"_s);
            QCOMPARE(body.value(u"state"_s).toString(), u"raised"_s);
            QCOMPARE(body.value(u"severity"_s).toString(), u"warning"_s);
            QCOMPARE(body.value(u"value"_s).toDouble(), 5.0);
            QCOMPARE(body.value(u"threshold"_s).toDouble(), 6.0);
            // 1000 s after the epoch is 16 minutes 40 seconds past midnight, in UTC.
            QCOMPARE(body.value(u"time"_s).toString(), u"1970-01-01T00:16:40Z"_s);
            QCOMPARE(body.value(u"line"_s).toObject().value(u"ds_rate"_s).toInt(), 8000);
            QCOMPARE(body.value(u"line"_s).toObject().value(u"ds_margin"_s).toDouble(), 5.0);
        }
        // A title outside ASCII cannot go into an HTTP header as it is, so it is expected as an
        // encoded word: the UTF-8 bytes in Base64.
        if (preset == "ntfy"_L1)
            QCOMPARE(header(got[0], u"Title"_s),
                     u"=?UTF-8?B?%1?="_s.arg(QString::fromLatin1(u"Тревога"_s.toUtf8().toBase64())));
        // Deliveries that succeed at the first try leave no log line.
        QVERIFY(rig.log.isEmpty());
    }

    // The mail over STARTTLS and over TLS with the test's certificate and a login; without the
    // certificate's authority it is refused (the certificate is verified) and the log has the
    // reason, never the password.
    void mailReachesTheServer_data()
    {
        QTest::addColumn<QString>("security");
        QTest::addColumn<bool>("trusted");
        QTest::newRow("STARTTLS") << "starttls" << true;
        QTest::newRow("TLS") << "tls" << true;
        // The server and its certificate are the same as in the first row; the client is just not
        // given the certificate as its authority.
        QTest::newRow("unknown authority") << "starttls" << false;
    }
    void mailReachesTheServer()
    {
        QFETCH(QString, security);
        QFETCH(bool, trusted);
        // Python alone is not enough: importing the module in a child process shows whether it is
        // there, by the exit code.
        if (!haveTools() || QProcess::execute(python(), {u"-c"_s, u"import aiosmtpd"_s}) != 0)
            QSKIP("python3-aiosmtpd is not installed");
        QTemporaryDir dir;
        const QString cert = dir.filePath(u"cert.pem"_s), key = dir.filePath(u"key.pem"_s);
        QProcess openssl;
        openssl.setStandardOutputFile(QProcess::nullDevice());
        openssl.setStandardErrorFile(QProcess::nullDevice());
        openssl.start(u"openssl"_s, {u"req"_s, u"-x509"_s, u"-newkey"_s, u"rsa:2048"_s, u"-nodes"_s, u"-keyout"_s, key,
                                     u"-out"_s, cert, u"-days"_s, u"1"_s, u"-subj"_s, u"/CN=localhost"_s, u"-addext"_s,
                                     u"subjectAltName=IP:127.0.0.1,DNS:localhost"_s});
        QVERIFY(openssl.waitForFinished(60000));
        QCOMPARE(openssl.exitCode(), 0);
        // Chosen here and not by the peer, since both the peer and the configuration need the
        // number.
        const int port = freePort(SOCK_STREAM);
        AlertPeer peer(u"alert_smtp_peer.py"_s, {QString::number(port), cert, key, security});
        QCOMPARE(peer.Greeting(), QByteArray("ready"));
        Rig rig(dir, {60, 60});
        SConfig config;
        config.AlertOutboxLimit = 100;
        // Faults alone are enough, because the message below is one.
        config.MailOn = config.MailFaults = true;
        config.MailServer = u"127.0.0.1"_s;
        config.MailPort = port;
        config.MailSecurity = security;
        config.MailUser = u"alerts"_s;
        config.MailPassword = u"secret"_s;
        config.MailFrom = u"tarmon@example.org"_s;
        config.MailTo = u"one@example.org, two@example.org"_s;
        config.AlertCaFile = trusted ? cert : QString();
        rig.dispatcher.Apply(config);
        rig.dispatcher.Tell(alertEvent(AlertMessage::State::Raised, AlarmRule::PppDown, AlarmSeverity::Fault,
                                       u"PPP не работает 2 мин"_s, 1000),
                            sampleLine());
        // A refused certificate gives one log line that names the mail channel without the
        // password, and the server has received no mail.
        if (!trusted) {
            QTRY_COMPARE_WITH_TIMEOUT(rig.log.size(), 1, PeerWaitMs);
            QVERIFY2(rig.log[0].contains(u"почта"_s), qPrintable(rig.log[0]));
            QVERIFY(!rig.log[0].contains(u"secret"_s));
            QVERIFY(peer.Received().isEmpty());
            return;
        }
        QTRY_COMPARE_WITH_TIMEOUT(peer.Received().size(), 1, PeerWaitMs);
        const QJsonObject mail = peer.Received()[0];
        QCOMPARE(mail.value(u"from"_s).toString(), u"tarmon@example.org"_s);
        // The comma-separated MailTo must become two recipients.
        QCOMPARE(mail.value(u"to"_s).toArray().size(), 2);
        QVERIFY(mail.value(u"login"_s).toBool());
        const QString message = mail.value(u"message"_s).toString();
        // The subject's encoded words, each on a line of its own within 75 characters.
        const QString subjectLines = message.section(u"Subject: "_s, 1).section(u"\r\nMessage-ID"_s, 0, 0);
        QByteArray subject;
        // A long subject is folded: each further line begins with a space after the line break, so
        // splitting there gives one encoded word each.
        for (const QString &word : subjectLines.split(u"\r\n "_s)) {
            QVERIFY2(word.size() <= 75 && word.startsWith(u"=?UTF-8?B?"_s) && word.endsWith(u"?="_s), qPrintable(word));
            // The prefix =?UTF-8?B? has 10 characters and the suffix 2, so the Base64 starts at 10
            // and is 12 shorter than the word. The bytes are joined first and decoded as UTF-8
            // after the loop, which also holds if a character is split between words.
            subject += QByteArray::fromBase64(word.mid(10, word.size() - 12).toLatin1());
        }
        QCOMPARE(QString::fromUtf8(subject), u"Тревога: PPP не работает 2 мин"_s);
        // The body starts after the first empty line. Base64 decoding skips the line breaks inside
        // it.
        const QString body = QString::fromUtf8(QByteArray::fromBase64(message.section(u"\r\n\r\n"_s, 1).toLatin1()));
        QVERIFY2(body.contains(u"PPP не работает 2 мин"_s) && body.contains(u"ds_rate = 8000"_s), qPrintable(body));
        QVERIFY(rig.log.isEmpty());
    }

    // A raise told just before the program ends waits in the outbox through the restart and a
    // failure while the server is down, goes when the server is up, and goes once: the next message
    // follows it. A damaged row between them is dropped.
    void outboxKeepsAMessageUntilTheServerTakesIt()
    {
        if (!haveTools())
            QSKIP("python3 is not installed");
        // Nobody listens here until the peer starts below, so deliveries before that fail.
        const int port = freePort(SOCK_STREAM);
        QTemporaryDir dir;
        const SConfig config = webhookConfig(u"json"_s, port);
        const auto raise = [](const QString &text, qint64 time) {
            return alertEvent(AlertMessage::State::Raised, AlarmRule::ModemUnreachable, AlarmSeverity::Fault, text,
                              time);
        };
        {
            // The scope destroys the dispatcher right after Tell(), so the message can survive
            // only in the outbox file.
            Rig before(dir); // the program ends as soon as it told the raise
            before.dispatcher.Apply(config);
            before.dispatcher.Tell(raise(u"first"_s, 1000), std::nullopt);
        }
        {
            AlertOutbox outbox; // a row this program did not write is dropped, not sent
            QVERIFY(outbox.Open(dir.filePath(u"History.sqlite"_s)));
            // A due time of 0 makes the row due at once, and 100 is the bound on the number of
            // rows, which is not reached.
            QVERIFY(outbox.Add(u"webhook"_s, 0, "{\"state\": [\"\x01", 100));
        }
        // A new dispatcher on the same file stands for the restarted program; nothing is told to
        // it before the peer is up, so the failure it logs comes from a stored message.
        Rig after(dir);
        after.dispatcher.Apply(config);
        QTRY_COMPARE_WITH_TIMEOUT(after.log.size(), 1, PeerWaitMs); // still down
        QVERIFY2(after.log[0].contains(u"вебхук"_s), qPrintable(after.log[0]));
        // The peer gets the port that the stored message is already aimed at.
        AlertPeer peer(u"alert_http_peer.py"_s, {QString::number(port)});
        QCOMPARE(peer.Greeting().toInt(), port);
        QTRY_COMPARE_WITH_TIMEOUT(peer.Received().size(), 1, PeerWaitMs);
        after.dispatcher.Tell(raise(u"second"_s, 2000), std::nullopt);
        // Exactly two requests: the first message was not repeated and the damaged row was not
        // sent.
        QTRY_COMPARE_WITH_TIMEOUT(peer.Received().size(), 2, PeerWaitMs);
        const auto textOf = [](const QJsonObject &request) {
            return QJsonDocument::fromJson(request.value(u"body"_s).toString().toUtf8()).object().value(u"text"_s);
        };
        QCOMPARE(textOf(peer.Received()[0]).toString(), u"first"_s);
        QCOMPARE(textOf(peer.Received()[1]).toString(), u"second"_s);
        // Two lines in all: one when delivery failed and one when it works again.
        QTRY_COMPARE_WITH_TIMEOUT(after.log.size(), 2, PeerWaitMs); // delivers again
    }

    // Full: the oldest go, as many as are over the bound.
    void outboxDropsTheOldestWhenFull()
    {
        QTemporaryDir dir;
        AlertOutbox outbox;
        QVERIFY2(outbox.Open(dir.filePath(u"History.sqlite"_s)), qPrintable(outbox.Error()));
        // Ten rows, due at 0 to 9, just fill the bound of 10, so each Add() reports 0 rows
        // dropped.
        for (int i = 0; i < 10; ++i)
            QCOMPARE(outbox.Add(u"webhook"_s, i, QByteArray::number(i), 10), std::optional(0));
        // The eleventh row pushes out one, the row "0".
        QCOMPARE(outbox.Add(u"webhook"_s, 10, "10", 10), std::optional(1));
        QCOMPARE(outbox.Count(), 10);
        // At time 100 all rows are due and the oldest left is "1".
        QCOMPARE(outbox.Next(100, {})->message, QByteArray("1"));
        // The set names channels to pass over; with webhook in it no row is left.
        QVERIFY(!outbox.Next(100, {u"webhook"_s}));
        // NextDue() gives the earliest due time still stored, which is 1 once row "0" is gone.
        QCOMPARE(outbox.NextDue({}), std::optional<qint64>(1));
    }

    void secretsAreLeftOutOfReasons()
    {
        // The address is replaced as a whole, so the token within its path goes with it.
        QCOMPARE(WithoutSecrets(u"Failed https://api.telegram.org/bot1:abc/sendMessage pw"_s,
                                {"https://api.telegram.org/bot1:abc/sendMessage", "pw", ""}),
                 u"Failed *** ***"_s);
    }
};

QTEST_GUILESS_MAIN(TestAlerts)
#include "test_alerts.moc"
