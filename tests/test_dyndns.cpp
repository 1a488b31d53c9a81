/*
 * Runs the DynDNS client, its settings page and its rule functions against an HTTP server that
 * lives on a thread of its own on 127.0.0.1. A test points Config.Server at that server, starts an
 * attempt through RegisterDynDNS or AddressPolled, waits in settled(), and then compares the
 * requests the server recorded with the client's state, the log file, the event-log lines and the
 * INI file. Config is global, so init() puts it, both files, the clock and the client back before
 * each data row. Retry waits and refresh days pass on a fake clock, while network time-outs run in
 * real time.
 */
#include "base/Cp1251.h"
#include "base/DateText.h"
#include "dyndns/DynDnsClient.h"
#include "dyndns/DynDnsPage.h"
#include "dyndns/DynDnsProviders.h"
#include "dyndns/HttpClient.h"
#include "i18n/Components.h"
#include "i18n/Translator.h"
#include "log/LogFiles.h"
#include "settings/Settings.h"
#include "support/FakeClock.h"
#include "widgets/MessageBoxes.h"

#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QScopeGuard>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QtTest>
#include <arpa/inet.h>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <mutex>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

namespace {
// The descriptor belongs to the caller, who closes it. A socket that is bound but not listening
// has a port number and refuses connections, which is what closedPort() needs.
int loopbackSocket(bool listening)
{
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    // The zeroed address leaves sin_port at 0, which asks the kernel for a free port. Tests
    // running side by side therefore do not collide, and portOf() is the way to learn the number.
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(fd, reinterpret_cast<sockaddr *>(&address), sizeof address);
    // From here on the kernel completes connections by itself and queues them, so a client may
    // connect before the server's thread has reached its first accept.
    if (listening)
        ::listen(fd, 8);
    return fd;
}

// Asks the socket for the address it was really given, because bind was called with port 0. The
// port comes back in network byte order, hence ntohs.
quint16 portOf(int fd)
{
    sockaddr_in address{};
    socklen_t size = sizeof address;
    ::getsockname(fd, reinterpret_cast<sockaddr *>(&address), &size);
    return ntohs(address.sin_port);
}

// A port on 127.0.0.1 where nobody listens.
quint16 closedPort()
{
    // Binding first yields a number that was free a moment ago. Once the socket is closed, a
    // connection to it is refused at once instead of running into the time-out.
    const int fd = loopbackSocket(false);
    const quint16 port = portOf(fd);
    ::close(fd);
    return port;
}
} // namespace

// A small HTTP server on 127.0.0.1: records each request's head and answers with a fixed body,
// or, when silent, accepts and never answers. Its thread ends with the object.
class HttpResponder final {
public:
    // The listener is bound and listening before the thread starts, so port() is valid and
    // connections are taken as soon as the constructor returns. A silent server ignores the body.
    explicit HttpResponder(QByteArray body, bool silent = false)
        : m_body(std::move(body)), m_silent(silent), m_listener(loopbackSocket(true)), m_thread([this] { serve(); })
    {
    }
    // Stops the thread before closing the listener: serve() polls that descriptor, and a closed
    // number could be given to another file while it is still in use. The thread notices the flag
    // after at most one 50 ms poll, so the join is short.
    ~HttpResponder()
    {
        m_stop = true;
        m_thread.join();
        ::close(m_listener);
    }
    quint16 port() const { return portOf(m_listener); }
    // Hands out a copy made under the lock, so a test can walk the list while the server's thread
    // appends to its own.
    QList<QByteArray> requests() const
    {
        std::lock_guard lock(m_mutex);
        return m_requests;
    }
    // An index past the end gives an empty array, and splitting that still gives one empty piece,
    // so first() has something to return and a missing request shows as an empty line.
    QByteArray requestLine(int i = 0) const { return requests().value(i).split('\r').first(); }
    // Header names are compared without regard to case, as HTTP demands. Trimming takes off the
    // blank after the colon and the '\r' that splitting at '\n' leaves behind. A header that is
    // not there gives a null array.
    QByteArray header(const QByteArray &name, int i = 0) const
    {
        for (const QByteArray &line : requests().value(i).split('\n'))
            if (line.toLower().startsWith(name.toLower() + ':'))
                return line.mid(name.size() + 1).trimmed();
        return {};
    }

private:
    // Waits 50 ms at most, so that the loops calling it can look at m_stop again. A time-out (0)
    // and a poll error (-1) both count as not readable; a closed peer counts as readable, and recv
    // then reports the end.
    bool readable(int fd) const
    {
        pollfd p{fd, POLLIN, 0};
        return ::poll(&p, 1, 50) > 0;
    }
    // Handles one connection after another: read the head, record it, then answer. Since the
    // record comes before the answer, a test that has seen the client finish with an answer finds
    // the request already in requests().
    void serve()
    {
        // Connections of a silent server stay open here until the thread ends. Closing them
        // earlier would tell the client that the exchange is over, and its own time-out would not
        // be exercised.
        std::vector<int> held;
        while (!m_stop) {
            if (!readable(m_listener))
                continue;
            const int fd = ::accept(m_listener, nullptr, nullptr);
            if (fd < 0)
                continue;
            QByteArray head;
            // A head may arrive in pieces, so reading goes on until the blank line that ends it.
            // The other conditions bound the wait: 40 rounds of up to 50 ms make about 2 seconds
            // for a client that sends nothing, and no new piece is read once 16384 bytes are
            // there.
            for (int waits = 0; !head.contains("\r\n\r\n") && head.size() < 16384 && waits < 40 && !m_stop; ++waits) {
                // A quiet poll uses up one of the 40 rounds, because continue still runs ++waits.
                if (!readable(fd))
                    continue;
                char buffer[4096];
                const ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
                // 0 means the client closed its side, a negative value an error. Whatever arrived
                // before that is still recorded as a request.
                if (n <= 0)
                    break;
                head.append(buffer, n);
            }
            {
                std::lock_guard lock(m_mutex);
                // One accepted connection adds one entry, even with an incomplete head, so the
                // size of the list is the number of connections the client made.
                m_requests << head;
            }
            if (m_silent) {
                held.push_back(fd);
                continue;
            }
            // The exact Content-Length lets the client know an empty body from a broken one, and
            // "Connection: close" makes its next request open a new connection, which keeps one
            // entry per request. MSG_NOSIGNAL turns a client that has already gone into an error
            // return instead of a SIGPIPE that would end the test program.
            const QByteArray answer = "HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\nConnection: close\r\n"
                                      "Content-Length: " +
                                      QByteArray::number(m_body.size()) + "\r\n\r\n" + m_body;
            ::send(fd, answer.constData(), answer.size(), MSG_NOSIGNAL);
            ::close(fd);
        }
        for (int fd : held)
            ::close(fd);
    }

    const QByteArray m_body;
    const bool m_silent;
    const int m_listener;
    // Written by the test's thread and read by the server's thread without the mutex, hence
    // atomic.
    std::atomic<bool> m_stop = false;
    // Guards m_requests, which both threads use. It is mutable so that the const requests() can
    // lock it.
    mutable std::mutex m_mutex;
    QList<QByteArray> m_requests;
    // Must stay the last member: members are initialised in the order of declaration, and serve()
    // uses the mutex, the flag and the list from its first moment.
    std::thread m_thread;
};

// Stands in for the program's event log and keeps the lines in the order they were added, so that
// tests can compare the whole list.
class FakeHost final : public DynDNSHost {
public:
    QStringList logs;
    void AddLog(const QString &text) override { logs << text; }
};

// The attempt's answer, handled: at once when none was sent.
bool settled(const TDynDNSClient &client)
{
    // qWaitFor keeps the event loop running, which the client needs to receive its answer. The
    // result is false if the client is still busy after 20 seconds, so callers wrap it in QVERIFY.
    return QTest::qWaitFor([&client] { return !client.Busy(); }, 20000);
}

// The fixture shared by the tests. The client reads the session through a callback that returns
// m_session, so a test logs out or changes the address simply by writing to that member between
// two attempts.
class TestDynDNS : public QObject {
    Q_OBJECT
    QTemporaryDir m_dir;
    // The date is built into expected texts: the log name in logPath() carries 05_2026, and the
    // question in pageButton_data() names 04.05.2026. Change them together.
    const QDateTime m_now{QDate(2026, 5, 4), QTime(10, 20, 30)};
    FakeClock m_clock;
    FakeHost m_host;
    DynDNSSession m_session{true, true, QStringLiteral("93.180.12.77")};
    // Declared after m_host and m_session, which it uses, so it is destroyed before them.
    std::unique_ptr<TDynDNSClient> m_client;

    QString ini() const { return m_dir.filePath(QStringLiteral("tarmon.INI")); }
    // The name is that of m_now's month. It does not follow the fake clock, so a test that moves
    // time past May cannot read its later lines through logLines().
    QString logPath() const { return m_dir.filePath(QStringLiteral("DynDNS_05_2026.Log")); }
    // Each line ends with "\r\n", so splitting leaves one empty piece after the last line, which
    // is dropped: two lines give three pieces and a result of two. A missing file gives an empty
    // list, the same as a log with nothing in it.
    QStringList logLines() const
    {
        QFile f(logPath());
        if (!f.open(QIODevice::ReadOnly))
            return {};
        QStringList lines = FromAnsi(f.readAll()).split(QStringLiteral("\r\n"));
        lines.removeLast();
        return lines;
    }
    // Adds no blank between time and text; the texts passed in bring their own leading blank.
    QString stamped(const QString &text) const { return DateTimeText(m_now) + text; }
    void useServer(quint16 port) { Config.Server = QStringLiteral("http://127.0.0.1:%1").arg(port); }

