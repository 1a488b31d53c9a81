#include "base/Cp1251.h"
#include "base/DateText.h"
#include "dyndns/DynDnsClient.h"
#include "dyndns/DynDnsPage.h"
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
int loopbackSocket(bool listening)
{
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(fd, reinterpret_cast<sockaddr *>(&address), sizeof address);
    if (listening)
        ::listen(fd, 8);
    return fd;
}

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
    explicit HttpResponder(QByteArray body, bool silent = false)
        : m_body(std::move(body)), m_silent(silent), m_listener(loopbackSocket(true)), m_thread([this] { serve(); })
    {
    }
    ~HttpResponder()
    {
        m_stop = true;
        m_thread.join();
        ::close(m_listener);
    }
    quint16 port() const { return portOf(m_listener); }
    QList<QByteArray> requests() const
    {
        std::lock_guard lock(m_mutex);
        return m_requests;
    }
    QByteArray requestLine(int i = 0) const { return requests().value(i).split('\r').first(); }
    QByteArray header(const QByteArray &name, int i = 0) const
    {
        for (const QByteArray &line : requests().value(i).split('\n'))
            if (line.toLower().startsWith(name.toLower() + ':'))
                return line.mid(name.size() + 1).trimmed();
        return {};
    }

private:
    bool readable(int fd) const
    {
        pollfd p{fd, POLLIN, 0};
        return ::poll(&p, 1, 50) > 0;
    }
    void serve()
    {
        std::vector<int> held;
        while (!m_stop) {
            if (!readable(m_listener))
                continue;
            const int fd = ::accept(m_listener, nullptr, nullptr);
            if (fd < 0)
                continue;
            QByteArray head;
            for (int waits = 0; !head.contains("\r\n\r\n") && head.size() < 16384 && waits < 40 && !m_stop; ++waits) {
                if (!readable(fd))
                    continue;
                char buffer[4096];
                const ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
                if (n <= 0)
                    break;
                head.append(buffer, n);
            }
            {
                std::lock_guard lock(m_mutex);
                m_requests << head;
            }
            if (m_silent) {
                held.push_back(fd);
                continue;
            }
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
    std::atomic<bool> m_stop = false;
    mutable std::mutex m_mutex;
    QList<QByteArray> m_requests;
    std::thread m_thread;
};

class FakeHost final : public DynDNSHost {
public:
    QStringList logs;
    std::function<void()> onEvents;
    void ProcessPendingEvents() override
    {
        if (onEvents)
            onEvents();
    }
    void AddLog(const QString &text) override { logs << text; }
};

class TestDynDNS : public QObject {
    Q_OBJECT
    QTemporaryDir m_dir;
    const QDateTime m_now{QDate(2026, 5, 4), QTime(10, 20, 30)};
    FakeClock m_clock;
    FakeHost m_host;
    DynDNSSession m_session{true, true, QStringLiteral("93.180.12.77")};
    std::unique_ptr<TDynDNSClient> m_client;

    QString ini() const { return m_dir.filePath(QStringLiteral("tarmon.INI")); }
    QString logPath() const { return m_dir.filePath(QStringLiteral("DynDNS_05_2026.Log")); }
    QStringList logLines() const
    {
        QFile f(logPath());
        if (!f.open(QIODevice::ReadOnly))
            return {};
        QStringList lines = FromAnsi(f.readAll()).split(QStringLiteral("\r\n"));
        lines.removeLast();
        return lines;
    }
    QString stamped(const QString &text) const { return DateTimeText(m_now) + text; }
    void useServer(quint16 port) { Config.Server = QStringLiteral("http://127.0.0.1:%1").arg(port); }

private slots:
    void initTestCase()
    {
        QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia));
        QVERIFY(InitHttpClient());
        m_clock.setNow(m_now);
    }
    void init()
    {
        QFile::remove(ini());
        QFile::remove(logPath());
        SetConfigPath(ini());
        SetLogFolder(m_dir.path() + QLatin1Char('/'));
        LoadConfig();
        Config.UseDynDNS = true;
        Config.User = QStringLiteral("user");
        Config.Password = QStringLiteral("secret");
        Config.Domain = QStringLiteral("home.dyndns.org");
        Config.Timeout = 5;
        Config.LogDynDNS = true;
        m_host = FakeHost();
        m_session = {true, true, QStringLiteral("93.180.12.77")};
        m_client = std::make_unique<TDynDNSClient>(m_host, [this] { return m_session; });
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
        QTest::newRow("special characters")
            << "a b.org,c&d#e@f/g.org,дом.org"
            << "p&ss #@/:ä" << false
            << QByteArray("/nic/update?system=dyndns&hostname=a%20b.org,c%26d%23e%40f%2Fg.org,%D0%B4%D0%BE%D0%BC.org"
                          "&myip=93.180.12.77&wildcard=OFF");
    }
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

        QCOMPARE(server.requests().size(), 1);
        QCOMPARE(server.requestLine(), "GET " + target + " HTTP/1.1");
        QCOMPARE(server.header("Authorization"), "Basic " + ("user:" + password.toUtf8()).toBase64());
        QCOMPARE(server.header("User-Agent"), QByteArray("Tarmon0.02"));
        QVERIFY(!server.requests().first().contains(password.toUtf8()));

        const QString logUrl = QStringLiteral("http://user:%1@127.0.0.1:%2")
                                   .arg(QString(password.size(), QLatin1Char('*')))
                                   .arg(server.port()) +
                               QString::fromLatin1(target);
        QCOMPARE(logLines(), QStringList({stamped(QStringLiteral(" Запрос->") + logUrl),
                                          stamped(QStringLiteral(" Oтвет->good 93.180.12.77"))}));
    }

    void answers_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("status");
        QTest::addColumn<bool>("success");
        QTest::addColumn<QString>("firstLine"); // empty: no answer line
        const QString now = DateTimeText(m_now);
        QTest::newRow("good") << QByteArray("good 93.180.12.77") << "Прошла " + now << true << "good 93.180.12.77";
        QTest::newRow("nochg") << QByteArray("nochg 93.180.12.77\r\n") << "Прошла NOCHG " + now << true
                               << "nochg 93.180.12.77";
        QTest::newRow("badauth") << QByteArray("badauth\n") << "Неправильные имя/пароль" << false << "badauth";
        QTest::newRow("numhost") << QByteArray("numhost") << "Неправильный Домен" << false << "numhost";
        QTest::newRow("capital Good") << QByteArray("Good 93.180.12.77") << "Запрос регистрации" << false
                                      << "Good 93.180.12.77";
        QTest::newRow("several lines") << QByteArray("\t!donator x\nnochg\ngood\n") << "Не Donator" << false
                                       << "\t!donator x";
        QTest::newRow("empty body") << QByteArray() << " Ошибка - нет ответа 127.0.0.1" << false << "";
        QTest::newRow("error page") << QByteArray("<html><body>502 Bad Gateway</body></html>\n") << "Запрос регистрации"
                                    << false << "<html><body>502 Bad Gateway</body></html>";
    }
    void answers()
    {
        QFETCH(QByteArray, body);
        QFETCH(QString, status);
        QFETCH(bool, success);
        QFETCH(QString, firstLine);
        HttpResponder server(body);
        useServer(server.port());
        m_client->RegisterDynDNS();

        QCOMPARE(m_client->DynDNSStatusText(), status);
        QCOMPARE(m_client->DynDNSErrors(), success ? 0 : 1);
        if (firstLine.isEmpty()) {
            QVERIFY(m_host.logs.isEmpty());
            QCOMPARE(logLines().value(1), stamped(status));
        } else {
            QCOMPARE(m_host.logs, QStringList(QStringLiteral("!!!DynDNS ответ ") + firstLine));
            QCOMPARE(logLines().value(1), stamped(QStringLiteral(" Oтвет->") + firstLine));
        }
        QCOMPARE(logLines().size(), 2);

        QSettings file(ini(), QSettings::IniFormat);
        if (success) {
            QCOMPARE(Config.LastIP, QStringLiteral("93.180.12.77"));
            QCOMPARE(Config.LastTime, m_now);
            QCOMPARE(m_client->DynDNSLastText(), DateTimeText(m_now) + QStringLiteral(" (93.180.12.77)"));
            QCOMPARE(file.value(QStringLiteral("DynDNS/LastIP")).toString(), QStringLiteral("93.180.12.77"));
            QVERIFY(file.contains(QStringLiteral("DynDNS/LastTime")));
        } else {
            QVERIFY(Config.LastIP.isEmpty());
            QCOMPARE(m_client->DynDNSLastText(), QStringLiteral("?"));
            QVERIFY(!QFile::exists(ini()));
        }
    }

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
        Config.Timeout = 1;
        QElapsedTimer elapsed;
        elapsed.start();
        m_client->RegisterDynDNS();
        QVERIFY2(elapsed.elapsed() < 10000, "the time-out must end the exchange");

        QCOMPARE(m_client->DynDNSStatusText(), QStringLiteral("Ошибка см. лог"));
        QCOMPARE(m_client->DynDNSErrors(), 1);
        QCOMPARE(m_host.logs.size(), 1);
        QVERIFY(m_host.logs.first().startsWith(QStringLiteral("!!!DynDNS Error ")));
        const QString description = m_host.logs.first().mid(16);
        QVERIFY(!description.isEmpty());
        QVERIFY(!description.contains(QStringLiteral("secret")));
        QCOMPARE(logLines().value(1), stamped(QStringLiteral(" Ошибка->") + description));
    }

    void stopRuleAfterTwoFailures()
    {
        HttpResponder server("badauth");
        useServer(server.port());
        Config.StopDynDNSError = true;
        m_client->RegisterDynDNS();
        m_session.CurrentIP = QStringLiteral("93.180.12.78");
        m_client->RegisterDynDNS();
        QCOMPARE(m_client->DynDNSErrors(), 2);
        QVERIFY(Config.UseDynDNS);

        m_session.CurrentIP = QStringLiteral("93.180.12.79");
        m_client->RegisterDynDNS();
        QCOMPARE(server.requests().size(), 2);
        QCOMPARE(m_client->DynDNSStatusText(), QStringLiteral("Остановка после 2х ошибок"));
        QVERIFY(!Config.UseDynDNS);
        QVERIFY(!QFile::exists(ini())); // in memory only

        m_client->SettingsConfirmed();
        Config.UseDynDNS = true;
        m_client->RegisterDynDNS();
        QCOMPARE(server.requests().size(), 3);
    }

    // Refused before any request: the count neither grows nor resets.
    void notReady_data()
    {
        QTest::addColumn<bool>("telnetOn");
        QTest::addColumn<QString>("currentIP");
        QTest::newRow("logged out") << false << "93.180.12.77";
        QTest::newRow("no address") << true << "?";
        QTest::newRow("empty address") << true << "";
    }
    void notReady()
    {
        QFETCH(bool, telnetOn);
        QFETCH(QString, currentIP);
        HttpResponder failing("badauth");
        useServer(failing.port());
        m_client->RegisterDynDNS();
        m_session = DynDNSSessionFor(telnetOn, currentIP);
        m_client->RegisterDynDNS();
        QCOMPARE(failing.requests().size(), 1);
        QCOMPARE(m_client->DynDNSErrors(), 1);
        QCOMPARE(m_client->DynDNSStatusText(), QStringLiteral("Запрос регистрации"));
    }

    // A refresh tick during the pending events must not send a second request.
    void oneRegistrationAtATime()
    {
        HttpResponder server("good");
        useServer(server.port());
        int nested = 0;
        m_host.onEvents = [&] {
            if (nested++ == 0)
                m_client->RegisterDynDNS();
        };
        m_client->RegisterDynDNS();
        QCOMPARE(server.requests().size(), 1);
    }

    // A log that cannot be opened is told once; the registrations go on without it.
    void unwritableLogIsToldAndRegistrationGoesOn()
    {
        HttpResponder server("good");
        useServer(server.port());
        QList<LogWriteReport> reports;
        SetLogWriteReceiver([&reports](const LogWriteReport &report) { reports << report; });
        const auto restore = qScopeGuard([] { SetLogWriteReceiver({}); });
        SetLogFolder(m_dir.filePath(QStringLiteral("missing/")));
        m_client->RegisterDynDNS();
        m_client->RegisterDynDNS();
        QCOMPARE(server.requests().size(), 2);
        QCOMPARE(m_client->DynDNSErrors(), 0);
        QCOMPARE(reports.size(), 1);
        QCOMPARE(reports[0].path, m_dir.filePath(QStringLiteral("missing/DynDNS_05_2026.Log")));
        QCOMPARE(reports[0].reason, QString::fromLocal8Bit(std::strerror(ENOENT)));
    }

    void pageButton_data()
    {
        QTest::addColumn<QString>("user");
        QTest::addColumn<QString>("currentIP");
        QTest::addColumn<QString>("lastIP");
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
        const int before = client.DynDNSErrors();
        page->DynDNSButtonClick();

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
        QCOMPARE(tabs.currentWidget(), requests ? sheet : other);
        QCOMPARE(client.DynDNSErrors(), requests ? 1 : before);
        QCOMPARE(page->LabelDynDNSCurrent()->text(), client.DynDNSStatusText());
    }

    // Every control in its order; captions and values side by side, nothing cut off.
    void pageLayout_data()
    {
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
        for (QObject *component : OwnedComponents(&window))
            names << component->objectName();
        QCOMPARE(names, QStringList({"LabelDynDNSCurrentCaption", "LabelDynDNSCurrent", "LabelDynDNSLastCaption",
                                     "LabelDynDNSLast", "LabelCurIP1", "CurrentIPEdit1"}));
        QCOMPARE(page->LabelDynDNSCurrent()->text(), QStringLiteral("НЕТ"));
        client.RegisterDynDNS();
        QFETCH(QString, currentCaption);
        QFETCH(QString, lastCaption);
        window.findChild<QLabel *>(QStringLiteral("LabelDynDNSCurrentCaption"))->setText(currentCaption);
        window.findChild<QLabel *>(QStringLiteral("LabelDynDNSLastCaption"))->setText(lastCaption);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QCOMPARE(page->LabelDynDNSLast()->text(), DateTimeText(m_now) + QStringLiteral(" (93.180.12.77)"));

        for (const char *row : {"Current", "Last"}) {
            const auto *caption = window.findChild<QLabel *>(QStringLiteral("LabelDynDNS%1Caption").arg(row));
            const auto *value = window.findChild<QLabel *>(QStringLiteral("LabelDynDNS%1").arg(row));
            QVERIFY(caption->geometry().right() < value->geometry().left());
            QVERIFY(caption->width() >= caption->sizeHint().width());
            QVERIFY(value->geometry().right() < sheet->width());
            QVERIFY(value->height() >= value->heightForWidth(value->width()));
            QVERIFY(value->geometry().bottom() < sheet->height());
        }
        QVERIFY(page->CurrentIPEdit1()->isReadOnly());
        QVERIFY(page->CurrentIPEdit1()->geometry().bottom() < sheet->height());
    }
};

QTEST_MAIN(TestDynDNS)
#include "test_dyndns.moc"
