/*
 * Tests the terminal from its parts up to the whole window: the login scanner, key and screen
 * handling, the filter for control sequences, the text for screen readers, the saved window place
 * and the telnet connection. The parts are fed bytes or strings directly. The connection talks to
 * Peer, a small server the test drives by hand, and the window to the modem simulator. Peer does
 * not block and does its work when it is polled, while the connection reports through the event
 * loop, so the QTRY_ macros can drive both ends on one thread. init() removes the settings file
 * and loads Config anew, so tests do not inherit each other's settings.
 */
#include "base/Cp1251.h"
#include "base/IniFile.h"
#include "log/LogFiles.h"
#include "modem/ModemSession.h"
#include "platform/UniqueFd.h"
#include "settings/Settings.h"
#include "support/FakeClock.h"
#include "support/RecordingHost.h"
#include "support/SimSupport.h"
#include "terminal/AutoLogin.h"
#include "terminal/CsiGuard.h"
#include "terminal/ScreenReading.h"
#include "terminal/TelnetConnection.h"
#include "terminal/TerminalWidget.h"
#include "terminal/TerminalWindow.h"
#include "terminal/VtScreen.h"
#include "terminal/WindowPlace.h"

#include <QAccessible>
#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QKeyEvent>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolButton>
#include <QtTest>
#include <cerrno>
#include <functional>
#include <memory>
#include <vector>

using modemsim::ModemSim;

namespace {

// Keys as the window system delivers them, Cyrillic included.
void typeText(QWidget *widget, const QString &text)
{
    // Only Latin letters get a key code, 'c' for example Key_A + 2. Other characters carry key 0
    // and are known by their text alone, as with a Cyrillic layout.
    for (const QChar c : text) {
        QKeyEvent press(QEvent::KeyPress,
                        c.isLetter() && c.unicode() < 128 ? Qt::Key_A + (c.toUpper().unicode() - 'A') : 0,
                        Qt::NoModifier, QString(c));
        QApplication::sendEvent(widget, &press);
    }
}

void pressKey(QWidget *widget, int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    // The event carries no text, so the receiver has to go by the key code.
    QKeyEvent press(QEvent::KeyPress, key, modifiers);
    QApplication::sendEvent(widget, &press);
}

QStringList lines(const std::vector<std::string> &received)
{
    // The simulator keeps raw bytes; they are Windows-1251, as the terminal sends them.
    QStringList result;
    for (const std::string &line : received)
        result << FromAnsi(QByteArray::fromStdString(line));
    return result;
}

// A telnet server on a loopback address that the test drives byte by byte; every call returns at
// once, so QTRY_ can poll it.
class Peer {
public:
    explicit Peer(int family = AF_INET, int receiveBufferBytes = 0)
        : m_listener(::socket(family, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0))
    {
        if (receiveBufferBytes > 0) // taken over by the connections
            ::setsockopt(m_listener.Get(), SOL_SOCKET, SO_RCVBUF, &receiveBufferBytes, sizeof receiveBufferBytes);
        // Both addresses are prepared and the family picks one. Port 0 in either lets the system
        // choose.
        sockaddr_in v4{};
        v4.sin_family = AF_INET;
        v4.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        sockaddr_in6 v6{};
        v6.sin6_family = AF_INET6;
        v6.sin6_addr = in6addr_loopback;
        const bool isV6 = family == AF_INET6;
        auto *address = isV6 ? reinterpret_cast<sockaddr *>(&v6) : reinterpret_cast<sockaddr *>(&v4);
        socklen_t size = isV6 ? sizeof v6 : sizeof v4;
        ::bind(m_listener.Get(), address, size);
        ::listen(m_listener.Get(), 8);
        ::getsockname(m_listener.Get(), address, &size);
        // Stays 0 when no socket of this family could be opened; telnetSession takes that as the
        // sign to skip.
        m_port = ntohs(isV6 ? v6.sin6_port : v4.sin_port);
    }

    quint16 port() const { return m_port; }
    // Accepts whatever is waiting and returns how many connections there have been so far, closed
    // ones included. The tests call it before send() and endSending(), which need at least one
    // accepted connection.
    int connections()
    {
        while (true) {
            // The listener does not block, so accept fails once nobody is waiting, and that ends
            // the loop.
            UniqueFd accepted(::accept4(m_listener.Get(), nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC));
            if (!accepted.IsOpen())
                return int(m_connections.size());
            m_connections.push_back(std::move(accepted));
        }
    }
    // To the latest connection; a few bytes, which the socket takes whole.
    void send(QByteArrayView bytes)
    {
        // MSG_NOSIGNAL turns a write to a closed connection into an error instead of a signal that
        // would end the test program.
        QCOMPARE(::send(m_connections.back().Get(), bytes.data(), std::size_t(bytes.size()), MSG_NOSIGNAL),
                 ssize_t(bytes.size()));
    }
    // Closes one direction only: the client sees the end of the data, while this side can still
    // read and so notice when the client closes.
    void endSending() { ::shutdown(m_connections.back().Get(), SHUT_WR); }
    // Bytes pile up over the calls. Nothing is read between calls, so a test makes the peer stop
    // reading just by not asking.
    const QByteArray &received()
    {
        readAll();
        return m_received;
    }
    bool hungUp() // the latest connection's client closed it
    {
        readAll();
        return m_hungUp;
    }

private:
    void readAll()
    {
        // After a hang-up the socket is left alone, so the result of hungUp() stays as it is.
        if (m_connections.empty() || m_hungUp)
            return;
        char buffer[64 * 1024];
        ssize_t size;
        while ((size = ::recv(m_connections.back().Get(), buffer, sizeof buffer, 0)) > 0)
            m_received.append(buffer, size);
        // 0 means the client closed in order. EAGAIN just means nothing more for now; another
        // error, such as a reset, counts as closed too. errno still belongs to the last recv here,
        // as nothing is called in between.
        m_hungUp = size == 0 || (errno != EAGAIN && errno != EWOULDBLOCK);
    }

