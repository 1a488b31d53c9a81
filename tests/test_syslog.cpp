/*
 * Sends real datagrams over loopback to a syslog receiver and checks the lines that reach its page
 * and, when switched on, its monthly log file. The global Config steers the receiver: init()
 * resets it and builds a fresh sheet, receiver and page, and each test sets its options before it
 * calls StartSyslog(). A fake clock supplies the time, so line stamps and file names are known in
 * advance and a month can change between two datagrams. Most tests go through send(), which runs
 * the event loop until the page has changed; the file is read after that.
 */
#include "base/Cp1251.h"
#include "base/DateText.h"
#include "i18n/Components.h"
#include "log/LogFiles.h"
#include "settings/Settings.h"
#include "support/FakeClock.h"
#include "syslog/SyslogPage.h"
#include "widgets/MemoLog.h"

#include <QFile>
#include <QNetworkProxy>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QUdpSocket>
#include <QtTest>
#include <numeric>

class TestSyslog : public QObject {
    Q_OBJECT
    QTemporaryDir m_dir;
    const QDateTime m_start{QDate(2026, 5, 5), QTime(12, 0, 5)}; // each test starts at this time
    FakeClock m_clock;
    // Parent of the receiver and the widget the page is built on; cleanup() deletes nothing else.
    QWidget *m_sheet = nullptr;
    TSyslogPage *m_page = nullptr;
    TSyslogReceiver *m_receiver = nullptr; // shows its lines on m_page

    // An empty page gives a list of one empty string, not an empty list.
    QStringList memoLines() const { return m_page->SyslogDMemo()->toPlainText().split(QLatin1Char('\n')); }
    QString lastLine() const { return m_page->SyslogDMemo()->document()->lastBlock().text(); }
    QStringList fileLines(const QString &name) const
    {
        QFile f(m_dir.filePath(name));
        if (!f.open(QIODevice::ReadOnly))
            return {};
        // The file is Windows-1251 with CR LF after each line, so the split leaves an empty piece
        // at the end, which removeLast() drops. A lone carriage return inside a line is kept. A
        // missing file and an empty one both give an empty list.
        QStringList lines = FromAnsi(f.readAll()).split(QStringLiteral("\r\n"));
        lines.removeLast();
        return lines;
    }
    // Uses the time the fake clock shows now. Once a test has moved the clock, the stamp of an
    // earlier line has to be built by hand.
    QString stamped(const QString &text) const { return DateTimeText(m_clock.now()) + text; }