    static constexpr qint64 BootStartMs = 5'000'000;
    qint64 m_bootMs = BootStartMs;
    // Wall clock and boot time move on together.
    void advanceSeconds(qint64 seconds)
    {
        m_clock.setNow(m_clock.now().addSecs(seconds));
        // setBoot takes an absolute value, so the running total is kept here. One minute adds 60
        // 000 ms to it and 60 seconds to the wall clock.
        m_bootMs += seconds * 1000;
        m_clock.setBoot(m_bootMs);
    }
    void advanceMinutes(int minutes) { advanceSeconds(qint64(minutes) * 60); }
    // Reads the file through a QSettings of its own instead of trusting Config, which shows what
    // was really stored. A missing key reads as an empty string, so an expected "" stands for
    // absent and for empty alike.
    QString iniValue(const QString &key) const
    {
        return QSettings(ini(), QSettings::IniFormat).value(QStringLiteral("DynDNS/") + key).toString();
    }
    // Packs the results into one comparable text, such as "a.org=good/0 b.org=-/3", where "-"
    // stands for a host without a code. The digit is the enum's numeric value, so reordering
    // DynDNSMark changes the expected texts in perHostAnswers_data().
    static QString marks(const QVector<DynDNSHostResult> &results)
    {
        QStringList marks;
        for (const DynDNSHostResult &result : results)
            marks << result.host + QLatin1Char('=') + (result.code.isEmpty() ? QStringLiteral("-") : result.code) +
                         QLatin1Char('/') + QString::number(int(result.mark));
        return marks.join(QLatin1Char(' '));
    }
    // Minutes until the next automatic attempt; 0 without a wait.
    qint64 waitMinutes(const TDynDNSClient &client) const
    {
        const std::optional<QDateTime> next = client.NextAutomaticAttempt();
        // Whole minutes, rounded down: 59 seconds left give 0, like no wait at all. The tests that
        // use it ask before moving the clock, so the full wait is still ahead.
        return next ? m_clock.now().secsTo(*next) / 60 : 0;
    }

private slots:
    void initTestCase()
    {
        // Pins the locale, so that results do not depend on the one set on the machine running the
        // tests.
        QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia));
        m_clock.setNow(m_now);
    }
    // QtTest calls this before each test function and, for functions with data, before each row,
    // so rows cannot lean on what an earlier row left behind.
    void init()
    {
        m_clock.setNow(m_now);
        m_bootMs = BootStartMs;
        m_clock.setBoot(m_bootMs);
        // Both files go before LoadConfig below, which must not find a StoppedBy or LastIP that an
        // earlier row stored.
        QFile::remove(ini());
        QFile::remove(logPath());
        SetConfigPath(ini());
        SetLogFolder(m_dir.path() + QLatin1Char('/'));
        LoadConfig();
        // These values are set in memory and not saved. Tests rely on that: when the INI file
        // exists after an attempt, the client itself wrote it, and a simulated restart has to set
        // them again.
        Config.UseDynDNS = true;
        Config.User = QStringLiteral("user");
        Config.Password = QStringLiteral("secret");
        Config.Domain = QStringLiteral("home.dyndns.org");
        Config.Timeout = 5;
        Config.LogDynDNS = true;
        // Assigned in place, because clients hold on to the host object they were given; only its
        // collected lines are emptied.
        m_host = FakeHost();
        m_session = {true, true, QStringLiteral("93.180.12.77")};
        // A new client starts without errors, waits or a request under way. The lambda is asked
        // for the session when the client needs it, so later changes of m_session are seen.
        m_client = std::make_unique<TDynDNSClient>(m_host, [this] { return m_session; });
        // Takes away the handler that pageButton() installs, since it captures that test's local
        // variables by reference.
        MessageBoxes::SetHandler({});
    }

    void serviceBase_data()
    {
        QTest::addColumn<QString>("server");
        QTest::addColumn<QString>("base");
        QTest::addColumn<QString>("host");
        QTest::newRow("bare host") << "members.dyndns.org"
                                   << "http://members.dyndns.org"
                                   << "members.dyndns.org";
        QTest::newRow("host and port") << "upd.example:8245"
                                       << "http://upd.example:8245"
                                       << "upd.example";
        QTest::newRow("https as written") << "https://upd.example/"
                                          << "https://upd.example"
                                          << "upd.example";
        QTest::newRow("http with port") << "HTTP://127.0.0.1:81"
                                        << "HTTP://127.0.0.1:81"
                                        << "127.0.0.1";
    }
    void serviceBase()
    {
        QFETCH(QString, server);
        QTEST(DynDNSBaseUrl(server), "base");
        QTEST(DynDNSServiceHost(server), "host");
    }

    // What goes on the wire and into the log: credentials only in the Authorization header.
    void request_data()
    {
        // "target" is the path and query as it must stand in the request line, already
        // percent-encoded. The same text is expected in the log.
        QTest::addColumn<QString>("domain");
        QTest::addColumn<QString>("password");
        QTest::addColumn<bool>("wildcard");
        QTest::addColumn<QByteArray>("target");
        QTest::newRow("two hosts, wildcard off")
            << "a.dyndns.org,b.dyndns.org"
            << "s3cr3" << false
            << QByteArray(
                   "/nic/update?system=dyndns&hostname=a.dyndns.org,b.dyndns.org&myip=93.180.12.77&wildcard=OFF");
        QTest::newRow("wildcard on")
            << "home.dyndns.org"
            << "secret" << true
            << QByteArray("/nic/update?system=dyndns&hostname=home.dyndns.org&myip=93.180.12.77&wildcard=ON");
        // Each host name is encoded as UTF-8 by itself, while the comma between names stays a
        // comma: "a b.org" becomes a%20b.org and "&" becomes %26, so a name cannot start a
        // parameter of its own. The password holds a colon and a non-ASCII letter to try the
        // Authorization header.
        QTest::newRow("special characters")
            << "a b.org,c&d#e@f/g.org,дом.org"
            << "p&ss #@/:ä" << false
            << QByteArray("/nic/update?system=dyndns&hostname=a%20b.org,c%26d%23e%40f%2Fg.org,%D0%B4%D0%BE%D0%BC.org"
                          "&myip=93.180.12.77&wildcard=OFF");
    }
    // Sends one request per row and checks it in two places: as the server received it, and as the
    // client wrote it to its log.
    void request()
    {
        QFETCH(QString, domain);
        QFETCH(QString, password);
        QFETCH(bool, wildcard);
        QFETCH(QByteArray, target);
        HttpResponder server("good 93.180.12.77\n");
        useServer(server.port());
        Config.Domain = domain;
        Config.Password = password;
        Config.Wildcard = wildcard;
        m_client->RegisterDynDNS();
        QVERIFY(settled(*m_client));

        QCOMPARE(server.requests().size(), 1);
        QCOMPARE(server.requestLine(), "GET " + target + " HTTP/1.1");
        // Basic authorization is the base64 form of "user:password", here with the password as
        // UTF-8 bytes. A colon inside the password does no harm, because the user name ends at the
        // first one.
        QCOMPARE(server.header("Authorization"), "Basic " + ("user:" + password.toUtf8()).toBase64());
        QCOMPARE(server.header("User-Agent"), QByteArray("Tarmon0.02"));
        // The readable password must not occur anywhere in the head, neither in the request line
        // nor in another header.
        QVERIFY(!server.requests().first().contains(password.toUtf8()));

        // The log shows one star per character of the password, "s3cr3" as "*****". The target is
        // added with + after the arg() calls, because its percent codes, such as %20 or %26, would
        // look like place markers to arg().
        const QString logUrl = QStringLiteral("http://user:%1@127.0.0.1:%2")
                                   .arg(QString(password.size(), QLatin1Char('*')))
                                   .arg(server.port()) +
                               QString::fromLatin1(target);
        QCOMPARE(logLines(), QStringList({stamped(QStringLiteral(" Запрос->") + logUrl),
                                          stamped(QStringLiteral(" Oтвет->good 93.180.12.77"))}));
    }

    // Answers to a request for a single host. "success" decides whether the address is stored;
    // "stoppedBy" is the code that ends automatic registration, empty when the answer does not end
    // it.
    void answers_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("status");
        QTest::addColumn<bool>("success");
        QTest::addColumn<QString>("firstLine"); // empty: no answer line
        QTest::addColumn<QString>("stoppedBy");
        const QString now = DateTimeText(m_now);
        QTest::newRow("good") << QByteArray("good 93.180.12.77") << "Прошла " + now << true << "good 93.180.12.77"
                              << "";
        QTest::newRow("nochg") << QByteArray("nochg 93.180.12.77\r\n") << "Прошла NOCHG " + now << true
                               << "nochg 93.180.12.77"
                               << "";
        QTest::newRow("badauth") << QByteArray("badauth\n") << "Неправильные имя/пароль" << false << "badauth"
                                 << "badauth";
        QTest::newRow("numhost") << QByteArray("numhost") << "Неправильный Домен" << false << "numhost"
                                 << "numhost";
        // Codes are case-sensitive: "Good" is an unknown word, so the status keeps the text of the
        // request, the attempt counts as an error and nothing is stored.
        QTest::newRow("capital Good") << QByteArray("Good 93.180.12.77") << "Запрос регистрации" << false
                                      << "Good 93.180.12.77"
                                      << "";
        // With one host only the first line counts, so the "good" further down changes nothing.
        // The code is found in spite of the leading tab and the word after it, while the logs keep
        // the line as it came, tab included.
        QTest::newRow("several lines") << QByteArray("\t!donator x\nnochg\ngood\n") << "Не Donator" << false
                                       << "\t!donator x"
                                       << "!donator";
        QTest::newRow("empty body") << QByteArray() << " Ошибка - нет ответа 127.0.0.1" << false << ""
                                    << "";
        // Lines of blanks alone are no answer, so this body is treated like an empty one.
        QTest::newRow("blank lines only") << QByteArray(" \r\n\t\n") << " Ошибка - нет ответа 127.0.0.1" << false << ""
                                          << "";
        // Blank lines before the answer are skipped: the line that counts is the second one here.
        QTest::newRow("blank line first")
            << QByteArray("\r\ngood 93.180.12.77\r\n") << "Прошла " + now << true << "good 93.180.12.77"
            << "";
        QTest::newRow("error page") << QByteArray("<html><body>502 Bad Gateway</body></html>\n") << "Запрос регистрации"
                                    << false << "<html><body>502 Bad Gateway</body></html>"
                                    << "";
    }
    // Follows one answer through the places it must reach: status text, error count, log file,
    // event log, Config and the INI file.
    void answers()
    {
        QFETCH(QByteArray, body);
        QFETCH(QString, status);
        QFETCH(bool, success);
        QFETCH(QString, firstLine);
        QFETCH(QString, stoppedBy);
        HttpResponder server(body);
        useServer(server.port());
        m_client->RegisterDynDNS();
        QVERIFY(settled(*m_client));

        QCOMPARE(m_client->DynDNSStatusText(), status);
        QCOMPARE(m_client->DynDNSErrors(), success ? 0 : 1);
        QStringList logs;
        // Without an answer line the log's second entry is the status text itself, and the event
        // log gets nothing, which is why logs stays empty here.
        if (firstLine.isEmpty()) {
            QCOMPARE(logLines().value(1), stamped(status));
        } else {
            logs << QStringLiteral("!!!DynDNS ответ ") + firstLine;
            QCOMPARE(logLines().value(1), stamped(QStringLiteral(" Oтвет->") + firstLine));
        }
        if (!stoppedBy.isEmpty()) // a refusal that stops automatic registration says so
            logs << QStringLiteral("!!!DynDNS: автоматическая регистрация остановлена ответом ") + stoppedBy;
        QCOMPARE(m_host.logs, logs);
        // One line for the request and one for its outcome, whatever the outcome was.
        QCOMPARE(logLines().size(), 2);
        QCOMPARE(m_client->StoppedBy(), stoppedBy);
        QCOMPARE(Config.StoppedBy, stoppedBy);

        QSettings file(ini(), QSettings::IniFormat);
        // Success puts address and time in both Config and the file. A failure must leave them
        // untouched, since a stored address would make later polls take it for registered.
        if (success) {
            QCOMPARE(Config.LastIP, QStringLiteral("93.180.12.77"));
            QCOMPARE(Config.LastTime, m_now);
            QCOMPARE(m_client->DynDNSLastText(), DateTimeText(m_now) + QStringLiteral(" (93.180.12.77)"));
            QCOMPARE(file.value(QStringLiteral("DynDNS/LastIP")).toString(), QStringLiteral("93.180.12.77"));
            QVERIFY(file.contains(QStringLiteral("DynDNS/LastTime")));
        } else {
            QVERIFY(Config.LastIP.isEmpty());
            QCOMPARE(m_client->DynDNSLastText(), QStringLiteral("?"));
            QVERIFY(!file.contains(QStringLiteral("DynDNS/LastIP")));
            // Only a stop writes the file, and only its own key.
            QCOMPARE(QFile::exists(ini()), !stoppedBy.isEmpty());
            // The complete key list is compared, so saving the rest of the settings along with the
            // stop would show up here.
            QCOMPARE(file.allKeys(),
                     stoppedBy.isEmpty() ? QStringList() : QStringList(QStringLiteral("DynDNS/StoppedBy")));
            QCOMPARE(file.value(QStringLiteral("DynDNS/StoppedBy")).toString(), stoppedBy);
        }
    }

    // The two ways to get no HTTP answer: a port where connections are refused at once, and a
    // server that takes the request and stays silent until the client gives up.
    void transportErrors_data()
    {
        QTest::addColumn<bool>("silentServer");
        QTest::newRow("refused") << false;
        QTest::newRow("time-out") << true;
    }
    void transportErrors()
    {
        QFETCH(bool, silentServer);
        std::unique_ptr<HttpResponder> server;
        if (silentServer) {
            server = std::make_unique<HttpResponder>(QByteArray(), true);
            useServer(server->port());
        } else {
            useServer(closedPort());
        }
        // A short time-out keeps the silent row quick. The elapsed time is measured with a real
        // timer, because the fake clock does not move during the exchange.
        Config.Timeout = 1;
        QElapsedTimer elapsed;
        elapsed.start();
        m_client->RegisterDynDNS();
        QVERIFY(settled(*m_client));
        QVERIFY2(elapsed.elapsed() < 10000, "the time-out must end the exchange");

        QCOMPARE(m_client->DynDNSStatusText(), QStringLiteral("Ошибка см. лог"));
        QCOMPARE(m_client->DynDNSErrors(), 1);
        QCOMPARE(m_host.logs.size(), 1);
        QVERIFY(m_host.logs.first().startsWith(QStringLiteral("!!!DynDNS Error ")));
        // "!!!DynDNS Error " is 16 characters long; the rest is the error's description. It must
        // not be empty, must not contain the password, and must be the same text as in the log
        // file.
        const QString description = m_host.logs.first().mid(16);
        QVERIFY(!description.isEmpty());
        QVERIFY(!description.contains(QStringLiteral("secret")));
        QCOMPARE(logLines().value(1), stamped(QStringLiteral(" Ошибка->") + description));
    }

    // The old rule for failures that do not stop by themselves: the attempt after two of them
    // switches automatic registration off in memory. The retry waits come between the attempts.
    void stopRuleAfterTwoFailures()
    {
        // The page's first word is not a known code, so each attempt fails with the mark Retry and
        // brings neither a stop nor a provider wait. That leaves the stop rule alone to act.
        HttpResponder server("<html>busy</html>");
        useServer(server.port());
        Config.StopDynDNSError = true;
        m_client->RegisterDynDNS();
        QVERIFY(settled(*m_client));
        // The first failure is followed by a wait of one minute, the second by two, so the clock
        // moves just far enough for each following attempt.
        advanceMinutes(1);
        m_session.CurrentIP = QStringLiteral("93.180.12.78");
        m_client->RegisterDynDNS();
        QVERIFY(settled(*m_client));
        QCOMPARE(m_client->DynDNSErrors(), 2);
        QVERIFY(Config.UseDynDNS);

        advanceMinutes(2);
        m_session.CurrentIP = QStringLiteral("93.180.12.79");
        m_client->RegisterDynDNS();
        QVERIFY(settled(*m_client));
        // The third attempt sent nothing: it found two errors, switched UseDynDNS off and ended
        // there, so the server still counts two requests.
        QCOMPARE(server.requests().size(), 2);
        QCOMPARE(m_client->DynDNSStatusText(), QStringLiteral("Остановка после 2х ошибок"));
        QVERIFY(!Config.UseDynDNS);
        QVERIFY(!QFile::exists(ini())); // in memory only

        // Confirming the settings clears the two errors; with the switch set again, the next
        // attempt reaches the server as the third request.
        m_client->SettingsConfirmed();
        Config.UseDynDNS = true;
        m_client->RegisterDynDNS();
        QVERIFY(settled(*m_client));
        QCOMPARE(server.requests().size(), 3);
    }

    // Refused before any request: the count neither grows nor resets.
    void notReady_data()
    {
        QTest::addColumn<bool>("telnetOn");
        QTest::addColumn<QString>("currentIP");
        // Each row takes away one condition: the telnet login, or a usable address, where "?" and
        // the empty string both stand for an unknown one.
        QTest::newRow("logged out") << false << "93.180.12.77";
        QTest::newRow("no address") << true << "?";
        QTest::newRow("empty address") << true << "";
    }
    void notReady()
    {
        QFETCH(bool, telnetOn);
        QFETCH(QString, currentIP);
        // A real failure comes first so that the count is 1. From 0 it could not be seen whether a
        // refused attempt resets it.
        HttpResponder failing("<html>busy</html>");
        useServer(failing.port());
        m_client->RegisterDynDNS();
        QVERIFY(settled(*m_client));
        advanceMinutes(1); // past the retry wait
        // Built from the login state and the address text, so the decision about what counts as an
        // address is tested along with the client.
        m_session = DynDNSSessionFor(telnetOn, currentIP);
        m_client->RegisterDynDNS();
        QVERIFY(settled(*m_client));
        QCOMPARE(failing.requests().size(), 1);
        QCOMPARE(m_client->DynDNSErrors(), 1);
        QCOMPARE(m_client->DynDNSStatusText(), QStringLiteral("Запрос регистрации"));
    }

    // While the answer is awaited the event loop runs on and one request is under way: a second
    // attempt sends nothing, and the answer is handled when it comes.
    void oneRegistrationAtATime()
    {
        // The silent server keeps the request under way until the time-out, which leaves room to
        // try further attempts meanwhile.
        HttpResponder silent(QByteArray(), true);
        useServer(silent.port());
        Config.Timeout = 1;
        m_client->RegisterDynDNS();
        // RegisterDynDNS returns before the answer is there, so the client is busy right after the
        // call.
        QVERIFY(m_client->Busy());
        QCOMPARE(m_client->DynDNSStatusText(), QStringLiteral("Запрос регистрации"));
        bool timerRan = false;
        // The timer can fire only if the event loop gets to run. At 10 ms it comes long before the
        // time-out ends the request.
        QTimer::singleShot(10, [&timerRan] { timerRan = true; });
        QTRY_VERIFY(timerRan);
        // A direct attempt and a poll both arrive during the exchange. Neither may send or be
        // queued, so one request and one error remain at the end.
        m_client->RegisterDynDNS();
        m_client->AddressPolled();
        QVERIFY(settled(*m_client));
        QCOMPARE(silent.requests().size(), 1);
        QCOMPARE(m_client->DynDNSErrors(), 1);
        QCOMPARE(m_client->DynDNSStatusText(), QStringLiteral("Ошибка см. лог"));
    }

    // A log that cannot be opened is told once; the registrations go on without it.
    void unwritableLogIsToldAndRegistrationGoesOn()
    {
        HttpResponder server("good");
        useServer(server.port());
        QList<LogWriteReport> reports;
        SetLogWriteReceiver([&reports](const LogWriteReport &report) { reports << report; });
        // A failing QCOMPARE returns from the function at once. The guard still removes the
        // receiver then, which refers to the local list.
        const auto restore = qScopeGuard([] { SetLogWriteReceiver({}); });
        // The folder does not exist, so opening the log fails with ENOENT, the reason expected in
        // the report below.
        SetLogFolder(m_dir.filePath(QStringLiteral("missing/")));
        m_client->RegisterDynDNS();
        QVERIFY(settled(*m_client));
        // Both attempts have a request line and an answer line to log, and still one report is
        // expected for all of them. RegisterDynDNS sends again though the address was registered a
        // moment ago.
        m_client->RegisterDynDNS();
        QVERIFY(settled(*m_client));
        QCOMPARE(server.requests().size(), 2);
        QCOMPARE(m_client->DynDNSErrors(), 0);
        QCOMPARE(reports.size(), 1);
        QCOMPARE(reports[0].path, m_dir.filePath(QStringLiteral("missing/DynDNS_05_2026.Log")));
        // Uses the same system text as the report, so the check holds in whatever language the
        // system gives it.
        QCOMPARE(reports[0].reason, QString::fromLocal8Bit(std::strerror(ENOENT)));
    }

    // Line k answers host k; a wide code may come once. Per-host marks, stored or not, stopped
    // or waiting, the event log's line per host and the signal per host.
    void perHostAnswers_data()
    {
        // Hosts are separated by commas, and answer lines are matched to them by position. "wait"
        // is in minutes, and "answerLinesLogged" counts lines in the log file, not hosts.
        QTest::addColumn<QString>("domain");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("marks"); // host=code/mark; mark 0 Registered, 1 Stop, 2 Wait, 3 Retry
        QTest::addColumn<bool>("stored");
        QTest::addColumn<QString>("stoppedBy");
        QTest::addColumn<int>("wait");
        QTest::addColumn<QString>("status"); // "" for the success text
        QTest::addColumn<int>("answerLinesLogged");

        QTest::newRow("two good") << "a.org,b.org" << QByteArray("good 93.180.12.77\nnochg 93.180.12.77\n")
                                  << "a.org=good/0 b.org=nochg/0" << true << "" << 0 << "" << 2;
        // Blanks around host names and empty lines between answers are dropped before matching, so
        // the second answer still belongs to b.org.
        QTest::newRow("blanks around") << " a.org , b.org" << QByteArray("\r\ngood 93.180.12.77\r\n\r\nnochg\r\n")
                                       << "a.org=good/0 b.org=nochg/0" << true << "" << 0 << "" << 2;
        // One failing host is enough to keep the address from being stored, although a.org was
        // registered. The status text names the host that failed.
        QTest::newRow("second host unknown to the service")
            << "a.org,b.org" << QByteArray("good 93.180.12.77\nnohost\n") << "a.org=good/0 b.org=nohost/1" << false
            << "nohost" << 0 << "Неправильный Домен (b.org)" << 2;
        QTest::newRow("first host not yours")
            << "a.org,b.org" << QByteArray("!yours\ngood 93.180.12.77\n") << "a.org=!yours/1 b.org=good/0" << false
            << "!yours" << 0 << "Неправильный Домен (a.org)" << 2;
        // badauth concerns the account and not a host, so a single line marks both hosts. It is
        // written to the log file once, but announced for each host in the event log.
        QTest::newRow("badauth once for both")
            << "a.org,b.org" << QByteArray("badauth\n") << "a.org=badauth/1 b.org=badauth/1" << false << "badauth" << 0
            << "Неправильные имя/пароль (a.org)" << 1;
        // 911 speaks for the whole service, so one line covers the three hosts and brings the
        // 30-minute wait.
        QTest::newRow("911 once for three")
            << "a.org,b.org,c.org" << QByteArray("911") << "a.org=911/2 b.org=911/2 c.org=911/2" << false << "" << 30
            << "Ошибка 911 (a.org)" << 1;
        QTest::newRow("dnserr for one host")
            << "a.org,b.org" << QByteArray("good 93.180.12.77\ndnserr\n") << "a.org=good/0 b.org=dnserr/2" << false
            << "" << 30 << "Ошибка DNS (b.org)" << 2;
        // The outcome of the attempt is the gravest mark: abuse stops the registration, so no wait
        // is set for the 911. The status text goes by order instead and names a.org, the first
        // host that failed.
        QTest::newRow("stop outranks wait")
            << "a.org,b.org" << QByteArray("911\nabuse\n") << "a.org=911/2 b.org=abuse/1" << false << "abuse" << 0
            << "Ошибка 911 (a.org)" << 2;
        // b.org has no line, so its code is empty and its mark is Retry. That makes the attempt a
        // failure with the first retry wait of one minute.
        QTest::newRow("one good for two hosts")
            << "a.org,b.org" << QByteArray("good 93.180.12.77\n") << "a.org=good/0 b.org=-/3" << false << "" << 1
            << "нет ответа для этого хоста (b.org)" << 1;
        // nohost concerns one host, so unlike badauth it is not spread: b.org counts as
        // unanswered.
        QTest::newRow("host code once is not for all")
            << "a.org,b.org" << QByteArray("nohost\n") << "a.org=nohost/1 b.org=-/3" << false << "nohost" << 0
            << "Неправильный Домен (a.org)" << 1;
        QTest::newRow("unknown word") << "a.org,b.org" << QByteArray("good 93.180.12.77\nWHAT\n")
                                      << "a.org=good/0 b.org=WHAT/3" << false << "" << 1 << "Запрос регистрации (b.org)"
                                      << 2;
        // Lines beyond the last host are ignored, so this badauth neither stops the registration
        // nor reaches the log.
        QTest::newRow("more lines than hosts")
            << "a.org" << QByteArray("nochg 93.180.12.77\nbadauth\n") << "a.org=nochg/0" << true << "" << 0 << "" << 1;
    }
    void perHostAnswers()
    {
        QFETCH(QString, domain);
        QFETCH(QByteArray, body);
        QFETCH(bool, stored);
        QFETCH(QString, stoppedBy);
        QFETCH(int, wait);
        QFETCH(QString, status);
        QFETCH(int, answerLinesLogged);
        HttpResponder server(body);
        useServer(server.port());
        Config.Domain = domain;
        // Keeps the rule of two errors out of the way, so that stops and waits come from the
        // answer alone.
        Config.StopDynDNSError = false;
        QSignalSpy answered(m_client.get(), &TDynDNSClient::HostAnswered);
        QSignalSpy stopped(m_client.get(), &TDynDNSClient::UpdatesStopped);
        m_client->RegisterDynDNS();
        QVERIFY(settled(*m_client));

        QTEST(marks(m_client->HostResults()), "marks");
        QCOMPARE(Config.LastIP, stored ? QStringLiteral("93.180.12.77") : QString());
        QCOMPARE(iniValue(QStringLiteral("LastIP")), stored ? QStringLiteral("93.180.12.77") : QString());
        QCOMPARE(m_client->StoppedBy(), stoppedBy);
        QCOMPARE(iniValue(QStringLiteral("StoppedBy")), stoppedBy);
        QCOMPARE(stopped.size(), stoppedBy.isEmpty() ? 0 : 1);
        QCOMPARE(waitMinutes(*m_client), qint64(wait));
        // Rows with an empty status compare the text with itself here. The success text contains
        // the time, so the next check looks only at how it begins.
        QCOMPARE(m_client->DynDNSStatusText(), status.isEmpty() ? m_client->DynDNSStatusText() : status);
        if (status.isEmpty())
            QVERIFY(m_client->DynDNSStatusText().startsWith(QStringLiteral("Прошла ")));
        // Errors are counted per attempt and not per host: two failing hosts still add one.
        QCOMPARE(m_client->DynDNSErrors(), stored ? 0 : 1);

        // One event-log line and one signal per host, in the order of Domain.
        const QVector<DynDNSHostResult> &results = m_client->HostResults();
        QCOMPARE(answered.size(), results.size());
        for (int k = 0; k < results.size(); ++k) {
            // The host's name is put in front only when there are several hosts. A host without a
            // line gets a fixed text instead of an empty entry.
            const QString expected =
                QStringLiteral("!!!DynDNS ответ ") +
                (results.size() > 1 ? results[k].host + QStringLiteral(": ") : QString()) +
                (results[k].line.isEmpty() ? QStringLiteral("нет ответа для этого хоста") : results[k].line);
            QCOMPARE(m_host.logs.value(k), expected);
            QCOMPARE(answered[k][0].toString(), results[k].host);
            QCOMPARE(answered[k][1].toString(), results[k].code);
            // The signal's third argument tells whether this host's code is one that stops
            // automatic registration.
            QCOMPARE(answered[k][2].toBool(), results[k].mark == DynDNSMark::Stop);
        }
        // When the attempt stops the registration, one more line after those of the hosts says so.
        QCOMPARE(m_host.logs.size(), results.size() + (stoppedBy.isEmpty() ? 0 : 1));
        // The extra one is the line with the request.
        QCOMPARE(logLines().size(), 1 + answerLinesLogged);
    }

    // Checks the rules as plain functions, without client, server or files, so a failure here
    // points at the rule itself.
    void pureRules()
    {
        QCOMPARE(DynDNSHosts(QStringLiteral(" a.org, b.org ,c.org")),
                 QStringList({QStringLiteral("a.org"), QStringLiteral("b.org"), QStringLiteral("c.org")}));
        QList<int> waits;
        for (int n = 1; n <= 8; ++n)
            waits << DynDNSRetryMinutes(n);
        // The wait doubles with each failure in a row and is capped at 30 minutes: the fifth is
        // 16, and the sixth would be 32 and becomes 30.
        QCOMPARE(waits, QList<int>({1, 2, 4, 8, 16, 30, 30, 30}));
        for (const char *code :
             {"badauth", "!donator", "notfqdn", "nohost", "!yours", "numhost", "abuse", "badagent", "badsys"})
            QCOMPARE(DynDNSMarkOf(QLatin1String(code)), DynDNSMark::Stop);
        QCOMPARE(DynDNSMarkOf(QStringLiteral("911")), DynDNSMark::Wait);
        QCOMPARE(DynDNSMarkOf(QStringLiteral("dnserr")), DynDNSMark::Wait);
        // Anything that is not a known code, including a known word in other letter case and an
        // empty code, means trying again later.
        QCOMPARE(DynDNSMarkOf(QStringLiteral("Good")), DynDNSMark::Retry);
        QCOMPARE(DynDNSMarkOf(QString()), DynDNSMark::Retry);
        // An attempt without any host result must not pass for a success.
        QCOMPARE(DynDNSOutcome({}), DynDNSMark::Retry);
    }

    // A fatal code stops automatic registration whatever the stop rule says: no request over ten
    // polls (new addresses included), none after a restart, one after the settings are confirmed.
    void fatalCodeStops_data()
    {
        // "advice" is the part of the hold text that tells the user what to do about this code.
        // Several codes share one advice.
        QTest::addColumn<QByteArray>("code");
        QTest::addColumn<QString>("advice");
        QTest::newRow("badauth") << QByteArray("badauth") << "проверьте имя пользователя и пароль";
        QTest::newRow("!donator") << QByteArray("!donator") << "учётная запись не даёт запрошенной возможности";
        QTest::newRow("notfqdn") << QByteArray("notfqdn") << "проверьте имена хостов";
        QTest::newRow("nohost") << QByteArray("nohost") << "проверьте имена хостов";
        QTest::newRow("!yours") << QByteArray("!yours") << "проверьте имена хостов";
        QTest::newRow("numhost") << QByteArray("numhost") << "слишком много хостов";
        QTest::newRow("abuse") << QByteArray("abuse") << "хост заблокирован за злоупотребление";
        QTest::newRow("badagent") << QByteArray("badagent") << "служба отвергла запрос";
        QTest::newRow("badsys") << QByteArray("badsys") << "служба отвергла запрос";
    }
    void fatalCodeStops()
    {
        QFETCH(QByteArray, code);
        QFETCH(QString, advice);
        HttpResponder server(code + "\n");
        useServer(server.port());
        Config.StopDynDNSError = false;
        QSignalSpy resumed(m_client.get(), &TDynDNSClient::UpdatesResumed);
        // AddressPolled is the automatic way in: it decides for itself whether to register.
        m_client->AddressPolled();
        QVERIFY(settled(*m_client));
        QCOMPARE(server.requests().size(), 1);
        const QString status = m_client->DynDNSStatusText();
        for (int i = 0; i < 10; ++i) {
            // An hour is longer than the longest wait of 30 minutes, and each round brings a new
            // address, .80 to .89, so only the stop can be what holds the polls back.
            advanceMinutes(60);
            m_session.CurrentIP = QStringLiteral("93.180.12.%1").arg(80 + i);
            m_client->AddressPolled();
            QVERIFY(settled(*m_client));
        }
        QCOMPARE(server.requests().size(), 1);
        QCOMPARE(m_client->DynDNSStatusText(), status); // still the refusal, not a request text
        const QString hold = m_client->DynDNSHoldText();
        QVERIFY2(hold.contains(QString::fromLatin1(code)) && hold.contains(advice), qPrintable(hold));
        QVERIFY(Config.UseDynDNS); // the stop is its own, not the stop rule's switch

        // A restart reads the stop from the file.
        const QString server0 = Config.Server;
        // Emptying Config before loading leaves the file as the only source. It holds just the
        // stop, so the account, the domain and the server's port are set again by hand.
        Config = SConfig();
        LoadConfig();
        QCOMPARE(Config.StoppedBy, QString::fromLatin1(code));
        Config.UseDynDNS = true;
        Config.User = QStringLiteral("user");
        Config.Password = QStringLiteral("secret");
        Config.Domain = QStringLiteral("home.dyndns.org");
        Config.Server = server0;
        // A second client beside the first, as after a restart: it has no memory of the refusal
        // and can know of the stop only through Config.
        TDynDNSClient restarted(m_host, [this] { return m_session; });
        restarted.AddressPolled();
        QVERIFY(settled(restarted));
        QCOMPARE(server.requests().size(), 1);
        QVERIFY(!restarted.DynDNSHoldText().isEmpty());

        QSignalSpy resumedAfterRestart(&restarted, &TDynDNSClient::UpdatesResumed);
        // Confirming the settings lifts the stop in memory and in the file, and announces it once.
        restarted.SettingsConfirmed();
        QCOMPARE(resumedAfterRestart.size(), 1);
        QVERIFY(restarted.StoppedBy().isEmpty());
        QCOMPARE(iniValue(QStringLiteral("StoppedBy")), QString());
        QVERIFY(restarted.DynDNSHoldText().isEmpty());
        // The session still has .89 from the last round, which was not registered, so this poll
        // has something to send and makes the second request.
        restarted.AddressPolled();
        QVERIFY(settled(restarted));
        QCOMPARE(server.requests().size(), 2);
        // This client was not told of the confirmed settings, so it announced nothing.
        QCOMPARE(resumed.size(), 0);
    }

    // The manual button registers at once, whatever holds automatic registration.
    void manualButtonLiftsHolds_data()
    {
        // Each body leads to another kind of hold: a stop, the 30-minute wait the service asks
        // for, and the short retry wait.
        QTest::addColumn<QByteArray>("body");
        QTest::newRow("stopped") << QByteArray("badauth");
        QTest::newRow("provider wait") << QByteArray("911");
        QTest::newRow("retry wait") << QByteArray("<html>");
    }
    void manualButtonLiftsHolds()
    {
        QFETCH(QByteArray, body);
        HttpResponder server(body);
        useServer(server.port());
        m_client->AddressPolled();
        QVERIFY(settled(*m_client));
        // The clock has not moved, so the second poll meets the hold and sends nothing. Without
        // this check the test could pass with no hold in force.
        m_client->AddressPolled();
        QVERIFY(settled(*m_client));
        QCOMPARE(server.requests().size(), 1);
        QVERIFY(!m_client->DynDNSHoldText().isEmpty());
        m_client->StartManualRegistration();
        // The hold is gone as soon as StartManualRegistration returns, before the attempt below.
        // The server refuses again, but the second request did reach it.
        QVERIFY(m_client->DynDNSHoldText().isEmpty());
        m_client->RegisterDynDNS();
        QVERIFY(settled(*m_client));
        QCOMPARE(server.requests().size(), 2);
    }

    // 911 and dnserr: no automatic attempt for 30 minutes, the time on the page.
    void providerWait_data()
    {
        QTest::addColumn<QByteArray>("code");
        QTest::newRow("911") << QByteArray("911");
        QTest::newRow("dnserr") << QByteArray("dnserr");
    }
    void providerWait()
    {
        QFETCH(QByteArray, code);
        HttpResponder server(code);
        useServer(server.port());
        Config.StopDynDNSError = false;
        m_client->AddressPolled();
        QVERIFY(settled(*m_client));
        QCOMPARE(server.requests().size(), 1);
        // The fake clock stands still between the steps, so the time can be compared exactly: an
        // answer at 10:20:30 holds polls back until 10:50:30.
        const QDateTime until = m_clock.now().addSecs(30 * 60);
        QVERIFY(m_client->NextAutomaticAttempt());
        QCOMPARE(*m_client->NextAutomaticAttempt(), until);
        QCOMPARE(m_client->DynDNSHoldText(), QStringLiteral("Служба просит подождать (%1): следующая автоматическая "
                                                            "попытка не раньше %2")
                                                 .arg(QString::fromLatin1(code), DateTimeText(until)));
        QVERIFY(m_client->StoppedBy().isEmpty());
        // A poll in each of the first 29 minutes must stay silent, and must not push the end of
        // the wait further away either.
        for (int minute = 1; minute <= 29; ++minute) {
            advanceMinutes(1);
            m_client->AddressPolled();
            QVERIFY(settled(*m_client));
        }
        QCOMPARE(server.requests().size(), 1);
        m_client->SettingsConfirmed(); // the provider's wait is not the settings' business
        m_client->AddressPolled();
        QVERIFY(settled(*m_client));
        QCOMPARE(server.requests().size(), 1);
        // 29 and 2 make 31 minutes, just past the wait, so the next poll may send.
        advanceMinutes(2); // 31 minutes
        m_client->AddressPolled();
        QVERIFY(settled(*m_client));
        QCOMPARE(server.requests().size(), 2);
    }

    // No usable answer: the next attempts wait 1, 2, 4, ... 30 minutes; a success resets.
    void retryWaits()
    {
        // Held by a pointer because another server takes its place halfway through the test.
        auto server = std::make_unique<HttpResponder>("<html>Service Unavailable</html>");
        useServer(server->port());
        Config.StopDynDNSError = false;
        QList<int> attemptMinutes;
        for (int minute = 0; minute <= 95; ++minute) {
            // A poll does not tell whether it sent anything, so the request count before and after
            // shows in which minutes an attempt was made.
            const qsizetype before = server->requests().size();
            m_client->AddressPolled();
            QVERIFY(settled(*m_client));
            if (server->requests().size() > before)
                attemptMinutes << minute;
            advanceMinutes(1);
        }
        // The gaps are the waits 1, 2, 4, 8, 16, 30 and 30: the attempt in minute 31 is followed
        // by those in 61 and 91.
        QCOMPARE(attemptMinutes, QList<int>({0, 1, 3, 7, 15, 31, 61, 91}));
        QVERIFY(m_client->DynDNSHoldText().startsWith(QStringLiteral("Нет ответа службы")));

        // A success resets the waits: the next failure waits one minute again.
        advanceMinutes(30);
        // The loop ended in minute 96 with a wait running from 91 to 121; the 30 minutes just
        // added lead to 126. The new server is made before the old one goes, so it gets another
        // port.
        server = std::make_unique<HttpResponder>("good 93.180.12.77");
        useServer(server->port());
        m_client->AddressPolled();
        QVERIFY(settled(*m_client));
        QCOMPARE(Config.LastIP, QStringLiteral("93.180.12.77"));
        QVERIFY(m_client->DynDNSHoldText().isEmpty());
        useServer(closedPort());
        // .77 is registered by now, and a poll would have no reason to send it again. A refused
        // connection then counts like an unusable answer and starts at one minute.
        m_session.CurrentIP = QStringLiteral("93.180.12.78");
        m_client->AddressPolled();
        QVERIFY(settled(*m_client));
        QCOMPARE(m_client->DynDNSStatusText(), QStringLiteral("Ошибка см. лог"));
        QCOMPARE(waitMinutes(*m_client), qint64(1));

        // Confirmed settings may have mended the server: the retry wait goes.
        m_client->SettingsConfirmed();
        QVERIFY(!m_client->NextAutomaticAttempt());
    }

    // A poll registers an address not registered yet, with automatic registration on and its
    // settings complete.
    void pollRegistersANewAddress_data()
    {
        QTest::addColumn<QString>("address");
        QTest::addColumn<bool>("use");
        QTest::addColumn<bool>("complete");
        QTest::addColumn<QString>("lastIP");
        QTest::addColumn<int>("requests");
        // Each further row changes one condition of this first one: the address is already
        // registered, the switch is off, the domain is missing, or the address is the placeholder
        // 0.0.0.0.
        QTest::newRow("new address") << "93.180.12.77" << true << true << "1.1.1.1" << 1;
        QTest::newRow("already registered") << "93.180.12.77" << true << true << "93.180.12.77" << 0;
        QTest::newRow("switched off") << "93.180.12.77" << false << true << "" << 0;
        QTest::newRow("settings incomplete") << "93.180.12.77" << true << false << "" << 0;
        QTest::newRow("no address") << "0.0.0.0" << true << true << "" << 0;
    }
    void pollRegistersANewAddress()
    {
        QFETCH(QString, address);
        QFETCH(bool, use);
        QFETCH(bool, complete);
        QFETCH(QString, lastIP);
        HttpResponder server("good " + address.toLatin1());
        useServer(server.port());
        m_session.CurrentIP = address;
        Config.UseDynDNS = use;
        if (!complete)
            Config.Domain.clear();
        // A poll compares the session's address with this one, and equal addresses mean there is
        // nothing to do.
        Config.LastIP = lastIP;
        m_client->AddressPolled();
        QVERIFY(settled(*m_client));
        QTEST(int(server.requests().size()), "requests");
    }

    // The keep-alive: the unchanged address is registered again once RefreshDays have passed
    // since LastTime, never more often.
    void refreshAfterRefreshDays_data()
    {
        // With RefreshDays at 0 the address is not repeated at all, and a switched-off
        // registration is not woken by the refresh either.
        QTest::addColumn<int>("refreshDays");
        QTest::addColumn<bool>("useDynDNS");
        QTest::addColumn<int>("requests");
        QTest::newRow("25 days") << 25 << true << 1;
        QTest::newRow("never") << 0 << true << 0;
        QTest::newRow("automatic registration off") << 25 << false << 0;
    }
    void refreshAfterRefreshDays()
    {
        QFETCH(int, refreshDays);
        QFETCH(bool, useDynDNS);
        HttpResponder server("nochg 93.180.12.77");
        useServer(server.port());
        Config.RefreshDays = refreshDays;
        Config.UseDynDNS = useDynDNS;
        // The address is already registered, so only the age of the registration can cause a
        // request.
        Config.LastIP = m_session.CurrentIP;
        // One minute short of 25 days. The steps of 59 seconds and 1 second below put a poll on
        // either side of the limit: one second before it nothing is sent, and at exactly 25 days
        // the request goes out.
        Config.LastTime = m_clock.now().addDays(-25).addSecs(60);
        m_client->AddressPolled();
        QVERIFY(settled(*m_client));
        QCOMPARE(server.requests().size(), 0);
        advanceSeconds(59);
        m_client->AddressPolled();
        QVERIFY(settled(*m_client));
        QCOMPARE(server.requests().size(), 0);
        advanceSeconds(1); // 25 days to the second
        m_client->AddressPolled();
        QVERIFY(settled(*m_client));
        QFETCH(int, requests);
        QCOMPARE(server.requests().size(), requests);
        // 576 polls, one an hour, cover 24 days. The refresh has set LastTime anew, so its age
        // stays under 25 days and the count must not grow.
        for (int hour = 0; hour < 24 * 24; ++hour) { // polls through 24 more days: nothing more
            advanceMinutes(60);
            m_client->AddressPolled();
            QVERIFY(settled(*m_client));
        }
        QCOMPARE(server.requests().size(), requests);
        if (requests) {
            QCOMPARE(m_host.logs.first(), QStringLiteral("DynDNS: адрес не менялся 25 дн., регистрация повторяется"));
            QCOMPARE(iniValue(QStringLiteral("LastIP")), QStringLiteral("93.180.12.77"));
            // The 25th day since the refresh: the age reaches the limit again and the second
            // request follows.
            advanceMinutes(24 * 60); // 25 days after the refresh
            m_client->AddressPolled();
            QVERIFY(settled(*m_client));
            QCOMPARE(server.requests().size(), 2);
        }
    }

    // The keep-alive waits for a session with an address, and for holds like any attempt.
    void refreshNeedsSessionAndNoHold()
    {
        HttpResponder server("nochg 93.180.12.77");
        useServer(server.port());
        Config.LastIP = m_session.CurrentIP;
        // 30 days are past the default of 25, so a refresh is due from the start and each poll
        // below would send if nothing held it back.
        Config.LastTime = m_clock.now().addDays(-30);
        m_session.TelnetOn = false;
        m_client->AddressPolled();
        QVERIFY(settled(*m_client));
        m_session.TelnetOn = true;
        // Setting the field is enough, because the client looks at Config for the stop. The
        // session is complete again here, so only the stop can hold this poll.
        Config.StoppedBy = QStringLiteral("badauth");
        m_client->AddressPolled();
        QVERIFY(settled(*m_client));
        QCOMPARE(server.requests().size(), 0);
        Config.StoppedBy.clear();
        // The clock has not moved: polls that were held back did not use up the refresh, and it
        // follows as soon as both obstacles are gone.
        m_client->AddressPolled();
        QVERIFY(settled(*m_client));
        QCOMPARE(server.requests().size(), 1);
    }

    // A new settings file gets the https update server; an existing file keeps its value, and a
    // file without the key keeps the plain host of old.
    void serverDefault_data()
    {
        QTest::addColumn<QByteArray>("file"); // null: no file
        QTest::addColumn<QString>("server");
        QTest::newRow("new file") << QByteArray() << "https://members.dyndns.org";
        // A file that exists but lacks the key belongs to an installation that has been using the
        // plain host, so loading must not switch it to https.
        QTest::newRow("file without the key") << QByteArray("[DynDNS]\r\nUser=me\r\n") << "members.dyndns.org";
        QTest::newRow("plain http kept") << QByteArray("[DynDNS]\r\nServer=http://upd.example\r\n")
                                         << "http://upd.example";
        QTest::newRow("bare host kept") << QByteArray("[DynDNS]\r\nServer=upd.example:8245\r\n") << "upd.example:8245";
    }
    void serverDefault()
    {
        QFETCH(QByteArray, file);
        // Null and empty differ here: a null array means that no file is made at all. The block
        // also closes the file, which brings its bytes to disk before LoadConfig reads it.
        if (!file.isNull()) {
            QFile f(ini());
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(file);
        }
        LoadConfig();
        QTEST(Config.Server, "server");
        // Loading must not create the file; otherwise the next start would take the installation
        // for an old one and choose the other default server.
        QCOMPARE(QFile::exists(ini()), !file.isNull());
    }

    void newKeys_data()
    {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<int>("refreshDays");
        QTest::addColumn<QString>("stoppedBy");
        // RefreshDays is valid from 0 to 365. A value outside falls back to the default and is not
        // moved to the nearest limit: both -1 and 366 give 25. Blanks around StoppedBy are
        // removed.
        QTest::newRow("defaults") << QByteArray("[DynDNS]\r\n") << 25 << "";
        QTest::newRow("never") << QByteArray("[DynDNS]\r\nRefreshDays=0\r\n") << 0 << "";
        QTest::newRow("a year") << QByteArray("[DynDNS]\r\nRefreshDays=365\r\n") << 365 << "";
        QTest::newRow("negative") << QByteArray("[DynDNS]\r\nRefreshDays=-1\r\n") << 25 << "";
        QTest::newRow("too many") << QByteArray("[DynDNS]\r\nRefreshDays=366\r\n") << 25 << "";
        QTest::newRow("stopped") << QByteArray("[DynDNS]\r\nStoppedBy= badauth \r\n") << 25 << "badauth";
    }
    void newKeys()
    {
        QFETCH(QByteArray, file);
        QFile f(ini());
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(file);
        // The file object lives on until the end of the function, so it is closed by hand to have
        // the bytes on disk before loading.
        f.close();
        LoadConfig();
        QTEST(Config.RefreshDays, "refreshDays");
        QTEST(Config.StoppedBy, "stoppedBy");
    }

    // The settings page's provider list and its warning for plain http.
    void providers()
    {
        const QVector<DynDNSProvider> providers = DynDNSProviders();
        QVERIFY(providers.size() > 2);
        // The last entry stands for any server not in the list. It has no address of its own, and
        // the index lookups below fall back to it.
        QCOMPARE(providers.last().name, QStringLiteral("другой"));
        QVERIFY(providers.last().server.isEmpty());
        for (int i = 0; i + 1 < providers.size(); ++i) {
            QVERIFY2(providers[i].server.startsWith(QLatin1String("https://")), qPrintable(providers[i].name));
            // Looking up an entry's own address must lead back to that entry, so two providers
            // cannot share a server.
            QCOMPARE(DynDNSProviderIndex(providers[i].server), i);
            QVERIFY(!DynDNSServerIsPlainHttp(providers[i].server));
        }
        const int other = int(providers.size()) - 1;
        QCOMPARE(DynDNSProviderIndex(ConfigDefaults::NewFileDynDNSServer), 0);
        QCOMPARE(DynDNSProviderIndex(ConfigDefaults::DynDNSServer), 0); // the old bare host is Dyn, over http
        // Scheme, letter case and closing slash do not matter for finding the provider, but a port
        // does: with :8245 the same host counts as another server.
        QCOMPARE(DynDNSProviderIndex(QStringLiteral("HTTP://Members.DynDNS.org/")), 0);
        QCOMPARE(DynDNSProviderIndex(QStringLiteral("members.dyndns.org:8245")), other);
        QCOMPARE(DynDNSProviderIndex(QStringLiteral("http://127.0.0.1:8080")), other);
        QCOMPARE(DynDNSProviderIndex(QString()), other);

        QVERIFY(DynDNSServerIsPlainHttp(QStringLiteral("http://upd.example")));
        QVERIFY(DynDNSServerIsPlainHttp(QStringLiteral(" HTTP://upd.example")));
        QVERIFY(DynDNSServerIsPlainHttp(QStringLiteral("members.dyndns.org"))); // a bare host means http
        QVERIFY(!DynDNSServerIsPlainHttp(QStringLiteral("HTTPS://upd.example")));
        QVERIFY(!DynDNSServerIsPlainHttp(QString()));
        QCOMPARE(DynDNSPlainHttpWarning(), QStringLiteral("Без https:// пароль передаётся незашифрованным"));
    }

    // The warning waits for a complete scheme: the start of "https://" being typed is no plain http.
    void plainHttpJudgedOnAWholeScheme_data()
    {
        QTest::addColumn<QString>("server");
        QTest::addColumn<bool>("plain");
        QTest::newRow("h") << "h" << false;
        QTest::newRow("http") << "http" << false;
        QTest::newRow("HTTPS:/") << "HTTPS:/" << false;
        QTest::newRow("http:") << "http:" << true;
        QTest::newRow("http://") << "http://" << true;
        QTest::newRow("bare host") << "upd.example" << true;
        QTest::newRow("https host") << "https://upd.example" << false;
        QTest::newRow("blanks") << "   " << false;
    }
    void plainHttpJudgedOnAWholeScheme()
    {
        QFETCH(QString, server);
        QTEST(DynDNSServerIsPlainHttp(server), "plain");
    }

    // The page: one line per host and what holds automatic registration; the service's words as
    // plain text.
    void pageShowsHostsAndHold()
    {
        // With its tags the first word is not the code "good", so a.org only has to try again,
        // while nohost for b.org stops the registration. Both labels get something to show.
        HttpResponder server("<b>good</b> 93.180.12.77\nnohost\n");
        useServer(server.port());
        Config.Domain = QStringLiteral("a.org,b.org");
        QWidget sheet;
        auto *page = new TDynDNSPage(&sheet, &sheet, *m_client, [this] { return m_session.CurrentIP; });
        // isHidden() tells whether the label itself was hidden. isVisible() would be false
        // throughout, because the sheet is not shown in this test.
        QVERIFY(page->LabelDynDNSHosts()->isHidden());
        QVERIFY(page->LabelDynDNSHold()->isHidden());
        m_client->RegisterDynDNS();
        QVERIFY(settled(*m_client));
        QCOMPARE(page->LabelDynDNSHosts()->text(), QStringLiteral("a.org: <b>good</b> 93.180.12.77\nb.org: nohost"));
        // As rich text the label would swallow the tags of the service's answer and format it; as
        // plain text it shows them as they came.
        QCOMPARE(page->LabelDynDNSHosts()->textFormat(), Qt::PlainText);
        QVERIFY(!page->LabelDynDNSHosts()->isHidden());
        QCOMPARE(page->LabelDynDNSHold()->text(),
                 QStringLiteral("Автоматическая регистрация остановлена ответом nohost: проверьте имена хостов. "
                                "Исправьте и подтвердите настройки или нажмите кнопку регистрации DynDNS"));
        QVERIFY(!page->LabelDynDNSHold()->isHidden());
        m_client->SettingsConfirmed();
        QVERIFY(page->LabelDynDNSHold()->isHidden());

        // A line of 200 characters is cut to 79 plus an ellipsis, 80 in all, so that an error page
        // cannot flood the label. A host without an answer gets the fixed text.
        const QString longLine(200, QLatin1Char('x'));
        QCOMPARE(TDynDNSPage::HostsText({{QStringLiteral("a.org"), longLine, longLine, DynDNSMark::Retry},
                                         {QStringLiteral("b.org"), QString(), QString(), DynDNSMark::Retry}}),
                 QStringLiteral("a.org: ") + QString(79, QLatin1Char('x')) + QChar(0x2026) +
                     QStringLiteral("\nb.org: нет ответа для этого хоста"));
    }

    // An INI file that cannot be written keeps the stop for this run and says so.
    void unwritableIniKeepsTheStopInMemory()
    {
        HttpResponder server("badauth");
        useServer(server.port());
        // The folder is missing, so the stop cannot be stored. The guard puts the path back even
        // if a check below ends the function.
        SetConfigPath(m_dir.filePath(QStringLiteral("missing/tarmon.INI")));
        const auto restore = qScopeGuard([this] { SetConfigPath(ini()); });
        m_client->AddressPolled();
        QVERIFY(settled(*m_client));
        QCOMPARE(m_client->StoppedBy(), QStringLiteral("badauth"));
        QVERIFY(std::any_of(m_host.logs.begin(), m_host.logs.end(), [](const QString &line) {
            return line.startsWith(QStringLiteral("DynDNS: StoppedBy не записан в файл настроек: "));
        }));
        // A new address would normally be sent by the next poll. That the count stays at 1 shows
        // the stop holding without the file.
        m_session.CurrentIP = QStringLiteral("93.180.12.78");
        m_client->AddressPolled();
        QVERIFY(settled(*m_client));
        QCOMPARE(server.requests().size(), 1);
    }

    void pageButton_data()
    {
        QTest::addColumn<QString>("user");
        QTest::addColumn<QString>("currentIP");
        QTest::addColumn<QString>("lastIP");
        // "answer" is the button pressed in the question, 0 where no question is expected. An
        // empty "box" means that no message box may appear, and "requests" counts only what the
        // click sends.
        QTest::addColumn<int>("answer");
        QTest::addColumn<QString>("box");
        QTest::addColumn<int>("requests");
        QTest::newRow("settings incomplete") << ""
                                             << "93.180.12.77"
                                             << "" << 0 << "Неправильные настройки!!!" << 0;
        QTest::newRow("no address") << "user"
                                    << "?"
                                    << "" << 0 << "Неопределен IP адрес!!!" << 0;
        QTest::newRow("zero address") << "user"
                                      << "0.0.0.0"
                                      << "" << 0 << "Неопределен IP адрес!!!" << 0;
        const QString question = QStringLiteral("Регистрация с IP=93.180.12.77 уже была 04.05.2026\nПовторные "
                                                "регистрации могут привести к статусу ABUSE\nПродолжить?");
        // Registering the same address again is asked about first, and only Yes sends the request.
        // A new address goes out without a question.
        QTest::newRow("same address, No") << "user"
                                          << "93.180.12.77"
                                          << "93.180.12.77" << int(QMessageBox::No) << question << 0;
        QTest::newRow("same address, Yes") << "user"
                                           << "93.180.12.77"
                                           << "93.180.12.77" << int(QMessageBox::Yes) << question << 1;
        QTest::newRow("new address") << "user"
                                     << "93.180.12.77"
                                     << "1.2.3.4" << 0 << "" << 1;
    }
    void pageButton()
    {
        QFETCH(QString, user);
        QFETCH(QString, currentIP);
        QFETCH(QString, lastIP);
        QFETCH(int, answer);
        QFETCH(int, requests);
        HttpResponder server("badauth");
        useServer(server.port());
        Config.User = user;
        Config.LastIP = lastIP;
        Config.LastTime = m_now;
        QList<MessageBoxes::Request> boxes;
        // Answers the message boxes in place of the user, since a real one would block the test.
        // The recorded requests let the texts and buttons be compared afterwards.
        MessageBoxes::SetHandler([&](QWidget *, const MessageBoxes::Request &request) {
            boxes << request;
            return QMessageBox::StandardButton(answer ? answer : int(QMessageBox::Ok));
        });
        QTabWidget tabs;
        auto *other = new QWidget;
        auto *sheet = new QWidget;
        tabs.addTab(other, QStringLiteral("Телнет"));
        tabs.addTab(sheet, QStringLiteral("DynDNS"));
        FakeHost host;
        TDynDNSClient client(host, [&] { return DynDNSSessionFor(true, currentIP); });
        auto *page = new TDynDNSPage(sheet, &tabs, client, [&] { return currentIP; });
        client.RegisterDynDNS(); // one failure that the button resets
        QVERIFY(settled(client));
        // 1 where the attempt above reached the server and was refused, 0 where user or address
        // was missing and nothing was sent. It therefore also equals the number of requests so
        // far, as the first check after the click uses it.
        const int before = client.DynDNSErrors();
        page->DynDNSButtonClick();
        QVERIFY(settled(client));

        QCOMPARE(server.requests().size(), requests + before);
        QFETCH(QString, box);
        QCOMPARE(boxes.isEmpty(), box.isEmpty());
        if (!box.isEmpty()) {
            QCOMPARE(boxes.first().text, box);
            if (answer) {
                QCOMPARE(boxes.first().icon, QMessageBox::Warning);
                QCOMPARE(boxes.first().caption, QStringLiteral("Предупреждение"));
                QCOMPARE(boxes.first().buttons, QMessageBox::Yes | QMessageBox::No);
            }
        }
        // The page comes to the front only when the click really starts a registration; otherwise
        // the user stays on the tab that was open.
        QCOMPARE(tabs.currentWidget(), requests ? sheet : other);
        // The click resets the count before its own attempt fails, so the result is 1 and not 2.
        QCOMPARE(client.DynDNSErrors(), requests ? 1 : before);
        QCOMPARE(page->LabelDynDNSCurrent()->text(), client.DynDNSStatusText());
    }

    // Every control in its order; captions and values side by side, nothing cut off.
    void pageLayout_data()
    {
        // The captions differ in length between the languages, and the layout has to hold for both
        // within the same width.
        QTest::addColumn<QString>("currentCaption");
        QTest::addColumn<QString>("lastCaption");
        QTest::newRow("Russian") << "DynDNS - регистрация в текущем сеансе -"
                                 << "DynDNS - последняя регистрация -";
        QTest::newRow("English") << "DynDNS - registration in the current session -"
                                 << "DynDNS - the last registration -";
    }
    void pageLayout()
    {
        QWidget window;
        window.resize(488, 150);
        auto *sheet = new QWidget(&window);
        sheet->resize(488, 150);
        HttpResponder server("nochg 93.180.12.77");
        useServer(server.port());
        FakeHost host;
        const QString currentIP = QStringLiteral("93.180.12.77");
        TDynDNSClient client(host, [&] { return DynDNSSessionFor(true, currentIP); });
        auto *page = new TDynDNSPage(sheet, &window, client, [&] { return currentIP; });
        QStringList names;
        // Names and order are both compared, so a control that is added, renamed or moved in the
        // page must be changed here as well.
        for (QObject *component : OwnedComponents(&window))
            names << component->objectName();
        QCOMPARE(names, QStringList({"LabelDynDNSCurrentCaption", "LabelDynDNSCurrent", "LabelDynDNSLastCaption",
                                     "LabelDynDNSLast", "LabelCurIP1", "CurrentIPEdit1", "LabelDynDNSHosts",
                                     "LabelDynDNSHold"}));
        QCOMPARE(page->LabelDynDNSCurrent()->text(), QStringLiteral("НЕТ"));
        client.RegisterDynDNS();
        QVERIFY(settled(client));
        QFETCH(QString, currentCaption);
        QFETCH(QString, lastCaption);
        // Set before the window is shown, so that the layout measured below is made for these
        // texts.
        window.findChild<QLabel *>(QStringLiteral("LabelDynDNSCurrentCaption"))->setText(currentCaption);
        window.findChild<QLabel *>(QStringLiteral("LabelDynDNSLastCaption"))->setText(lastCaption);
        window.show();
        // Positions and sizes are settled only once the window has been laid out and shown, so the
        // geometry checks must come after this.
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QCOMPARE(page->LabelDynDNSLast()->text(), DateTimeText(m_now) + QStringLiteral(" (93.180.12.77)"));

        for (const char *row : {"Current", "Last"}) {
            const auto *caption = window.findChild<QLabel *>(QStringLiteral("LabelDynDNS%1Caption").arg(row));
            const auto *value = window.findChild<QLabel *>(QStringLiteral("LabelDynDNS%1").arg(row));
            // The caption ends before the value begins, and has at least the width its text asks
            // for, so neither covers the other.
            QVERIFY(caption->geometry().right() < value->geometry().left());
            QVERIFY(caption->width() >= caption->sizeHint().width());
            QVERIFY(value->geometry().right() < sheet->width());
            // A long value wraps. Its label must be as high as the wrapped text needs at the width
            // it was given, or the last line would be cut.
            QVERIFY(value->height() >= value->heightForWidth(value->width()));
            QVERIFY(value->geometry().bottom() < sheet->height());
        }
        QVERIFY(page->CurrentIPEdit1()->isReadOnly());
        QVERIFY(page->CurrentIPEdit1()->geometry().bottom() < sheet->height());
        QVERIFY(!page->LabelDynDNSHosts()->isHidden());
        QVERIFY(page->LabelDynDNSHosts()->geometry().bottom() < sheet->height());
    }

    // Three hosts and a stop's advice: the texts wrap within the page's width, and what does not
    // fit its height is reached by scrolling, not cut off.
    void pageScrollsWhatDoesNotFit()
    {
        QWidget window;
        window.resize(488, 150);
        auto *sheet = new QWidget(&window);
        sheet->resize(488, 150);
        // The third host's code stops the registration, so the page has to show three host lines
        // and the long advice at once.
        HttpResponder server("good 93.180.12.77\nnochg 93.180.12.77\n!yours\n");
        useServer(server.port());
        Config.Domain = QStringLiteral("first-home.dyndns.org,second-home.dyndns.org,third-home.dyndns.org");
        auto *page = new TDynDNSPage(sheet, &window, *m_client, [this] { return m_session.CurrentIP; });
        m_client->RegisterDynDNS();
        QVERIFY(settled(*m_client));
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        auto *scroll = sheet->findChild<QScrollArea *>();
        QVERIFY(scroll);
        QLabel *hold = page->LabelDynDNSHold();
        QVERIFY(!hold->isHidden());
        QVERIFY(hold->height() >= hold->heightForWidth(hold->width()));
        // Compared with the viewport and not the window, because a vertical scroll bar takes some
        // of the width. Texts must wrap there, as nobody should have to scroll sideways.
        QVERIFY(hold->geometry().right() < scroll->viewport()->width());
        QVERIFY(page->LabelDynDNSHosts()->geometry().right() < scroll->viewport()->width());
        // The stop and its advice right under the status, in view; the rest is reached by scrolling.
        QVERIFY(hold->geometry().top() > page->LabelDynDNSCurrent()->geometry().bottom());
        // Positions are those inside the scrolled content. At the top of the scroll range they
        // equal positions in the viewport, so this means visible without scrolling.
        QVERIFY(hold->geometry().bottom() < scroll->viewport()->height());
        QLabel *hosts = page->LabelDynDNSHosts();
        // Scrolled to the end, the content sits higher by the scroll bar's maximum. After
        // subtracting it, the bottom edge of the host list must lie inside the viewport, so the
        // last line can be reached.
        QVERIFY(hosts->geometry().bottom() - scroll->verticalScrollBar()->maximum() < scroll->viewport()->height());
        // Leaves a picture of the page in the temporary folder for a look by eye. The result of
        // save is not checked, so the test does not depend on it.
        window.grab().save(QDir::temp().filePath(QStringLiteral("tarmon-dyndns-page.png")));
    }
};

// The test object is created with an application around it, which the widgets and the event loop
// need. The .moc file is included below because the Q_OBJECT class is defined in this source file
// and not in a header.
QTEST_MAIN(TestDynDNS)
#include "test_dyndns.moc"