    UniqueFd m_listener;
    quint16 m_port = 0;
    std::vector<UniqueFd> m_connections;
    QByteArray m_received; // from the latest connection
    bool m_hungUp = false;
};

constexpr int SlowPeerBuffer = 4096; // a peer's receive buffer, so that its client's fill up soon

// How many bytes the kernel's buffers take from a client whose peer does not read.
qsizetype kernelTakes()
{
    // The peer never accepts. The system completes the connection through the listen queue all the
    // same, so the bytes pile up in the buffers on both sides.
    Peer peer(AF_INET, SlowPeerBuffer);
    const UniqueFd client(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0));
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(peer.port());
    if (::connect(client.Get(), reinterpret_cast<sockaddr *>(&address), sizeof address) != 0)
        return 0;
    const QByteArray piece(64 * 1024, 'k');
    qsizetype taken = 0;
    ssize_t size;
    // The socket itself blocks, but MSG_DONTWAIT makes a send into full buffers fail at once, and
    // that ends the count. A send that takes part of the piece adds just that part.
    while ((size = ::send(client.Get(), piece.constData(), std::size_t(piece.size()), MSG_DONTWAIT | MSG_NOSIGNAL)) > 0)
        taken += size;
    return taken;
}

// A connection and what it reported.
struct Telnet {
    // Has to be the first member: the spies below are set up from it, and members are initialised
    // in the order they are declared.
    std::unique_ptr<TTelnetConnection> connection = std::make_unique<TTelnetConnection>();
    QSignalSpy connected{connection.get(), &TTelnetConnection::SessionConnected};
    QSignalSpy closed{connection.get(), &TTelnetConnection::SessionClosed};
    QByteArray data; // of every DataAvailable

    Telnet()
    {
        // Connected before anything a test adds, so a chunk is stored even if a later slot
        // disconnects or destroys the connection. The lambda holds this object's address, so the
        // object must stay where it is.
        QObject::connect(connection.get(), &TTelnetConnection::DataAvailable, connection.get(),
                         [this](const QByteArray &chunk) { data += chunk; });
    }
};

} // namespace

class TestTerminal : public QObject {
    Q_OBJECT
    QTemporaryDir m_dir;
    const QDateTime m_now{QDate(2026, 5, 4), QTime(10, 20, 30)};
    FakeClock m_clock;

    QString iniPath() const { return m_dir.filePath(QStringLiteral("tarmon.INI")); }
    // Gives the main log without empty lines; a log that was never written gives an empty list.
    QStringList mainLog() const
    {
        QFile f(m_dir.filePath(QStringLiteral("Tarmon_05_2026.Log")));
        return f.open(QIODevice::ReadOnly) ? FromAnsi(f.readAll()).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts)
                                           : QStringList();
    }

    // Runs check while the modal window is open; the window is closed afterwards in any case.
    static void whileOpen(TTelnetForm &form, std::function<void()> check)
    {
        // The timer fires once the window's own event loop runs, so this has to be called before
        // the call that opens the window and blocks.
        QTimer::singleShot(0, &form, [&form, check] {
            // A failed QVERIFY leaves check early. Without the guard the window would stay open
            // and the blocking call would never return. A window that has closed by itself is left
            // alone.
            const auto close = qScopeGuard([&form] {
                if (form.isVisible())
                    form.close();
            });
            check();
        });
    }