    // Sends from the given loopback address and waits until the page shows more lines, or not.
    bool send(const QByteArray &payload, const QString &from = QStringLiteral("127.0.0.1"), bool expectLine = true)
    {
        QUdpSocket sender;
        if (!sender.bind(QHostAddress(from), 0))
            return false;
        // Both are read before the datagram leaves, so that a line shown at once still counts as
        // new.
        const int before = m_page->SyslogDMemo()->document()->blockCount();
        const QString text = m_page->SyslogDMemo()->toPlainText();
        if (sender.writeDatagram(payload, QHostAddress::LocalHost, m_receiver->LocalPort()) != payload.size())
            return false;
        // An absent line cannot be waited for, so events run for a fixed time and the whole text
        // must be unchanged.
        if (!expectLine) {
            QTest::qWait(200);
            return m_page->SyslogDMemo()->toPlainText() == text;
        }
        // Relies on a growing block count. The page keeps no more than 100 lines, as
        // burstIsDrained() shows, so a test that fills it cannot use this wait.
        return QTest::qWaitFor([&] { return m_page->SyslogDMemo()->document()->blockCount() > before; }, 5000);
    }

private slots:
    void initTestCase()
    {
        // The expected texts below are Russian, so the locale is fixed and not taken from the
        // machine.
        QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia));
        // The senders ask no system proxy: its lookup thread is not ThreadSanitizer-clean.
        QNetworkProxy::setApplicationProxy(QNetworkProxy::NoProxy);
        m_clock.setNow(m_start);
        SetLogFolder(m_dir.path() + QLatin1Char('/'));
    }
    void init()
    {
        // Config is global and outlives a test, so it starts from its defaults each time. The
        // receiver is built but not started, which leaves a test free to change options first.
        Config = SConfig();
        Config.IP = QStringLiteral("127.0.0.1");
        Config.SyslogDON = true;
        Config.SyslogDPort = 0; // any free port
        Config.SyslogDFileMB = SettingDefault(u"SyslogDFileMB").toInt();
        m_clock.setNow(m_start);
        m_sheet = new QWidget;
        m_receiver = new TSyslogReceiver(m_sheet);
        m_page = new TSyslogPage(m_sheet, m_sheet, *m_receiver);
        // All tests share one folder and mostly the same May file, to which the receiver appends;
        // lines left by an earlier test would upset the comparisons.
        for (const QString &name : QDir(m_dir.path()).entryList(QDir::Files))
            QFile::remove(m_dir.filePath(name));
    }
    // Also right after destroyedWhileDatagramsArrive(): a QObject child that is deleted leaves its
    // parent's list, so the receiver is not deleted twice.
    void cleanup() { delete m_sheet; }

    void pageMemo()
    {
        QCOMPARE(OwnedComponents(m_sheet), QList<QObject *>({m_page->SyslogDMemo()}));
        QCOMPARE(m_page->SyslogDMemo()->objectName(), QStringLiteral("SyslogDMemo"));
        QVERIFY(m_page->SyslogDMemo()->isReadOnly());
        QCOMPARE(m_page->SyslogDMemo()->lineWrapMode(), QPlainTextEdit::NoWrap);
    }

    void lines_data()
    {
        QTest::addColumn<QByteArray>("payload");
        QTest::addColumn<bool>("simple");
        QTest::addColumn<QString>("line");
        // Qt calls a _data function before init(). The time here is the one set in initTestCase()
        // and kept by the tests up to this point, which equals m_start.
        const QString full = DateTimeText(m_clock.now()) + QLatin1Char(' ');
        QTest::newRow("full") << QByteArray("<13>kernel: eth0 up") << false << full + "kernel: eth0 up";
        // The short form drops everything up to the first colon. The space after that colon stays
        // and follows the one after the time, hence two spaces.
        QTest::newRow("short") << QByteArray("<13>kernel: eth0 up") << true << "(5) 12:00:05  eth0 up";
        QTest::newRow("short cuts at }S") << QByteArray("<27>abc: def}Sxyz") << true << "(5) 12:00:05  def";
        QTest::newRow("plain text, full") << QByteArray("plain text") << false << full + "plain text";
        // With no colon in the text nothing is dropped, and a single space remains.
        QTest::newRow("plain text, short") << QByteArray("plain text") << true << "(5) 12:00:05 plain text";
        // A line feed becomes a space while a carriage return stays, so one datagram remains one
        // line of the file.
        QTest::newRow("line feeds") << QByteArray("<13>a\nb\r\nc") << false << full + "a b\r c";
        // The length is given because the constructor would otherwise stop at the zero byte: 4 + 6
        // + 1 + 5 = 16. The receiver, too, ends the text there.
        QTest::newRow("zero byte") << QByteArray("<13>before\0after", 16) << false << full + "before";
        QTest::newRow("8-bit text") << ToAnsi(QStringLiteral("<13>модем: связь")) << true
                                    << QStringLiteral("(5) 12:00:05  связь");
        QTest::newRow("UTF-8 text") << QStringLiteral("<13>модем: связь").toUtf8() << true
                                    << QStringLiteral("(5) 12:00:05  связь");
        // The last letter takes two bytes in UTF-8 and loses one here. Only that letter is
        // dropped; the rest is still read as UTF-8 and not as Windows-1251.
        QTest::newRow("UTF-8 cut in a character")
            << QStringLiteral("<13>модем: связь").toUtf8().chopped(1) << true << QStringLiteral("(5) 12:00:05  связ");
        QTest::newRow("not UTF-8: Windows-1251")
            << QByteArray("<13>\xD1\xE2\xFF\xE7\xFC") << false << full + QStringLiteral("Связь");
        // The limit of 2048 counts the four bytes of "<13>", which leaves 2044 characters of text.
        QTest::newRow("longer than 2048 bytes")
            << "<13>" + QByteArray(3000, 'x') << false << full + QString(2044, QLatin1Char('x'));
        // Payloads as the modem sends them.
        QTest::newRow("modem kernel") << QByteArray("<13>Jan  1 00:01:12 kernel: eth0 up") << false
                                      << full + "Jan  1 00:01:12 kernel: eth0 up";
        // The first colon is the one inside 00:01:16, so the modem's date and hour go and "01:16
        // pppd[412]:" remains.
        QTest::newRow("modem pppd short") << QByteArray("<30>Jan  1 00:01:16 pppd[412]: local  IP address 93.180.12.77")
                                          << true << "(5) 12:00:05 01:16 pppd[412]: local  IP address 93.180.12.77";
        QTest::newRow("modem dsl short") << QByteArray("<27>Jan  1 00:05:40 dsl: DSL out of sync}Sretrain 2") << true
                                         << "(5) 12:00:05 05:40 dsl: DSL out of sync";
        QTest::newRow("modem cm_pc short") << QByteArray("<14>cm_pc[101]: Connection0 pppoe: command/start") << true
                                           << "(5) 12:00:05  Connection0 pppoe: command/start";
    }
    void lines()
    {
        QFETCH(QByteArray, payload);
        QFETCH(bool, simple);
        Config.SyslogSimple = simple;
        Config.SyslogDFile = true; // the file keeps a carriage return that the page shows as a break
        m_receiver->StartSyslog();
        QVERIFY(m_receiver->Listening());
        QVERIFY(send(payload));
        // The start line comes first in the file, so the datagram is looked for in the last one.
        QTEST(fileLines("SyslogD_05_2026.Log").last(), "line");
    }

    void startStopAndFile()
    {
        Config.SyslogDFile = true;
        m_receiver->StartSyslog();
        QVERIFY(send("<13>one"));
        m_receiver->StopSyslog();
        m_receiver->StopSyslog(); // not listening: nothing more
        // The clock has stood still since init(), so one stamp fits all three lines.
        const QStringList expected{stamped(" SyslogD старт"), stamped(" one"), stamped(" SyslogD стоп")};
        QCOMPARE(memoLines(), expected);
        QCOMPARE(fileLines("SyslogD_05_2026.Log"), expected);
    }

    void monthChangeOpensTheNewFile()
    {
        Config.SyslogDFile = true;
        m_clock.setNow(QDateTime(QDate(2026, 5, 31), QTime(23, 59, 59)));
        m_receiver->StartSyslog();
        QVERIFY(send("<13>May"));
        m_clock.setNow(QDateTime(QDate(2026, 6, 1), QTime(0, 0, 1)));
        QVERIFY(send("<13>June"));
        QCOMPARE(fileLines("SyslogD_05_2026.Log").last(),
                 DateTimeText(QDateTime(QDate(2026, 5, 31), QTime(23, 59, 59))) + " May");
        // The new file begins with the datagram itself; the start line is not repeated in it.
        QCOMPARE(fileLines("SyslogD_06_2026.Log"), QStringList(stamped(" June")));
        // The same month a year later is another file.
        m_clock.setNow(QDateTime(QDate(2027, 6, 1), QTime(0, 0, 1)));
        QVERIFY(send("<13>next year"));
        QCOMPARE(fileLines("SyslogD_06_2027.Log"), QStringList(stamped(" next year")));
    }

    // A flood fills the month's file to its bound and no further: the lines beyond are shown, and
    // one line of the file counts them when the file is left; the next month's file is written.
    void fileStopsAtItsBound()
    {
        Config.SyslogDFile = true;
        Config.SyslogDFileMB = 1;
        const QString path = m_dir.filePath(QStringLiteral("SyslogD_05_2026.Log"));
        // 200 bytes short of 1 MiB, less the line end, leaves 198. A datagram's line needs more
        // than 43 bytes (a space, 40 letters, CR LF and the stamp), so at most four of the six
        // below can fit.
        const QByteArray earlier = QByteArray((1 << 20) - 200, 'x') + "\r\n";
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(earlier);
        file.close();
        m_receiver->StartSyslog();
        for (int n = 0; n < 6; ++n)
            QVERIFY(send("<13>" + QByteArray(40, char('a' + n))));
        QCOMPARE(memoLines().size(), 7); // the start and every datagram
        QVERIFY(QFileInfo(path).size() <= 1 << 20);
        const QStringList written = fileLines(QStringLiteral("SyslogD_05_2026.Log"));
        // Two lines at least are the filler and one from the receiver. Without the bound there
        // would be eight: the filler, the start line and six datagrams.
        QVERIFY(written.size() >= 2 && written.size() < 7);

        m_clock.setNow(QDateTime(QDate(2026, 6, 1), QTime(0, 0, 1)));
        // The first line dated June makes the receiver leave the May file, and that is when the
        // count of unwritten lines is added to it.
        QVERIFY(send("<13>June"));
        const QStringList may = fileLines(QStringLiteral("SyslogD_05_2026.Log"));
        QCOMPARE(may.size(), written.size() + 1);
        // Eight lines were meant for the file, so those missing are 8 less the lines found
        // earlier: with 4 in the file the count reads 4.
        QVERIFY2(may.last().contains(QStringLiteral("1 МБ")) &&
                     may.last().endsWith(QStringLiteral(": %1 (они были на странице)").arg(8 - written.size())),
                 qPrintable(may.last()));
        QVERIFY(memoLines().contains(may.last()));
        QCOMPARE(fileLines(QStringLiteral("SyslogD_06_2026.Log")), QStringList(stamped(" June")));
    }

    void fileTurnedOffAndOn()
    {
        Config.SyslogDFile = true;
        m_receiver->StartSyslog();
        Config.SyslogDFile = false;
        m_receiver->StartSyslog(); // settings confirmed while running: only the file changes
        QVERIFY(m_receiver->FileName().isEmpty());
        QVERIFY(send("<13>page only"));
        m_receiver->StopSyslog();
        m_receiver->StartSyslog();
        QVERIFY(send("<13>still page only"));
        // Neither datagram, nor the stop, nor the second start may appear: the file still holds
        // its first line alone.
        QCOMPARE(fileLines("SyslogD_05_2026.Log"), QStringList(stamped(" SyslogD старт")));

        Config.SyslogDFile = true;
        // Called while the receiver runs, so it adds no start line but opens the file again and
        // appends to it.
        m_receiver->StartSyslog();
        QVERIFY(send("<13>to the file"));
        QCOMPARE(fileLines("SyslogD_05_2026.Log").last(), stamped(" to the file"));
    }

    void secondBindOnThePortFails()
    {
        m_receiver->StartSyslog();
        QWidget otherSheet;
        // Declared before its page so that it is destroyed after it.
        TSyslogReceiver otherReceiver;
        TSyslogPage other(&otherSheet, &otherSheet, otherReceiver);
        // The port the first receiver was really given, since its own setting was 0. Changing
        // Config does not disturb the receiver that is already running.
        Config.SyslogDPort = m_receiver->LocalPort();
        otherReceiver.StartSyslog();
        QVERIFY(!otherReceiver.Listening());
        const QString line = other.SyslogDMemo()->toPlainText();
        // The reason comes after the prefix and its wording is not fixed here, so the test asks
        // only that there is one.
        QVERIFY2(line.startsWith(stamped(" Syslog Error ")) && line.size() > stamped(" Syslog Error ").size(),
                 qPrintable(line));
        otherReceiver.StopSyslog();
        QCOMPARE(other.SyslogDMemo()->toPlainText(), line); // no stop line: it never ran
        QVERIFY(send("<13>first collector"));
    }

    void foreignSenders()
    {
        m_receiver->StartSyslog();
        QVERIFY(send("<13>forged", QStringLiteral("127.0.0.2")));
        QCOMPARE(lastLine(), stamped(" SyslogD: пакет не от модема, отправитель 127.0.0.2"));
        QVERIFY(send("<13>forged again", QStringLiteral("127.0.0.2"), false));
        QVERIFY(send("<13>modem"));
        QCOMPARE(lastLine(), stamped(" modem"));

        // Set without another StartSyslog(): the running receiver goes by the new value for the
        // next datagram.
        Config.SyslogDAnySender = true;
        QVERIFY(send("<13>any sender", QStringLiteral("127.0.0.2")));
        QCOMPARE(lastLine(), stamped(" any sender"));
    }

    // A burst that waits while the thread is busy is taken completely at the next event.
    void burstIsDrained()
    {
        Config.SyslogDFile = true;
        m_receiver->StartSyslog();
        QUdpSocket sender;
        const int count = 500;
        for (int i = 0; i < count; ++i)
            sender.writeDatagram("<13>burst " + QByteArray::number(i), QHostAddress::LocalHost,
                                 m_receiver->LocalPort());
        // The 500 datagrams and the start line. The file is compared because the page keeps just
        // its last 100 lines.
        QTRY_COMPARE(fileLines("SyslogD_05_2026.Log").size(), count + 1);
        QCOMPARE(fileLines("SyslogD_05_2026.Log").last(), stamped(" burst 499"));
        QCOMPARE(m_page->SyslogDMemo()->document()->blockCount(), 100);
    }

    // Bursts sent into a small receive buffer while this thread is busy sending, until the kernel
    // drops some: they are reported in one line, and with the shown lines they make what was sent.
    void burstLossIsReported()
    {
        QWidget sheet;
        // No parent, and a receive buffer of 4096 bytes, small enough for a burst to overflow it.
        TSyslogReceiver receiver(nullptr, 4096);
        TSyslogPage page(&sheet, &sheet, receiver);
        int shown = 0;
        QList<int> losses;
        const QRegularExpression lossLine(QStringLiteral("^%1 Потеряно датаграмм: (\\d+), буфер приёма переполнен$")
                                              .arg(QRegularExpression::escape(stamped(QString()))));
        // Lines are counted from the signal, not from the page, which drops all but the last 100.
        // The connection is made before StartSyslog() so that none is missed.
        connect(&receiver, &TSyslogReceiver::LinesReceived, &sheet, [&](const QStringList &lines) {
            for (const QString &line : lines) {
                const QRegularExpressionMatch loss = lossLine.match(line);
                if (loss.hasMatch())
                    losses << loss.captured(1).toInt();
                else if (line.endsWith(QLatin1String(" burst")))
                    ++shown;
            }
        });
        receiver.StartSyslog();
        QUdpSocket sender;
        int sent = 0;
        // Whether a burst overflows the buffer depends on how fast the reader empties it, so
        // bursts are repeated until a loss is reported, 20 at most.
        for (int burst = 0; burst < 20 && losses.isEmpty(); ++burst) {
            // No events run in this loop, and only datagrams the socket accepted are counted as
            // sent.
            for (int i = 0; i < 1000; ++i)
                sent += sender.writeDatagram("<13>burst", QHostAddress::LocalHost, receiver.LocalPort()) > 0 ? 1 : 0;
            // The books must balance before the next burst: if 1000 were sent and 940 shown, the
            // loss line has to say 60.
            QTRY_VERIFY_WITH_TIMEOUT(shown + std::accumulate(losses.begin(), losses.end(), 0) == sent, 10000);
        }
        QCOMPARE(losses.size(), 1);
        QVERIFY(losses[0] > 0);
        QVERIFY(lossLine.match(page.SyslogDMemo()->document()->lastBlock().text()).hasMatch());
        // Twice the reader's quiet time, so that a second report, if there were one, would have
        // arrived.
        QTest::qWait(2 * DatagramReader::QuietMs);
        QCOMPARE(losses.size(), 1); // one line for the burst
    }

    // The reader thread ends with the receiver, with datagrams still coming in and queued.
    void destroyedWhileDatagramsArrive()
    {
        m_receiver->StartSyslog();
        QUdpSocket sender;
        for (int i = 0; i < 500; ++i)
            sender.writeDatagram("<13>late", QHostAddress::LocalHost, m_receiver->LocalPort());
        // The member is cleared before the receiver goes, so nothing can reach it through a
        // dangling pointer. No events have run since the sending began, so lines may still be
        // queued for the page.
        delete std::exchange(m_receiver, nullptr);
        // Delivers whatever is still queued; lines of a destroyed receiver must not turn up on the
        // page.
        QCoreApplication::processEvents();
        QVERIFY(!memoLines().contains(stamped(" late")));
    }
};

// The page is a widget, so a QApplication is needed, unlike a test without a user interface.
QTEST_MAIN(TestSyslog)
#include "test_syslog.moc"
