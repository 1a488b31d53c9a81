// The web page's server in this process: the JSON API over a fixture history, the login rules,
// and reads from the server's threads while the monitor's figures change.
#include "history/HistoryDatabase.h"
#include "monitor/MetricsFeed.h"
#include "monitor/WebFeed.h"
#include "settings/Settings.h"
#include "support/FreePort.h"
#include "support/HttpAsk.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QtTest>
#include <thread>

namespace {

// 2026-12-01T00:00:00Z: an hour of samples each minute, an hour without, then another hour after
// a resync.
constexpr qint64 T0 = 1796083200;

// Builds the history the API rows read: two runs of 60 samples with an empty hour between them,
// one resync and three events. A failed check returns from this function only, so the test is
// marked failed while the caller goes on.
void writeFixture(const QString &path)
{
    HistoryDatabase db;
    QCOMPARE(db.OpenForWriting(path, false), HistoryDatabase::Opened::Ok);
    // The rows go in between Begin and Commit, as one batch.
    QVERIFY(db.Begin());
    for (int minute = 0; minute < 180; ++minute) {
        // Minutes 60 to 119 get no row at all, not a row of zeros. This is the hour that must come
        // back as null.
        if (minute >= 60 && minute < 120)
            continue;
        LineSample sample;
        // Whole seconds, one sample a minute. The last one, minute 179, is at 02:59:00, still
        // inside the range the API rows ask for.
        sample.time = T0 + minute * 60;
        sample.showtime = true;
        sample.dsRateKbps = minute < 60 ? 8000 : 6000;
        sample.usRateKbps = 800;
        // Tenths of a dB: 100 is read back as 10 and 95 as 9.5.
        sample.dsMarginTenths = minute < 60 ? 100 : 95;
        sample.counters[LineSample::DsCrcInterleaved] = minute;
        // The flag is set on the first sample of each run, minutes 0 and 120.
        QVERIFY(db.InsertSample(sample, minute == 0 || minute == 120));
    }
    ResyncEvent resync;
    // 02:01:00, one minute into the second run. The history row and two of the event rows look for
    // this time.
    resync.time = T0 + 121 * 60;
    QVERIFY(db.InsertResync(resync));
    QVERIFY(db.InsertEvent({T0, EventKind::ProgramStarted, QStringLiteral("started")}));
    // The markup is deliberate: the API must hand the text over unchanged inside its JSON string.
    QVERIFY(db.InsertEvent({T0 + 121 * 60, EventKind::Resync, QStringLiteral("<b>resync</b>")}));
    QVERIFY(db.InsertEvent({T0 + 122 * 60, EventKind::PppDown, QStringLiteral("ppp down")}));
    QVERIFY(db.Commit());
}

// Whether actual holds everything expected holds: objects by key (more keys allowed), arrays
// element by element (the same length).
bool holds(const QJsonValue &actual, const QJsonValue &expected)
{
    if (expected.isObject()) {
        const QJsonObject want = expected.toObject(), have = actual.toObject();
        // toObject() turns a value of another type into an empty object, so without this check an
        // expected {} would match a number or a string.
        if (!actual.isObject())
            return false;
        // The key must be present even where null is expected: an answer without quota_bytes does
        // not pass for "quota_bytes":null.
        for (auto it = want.begin(); it != want.end(); ++it)
            if (!have.contains(it.key()) || !holds(have.value(it.key()), it.value()))
                return false;
        return true;
    }
    if (expected.isArray()) {
        const QJsonArray want = expected.toArray(), have = actual.toArray();
        // Equal sizes are needed before at(i) is used below. They also make an extra element a
        // failure, which is how the event rows prove that other events were left out.
        if (!actual.isArray() || want.size() != have.size())
            return false;
        for (qsizetype i = 0; i < want.size(); ++i)
            if (!holds(have.at(i), want.at(i)))
                return false;
        return true;
    }
    // Strings, numbers, booleans and null must be equal in type and value.
    return actual == expected;
}

// The value of an Authorization header for HTTP Basic: user and password joined by one colon, then
// base64.
QByteArray basic(const char *userColonPassword)
{
    return "Basic " + QByteArray(userColonPassword).toBase64();
}

} // namespace