private slots:
    void initTestCase()
    {
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
        m_clock.setNow(m_now);
        SetLogFolder(m_dir.path() + QLatin1Char('/'));
    }

    void init()
    {
        // Removed before LoadConfig, so a window place or setting written by an earlier test does
        // not come back.
        QFile::remove(iniPath());
        QFile::remove(m_dir.filePath(QStringLiteral("Tarmon_05_2026.Log")));
        SetConfigPath(iniPath());
        LoadConfig();
        Config.IP = QStringLiteral("127.0.0.1");
        Config.Login = QStringLiteral("root");
        Config.Pass = QStringLiteral("admin");
        Config.TelnetTimeOut = 2;
        Config.TarselLog = true;
        Config.QueryTime = 30;
    }

    void autoLogin_data()
    {
        // Letter n of the replies belongs to chunk n: in "L-P-" the first chunk gets the login,
        // the third the password and the other two nothing.
        QTest::addColumn<QStringList>("chunks");
        QTest::addColumn<QString>("replies"); // per chunk: L login, P password, - nothing

        QTest::newRow("dialogue") << QStringList{"\r\nlogin: ", "root\r\n", "Password: ", "\r\nBusyBox"} << "L-P-";
        // A prompt that is the very end of its chunk gets no reply. "\r\nlogin" is passed over,
        // and one byte more, the colon, makes it count.
        QTest::newRow("login must be followed by a byte") << QStringList{"\r\nlogin", "\r\nlogin:"} << "-L";
        QTest::newRow("password must be followed by a byte") << QStringList{"Password", "Password:"} << "-P";
        QTest::newRow("second password prompt ignored") << QStringList{"Password: ", "Password: "} << "P-";
        QTest::newRow("no login after the password") << QStringList{"Password: ", "\r\nlogin: "} << "P-";
        // Another login prompt is answered as long as no password has been sent, so a refused name
        // is tried again.
        QTest::newRow("every login prompt answered") << QStringList{"login: ", "Login failed\r\nlogin: "} << "LL";
        // A chunk gets one reply at most, so the password prompt in the same chunk goes
        // unanswered.
        QTest::newRow("login wins over password") << QStringList{"login: Password: "} << "L";
        QTest::newRow("4 bytes or less") << QStringList{"ogin", "sswo", "\r\n", "login "} << "---L";
        QTest::newRow("letter case as written") << QStringList{"LOGIN: ", "PASSWORD: "} << "--";
    }

    void autoLogin()
    {
        QFETCH(QStringList, chunks);
        QFETCH(QString, replies);
        TAutoLogin login;
        // Even a complete prompt is ignored until Start is called.
        QCOMPARE(login.Scan("login: "), TAutoLogin::Reply::None); // not started
        login.Start();
        QString got;
        for (const QString &chunk : chunks) {
            const auto reply = login.Scan(chunk.toLatin1());
            got += reply == TAutoLogin::Reply::Login ? 'L' : reply == TAutoLogin::Reply::Password ? 'P' : '-';
        }
        QCOMPARE(got, replies);
        // LoggedIn says that the password was sent, not that it was accepted. The same step
        // switches AutoLogin off, which is why later prompts get no reply. After "LL" the scanner
        // is still at work.
        QCOMPARE(login.LoggedIn, replies.contains('P'));
        QCOMPARE(login.AutoLogin, !replies.contains('P'));
    }

    void keys_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QByteArray>("bytes");

        const int none = Qt::NoModifier, ctrl = Qt::ControlModifier;
        QTest::newRow("letter") << int(Qt::Key_A) << none << "a" << QByteArray("a");
        // No key code here, just text. The second letter is byte 0xff, which leaves the screen
        // single; doubling it for telnet is up to the connection.
        QTest::newRow("Cyrillic in Windows-1251") << 0 << none << "Жя" << QByteArray("\xc6\xff");
        QTest::newRow("Enter") << int(Qt::Key_Return) << none << "\r" << QByteArray("\r");
        // The key's text is 0x08 but the byte sent is 0x7f, so the key code has to win over the
        // text.
        QTest::newRow("Backspace") << int(Qt::Key_Backspace) << none << "\b" << QByteArray("\x7f");
        QTest::newRow("Tab") << int(Qt::Key_Tab) << none << "\t" << QByteArray("\t");
        // Shift+Tab has a key code of its own and no text, so the sequence comes from the code.
        QTest::newRow("Shift+Tab") << int(Qt::Key_Backtab) << int(Qt::ShiftModifier) << "" << QByteArray("\x1b[Z");
        QTest::newRow("Esc") << int(Qt::Key_Escape) << none << "\x1b" << QByteArray("\x1b");
        QTest::newRow("Up") << int(Qt::Key_Up) << none << "" << QByteArray("\x1b[A");
        QTest::newRow("Left") << int(Qt::Key_Left) << none << "" << QByteArray("\x1b[D");
        QTest::newRow("Home") << int(Qt::Key_Home) << none << "" << QByteArray("\x1b[H");
        QTest::newRow("End") << int(Qt::Key_End) << none << "" << QByteArray("\x1b[F");
        QTest::newRow("PgUp") << int(Qt::Key_PageUp) << none << "" << QByteArray("\x1b[5~");
        QTest::newRow("PgDn") << int(Qt::Key_PageDown) << none << "" << QByteArray("\x1b[6~");
        QTest::newRow("Insert") << int(Qt::Key_Insert) << none << "" << QByteArray("\x1b[2~");
        QTest::newRow("Delete") << int(Qt::Key_Delete) << none << "" << QByteArray("\x1b[3~");
        QTest::newRow("F1") << int(Qt::Key_F1) << none << "" << QByteArray("\x1bOP");
        QTest::newRow("F5") << int(Qt::Key_F5) << none << "" << QByteArray("\x1b[15~");
        QTest::newRow("F12") << int(Qt::Key_F12) << none << "" << QByteArray("\x1b[24~");
        QTest::newRow("Ctrl+C") << int(Qt::Key_C) << ctrl << "\x03" << QByteArray("\x03");
        QTest::newRow("Ctrl+I is a tab") << int(Qt::Key_I) << ctrl << "\t" << QByteArray("\t");
        // Alt puts an ESC before the character.
        QTest::newRow("Alt+x") << int(Qt::Key_X) << int(Qt::AltModifier) << "x" << QByteArray("\x1bx");
        // A modifier by itself sends nothing; the empty bytes also tell the test to expect false
        // from Key.
        QTest::newRow("Shift alone") << int(Qt::Key_Shift) << int(Qt::ShiftModifier) << "" << QByteArray();
    }

    void keys()
    {
        QFETCH(int, key);
        QFETCH(int, modifiers);
        QFETCH(QString, text);
        QFETCH(QByteArray, bytes);
        TVtScreen screen;
        QByteArray wire;
        connect(&screen, &TVtScreen::Output, this, [&wire](const QByteArray &b) { wire += b; });
        // Key returns true exactly when it has sent something, so the caller can tell a key that
        // was not used.
        QCOMPARE(screen.Key(key, Qt::KeyboardModifiers(modifiers), text), !bytes.isEmpty());
        QCOMPARE(wire, bytes);
    }

    void applicationCursorKeys()
    {
        TVtScreen screen;
        QByteArray wire;
        connect(&screen, &TVtScreen::Output, this, [&wire](const QByteArray &b) { wire += b; });
        screen.Input("\x1b[?1h"); // as vi and top switch them
        screen.Key(Qt::Key_Up, Qt::NoModifier, QString());
        // In the normal mode the same key gives ESC [ A, as in the rows of keys_data.
        QCOMPARE(wire, QByteArray("\x1bOA"));
    }

    void screen()
    {
        TVtScreen screen;
        QByteArray answer;
        connect(&screen, &TVtScreen::Output, this, [&answer](const QByteArray &b) { answer += b; });
        QSignalSpy damaged(&screen, &TVtScreen::Damaged);
        // Positions in the sequences count from 1, and Cell counts from 0 with the row first. ESC
        // [3;5H therefore puts "A" into Cell(2, 4); "B" and a blank follow, the six Cyrillic
        // letters take columns 7 to 12, and after another blank "R" stands in column 14.
        screen.Input("old text\x1b[2J\x1b[3;5H\x1b[31;1mAB\x1b[0m \xcf\xf0\xe8\xe2\xe5\xf2 \x1b[7mR\x1b[m"
                     "\x1b[25;80HZ\x1b[10;1H");
        QVERIFY(!damaged.isEmpty());

        QCOMPARE(screen.Cell(0, 0).text, QString()); // cleared
        const TVtCell a = screen.Cell(2, 4);
        QCOMPARE(a.text, QStringLiteral("A"));
        QVERIFY(a.bold);
        // Checks that the colour is clearly red but leaves the exact shade open.
        QVERIFY(a.fg.red() > 128 && a.fg.green() < 64 && a.fg.blue() < 64);
        QCOMPARE(a.bg, TVtScreen::DefaultBackground);
        const TVtCell plain = screen.Cell(2, 7);
        QCOMPARE(plain.text, QStringLiteral("П"));
        QVERIFY(!plain.bold);
        QCOMPARE(plain.fg, TVtScreen::DefaultForeground);
        const TVtCell reversed = screen.Cell(2, 14);
        QCOMPARE(reversed.text, QStringLiteral("R"));
        // Reverse video comes out as swapped colours in the cell, so whoever paints it needs no
        // flag for it.
        QCOMPARE(reversed.fg, TVtScreen::DefaultBackground);
        QCOMPARE(reversed.bg, TVtScreen::DefaultForeground);
        QCOMPARE(screen.Cell(24, 79).text, QStringLiteral("Z")); // the 25 x 80 frame
        // A point has the column first, the other way round from Cell: row 10, column 1 gives (0,
        // 9).
        QCOMPARE(screen.CursorPosition(), QPoint(0, 9));
        QVERIFY(screen.CursorVisible());
        screen.Input("\x1b[?25l");
        QVERIFY(!screen.CursorVisible());

        // The ends may come in either order, and both cells belong to the text: columns 4 and 5
        // give "AB".
        QCOMPARE(screen.Text(QPoint(5, 2), QPoint(4, 2)), QStringLiteral("AB"));
        // The range runs on into the next row. Blanks at the end of a row are dropped, so the
        // empty row 3 adds nothing after the line break.
        QCOMPARE(screen.Text(QPoint(13, 2), QPoint(1, 3)), QStringLiteral(" R\n"));
        // "R" is in row 2 and "Z" in row 24, hence 22 line breaks between them. Blanks to the left
        // of a character stay, so 79 of them come before "Z".
        QCOMPARE(screen.ScreenText(), QStringLiteral("\n\n    AB Привет R") + QString(22, QLatin1Char('\n')) +
                                          QString(79, QLatin1Char(' ')) + QLatin1Char('Z'));

        // Nothing fed so far asks for a reply, so not a byte may have gone out to the modem.
        QVERIFY(answer.isEmpty());
        screen.Input("\x1b[c"); // device attributes: the terminal answers the modem
        QVERIFY2(answer.startsWith("\x1b[?"), answer.constData());
    }

    // A new session starts on a clean line even when the last one ended inside a sequence.
    void resetEndsAnOpenSequence()
    {
        TVtScreen screen;
        // The sequence lacks its final letter. Without the reset the "a" would end it and vanish,
        // and just "b" would show.
        screen.Input("\x1b[1;");
        screen.Reset();
        screen.Input("ab");
        QCOMPARE(screen.ScreenText().left(2), QStringLiteral("ab"));
    }

    // Bytes that are no character of the code page take one cell, as any character.
    // clang-format off
    void undefinedBytes_data()
    {
        QTest::addColumn<QByteArray>("input");
        QTest::addColumn<int>("column");
        QTest::addColumn<QString>("shown");
        // Windows-1251 has no character at 0x98, so the replacement character is shown in its
        // cell.
        QTest::newRow("0x98 alone") << QByteArray("\x98") << 1 << QString(QChar::ReplacementCharacter);
        // The literal is split because "\x98c" would be read as one longer hex number. Two
        // letters, two replacements and the "c" put the cursor in column 5.
        QTest::newRow("0x98 in a word") << QByteArray("ab\x98\x98" "c") << 5 << QStringLiteral("ab\uFFFD\uFFFDc");
        // DEL takes no cell, so two letters leave the cursor in column 2.
        QTest::newRow("DEL") << QByteArray("a\x7f" "b") << 2 << QStringLiteral("ab");
    }
    // clang-format on
    void undefinedBytes()
    {
        // The cursor column is checked as well as the text, because a wrong cell count would shift
        // everything that follows on the line.
        QFETCH(QByteArray, input);
        TVtScreen screen;
        screen.Input(input);
        QTEST(screen.CursorPosition().x(), "column");
        QCOMPARE(screen.CursorPosition().y(), 0);
        QTEST(screen.ScreenText(), "shown");
    }

    // Sequences libvterm cannot take are dropped whole, a CAN in their place; the rest passes as it
    // came, in any split.
    // clang-format off
    void csiGuard_data()
    {
        QTest::addColumn<QByteArray>("input");
        QTest::addColumn<QByteArray>("passed");
        const QByteArray colons16(16, ':'), colons17(17, ':');
        QTest::newRow("text and colours") << QByteArray("a\x1b[1;31mb\x1b[0m") << QByteArray("a\x1b[1;31mb\x1b[0m");
        // Arguments are counted by their separators: 0 and 15 colons make 16, the most that may
        // pass. One colon more and the sequence is dropped.
        const QByteArray sixteen = QByteArray("\x1b[0") + colons16.left(15) + "m";
        QTest::newRow("16 arguments") << sixteen << sixteen;
        // The sequence goes from its ESC to its final "m", and one CAN stands for it. The text on
        // either side stays.
        QTest::newRow("17 arguments dropped") << QByteArray(QByteArray("x\x1b[0") + colons16 + "my") << QByteArray("x\x18y");
        // The BEL inside does not start the count anew: one colon before it and 17 after it are
        // over the limit together. The BEL is dropped along with the sequence.
        QTest::newRow("a control inside counts on") << QByteArray(QByteArray("\x1b[0:\x07") + colons17 + "mz")
                                                    << QByteArray("\x18z");
        // A control byte after ESC does not end the escape, so the bracket still opens a sequence
        // that has to be counted.
        QTest::newRow("a control between ESC and [") << QByteArray(QByteArray("x\x1b\x0c[0") + colons16 + "my")
                                                      << QByteArray("x\x18y");
        // A short sequence passes byte for byte, the control inside it included.
        QTest::newRow("a control between ESC and [ kept") << QByteArray("\x1b\x0c[1mb") << QByteArray("\x1b\x0c[1mb");
        QTest::newRow("DEL between ESC and [") << QByteArray(QByteArray("x\x1b\x7f[0") + colons16 + "my")
                                                << QByteArray("x\x18y");
        QTest::newRow("intermediate between ESC and [") << QByteArray(QByteArray("x\x1b%[0") + colons16 + "my")
                                                         << QByteArray("x\x18y");
        QTest::newRow("UTF-8 between ESC and [") << QByteArray(QByteArray("x\x1b\xd0\x9f[0") + colons16 + "my")
                                                  << QByteArray("x\x18y");
        QTest::newRow("escape with intermediate kept") << QByteArray("\x1b(0q\x1b(B") << QByteArray("\x1b(0q\x1b(B");
        const QByteArray colons10(10, ':');
        // The first sequence is never finished. The CAN put in for the second one ends it, so the
        // ten colons at the end are plain text. Without the CAN they would join the first ten and
        // make 21 arguments.
        QTest::newRow("abandoned sequence ended before a dropped one")
            << QByteArray("\x1b[0" + colons10 + "\x1b\x0c[0" + colons16 + "m" + colons10 + "m")
            << QByteArray("\x1b[0" + colons10 + "\x18" + colons10 + "m");
        // An ESC inside a sequence starts a new one; both are short, so both pass as they came.
        QTest::newRow("escape ends a sequence") << QByteArray("\x1b[1;\x1b[2Jq") << QByteArray("\x1b[1;\x1b[2Jq");
        // The last literal is split so that the 7 does not become part of the hex number.
        QTest::newRow("other escapes") << QByteArray("\x1b]0;t\x07\x1b\x1b" "7") << QByteArray("\x1b]0;t\x07\x1b\x1b" "7");
    }
    // clang-format on
    void csiGuard()
    {
        QFETCH(QByteArray, input);
        QFETCH(QByteArray, passed);
        TCsiGuard whole;
        QCOMPARE(whole.Filter(input), passed);
        // A second guard, since a guard carries its state from one call to the next. Fed byte by
        // byte, it has to hold back a sequence until it knows whether that one may pass.
        TCsiGuard bytewise;
        QByteArray out;
        for (const char c : input)
            out += bytewise.Filter(QByteArray(1, c));
        QCOMPARE(out, passed);
        TVtScreen screen; // libvterm survives what it is given
        screen.Input(input + "ok");
    }

    // Both picture buttons are named by their hints for screen readers.
    void buttonsHaveAccessibleNames()
    {
        TTelnetForm form;
        for (const char *name : {"ExitButton", "ClipBoardButton"}) {
            auto *button = form.findChild<QToolButton *>(QLatin1String(name));
            QVERIFY(button);
            QAccessibleInterface *accessible = QAccessible::queryAccessibleInterface(button);
            // The hint must not be empty, or the comparison below would also hold for two empty
            // strings.
            QVERIFY(accessible && !button->toolTip().isEmpty());
            QCOMPARE(accessible->text(QAccessible::Name), button->toolTip());
        }
    }

    // A screen reader reads the screen's lines and where the cursor stands in them.
    // clang-format off
    void screenIsAccessibleText_data()
    {
        QTest::addColumn<QByteArray>("input");
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("cursor");
        QTest::addColumn<QString>("cursorLine");
        QTest::newRow("blank") << QByteArray() << "" << 0 << "";
        // The cursor stands behind the blank of the prompt, so that blank is kept. The offset is 5
        // for "# ls" and its line break, 9 for "bin  etc" and its break, and 2 for "# ", 16 in
        // all.
        QTest::newRow("prompt keeps its blank") << QByteArray("# ls\r\nbin  etc\r\n# ") << "# ls\nbin  etc\n# " << 16 << "# ";
        QTest::newRow("Cyrillic") << QByteArray("\xcf\xf0\xe8\xe2\xe5\xf2") << "Привет" << 6 << "Привет";
        QTest::newRow("cursor inside a line") << QByteArray("abc\r\ndef\x1b[1;2H") << "abc\ndef" << 1 << "abc\n";
        // The cursor is in column 3 but the line has one letter, so two blanks are added to give
        // the cursor an offset in the text.
        QTest::newRow("cursor right of a line") << QByteArray("a\r\nb\x1b[1;4H") << "a  \nb" << 3 << "a  \n";
        // The empty lines down to the cursor belong to the text: 3 letters and 2 line breaks put
        // it at 5.
        QTest::newRow("cursor below the text") << QByteArray("top\r\n\r\n") << "top\n\n" << 5 << "\n";
        QTest::newRow("cleared") << QByteArray("old\x1b[2J\x1b[Hnew") << "new" << 3 << "new";
    }
    // clang-format on
    void screenIsAccessibleText()
    {
        QFETCH(QByteArray, input);
        QFETCH(int, cursor);
        TTnEmulVT vt;
        QAccessibleInterface *accessible = QAccessible::queryAccessibleInterface(&vt);
        QVERIFY(accessible);
        QCOMPARE(accessible->role(), QAccessible::Terminal);
        QVERIFY(accessible->state().readOnly && accessible->state().multiLine);
        QAccessibleTextInterface *text = accessible->textInterface();
        QVERIFY(text);
        QCOMPARE(text->characterCount(), 0); // read before the screen changes: no stale copy after it
        vt.Screen().Input(input);
        // An end of -1 stands for the end of the text.
        QTEST(text->text(0, -1), "text");
        QCOMPARE(text->characterCount(), text->text(0, -1).size());
        QCOMPARE(text->cursorPosition(), cursor);
        int start = -1, end = -1;
        // The cursor may stand behind the last character, so the line is looked up by the
        // character before it. At 0 there is none, and the offset stays 0.
        const int offset = std::max(0, cursor - 1);
        QTEST(text->textAtOffset(offset, QAccessible::LineBoundary, &start, &end), "cursorLine");
        // The line returned has to contain the offset; on a blank screen the range is empty.
        QVERIFY(start <= offset && (offset < end || end == start));
        if (cursor > 0) // a character and its cell on the screen lead to each other
            QCOMPARE(text->offsetAtPoint(text->characterRect(offset).center()), offset);
    }

    // One notice per change of the screen: what was replaced where.
    void screenChanges_data()
    {
        QTest::addColumn<QString>("before");
        QTest::addColumn<QString>("after");
        QTest::addColumn<int>("position");
        QTest::addColumn<QString>("removed");
        QTest::addColumn<QString>("inserted");
        // Without a change the position is the length of the text, 2 here, as all of it is common
        // start.
        QTest::newRow("same") << "# "
                              << "# " << 2 << ""
                              << "";
        QTest::newRow("answer below the prompt") << "# ls"
                                                 << "# ls\nbin\n# " << 4 << ""
                                                 << "\nbin\n# ";
        QTest::newRow("typed in the middle") << "ab\ncd"
                                             << "abX\ncd" << 2 << ""
                                             << "X";
        // The common start "a\n" and the common end "\nz" are left out, so the change is just
        // "old" to "new one" at 2.
        QTest::newRow("line rewritten") << "a\nold\nz"
                                        << "a\nnew one\nz" << 2 << "old"
                                        << "new one";
        // Start and end may not overlap. "aa" is the common start, so nothing is left for a common
        // end and the third letter is the one removed.
        QTest::newRow("repeated letter removed") << "aaa"
                                                 << "aa" << 2 << "a"
                                                 << "";
        QTest::newRow("cleared") << "text"
                                 << "" << 0 << "text"
                                 << "";
    }
    void screenChanges()
    {
        QFETCH(QString, before);
        QFETCH(QString, after);
        const TTextChange change = ChangeBetween(before, after);
        QTEST(change.position, "position");
        QTEST(change.removed, "removed");
        QTEST(change.inserted, "inserted");
        // Holds for any pair of texts: the change applied to the old text has to give the new one.
        QCOMPARE(before.left(change.position) + change.inserted + before.mid(change.position + change.removed.size()),
                 after);
    }

    void windowPlace()
    {
        // Nobody listens on this port, so the window opens without a session.
        ClosedPort closed;
        Config.Port = closed.port();
        TTelnetForm form;
        form.Prepare();
        QVERIFY(!ReadTelnetWindowPlace(iniPath()));

        // No section: the design place; a refused connection leaves the window open.
        form.show();
        QCOMPARE(form.pos(), QPoint(301, 196));
        // The terminal needs at least its size hint to show the whole frame.
        QVERIFY(form.TnEmulVT->width() >= form.TnEmulVT->sizeHint().width());
        QTRY_COMPARE(form.windowTitle(), QStringLiteral("Telnet session closed"));
        QVERIFY(form.isVisible());
        form.setGeometry(120, 130, 1000, 700);
        // Read back instead of reusing the numbers above, as the window may adjust the size it is
        // given.
        const QRect normal = form.geometry();
        form.close();
        IniFile ini(iniPath());
        QCOMPARE(ini.ReadInteger("TelnetWindow", "Left", 0), normal.left());
        QCOMPARE(ini.ReadInteger("TelnetWindow", "Top", 0), normal.top());
        // The file holds left + width, which is one more than QRect::right(). A window at 120 that
        // is 1000 wide is saved with 1120, not 1119.
        QCOMPARE(ini.ReadInteger("TelnetWindow", "Right", 0), normal.left() + normal.width());
        QCOMPARE(ini.ReadInteger("TelnetWindow", "Bottom", 0), normal.top() + normal.height());

        // Saved: restored; a maximized close leaves the saved place as it was.
        form.show();
        QCOMPARE(form.geometry(), normal);
        form.showMaximized();
        form.close();
        QCOMPARE(ReadTelnetWindowPlace(iniPath()), std::optional<QRect>(normal));

        // A place from a hostile file: no overflow, the terminal still shows whole.
        ini.WriteInteger("TelnetWindow", "Left", 2147483647);
        // Written as a difference because 2147483648 does not fit an int. Right minus Left would
        // overflow here, and the place has to come back with width 0 instead.
        ini.WriteInteger("TelnetWindow", "Right", -2147483647 - 1);
        QCOMPARE(ReadTelnetWindowPlace(iniPath())->width(), 0);
        form.show();
        QVERIFY(form.TnEmulVT->width() >= form.TnEmulVT->sizeHint().width());
        form.close();
    }

    void sessionAgainstSimulator()
    {
        ModemSim sim;
        QVERIFY(sim.start());
        Config.Port = sim.port();
        RecordingHost host;
        TModemSession session(host, [](int) {});
        session.Login();
        QVERIFY(session.State().TelnetOn);
        // Lines of the main session's login; they are skipped below to see just what the window
        // sent.
        const auto mainLines = sim.receivedLines().size();

        TTelnetForm form;
        TTnEmulVT &vt = *form.TnEmulVT;
        // A failed check in the lambda returns from the lambda alone, so this flag tells whether
        // it got to its end.
        bool checked = false;
        whileOpen(form, [&] {
            QVERIFY(!session.State().TelnetOn); // the main session is off meanwhile
            QVERIFY(!host.timerEnabled);
            QTRY_VERIFY(form.LoginState().LoggedIn);
            // The prompt is "# ", but blanks at the end of a row are not part of ScreenText.
            QTRY_VERIFY(vt.Screen().ScreenText().endsWith(QLatin1Char('#')));
            QCOMPARE(form.windowTitle(), QStringLiteral("Соединение успешно"));
            QCOMPARE(QString::fromStdString(sim.terminalType()), QStringLiteral("VT100"));

            typeText(&vt, QStringLiteral("echo Жя"));
            pressKey(&vt, Qt::Key_Return);
            // The line breaks on both sides tell the answer from the echoed command, where a blank
            // comes before the word.
            QTRY_VERIFY(vt.Screen().ScreenText().contains(QStringLiteral("\nЖя\n")));
            QCOMPARE(lines(sim.receivedLines()).mid(int(mainLines)), QStringList({"root", "admin", "echo Жя"}));

            typeText(&vt, QStringLiteral("ps"));
            pressKey(&vt, Qt::Key_Return);
            QTRY_VERIFY(vt.Screen().ScreenText().contains(QStringLiteral("pppd")));
            QDir().mkpath(QStringLiteral(ARTIFACT_DIR));
            form.grab().save(QStringLiteral(ARTIFACT_DIR "/terminal-ps.png"));

            form.ClipBoardButtonClick();
            QCOMPARE(QApplication::clipboard()->text(), vt.Screen().ScreenText());

            typeText(&vt, QStringLiteral("exit"));
            pressKey(&vt, Qt::Key_Return);
            // The modem ends the session after "exit", and the window closes on that without help
            // from the test.
            QTRY_VERIFY(!form.isVisible()); // closes by itself
            QCOMPARE(form.windowTitle(), QStringLiteral("Telnet session closed"));
            checked = true;
        });
        // Blocks until the window is closed; the checks above run inside this call.
        form.Open(session);
        QVERIFY(checked);

        QVERIFY(session.State().TelnetOn); // logged in again
        // The main session, the window and the main session again, which had to give way while the
        // window was open.
        QCOMPARE(sim.connectionCount(), 3);
        // The password went out once for each of the three connections, yet it must not appear in
        // the log, as checked below.
        QCOMPARE(lines(sim.receivedLines()).count(QStringLiteral("admin")), 3);
        QVERIFY(mainLog().filter(QStringLiteral("Вызов Telnet клиента")).size() == 1);
        QVERIFY(!mainLog().join(QLatin1Char('\n')).contains(QStringLiteral("admin")));
    }

    void mainSessionOffIsLeftAlone()
    {
        ModemSim sim;
        QVERIFY(sim.start());
        Config.Port = sim.port();
        RecordingHost host;
        // Login is not called, so the main session is off before the window opens and must still
        // be off afterwards.
        TModemSession session(host, [](int) {});
        TTelnetForm form;
        whileOpen(form, [&] { QTRY_VERIFY(form.LoginState().LoggedIn); });
        form.Open(session);
        QVERIFY(!session.State().TelnetOn);
        QVERIFY(!session.HasWorker());
        QCOMPARE(host.statusShown, 0);
        // The one connection is the window's own.
        QCOMPARE(sim.connectionCount(), 1);
    }

    // The session's bytes both ways with the telnet negotiation, however the host is given.
    void telnetSession_data()
    {
        QTest::addColumn<QString>("host");
        QTest::addColumn<int>("family");
        QTest::newRow("IPv4 address") << "127.0.0.1" << int(AF_INET);
        QTest::newRow("IPv6 address") << "::1" << int(AF_INET6);
        QTest::newRow("host name, looked up on a thread") << "localhost" << int(AF_INET);
    }
    void telnetSession()
    {
        QFETCH(QString, host);
        QFETCH(int, family);
        Peer peer(family);
        if (peer.port() == 0)
            QSKIP("No loopback address of this family");
        Telnet telnet;
        telnet.connection->Connect(host, peer.port());
        QVERIFY(!telnet.connection->IsConnected()); // the outcome comes from the event loop
        // Dropped, not queued: the exact comparison of the received bytes below would show it.
        telnet.connection->Send("lost");            // not connected yet
        QTRY_COMPARE(telnet.connected.count(), 1);
        QVERIFY(telnet.connection->IsConnected());
        // Polled before the first peer.send, which needs an accepted connection.
        QTRY_COMPARE(peer.connections(), 1);

        peer.send("\xff\xfd\x18"             // DO TTYPE
                  "\xff\xfa\x18\x01\xff\xf0" // SB TTYPE SEND SE
                  "hello \xff\xff!");        // an escaped 255 in the data
        // The negotiation is taken out of the data, and the doubled 255 becomes one byte.
        QTRY_COMPARE(telnet.data, QByteArray("hello \xff!"));
        // The literal holds a zero byte, at which a QByteArray made from a plain C string would
        // stop.
        QTRY_COMPARE(peer.received(), QByteArrayLiteral("\xff\xfb\x18"                     // WILL TTYPE
                                                        "\xff\xfa\x18\x00VT100\xff\xf0")); // SB TTYPE IS VT100 SE
        telnet.connection->Send("a\xff\r\n");
        // The 255 goes out doubled, while CR LF passes unchanged.
        QTRY_VERIFY(peer.received().endsWith("a\xff\xff\r\n")); // escaping only
        QCOMPARE(telnet.closed.count(), 0);
    }

    // SessionClosed, from the event loop, when the connection never comes about.
    void sessionNeverComes_data()
    {
        QTest::addColumn<QString>("host");
        QTest::newRow("refused") << "127.0.0.1";
        // A name may stand for several addresses; the failures together still give one signal.
        QTest::newRow("refused at every address of a name") << "localhost";
        QTest::newRow("no host") << "";
        QTest::newRow("no host name") << "no such host";
        QTest::newRow("NUL inside an address") << QStringLiteral("127.0.0.1") + QChar(0) + QStringLiteral("1");
    }
    void sessionNeverComes()
    {
        QFETCH(QString, host);
        ClosedPort closed;
        Telnet telnet;
        telnet.connection->Connect(host, closed.port());
        // Connect itself reports nothing, so a caller can finish its own work before the signal
        // arrives.
        QCOMPARE(telnet.closed.count(), 0);
        QTRY_COMPARE(telnet.closed.count(), 1);
        QCOMPARE(telnet.connected.count(), 0);
        QVERIFY(!telnet.connection->IsConnected());
    }

    // A lookup nobody waits for any more comes to nothing, whenever its thread ends.
    void lookupLeftBehind_data()
    {
        QTest::addColumn<QString>("then");
        QTest::addColumn<int>("sessions"); // of the first connection
        QTest::newRow("disconnected") << "disconnect" << 0;
        QTest::newRow("destroyed") << "destroy" << 0;
        QTest::newRow("connected again") << "connect" << 1;
    }
    void lookupLeftBehind()
    {
        QFETCH(QString, then);
        QFETCH(int, sessions);
        Peer peer;
        Telnet telnet;
        telnet.connection->Connect(QStringLiteral("localhost"), peer.port());
        // No event is processed between Connect and this step, so the outcome of the lookup cannot
        // have been handled yet.
        if (then == QLatin1String("disconnect"))
            telnet.connection->Disconnect();
        else if (then == QLatin1String("destroy"))
            telnet.connection.reset();
        else
            telnet.connection->Connect(QStringLiteral("127.0.0.1"), peer.port());
        Telnet witness; // its later lookup ends after the first one, most likely
        witness.connection->Connect(QStringLiteral("localhost"), peer.port());
        QTRY_COMPARE(witness.connected.count(), 1);
        QTRY_COMPARE(telnet.connected.count(), sessions);
        // One connection is the witness's. If the lookup left behind still led to a connection,
        // there would be one more.
        QTRY_COMPARE(peer.connections(), sessions + 1);
        // Neither Disconnect nor a new Connect counts as a session that closed.
        QCOMPARE(telnet.closed.count(), 0);
    }

    // The session ends once: by the peer or a fatal telnet error with SessionClosed, by the chunk's
    // receiver (which may even destroy the connection) without.
    void sessionEnds_data()
    {
        QTest::addColumn<QByteArray>("sent");
        QTest::addColumn<bool>("peerCloses"); // after sending
        QTest::addColumn<QString>("receiver");
        QTest::addColumn<int>("closedSignals");
        QTest::newRow("peer closes") << QByteArray("bye") << true << "" << 1;
        // The bytes after the subnegotiation should be compressed but are plain text, which ends
        // the session. "bye" comes before that and still has to be delivered.
        QTest::newRow("fatal telnet error") << QByteArray("bye\xff\xfa\x56\xff\xf0not deflated") << false << "" << 1;
        QTest::newRow("receiver disconnects") << QByteArray("bye") << false << "disconnect" << 0;
        QTest::newRow("receiver destroys the connection") << QByteArray("bye") << false << "destroy" << 0;
    }
    void sessionEnds()
    {
        QFETCH(QByteArray, sent);
        QFETCH(bool, peerCloses);
        QFETCH(QString, receiver);
        QFETCH(int, closedSignals);
        Peer peer;
        Telnet telnet;
        // Runs inside the signal, so the connection may be gone when the signal returns and must
        // not touch itself after that.
        QObject::connect(telnet.connection.get(), &TTelnetConnection::DataAvailable, this, [&telnet, receiver] {
            if (receiver == QLatin1String("disconnect"))
                telnet.connection->Disconnect();
            else if (receiver == QLatin1String("destroy"))
                telnet.connection.reset();
        });
        telnet.connection->Connect(QStringLiteral("127.0.0.1"), peer.port());
        QTRY_COMPARE(telnet.connected.count(), 1);
        QTRY_COMPARE(peer.connections(), 1);
        peer.send(sent);
        if (peerCloses)
            peer.endSending();
        // However the session ends, the client's socket has to be closed, and the peer sees that.
        QTRY_VERIFY(peer.hungUp());
        QTRY_COMPARE(telnet.closed.count(), closedSignals);
        QCOMPARE(telnet.data, QByteArray("bye"));
        if (telnet.connection) {
            QVERIFY(!telnet.connection->IsConnected());
            // Calls on an ended session must do nothing, and above all not raise a second
            // SessionClosed; the count is checked again below.
            telnet.connection->Send("late");
            telnet.connection->Disconnect();
        }
        QCOMPARE(telnet.closed.count(), closedSignals);
    }

    // What the socket cannot take at once waits, in order, for the peer to read; a peer that stops
    // reading ends the session once MaxUnsentBytes wait.
    void unsentBytesWait_data()
    {
        QTest::addColumn<int>("beyondKernel"); // bytes typed beyond what the kernel's buffers take
        QTest::addColumn<bool>("peerReads");
        // The rest that has to wait must stay below MaxUnsentBytes in this row, or the session
        // would end before the peer reads.
        QTest::newRow("peer reads late") << 512 * 1024 << true;
        // Twice the limit, so it is passed even if the kernel takes somewhat more than was
        // measured.
        QTest::newRow("peer never reads") << 2 * int(TTelnetConnection::MaxUnsentBytes) << false;
    }
    void unsentBytesWait()
    {
        QFETCH(int, beyondKernel);
        QFETCH(bool, peerReads);
        // What the kernel takes is measured first, so that the bytes beyond it really have to wait
        // in the connection.
        QByteArray typed(kernelTakes() + beyondKernel, Qt::Uninitialized);
        // The letter changes every 1000 bytes: 0 to 999 are 'a', 1000 to 1999 'b', and from 26000
        // it is 'a' again. A lost or swapped piece would therefore show.
        for (qsizetype i = 0; i < typed.size(); ++i)
            typed[i] = char('a' + i / 1000 % 26);
        Peer peer(AF_INET, SlowPeerBuffer);
        Telnet telnet;
        telnet.connection->Connect(QStringLiteral("127.0.0.1"), peer.port());
        QTRY_COMPARE(telnet.connected.count(), 1);
        QTRY_COMPARE(peer.connections(), 1);
        constexpr qsizetype Keystrokes = 4096;
        // Sent in pieces of 4096, the last one shorter. No events run in between, so the queue
        // fills while nothing can drain it.
        for (qsizetype at = 0; at < typed.size(); at += Keystrokes)
            telnet.connection->Send(QByteArrayView(typed).sliced(at, std::min(Keystrokes, typed.size() - at)));
        if (peerReads) {
            // Each poll reads from the socket and so makes room for the connection to send the
            // next part of what waits.
            QTRY_COMPARE_WITH_TIMEOUT(peer.received().size(), typed.size(), 30000);
            QVERIFY(peer.received() == typed);
            QVERIFY(telnet.connection->IsConnected());
        } else {
            // The peer is never asked for its bytes here, so it does not read, and the limit alone
            // ends the session.
            QTRY_COMPARE(telnet.closed.count(), 1);
        }
    }

    void selectionCopied()
    {
        TTnEmulVT vt;
        vt.resize(vt.sizeHint());
        // Row 2, column 3 of the sequence is cell (1, 2), so "select" fills columns 2 to 7 of row
        // 1.
        vt.Screen().Input("\x1b[2;3Hselect me");
        const QPoint from = vt.CellRect(1, 2).center(), to = vt.CellRect(1, 7).center();
        // CellRect takes the row first, while CellAt gives a point with the column first.
        QCOMPARE(vt.CellAt(to), QPoint(7, 1));
        QTest::mousePress(&vt, Qt::LeftButton, Qt::NoModifier, from);
        // Built by hand so that the move carries the left button as held down, which makes it a
        // drag.
        QMouseEvent move(QEvent::MouseMove, to, vt.mapToGlobal(to), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(&vt, &move);
        QTest::mouseRelease(&vt, Qt::LeftButton, Qt::NoModifier, to);
        QVERIFY(vt.HasSelection());
        vt.CopyToClipBoard();
        QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("select"));
        QTest::mouseClick(&vt, Qt::LeftButton, Qt::NoModifier, from); // a click drops the selection
        QVERIFY(!vt.HasSelection());
    }
};

QTEST_MAIN(TestTerminal)
#include "test_terminal.moc"
