// The Prometheus endpoint: scrapes over HTTP on 127.0.0.1, promtool's check of a scrape, the
// listen errors, and scrapes while the values change (also run under ThreadSanitizer).
#include "metrics/MetricsExporter.h"

#include <QElapsedTimer>
#include <QMap>
#include <QProcess>
#include <QStandardPaths>
#include <QTcpServer>
#include <QtTest>

#include <algorithm>
#include <arpa/inet.h>
#include <atomic>
#include <cstring>
#include <netinet/in.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

#if defined(__SANITIZE_THREAD__)
// The promtool check starts a process (fork and exec) while the server's threads run.
extern "C" const char *__tsan_default_options()
{
    // ThreadSanitizer's runtime asks this function for its options at start. By default it ends a
    // process that starts threads after a fork from a multithreaded one; 0 lets it go on.
    return "die_after_fork=0";
}
#endif

namespace {

// The status stays 0 when connecting or sending fails, or when no complete HTTP header arrives, so
// callers can compare it directly without a separate error flag.
struct Reply {
    int status = 0; // 0: no answer
    QByteArray body;
};

// One GET over a socket of its own (HTTP/1.0: the server closes after the answer). Plain POSIX
// calls, so that it also runs on a thread that Qt does not know.
Reply httpGet(int port, const char *path = "/metrics", int timeoutMs = 5000)
{
    Reply reply;
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    if (fd < 0)
        return reply;
    // Split into seconds and microseconds: 300 ms gives {0, 300000}, 5000 ms gives {5, 0}. The
    // limit holds for each recv, not for the whole answer.
    timeval timeout{timeoutMs / 1000, timeoutMs % 1000 * 1000};
    ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(quint16(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    QByteArray raw;
    if (::connect(fd, reinterpret_cast<const sockaddr *>(&address), sizeof address) == 0) {
        const QByteArray request = QByteArray("GET ") + path + " HTTP/1.0\r\nHost: 127.0.0.1\r\n\r\n";
        // MSG_NOSIGNAL turns a connection the server has already closed into a failed send;
        // without it SIGPIPE would end the whole test program.
        if (::send(fd, request.constData(), size_t(request.size()), MSG_NOSIGNAL) == request.size()) {
            char buffer[16384];
            // Ends at 0, when the server has closed, and at -1, on an error or the timeout. What
            // came until then is kept and judged below.
            for (ssize_t n; (n = ::recv(fd, buffer, sizeof buffer, 0)) > 0;)
                raw.append(buffer, n);
        }
    }
    ::close(fd);
    const qsizetype headerEnd = raw.indexOf("\r\n\r\n");
    if (!raw.startsWith("HTTP/1.") || headerEnd < 0)
        return reply;
    // In "HTTP/1.1 200 OK" the code is the three characters from index 9, since "HTTP/1.1 " is
    // nine long.
    reply.status = raw.mid(9, 3).toInt();
    reply.body = raw.mid(headerEnd + 4);
    return reply;
}

// The samples of an exposition: "name{labels}" as written -> value.
QMap<QString, double> samples(const QByteArray &text)
{
    // A QMap keeps its keys sorted, which gives seriesStartingWith a fixed order whatever the
    // order in the scrape. A series written twice would leave one entry, with the later value.
    QMap<QString, double> result;
    for (const QByteArray &line : text.split('\n')) {
        if (line.isEmpty() || line.startsWith('#'))
            continue;
        // The value follows the last space, so a space inside a label value does not split the
        // name.
        const qsizetype space = line.lastIndexOf(' ');
        result.insert(QString::fromUtf8(line.left(space)), line.mid(space + 1).toDouble());
    }
    return result;
}

QStringList seriesStartingWith(const QMap<QString, double> &all, const QString &prefix)
{
    // The names come out sorted, so tests can compare the list with a literal one, as
    // alarmsPppDynDnsBuild does with low_margin before ppp_down.
    QStringList names;
    for (auto it = all.cbegin(); it != all.cend(); ++it)
        if (it.key().startsWith(prefix))
            names << it.key();
    return names;
}

// Every figure of the line, for the checks that want everything on.
LineMetrics fullLine()
{
    LineMetrics line;
    line.rateKbps = {8128, 800};
    line.marginTenths = {65, 120};
    line.attenuationTenths = {315, 172};
    line.uptimeSeconds = 86400;
    quint64 n = 1;
    for (auto &kind : line.errorTotals)
        for (auto &direction : kind)
            for (auto &path : direction)
                path = n++;
    line.resyncTotal = 3;
    line.up = true;
    line.attainableKbps = {9000, 1000};
    line.erroredSecondsTotal = 40;
    line.severelyErroredSecondsTotal = 2;
    line.sampleTime = 1798761600;
    line.lastResyncTime = 1798758000;
    line.transmitPowerDbm = {18, 12};
    line.info = LineMetrics::Info{"ADSL2+", "A", "interleaved", "ALCB", "7.04.03.00"};
    return line;
}

void everythingOn(MetricsExporter &exporter)
{
    // Reachability goes first, as in the other tests here: the figures of the line are served only
    // while the modem is reachable.
    exporter.SetModemReachable(true);
    exporter.SetLine(fullLine());
    exporter.SetPppUp(true);
    exporter.SetWanAddress(QStringLiteral("203.0.113.7"));
    exporter.SetAlarmRules({QStringLiteral("low_margin"), QStringLiteral("resyncs"), QStringLiteral("errors"),
                            QStringLiteral("ppp_down"), QStringLiteral("modem_unreachable"),
                            QStringLiteral("dyndns_refused")});
    // One rule of the six is active; absentWhileUnreachable looks for it after the modem has gone.
    exporter.SetAlarmActive(QStringLiteral("errors"), true);
    exporter.AddSnmpInterfaceBytes(123456789, 9876543);
    exporter.SetDynDnsLastUpdate(QDateTime::fromSecsSinceEpoch(1700000000, Qt::UTC));
}

} // namespace

class TestMetrics : public QObject {
    Q_OBJECT

private:
    // A running exporter on a free port of 127.0.0.1.
    static void listen(MetricsExporter &exporter)
    {
        // Port 0 lets the system pick a free port, so tests don't collide with each other or with
        // a running server; the real number is known only from Port() afterwards. A failed check
        // returns from this helper only, and the calling test goes on.
        QString error;
        QVERIFY2(exporter.Listen(QStringLiteral("127.0.0.1:0"), &error), qPrintable(error));
        QVERIFY(exporter.Port() > 0);
    }
    static QMap<QString, double> scrape(const MetricsExporter &exporter)
    {
        const Reply reply = httpGet(exporter.Port());
        // QCOMPARE returns without a value when it fails, which a function returning a map can't
        // do; the lambda gives it a void function to leave. The failure is still recorded, and
        // scrape goes on with whatever body there is.
        [&] { QCOMPARE(reply.status, 200); }();
        return samples(reply.body);
    }

private slots:
    void lineFigures_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<int>("input");
        QTest::addColumn<QString>("series");
        QTest::addColumn<double>("value");
        // The field is a path such as "crc/down/interleaved" that lineFigures takes apart: figure,
        // then direction, then path, with the parts that don't apply left out.
        const auto row = [](const char *name, const char *field, int input, const char *series, double value) {
            QTest::newRow(name) << QString::fromLatin1(field) << input << QString::fromLatin1(series) << value;
        };
        // Kilobits to bytes a second is x 1000 / 8, so x 125: 8128 gives 1016000.
        row("DS rate x 125", "rate/down", 8128, "tarmon_dsl_rate_bytes_per_second{direction=\"down\"}", 1016000);
        row("US rate x 125", "rate/up", 800, "tarmon_dsl_rate_bytes_per_second{direction=\"up\"}", 100000);
        row("DS margin tenths", "margin/down", 65, "tarmon_dsl_margin_db{direction=\"down\"}", 6.5);
        // A margin below zero is a valid figure and must keep its sign: -15 tenths are -1.5 dB.
        row("US margin negative", "margin/up", -15, "tarmon_dsl_margin_db{direction=\"up\"}", -1.5);
        row("DS attenuation", "attenuation/down", 315, "tarmon_dsl_attenuation_db{direction=\"down\"}", 31.5);
        row("US attenuation whole", "attenuation/up", 170, "tarmon_dsl_attenuation_db{direction=\"up\"}", 17);
        row("uptime", "uptime", 3600, "tarmon_dsl_line_uptime_seconds", 3600);
        row("resyncs", "resyncs", 4, "tarmon_dsl_resyncs_total", 4);
        row("CRC DS interleaved", "crc/down/interleaved", 17,
            "tarmon_dsl_crc_errors_total{direction=\"down\",path=\"interleaved\"}", 17);
        row("CRC US fast", "crc/up/fast", 2, "tarmon_dsl_crc_errors_total{direction=\"up\",path=\"fast\"}", 2);
        row("FEC DS fast", "fec/down/fast", 90000, "tarmon_dsl_fec_errors_total{direction=\"down\",path=\"fast\"}",
            90000);
        // A total of 0 is a known figure and is served as 0; only a figure never set has no
        // series.
        row("HEC US interleaved", "hec/up/interleaved", 0,
            "tarmon_dsl_hec_errors_total{direction=\"up\",path=\"interleaved\"}", 0);
    }
    // One figure in, exactly its series out, named, labelled and scaled as promised.
    void lineFigures()
    {
        QFETCH(QString, field);
        QFETCH(int, input);
        QFETCH(QString, series);
        QFETCH(double, value);

        // A fresh LineMetrics has no figure set. Just one is filled in below, so any other
        // tarmon_dsl_ series in the scrape is a mistake.
        LineMetrics line;
        const QStringList parts = field.split(QLatin1Char('/'));
        const auto direction = [&] {
            // value() gives an empty string for a part that isn't there, so a short field never
            // reads past the list.
            return parts.value(1) == QLatin1String("up") ? LineMetrics::Up : LineMetrics::Down;
        };
        const auto path = [&] {
            return parts.value(2) == QLatin1String("fast") ? LineMetrics::Fast : LineMetrics::Interleaved;
        };
        // The index in this list is cast to LineMetrics::ErrorKind below, so the order here must
        // stay that of the enum.
        static const QStringList kinds{QStringLiteral("crc"), QStringLiteral("fec"), QStringLiteral("hec")};
        if (parts[0] == QLatin1String("rate"))
            line.rateKbps[direction()] = input;
        else if (parts[0] == QLatin1String("margin"))
            line.marginTenths[direction()] = input;
        else if (parts[0] == QLatin1String("attenuation"))
            line.attenuationTenths[direction()] = input;
        else if (parts[0] == QLatin1String("uptime"))
            line.uptimeSeconds = input;
        else if (parts[0] == QLatin1String("resyncs"))
            line.resyncTotal = quint64(input);
        else
            line.ErrorTotal(LineMetrics::ErrorKind(kinds.indexOf(parts[0])), direction(), path()) = quint64(input);

        MetricsExporter exporter;
        listen(exporter);
        exporter.SetModemReachable(true);
        exporter.SetLine(line);
        const QMap<QString, double> all = scrape(exporter);
        // Comparing the whole list, not just looking the series up, also catches extra series for
        // the figures left unset.
        QCOMPARE(seriesStartingWith(all, QStringLiteral("tarmon_dsl_")), QStringList{series});
        QCOMPARE(all.value(series), value);
        QCOMPARE(all.value(QStringLiteral("tarmon_modem_reachable")), 1.0);
    }

    // While the modem is unreachable the line, PPP and WAN address are absent, and coming back
    // does not bring the old figures back as fresh ones.
    void absentWhileUnreachable()
    {
        MetricsExporter exporter(QStringLiteral("9.8.7"));
        listen(exporter);
        QMap<QString, double> all = scrape(exporter);
        QCOMPARE(all.value(QStringLiteral("tarmon_modem_reachable"), -1), 0.0); // not reached yet
        QVERIFY(seriesStartingWith(all, QStringLiteral("tarmon_dsl_")).isEmpty());

        everythingOn(exporter);
        all = scrape(exporter);
        QCOMPARE(all.value(QStringLiteral("tarmon_modem_reachable")), 1.0);
        // rates, margins, attenuations; errors; resyncs, up-time; up, attainable rates, ES, SES, last resync;
        // transmit powers, info
        QCOMPARE(seriesStartingWith(all, QStringLiteral("tarmon_dsl_")).size(), 6 + 12 + 2 + 6 + 3);
        QCOMPARE(all.value(QStringLiteral("tarmon_ppp_up")), 1.0);
        QVERIFY(all.contains(QStringLiteral("tarmon_wan_address_info{address=\"203.0.113.7\"}")));

        exporter.SetModemReachable(false);
        all = scrape(exporter);
        QCOMPARE(all.value(QStringLiteral("tarmon_modem_reachable"), -1), 0.0);
        QVERIFY(seriesStartingWith(all, QStringLiteral("tarmon_dsl_")).isEmpty());
        QVERIFY(seriesStartingWith(all, QStringLiteral("tarmon_ppp_up")).isEmpty());
        QVERIFY(seriesStartingWith(all, QStringLiteral("tarmon_wan_address_info")).isEmpty());
        // What does not come from the modem stays.
        QCOMPARE(all.value(QStringLiteral("tarmon_alarm_active{rule=\"errors\"}")), 1.0);
        QCOMPARE(all.value(QStringLiteral("tarmon_build_info{version=\"9.8.7\"}")), 1.0);
        QCOMPARE(all.value(QStringLiteral("tarmon_snmp_interface_bytes_total{direction=\"in\"}")), 123456789.0);

        exporter.SetModemReachable(true);
        all = scrape(exporter);
        QCOMPARE(all.value(QStringLiteral("tarmon_modem_reachable")), 1.0);
        QVERIFY(seriesStartingWith(all, QStringLiteral("tarmon_dsl_")).isEmpty());
        QVERIFY(seriesStartingWith(all, QStringLiteral("tarmon_ppp_up")).isEmpty());
    }

    // A served total never falls: not when the caller hands a lower one, not across absence.
    void countersNeverFall()
    {
        MetricsExporter exporter;
        listen(exporter);
        const QString crc = QStringLiteral("tarmon_dsl_crc_errors_total{direction=\"down\",path=\"fast\"}");
        const QString resyncs = QStringLiteral("tarmon_dsl_resyncs_total");
        // Only the two totals are set, so the rates and the other figures stay absent in this
        // test.
        const auto withTotals = [](quint64 crcTotal, quint64 resyncTotal) {
            LineMetrics line;
            line.ErrorTotal(LineMetrics::Crc, LineMetrics::Down, LineMetrics::Fast) = crcTotal;
            line.resyncTotal = resyncTotal;
            return line;
        };
        exporter.SetModemReachable(true);
        exporter.SetLine(withTotals(100, 2));
        QCOMPARE(scrape(exporter).value(crc), 100.0);
        // Both totals are lower than before, 40 after 100 and 1 after 2; the scrape must hold on
        // to 100 and 2. Prometheus takes a falling counter for a restart and would count the value
        // again.
        exporter.SetLine(withTotals(40, 1));
        QCOMPARE(scrape(exporter).value(crc), 100.0);
        QCOMPARE(scrape(exporter).value(resyncs), 2.0);

        // Clearing hides the line while the modem stays reachable; the series go, but the highest
        // totals must be remembered.
        exporter.ClearLine();
        QVERIFY(!scrape(exporter).contains(crc));
        // Totals above the old ones are taken as they are: 150, not 100 + 150.
        exporter.SetLine(withTotals(150, 3));
        QCOMPARE(scrape(exporter).value(crc), 150.0);

        exporter.SetModemReachable(false);
        QVERIFY(!scrape(exporter).contains(crc));
        exporter.SetModemReachable(true);
        // The highest totals also outlive the modem's absence: 10 and 0 come in, 150 and 3 are
        // served.
        exporter.SetLine(withTotals(10, 0));
        QMap<QString, double> all = scrape(exporter);
        QCOMPARE(all.value(crc), 150.0);
        QCOMPARE(all.value(resyncs), 3.0);

        // Unlike the totals of the line these are increments, added up by the exporter: twice 1000
        // in and 200 out make 2000 and 400.
        exporter.AddSnmpInterfaceBytes(1000, 200);
        exporter.AddSnmpInterfaceBytes(1000, 200);
        all = scrape(exporter);
        QCOMPARE(all.value(QStringLiteral("tarmon_snmp_interface_bytes_total{direction=\"in\"}")), 2000.0);
        QCOMPARE(all.value(QStringLiteral("tarmon_snmp_interface_bytes_total{direction=\"out\"}")), 400.0);
        // Hiding removes the series but not the sum behind it, so the 1 added next gives 2001 and
        // not 1.
        exporter.HideSnmpInterface();
        QVERIFY(seriesStartingWith(scrape(exporter), QStringLiteral("tarmon_snmp_")).isEmpty());
        exporter.AddSnmpInterfaceBytes(1, 0);
        QCOMPARE(scrape(exporter).value(QStringLiteral("tarmon_snmp_interface_bytes_total{direction=\"in\"}")), 2001.0);
    }

    void wanAddressOneSeries()
    {
        MetricsExporter exporter;
        listen(exporter);
        exporter.SetModemReachable(true);
        // The address is a label, so a new one makes a new series. The old one has to go, or the
        // scrape would show two current addresses, both with the value 1.
        exporter.SetWanAddress(QStringLiteral("198.51.100.1"));
        exporter.SetWanAddress(QStringLiteral("198.51.100.2"));
        QMap<QString, double> all = scrape(exporter);
        QCOMPARE(seriesStartingWith(all, QStringLiteral("tarmon_wan_address_info")),
                 QStringList{QStringLiteral("tarmon_wan_address_info{address=\"198.51.100.2\"}")});
        QCOMPARE(all.value(QStringLiteral("tarmon_wan_address_info{address=\"198.51.100.2\"}")), 1.0);
        // An empty address means none is known: no series at all, rather than one with an empty
        // label.
        exporter.SetWanAddress({});
        QVERIFY(seriesStartingWith(scrape(exporter), QStringLiteral("tarmon_wan_address_info")).isEmpty());
    }

    void alarmsPppDynDnsBuild()
    {
        MetricsExporter exporter(QStringLiteral("1.2.3"));
        listen(exporter);
        exporter.SetModemReachable(true);
        // Listing a rule is enough for its series: low_margin, whose state is never set here, must
        // be served as 0.
        exporter.SetAlarmRules({QStringLiteral("low_margin"), QStringLiteral("ppp_down")});
        exporter.SetAlarmActive(QStringLiteral("ppp_down"), true);
        // A connection known to be down is served as 0, unlike the unknown state further down.
        exporter.SetPppUp(false);
        // The half second must survive: 1700000000500 ms are 1700000000.5 s, which also needs more
        // digits than a short default number format prints.
        exporter.SetDynDnsLastUpdate(QDateTime::fromMSecsSinceEpoch(1700000000500, Qt::UTC));
        QMap<QString, double> all = scrape(exporter);
        QCOMPARE(seriesStartingWith(all, QStringLiteral("tarmon_alarm_active")),
                 (QStringList{QStringLiteral("tarmon_alarm_active{rule=\"low_margin\"}"),
                              QStringLiteral("tarmon_alarm_active{rule=\"ppp_down\"}")}));
        QCOMPARE(all.value(QStringLiteral("tarmon_alarm_active{rule=\"low_margin\"}"), -1), 0.0);
        QCOMPARE(all.value(QStringLiteral("tarmon_alarm_active{rule=\"ppp_down\"}")), 1.0);
        QCOMPARE(all.value(QStringLiteral("tarmon_ppp_up"), -1), 0.0);
        QCOMPARE(all.value(QStringLiteral("tarmon_dyndns_last_update_timestamp_seconds")), 1700000000.5);
        QCOMPARE(all.value(QStringLiteral("tarmon_build_info{version=\"1.2.3\"}")), 1.0);

        // A rule no longer listed goes; one listed again keeps its state.
        exporter.SetAlarmRules({QStringLiteral("ppp_down")});
        // No value means unknown and takes the series away, where false would leave it at 0.
        exporter.SetPppUp(std::nullopt);
        // A default QDateTime is invalid and stands for no update, so the series must go rather
        // than show some time.
        exporter.SetDynDnsLastUpdate({});
        all = scrape(exporter);
        QCOMPARE(seriesStartingWith(all, QStringLiteral("tarmon_alarm_active")),
                 QStringList{QStringLiteral("tarmon_alarm_active{rule=\"ppp_down\"}")});
        QCOMPARE(all.value(QStringLiteral("tarmon_alarm_active{rule=\"ppp_down\"}")), 1.0);
        QVERIFY(!all.contains(QStringLiteral("tarmon_ppp_up")));
        QVERIFY(!all.contains(QStringLiteral("tarmon_dyndns_last_update_timestamp_seconds")));
    }

    // The types and help texts of the promise, and Prometheus' own linter on a whole scrape.
    void promtoolAcceptsScrape()
    {
        MetricsExporter exporter;
        listen(exporter);
        everythingOn(exporter);
        const Reply reply = httpGet(exporter.Port());
        QCOMPARE(reply.status, 200);
        const QByteArray text = reply.body;
        for (const char *counter :
             {"tarmon_dsl_crc_errors_total", "tarmon_dsl_fec_errors_total", "tarmon_dsl_hec_errors_total",
              "tarmon_dsl_resyncs_total", "tarmon_snmp_interface_bytes_total", "tarmon_dsl_errored_seconds_total",
              "tarmon_dsl_severely_errored_seconds_total"})
            QVERIFY2(text.contains(QByteArray("# TYPE ") + counter + " counter\n"), counter);
        for (const char *gauge :
             {"tarmon_dsl_rate_bytes_per_second", "tarmon_dsl_attenuation_db", "tarmon_dsl_margin_db",
              "tarmon_dsl_line_uptime_seconds", "tarmon_ppp_up", "tarmon_modem_reachable", "tarmon_wan_address_info",
              "tarmon_alarm_active", "tarmon_dyndns_last_update_timestamp_seconds", "tarmon_build_info",
              "tarmon_dsl_up", "tarmon_dsl_attainable_rate_bytes_per_second", "tarmon_last_sample_timestamp_seconds",
              "tarmon_dsl_last_resync_timestamp_seconds", "tarmon_dsl_transmit_power_dbm", "tarmon_dsl_info"}) {
            QVERIFY2(text.contains(QByteArray("# TYPE ") + gauge + " gauge\n"), gauge);
            QVERIFY2(text.contains(QByteArray("# HELP ") + gauge + ' '), gauge);
        }
        QVERIFY(text.contains(exporter.Text())); // beside the server's own exposer_* metrics

        const QString promtool = QStandardPaths::findExecutable(QStringLiteral("promtool"));
        if (promtool.isEmpty())
            QSKIP("promtool is not installed (Debian package prometheus; run.sh installs it)");
        QProcess check;
        check.start(promtool, {QStringLiteral("check"), QStringLiteral("metrics")});
        QVERIFY(check.waitForStarted());
        check.write(text);
        check.closeWriteChannel();
        QVERIFY(check.waitForFinished(30000));
        const QByteArray said = check.readAllStandardOutput() + check.readAllStandardError();
        QVERIFY2(check.exitStatus() == QProcess::NormalExit && check.exitCode() == 0, said.constData());
        QVERIFY2(said.trimmed().isEmpty(), said.constData());
    }

    void listenValues_data()
    {
        QTest::addColumn<QString>("value");
        // Each row breaks one rule: a part missing, a port one above 65535 or not a number, an
        // address out of range or shortened, a host name, an unclosed or senseless bracket. The
        // "s" suffix and the comma list have a meaning in civetweb's own port setting, so they
        // must be refused rather than passed on.
        for (const char *value :
             {"9788", "127.0.0.1", "127.0.0.1:", ":9788", "127.0.0.1:65536", "127.0.0.1:port", "300.1.1.1:9788",
              "127.1:9788", "modem.example:9788", "127.0.0.1:9788s", "[::1", "[nonsense]:9788", "127.0.0.1:9788,80"})
            QTest::newRow(value) << QString::fromLatin1(value);
    }
    // A malformed value: false, not listening, a text that names the value.
    void listenValues()
    {
        QFETCH(QString, value);
        MetricsExporter exporter;
        QString error;
        QVERIFY(!exporter.Listen(value, &error));
        QVERIFY(!exporter.IsListening());
        // The user sees this text, so it has to repeat the value that was refused.
        QVERIFY2(error.contains(value), qPrintable(error));
    }

    void listenBusyPortAndOff()
    {
        // Holds a free loopback port for the whole test, so the exporter's attempt to take the
        // same one must fail.
        QTcpServer occupant;
        QVERIFY(occupant.listen(QHostAddress::LocalHost));
        const QString busy = QStringLiteral("127.0.0.1:%1").arg(occupant.serverPort());
        MetricsExporter exporter;
        QString error;
        QVERIFY(!exporter.Listen(busy, &error));
        QVERIFY(!exporter.IsListening());
        // The text must name the address and the step that failed, which tells a busy port from a
        // malformed value.
        QVERIFY2(error.contains(busy) && error.contains(QLatin1String("bind")), qPrintable(error));

        // Not an address of this machine (TEST-NET-1).
        error.clear();
        QVERIFY(!exporter.Listen(QStringLiteral("192.0.2.1:9788"), &error));
        QVERIFY2(error.contains(QLatin1String("192.0.2.1:9788")), qPrintable(error));

        // IPv6 works where civetweb was built with it; Debian's 1.15 is not.
        error.clear();
        // Either outcome passes, as it depends on the library's build; a refusal only has to say
        // that IPv6 is the reason.
        if (!exporter.Listen(QStringLiteral("[::1]:0"), &error))
            QVERIFY2(error.contains(QLatin1String("IPv6")), qPrintable(error));
        // Whichever way IPv6 went, the next part starts with the exporter stopped.
        exporter.Stop();

        listen(exporter);
        const int port = exporter.Port();
        // With port 0 a restart would ask the system for a new port. The same number afterwards,
        // together with an answer on it, shows that the surrounding spaces did not count as a
        // change.
        QVERIFY(exporter.Listen(QStringLiteral(" 127.0.0.1:0 "), &error)); // the same: left running
        QCOMPARE(exporter.Port(), port);
        QCOMPARE(httpGet(port).status, 200);
        QElapsedTimer stopping; // civetweb alone notices a stop within 2 s
        stopping.start();
        // An empty value is a valid setting, so it returns true and stops the server; listenValues
        // covers the values that return false.
        QVERIFY(exporter.Listen(QString(), &error)); // off
        QVERIFY2(stopping.elapsed() < 1000, qPrintable(QString::number(stopping.elapsed())));
        QVERIFY(!exporter.IsListening());
        QCOMPARE(exporter.Port(), 0);
        // Status 0 means no answer came, so the old port is really closed and not merely forgotten
        // by Port().
        QCOMPARE(httpGet(port).status, 0);

        // localhost is accepted although another host name, modem.example, is refused in
        // listenValues_data.
        QVERIFY2(exporter.Listen(QStringLiteral("localhost:0"), &error), qPrintable(error));
        QCOMPARE(httpGet(exporter.Port()).status, 200);
        QCOMPARE(httpGet(exporter.Port(), "/").status, 404); // nothing else is served
    }

    // Scrapes from two threads while the values change: each scrape is one consistent state (the
    // line only beside reachable 1), and stopping with scrapes under way is safe.
    void scrapesWhileChanging()
    {
        MetricsExporter exporter;
        listen(exporter);
        // Read once before the threads start: they go on using it after Stop(), when Port() would
        // give 0.
        const int port = exporter.Port();
        std::atomic<bool> done{false};
        // Both threads add to these while the test reads them, so they are atomic. The threads
        // only count; the checks stay on the test's own thread.
        std::atomic<int> scrapes{0}, torn{0};
        const auto scraper = [&] {
            while (!done) {
                // A connection the stopping server took but no longer serves waits for the timeout.
                const Reply reply = httpGet(port, "/metrics", 300);
                // Refused or timed-out requests are expected around Stop() and count neither as
                // scrapes nor as torn.
                if (reply.status != 200)
                    continue;
                ++scrapes;
                // The newline in front ties the match to the start of a line, so the HELP and TYPE
                // lines, where "# " comes first, don't count.
                const bool unreachable = reply.body.contains("\ntarmon_modem_reachable 0\n");
                const bool line = reply.body.contains("\ntarmon_dsl_");
                // Rate and resyncs are set by the same SetLine, so a scrape has both or neither;
                // one without the other means it was taken halfway through a change.
                const bool wholeLine = reply.body.contains("tarmon_dsl_rate_bytes_per_second{direction=\"down\"}") ==
                                       reply.body.contains("tarmon_dsl_resyncs_total ");
                if ((unreachable && line) || !wholeLine)
                    ++torn;
            }
        };
        std::thread first(scraper), second(scraper);
        QElapsedTimer timer;
        timer.start();
        for (int i = 0; timer.elapsed() < 500; ++i) {
            // Every third round, from the first on, the modem is unreachable, and the SetLine that
            // follows must not bring the line into a scrape.
            exporter.SetModemReachable(i % 3 != 0);
            LineMetrics line = fullLine();
            line.resyncTotal = quint64(i);
            exporter.SetLine(line);
            exporter.SetWanAddress(QStringLiteral("10.0.0.%1").arg(i % 250));
            // Five rules and two states repeat only after ten rounds, so each rule is switched
            // both on and off.
            exporter.SetAlarmActive(QStringLiteral("rule%1").arg(i % 5), i % 2);
            exporter.AddSnmpInterfaceBytes(1, 1);
        }
        // A slow machine, or ThreadSanitizer, may not manage twenty scrapes in the half second, so
        // it gets up to 10 s from the start; the values rest meanwhile.
        while (scrapes < 20 && timer.elapsed() < 10000)
            QThread::msleep(10);
        QElapsedTimer stopping;
        stopping.start();
        // The scrapers are told to end only after this, so Stop() meets open connections and new
        // ones. That is the case under test.
        exporter.Stop(); // with scrapes under way
        qInfo("stopped in %lld ms after %d scrapes", stopping.elapsed(), scrapes.load());
        // Set and joined before the checks: a failed QVERIFY returns at once, and destroying a
        // std::thread that is still joinable ends the program.
        done = true;
        first.join();
        second.join();
        // Without a fair number of scrapes, no torn one would prove nothing.
        QVERIFY(scrapes >= 20);
        QCOMPARE(torn.load(), 0);
    }

    // Clients that connect and then send their request a byte at a time (and connect again when
    // dropped) hold a worker each: the scrapes beside them are still answered, each within 2 s.
    void slowClientsDoNotStarveScrapes()
    {
        MetricsExporter exporter;
        listen(exporter);
        const int port = exporter.Port();
        std::atomic<bool> done{false};
        std::atomic<int> connected{0};
        const auto slowClient = [&] {
            while (!done) {
                const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
                sockaddr_in address{};
                address.sin_family = AF_INET;
                address.sin_port = htons(quint16(port));
                address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
                if (::connect(fd, reinterpret_cast<const sockaddr *>(&address), sizeof address) == 0) {
                    ++connected;
                    for (const char *part = "GET /metrics HTTP/1.0\r\nX-Slow: "; !done; part = "x") {
                        if (::send(fd, part, std::strlen(part), MSG_NOSIGNAL) < 0)
                            break;
                        QThread::msleep(100);
                    }
                }
                ::close(fd);
            }
        };
        std::vector<std::thread> slow;
        for (int n = 0; n < 10; ++n)
            slow.emplace_back(slowClient);
        for (int wait = 0; connected < 10 && wait < 100; ++wait)
            QThread::msleep(20);
        QThread::msleep(200); // the workers have taken them
        QList<int> statuses;
        // Starved, a scrape waits for a slow client's 30 s; the bound only keeps the test finite.
        for (int n = 0; n < 3; ++n)
            statuses << httpGet(port, "/metrics", 8000).status;
        done = true;
        for (std::thread &client : slow)
            client.join();
        QVERIFY(connected >= 10);
        QCOMPARE(statuses, QList<int>({200, 200, 200}));
    }

    // Not an assertion: the figure of a scrape with everything on, over HTTP on 127.0.0.1.
    void scrapeTime()
    {
        MetricsExporter exporter;
        listen(exporter);
        everythingOn(exporter);
        QList<qint64> times;
        for (int i = 0; i < 200; ++i) {
            QElapsedTimer timer;
            timer.start();
            const Reply reply = httpGet(exporter.Port());
            // Taken before the check, so QCOMPARE is not in the figure. The time includes opening
            // a connection, since httpGet makes a new one for each scrape.
            times << timer.nsecsElapsed();
            QCOMPARE(reply.status, 200);
        }
        std::sort(times.begin(), times.end());
        // The same 200 rounds without HTTP, timed as a whole, show how much of a scrape goes into
        // making the text.
        QElapsedTimer collect;
        collect.start();
        for (int i = 0; i < 200; ++i)
            QVERIFY(!exporter.Text().isEmpty());
        // In the 200 sorted times, index 100 is the middle, and index 197 is the 198th, which 99%
        // do not exceed. Nanoseconds / 1e6 are milliseconds; the collect time is first divided by
        // its 200 rounds, so 40000000 ns in all give 0.2 ms.
        qInfo("scrape over HTTP: median %.3f ms, 99th %.3f ms, max %.3f ms; collect and serialise %.3f ms",
              times[100] / 1e6, times[197] / 1e6, times.last() / 1e6, collect.nsecsElapsed() / 200 / 1e6);
    }
};

QTEST_GUILESS_MAIN(TestMetrics)
#include "test_metrics.moc"