// All tests share one WebFeed, and apply() sets it up anew. Qt Test runs the slots in the order of
// declaration, so api() and metricsBesideThePage() use the listener of initTestCase() on m_port;
// the later tests that serve something take a port of their own. A test that needs m_port belongs
// before the first of those.
class TestWeb : public QObject {
    Q_OBJECT
    QTemporaryDir m_home;
    // Declared before m_web, which is given a reference to it in apply(): members are destroyed in
    // reverse order, so the figures outlive the server.
    MetricsFeed m_metrics;
    // Also declared before m_web, because the callback below appends to it.
    QStringList m_logged;
    WebFeed m_web{this, [this](const QString &line) { m_logged << line; }};
    int m_port = 0;

    // Serves config's [Web] and [Metrics] Listen; the problems it reports.
    QStringList apply(const std::function<void(SConfig &)> &change)
    {
        // The change is made to a copy. The global Config stays as loaded, so a login or address
        // set by one test does not carry over to the next.
        SConfig config = Config;
        change(config);
        QStringList errors;
        m_web.Apply(config, m_metrics, &errors);
        return errors;
    }

    // Sets the figures that the status and usage rows expect. The thread test calls it again and
    // again while requests are being answered.
    void feedStatus()
    {
        SampleRow row;
        // 03:00:00, one minute after the last sample of the fixture.
        row.sample.time = T0 + 3 * 3600;
        row.sample.dsRateKbps = 8128;
        row.sample.usRateKbps = 1020;
        // 61 tenths, which the status row expects as 6.1 dB.
        row.sample.dsMarginTenths = 61;
        row.sample.showtime = true;
        m_web.Link(true, true, QStringLiteral("203.0.113.7"));
        m_web.Sample(row);
        // This one warning is what the status row expects as health "warning", and T0 as the
        // alarm's "since" in ISO form.
        m_web.Alarms({{AlarmRule::LowMargin, AlarmSeverity::Warning, QStringLiteral("margin low"), T0}});
        // 1000 bytes used and 0 for the quota: the usage row expects null for the quota, not 0.
        m_web.Usage(QuotaUse{1000, 0, QStringLiteral("2026-12-01"), QStringLiteral("1000 B"), {}});
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_home.isValid());
        // The path is set before LoadConfig(), so that the settings belong to the temporary home
        // and not to the user who runs the tests. The fixture is written before the server starts.
        SetConfigPath(m_home.filePath(QStringLiteral("tarmon.INI")));
        LoadConfig();
        writeFixture(HistoryDatabasePath());
        m_port = freePort(SOCK_STREAM);
        const QString address = QStringLiteral("127.0.0.1:%1").arg(m_port);
        // Both Listen values are the same, so one listener has to serve the page and the metrics.
        // An empty list means that nothing was reported.
        QCOMPARE(apply([&](SConfig &c) { c.WebListen = c.MetricsListen = address; }), QStringList());
        feedStatus();
    }

    // Each request and the JSON it must hold; every reply has the security headers.
    void api_data()
    {
        QTest::addColumn<QByteArray>("method");
        QTest::addColumn<QByteArray>("path");
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("json"); // what the body holds; empty: not JSON

        // One second short of three hours: with points=3 the points fall on 00:00, 01:00 and
        // 02:00.
        const QByteArray range = "since=2026-12-01T00:00:00Z&until=2026-12-01T02:59:59Z";
        QTest::newRow("status") << QByteArray("GET") << QByteArray("/api/v1/status") << 200
                                << QByteArray(R"({"reachable":true,"health":"warning","ppp_up":true,
                                    "wan_address":"203.0.113.7","line":{"ds_rate_kbps":8128,"ds_margin_db":6.1},
                                    "alarms":[{"rule":"low_margin","severity":"warning","text":"margin low",
                                    "since":"2026-12-01T00:00:00Z"}]})");
        // One point for each hour: 8000 and 10 dB, null for the hour without samples, then 6000
        // and 9.5 dB. The gap must not be filled from its neighbours.
        QTest::newRow("a range with a gap")
            << QByteArray("GET") << "/api/v1/history?" + range + "&points=3&columns=ds_rate_kbps,ds_margin_db" << 200
            << QByteArray(R"({"columns":{"ds_rate_kbps":[8000,null,6000],
                                                "ds_margin_db":[10,null,9.5]},"resyncs":["2026-12-01T02:01:00Z"],
                                                "time":["2026-12-01T00:00:00Z","2026-12-01T01:00:00Z",
                                                "2026-12-01T02:00:00Z"]})");
        // Every sample has an upstream rate of 800, so the single point is 800 however many
        // samples it takes in.
        QTest::newRow("a date alone") << QByteArray("GET")
                                      << QByteArray("/api/v1/history?since=2026-11-30&until=2026-12-01&points=1&"
                                                    "columns=us_rate_kbps")
                                      << 200 << QByteArray(R"({"columns":{"us_rate_kbps":[800]}})");
        // Newest first: ppp_down at 02:02 stands before the resync at 02:01. The program start
        // lies in the range too, but its kind was not asked for.
        QTest::newRow("events of a kind")
            << QByteArray("GET") << "/api/v1/events?" + range + "&kinds=resync,ppp_down" << 200
            << QByteArray(R"({"events":[{"kind":"ppp_down","time":"2026-12-01T02:02:00Z"},
                                              {"kind":"resync","text":"<b>resync</b>"}]})");
        // No since is given, so the default start applies. The end at 02:01:30 shuts out ppp_down
        // at 02:02 and keeps the resync of 02:01.
        QTest::newRow("events a week before until")
            << QByteArray("GET") << QByteArray("/api/v1/events?until=2026-12-01T02:01:30Z") << 200
            << QByteArray(R"({"events":[{"kind":"resync"},{"kind":"program_started","text":"started"}]})");
        QTest::newRow("usage") << QByteArray("GET") << QByteArray("/api/v1/usage") << 200
                               << QByteArray(R"({"used_bytes":1000,"quota_bytes":null,"period":"2026-12-01"})");
        // The fixture stores no tones, so the path is known but has nothing to give: a 404 with
        // its own text, unlike that of an unknown path.
        QTest::newRow("no tone reading") << QByteArray("GET") << QByteArray("/api/v1/tones") << 404
                                         << QByteArray(R"({"error":"no per-tone reading is stored"})");
        const char *badTime = R"({"error":"since: not a UTC ISO 8601 time"})";
        QTest::newRow("time without a zone")
            << QByteArray("GET") << QByteArray("/api/v1/history?since=2026-12-01T00:00:00") << 400
            << QByteArray(badTime);
        QTest::newRow("not a time") << QByteArray("GET") << QByteArray("/api/v1/events?since=yesterday") << 400
                                    << QByteArray(badTime);
        // The form is right and the zone is there; only the five-digit year is refused.
        QTest::newRow("a year beyond 9999")
            << QByteArray("GET") << QByteArray("/api/v1/history?since=99999-01-01T00:00:00Z") << 400
            << QByteArray(badTime);
        QTest::newRow("since after until")
            << QByteArray("GET") << QByteArray("/api/v1/history?since=2026-12-02&until=2026-12-01") << 400
            << QByteArray(R"({"error":"since is after until"})");
        // 2526 days, far over the limit of 400.
        QTest::newRow("a range too long")
            << QByteArray("GET") << QByteArray("/api/v1/history?since=2020-01-01&until=2026-12-01") << 400
            << QByteArray(R"({"error":"the range is longer than 400 days"})");
        // One unknown name refuses the whole list, although ds_rate_kbps before it is a good
        // column.
        QTest::newRow("unknown column") << QByteArray("GET")
                                        << QByteArray("/api/v1/history?columns=ds_rate_kbps,x;drop") << 400
                                        << QByteArray(R"({"error":"columns: an unknown or repeated column"})");
        // 0 is the value just below the allowed range.
        QTest::newRow("no points") << QByteArray("GET") << QByteArray("/api/v1/history?points=0") << 400
                                   << QByteArray(R"({"error":"points: a whole number from 1 to 2000"})");
        const char *badParameter = R"({"error":"an unknown, repeated or too long parameter"})";
        QTest::newRow("unknown parameter")
            << QByteArray("GET") << QByteArray("/api/v1/status?x=1") << 400 << QByteArray(badParameter);
        // Both dates would do alone. A repeated name is refused rather than one of the two being
        // picked.
        QTest::newRow("repeated parameter")
            << QByteArray("GET") << QByteArray("/api/v1/tones?at=2026-12-01&at=2026-12-02") << 400
            << QByteArray(badParameter);
        // The error is the one for parameters, not "an unknown event kind", so the length must be
        // checked before the kinds are read.
        QTest::newRow("a long query") << QByteArray("GET") << "/api/v1/events?kinds=" + QByteArray(3000, 'a') << 400
                                      << QByteArray(badParameter);
        QTest::newRow("unknown kind") << QByteArray("GET") << QByteArray("/api/v1/events?kinds=resync,reboot") << 400
                                      << QByteArray(R"({"error":"kinds: an unknown event kind"})");
        const char *notFound = R"({"error":"no such path"})";
        QTest::newRow("unknown path") << QByteArray("GET") << QByteArray("/api/v2/status") << 404
                                      << QByteArray(notFound);
        // This row and the next three name things that may well exist outside the page's own
        // paths. They must get the same answer as a path that means nothing.
        QTest::newRow("a file of the disk")
            << QByteArray("GET") << QByteArray("/etc/passwd") << 404 << QByteArray(notFound);
        QTest::newRow("out of the root") << QByteArray("GET") << QByteArray("/../../etc/passwd") << 404
                                         << QByteArray(notFound);
        // %2e is an escaped dot, so the path must also be refused once it is decoded.
        QTest::newRow("escaped dots") << QByteArray("GET") << QByteArray("/%2e%2e/%2e%2e/etc/passwd") << 404
                                      << QByteArray(notFound);
        // ":/web/app.js" has the form of a Qt resource name; putting a slash before it must not
        // open the resource.
        QTest::newRow("a resource by its own name")
            << QByteArray("GET") << QByteArray("/:/web/app.js") << 404 << QByteArray(notFound);
        const char *onlyRead = R"({"error":"only GET and HEAD"})";
        QTest::newRow("POST") << QByteArray("POST") << QByteArray("/api/v1/status") << 405 << QByteArray(onlyRead);
        QTest::newRow("DELETE") << QByteArray("DELETE") << QByteArray("/") << 405 << QByteArray(onlyRead);
        // The empty JSON ends api() after the checks of status, headers and the empty body.
        QTest::newRow("HEAD") << QByteArray("HEAD") << QByteArray("/api/v1/status") << 200 << QByteArray();
        QTest::newRow("the page") << QByteArray("GET") << QByteArray("/") << 200 << QByteArray();
        // The settings are fresh and name no language, and the texts come out in Russian.
        QTest::newRow("the texts") << QByteArray("GET") << QByteArray("/texts.json") << 200
                                   << QByteArray(R"({"DsRate":"Скорость приёма","Language":"ru"})");
    }
    void api()
    {
        QFETCH(QByteArray, method);
        QFETCH(QByteArray, path);
        QFETCH(int, status);
        QFETCH(QByteArray, json);
        const HttpAnswer answer = httpAsk(m_port, method, path);
        QCOMPARE(answer.status, status);
        // The leading line break makes sure that the name starts a header line. The semicolon
        // after 'self' makes sure that no other script source follows it.
        QVERIFY2(answer.headers.contains("\r\nContent-Security-Policy: default-src 'none'; script-src 'self';"),
                 answer.headers.constData());
        QVERIFY(answer.headers.contains("\r\nX-Content-Type-Options: nosniff"));
        if (method == "HEAD")
            QVERIFY(answer.body.isEmpty());
        if (json.isEmpty())
            return;
        QJsonParseError error;
        const QJsonDocument expected = QJsonDocument::fromJson(json, &error);
        // A typing error in the table would give an empty expected object, which holds() finds in
        // any object. Checking the parse first keeps such a row from passing unnoticed.
        QVERIFY2(error.error == QJsonParseError::NoError, qPrintable(error.errorString()));
        const QJsonDocument actual = QJsonDocument::fromJson(answer.body);
        // A body that is not JSON gives an empty object here, and the expected keys are then
        // missing.
        QVERIFY2(holds(actual.object(), expected.object()), answer.body.constData());
    }

    // The same listener serves the metrics, without a login on loopback.
    void metricsBesideThePage()
    {
        const HttpAnswer answer = httpAsk(m_port, "GET", "/metrics");
        QCOMPARE(answer.status, 200);
        // The brace ties the match to a sample with labels, not to a mention of the name alone.
        QVERIFY(answer.body.contains("tarmon_build_info{"));
    }

    // On any address but loopback a login is asked; /metrics only when MetricsNeedLogin says so.
    void login_data()
    {
        QTest::addColumn<bool>("metricsNeedLogin");
        QTest::addColumn<QByteArray>("path");
        QTest::addColumn<QByteArray>("authorization");
        QTest::addColumn<int>("status");
        QTest::newRow("page without a login") << false << QByteArray("/") << QByteArray() << 401;
        QTest::newRow("page with the login") << false << QByteArray("/") << basic("anna:s3cret") << 200;
        QTest::newRow("API with the login") << false << QByteArray("/api/v1/status") << basic("anna:s3cret") << 200;
        // The password here and the user in the next row are each one letter short, so a
        // comparison of beginnings would let them in.
        QTest::newRow("wrong password") << false << QByteArray("/api/v1/status") << basic("anna:s3cre") << 401;
        QTest::newRow("wrong user") << false << QByteArray("/texts.json") << basic("ann:s3cret") << 401;
        QTest::newRow("not base64") << false << QByteArray("/") << QByteArray("Basic !!!") << 401;
        QTest::newRow("another scheme") << false << QByteArray("/") << QByteArray("Bearer abc") << 401;
        // The page on this same listener asks for a login while the metrics stay open. The next
        // two rows turn the setting on.
        QTest::newRow("metrics as before") << false << QByteArray("/metrics") << QByteArray() << 200;
        QTest::newRow("metrics need the login") << true << QByteArray("/metrics") << QByteArray() << 401;
        QTest::newRow("metrics with the login") << true << QByteArray("/metrics") << basic("anna:s3cret") << 200;
    }
    void login()
    {
        QFETCH(bool, metricsNeedLogin);
        QFETCH(QByteArray, path);
        QFETCH(QByteArray, authorization);
        QFETCH(int, status);
        // Each row takes a new port and applies the settings again, so its answer comes from a
        // listener with its own login rule.
        const int port = freePort(SOCK_STREAM);
        // The request still comes from this machine. The rule goes by the address listened on, not
        // by who asks.
        const QString everywhere = QStringLiteral("0.0.0.0:%1").arg(port);
        QCOMPARE(apply([&](SConfig &c) {
                     c.WebListen = c.MetricsListen = everywhere;
                     c.WebUser = QStringLiteral("anna");
                     c.WebPassword = QStringLiteral("s3cret");
                     c.WebMetricsNeedLogin = metricsNeedLogin;
                 }),
                 QStringList());
        const HttpAnswer answer = httpAsk(port, "GET", path, authorization);
        QCOMPARE(answer.status, status);
        // Without this header a browser would show the error instead of asking for the user and
        // password.
        if (status == 401)
            QVERIFY(answer.headers.contains("\r\nWWW-Authenticate: Basic realm=\"tarmon\""));
    }

    // Wrong logins from one address reach the event log once an hour; the password never does.
    void wrongLoginsAreLoggedOnce()
    {
        const int port = freePort(SOCK_STREAM);
        QCOMPARE(apply([&](SConfig &c) {
                     c.WebListen = QStringLiteral("0.0.0.0:%1").arg(port);
                     // No metrics address, so the page's listener is the only one in this test.
                     c.MetricsListen.clear();
                     c.WebUser = QStringLiteral("anna");
                     c.WebPassword = QStringLiteral("s3cret");
                 }),
                 QStringList());
        // Log lines can still be waiting in the event loop. They are delivered before the list is
        // cleared, or they would be counted below.
        QCoreApplication::processEvents(); // what the rows above logged
        m_logged.clear();
        for (int i = 0; i < 3; ++i)
            QCOMPARE(httpAsk(port, "GET", "/", basic("anna:guess")).status, 401);
        // The line arrives through the event loop, which this macro keeps running while it waits.
        // The rows of login() sent wrong logins from the same address, so the hourly limit must
        // also start afresh with the new listener.
        QTRY_COMPARE(m_logged.size(), 1);
        QVERIFY(m_logged[0].contains(QStringLiteral("127.0.0.1")));
        QVERIFY(!m_logged[0].contains(QStringLiteral("guess")));
    }

    // Without a user and password an address of the network is not served at all.
    void networkAddressWithoutLoginIsRefused()
    {
        const int port = freePort(SOCK_STREAM);
        const QStringList errors = apply([&](SConfig &c) {
            c.WebListen = QStringLiteral("0.0.0.0:%1").arg(port);
            c.MetricsListen.clear();
            // The missing user is enough for the refusal, whatever the password is.
            c.WebUser.clear();
        });
        QCOMPARE(errors.size(), 1);
        QVERIFY(errors[0].contains(QStringLiteral("0.0.0.0:%1").arg(port)));
        // Status 0 stands for no HTTP answer at all, as opposed to a 401.
        QCOMPARE(httpAsk(port, "GET", "/").status, 0);
        // The listener of the test before must be gone as well: a refused address does not leave
        // the old one running.
        QCOMPARE(m_web.Port(), 0);
    }

    // Which Listen values are this machine's loopback (no login) and which name one listener.
    void listenAddresses_data()
    {
        QTest::addColumn<QString>("listen");
        QTest::addColumn<bool>("loopback");
        QTest::addColumn<bool>("sameAsLocalhost"); // as localhost:9788
        QTest::newRow("IPv4 loopback") << QStringLiteral("127.0.0.1:9788") << true << true;
        // The space in front and the capitals do not count, and the name equals 127.0.0.1.
        QTest::newRow("localhost") << QStringLiteral(" LocalHost:9788") << true << true;
        QTest::newRow("all of 127/8") << QStringLiteral("127.8.9.1:9788") << true << false;
        QTest::newRow("IPv6 loopback") << QStringLiteral("[::1]:9788") << true << false;
        QTest::newRow("another port") << QStringLiteral("127.0.0.1:9789") << true << false;
        QTest::newRow("every interface") << QStringLiteral("0.0.0.0:9788") << false << false;
        QTest::newRow("every IPv6 interface") << QStringLiteral("[::]:9788") << false << false;
        QTest::newRow("a LAN address") << QStringLiteral("192.168.1.2:9788") << false << false;
        // A host name that only begins like loopback. Comparing the beginning of the text would
        // serve it without a login.
        QTest::newRow("looks like loopback") << QStringLiteral("127.0.0.1.example.org:9788") << false << false;
        // Without a port there is nothing to listen on, so it is neither loopback nor the same
        // listener.
        QTest::newRow("no port") << QStringLiteral("127.0.0.1") << false << false;
    }
    void listenAddresses()
    {
        QFETCH(QString, listen);
        QFETCH(bool, loopback);
        QFETCH(bool, sameAsLocalhost);
        QCOMPARE(IsLoopbackListen(listen), loopback);
        QCOMPARE(SameListen(listen, QStringLiteral("localhost:9788")), sameAsLocalhost);
    }

    // The server's threads read while the figures change: each answer whole.
    void readsWhileTheFiguresChange()
    {
        const int port = freePort(SOCK_STREAM);
        QCOMPARE(apply([&](SConfig &c) {
                     c.WebListen = QStringLiteral("127.0.0.1:%1").arg(port);
                     c.MetricsListen.clear();
                 }),
                 QStringList());
        // Four threads count here. They only count, and the check itself is made in the test's own
        // thread after they end.
        std::atomic<int> whole{0};
        std::vector<std::thread> readers;
        // Readers 1 and 3 ask for the status, 0 and 2 for the history. r is captured by value,
        // since the loop changes it while the threads run.
        for (int r = 0; r < 4; ++r)
            readers.emplace_back([&, r] {
                for (int i = 0; i < 10; ++i) {
                    const HttpAnswer answer =
                        httpAsk(port, "GET", r % 2 ? "/api/v1/status" : "/api/v1/history?since=2026-12-01&points=50");
                    if (answer.status == 200 && QJsonDocument::fromJson(answer.body).isObject())
                        ++whole;
                }
            });
        // The event loop does not run here or during the joins below, so the server has to answer
        // from its own threads. An answer that waited for this thread's loop would leave join()
        // waiting too.
        for (int i = 0; i < 200; ++i) {
            m_web.Link(i % 2 == 0, true, QStringLiteral("203.0.113.%1").arg(i % 250));
            feedStatus();
        }
        for (std::thread &reader : readers)
            reader.join();
        // 4 readers with 10 requests each: no answer may be missing, refused or cut short.
        QCOMPARE(whole.load(), 40);
    }

    // Ends the serving while the members it uses still exist.
    void cleanupTestCase() { m_web.Stop(); }
};

// No windows are made, so the test needs no display.
QTEST_GUILESS_MAIN(TestWeb)
#include "test_web.moc"
