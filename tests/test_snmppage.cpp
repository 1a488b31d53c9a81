// The SNMP page, the traffic graph, the interface list and the settings dialog's SNMP buttons.
#include "support/SnmpSupport.h"

#include "i18n/Components.h"
#include "settings/Settings.h"
#include "snmp/InterfacePicker.h"
#include "snmp/SnmpPage.h"
#include "snmp/SnmpSettingsButtons.h"
#include "snmp/TrafficChart.h"
#include "support/FakeClock.h"
#include "widgets/MessageBoxes.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QNetworkDatagram>
#include <QPushButton>
#include <QTableWidget>
#include <QUdpSocket>
#include <QtTest>

namespace {
// Incoming traffic is drawn in green and outgoing in blue. The graph colours its left and right
// axes the same way, so these two also tell which axis belongs to which series.
const QColor Green(0, 128, 0), Blue(0, 0, 255);

// A scripted agent: the counters step by `step` per poll, up-time 12345678.
FakeAgent::Handler steppingCounters(std::atomic<int> &poll, quint32 step)
{
    // The handler keeps a reference to `poll`, so the counter must outlive the agent; the tests
    // declare it first for that reason. A speed request returns before `poll++`, so it does not
    // use up a step. With step 10752 the first poll answers 1000 and the second 11752, the same
    // for both traffic counters.
    return [&poll, step](const FakeRequest &request) {
        FakeResponse response;
        if (IsSpeedRequest(request)) {
            response.Vars << counterVar(request.Oids[0], 100000000, ASN_GAUGE);
            return response;
        }
        const int n = poll++;
        for (const QString &oid : request.Oids)
            response.Vars << (oid.startsWith(QStringLiteral("1.3.6.1.2.1.1.3"))
                                  ? counterVar(oid, 12345678, ASN_TIMETICKS)
                                  : counterVar(oid, 1000 + quint32(n) * step));
        return response;
    };
}
} // namespace

// Most tests here follow one path: init() resets the global Config, setAgent() points it at a
// scripted or local agent, a Page is built, and StartSnmp() polls until the labels show the
// expected text. The graph test needs no agent and checks single pixels of a grabbed image, while
// the button tests call the click functions directly and read the recorded message boxes. The
// clock, the box list and the local snmpd are shared by all tests, so a test that changes the
// clock has to set it back.
class TestSnmpPage final : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    LocalSnmpd m_snmpd;
    // Stays false when no snmpd program is found. Tests that need a real agent then skip
    // themselves or leave out that part.
    bool m_haveSnmpd = false;
    FakeClock m_clock;
    // Filled by the handler set in initTestCase() and emptied by init(), so each test counts its
    // own boxes from index 0.
    QList<MessageBoxes::Request> m_boxes;

    // The page with the poll that feeds it.
    struct Page {
        // Member order matters, since destruction runs backwards: the monitor goes first, while
        // the page, the log its callback writes to and both widgets still exist.
        QWidget owner, sheet;
        QStringList log;
        std::unique_ptr<TSnmpPage> page;
        std::unique_ptr<TSnmpMonitor> monitor;
        Page()
        {
            sheet.resize(488, 150);
            // The callback captures `this`, so a Page has to stay where it was built. The monitor
            // comes before the page because the page's constructor takes a reference to it.
            monitor = std::make_unique<TSnmpMonitor>([this](const QString &line) { log << line; });
            page = std::make_unique<TSnmpPage>(&sheet, &owner, *monitor);
        }
    };

    // Call this before StartSnmp(), which has no parameters and works from Config.
    void setAgent(const SnmpAgent &agent)
    {
        Config.IP = agent.Host;
        Config.SNMPPort = agent.Port;
        Config.SNMPCommunity = agent.Community;
    }

    // A dialog with controls of its own, as the settings dialog has.
    struct Dialog {
        QWidget window;
        // The window is declared first, so it exists when the controls are created as its
        // children, and it deletes them when it goes.
        QPushButton *ok = new QPushButton(QStringLiteral("OK"), &window);
        QLineEdit *in = new QLineEdit(&window), *out = new QLineEdit(&window);
        // Tells whether a click function has given back the controls it disabled, on its normal
        // and its failing ways out.
        bool allEnabled() const { return ok->isEnabled() && in->isEnabled() && out->isEnabled(); }
    };

private slots:
    void initTestCase()
    {
        // A fixed locale keeps texts that depend on the default locale the same on every machine.
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
        QVERIFY(OpenNetSnmp());
        m_clock.setBoot(1000000, 1000);
        // Recording the request and answering Ok at once keeps a modal box from stopping the run.
        // The handler captures `this`, so cleanupTestCase() takes it out again.
        MessageBoxes::SetHandler([this](QWidget *, const MessageBoxes::Request &r) {
            m_boxes << r;
            return QMessageBox::Ok;
        });
        // A missing snmpd is accepted, but one that is installed and does not start fails the
        // whole test class here.
        if (!LocalSnmpd::Program().isEmpty()) {
            m_haveSnmpd = m_snmpd.Start();
            QVERIFY(m_haveSnmpd);
        }
    }
    void init()
    {
        // Runs before every test. Loading from a path in the temporary directory, where these
        // tests write no file, drops the Config changes of the test before.
        SetConfigPath(m_dir.filePath(QStringLiteral("none.INI")));
        LoadConfig();
        // The octet counters of interface 1, incoming (column 10) and outgoing (column 16), and
        // below them the agent's up-time. Tests overwrite or clear single entries to get their
        // special cases.
        Config.SNMPIncoming = QStringLiteral("1.3.6.1.2.1.2.2.1.10.1");
        Config.SNMPOutgoing = QStringLiteral("1.3.6.1.2.1.2.2.1.16.1");
        Config.SNMPUptime = QStringLiteral("1.3.6.1.2.1.1.3.0");
        m_boxes.clear();
    }
    void cleanupTestCase() { MessageBoxes::SetHandler({}); }

    void scaleText_data()
    {
        QTest::addColumn<double>("top");
        QTest::addColumn<QString>("text");
        // Short numbers are padded to six characters, so 1 and 5000 take equal room; a longer one
        // such as 1000000 keeps all its digits.
        QTest::newRow("1") << 1.0 << "   1  ";
        QTest::newRow("200") << 200.0 << "  200 ";
        QTest::newRow("5000") << 5000.0 << " 5000 ";
        QTest::newRow("1000000") << 1000000.0 << "1000000";
    }
    void scaleText()
    {
        QFETCH(double, top);
        QTEST(TGraphWindow::ScaleText(top), "text");
    }

    void graphGeometry()
    {
        TGraphWindow graph;
        graph.resize(260, 120);
        // The plot keeps 15 pixels free at the left and right and 10 above and below. At 260 x 120
        // the axes stand at x = 15 and 245, which leaves 245 - 15 - 1 = 229 columns between them,
        // one for each sample. The plot is 100 pixels high, so a bar's height in pixels equals its
        // percentage of the scale top.
        QCOMPARE(graph.GetProfileWidth(), 229);
        QCOMPARE(QList<int>({graph.PlotLeft, graph.PlotRight, graph.PlotTop, graph.PlotBottom}),
                 QList<int>({15, 245, 10, 110}));
        TProfileData history(229, false, false);
        graph.SetProfile(&history);
        // Grabs the graph anew at each call, so it sees changes made just before. `image` is a
        // snapshot and has to be taken again after a change.
        const auto pixel = [&](int x, int y) { return graph.grab().toImage().pixelColor(x, y); };

        // No series: frame only, no scale text.
        QImage image = graph.grab().toImage();
        QCOMPARE(image.pixelColor(15, 110), QColor(Qt::black));
        QCOMPARE(image.pixelColor(245, 110), QColor(Qt::black));
        QCOMPARE(image.pixelColor(246, 110), QColor(Qt::white));
        // y = 60 is the grid line halfway between the top at 10 and the base line at 110.
        QCOMPARE(image.pixelColor(100, 60), QColor(Qt::gray));
        QCOMPARE(image.pixelColor(100, 10), QColor(Qt::gray));
        QCOMPARE(image.pixelColor(15, 50), Green);
        QCOMPARE(image.pixelColor(245, 50), Blue);
        QCOMPARE(image.pixelColor(15, 110), QColor(Qt::black));
        // These columns lie outside both axes, where the scale text would stand if a series were
        // in use.
        for (int y = 0; y < 120; ++y)
            for (int x : {0, 5, 10, 250, 255, 259})
                QCOMPARE(image.pixelColor(x, y), QColor(Qt::white));

        // A history of zeros: the incoming line one pixel above the base line, no bars.
        history.SetUsed(true, true);
        // The graph reads the history through the pointer given to SetProfile(), so changing the
        // history is enough and no second call is needed.
        image = graph.grab().toImage();
        for (int x = 16; x <= 243; ++x) {
            QCOMPARE(image.pixelColor(x, 109), Green);
            QCOMPARE(image.pixelColor(x, 108), QColor(Qt::white));
        }
        // Counts non-white pixels instead of comparing shapes, because the drawn glyphs depend on
        // the installed font.
        int textPixels = 0;
        for (int y = 0; y < 120; ++y)
            for (int x = 0; x < 12; ++x)
                textPixels += image.pixelColor(x, y) != QColor(Qt::white);
        QVERIFY(textPixels > 0); // the rotated scale text

        // kbit/s: an incoming 7 KiB/s on the scale top 100 stands 56 pixels high; outgoing 5 on 10 (bytes) is 50.
        history.AddSample(7, 0);
        graph.SetBitsBytesScale(true, false);
        // The newest sample stands in column 243. 7 KiB/s * 8 = 56 kbit/s, and 56 of 100 is 56
        // pixels, so the line lies at y = 54 with white above it.
        QCOMPARE(pixel(243, 110 - 56), Green);
        QCOMPARE(pixel(243, 110 - 57), QColor(Qt::white));
        graph.SetBitsBytesScale(false, false);
        history.AddSample(0, 5);
        image = graph.grab().toImage();
        // The bar of 50 pixels reaches up to y = 60. The loop stops at 108 because row 109 holds
        // the green line of the incoming zero.
        for (int y = 60; y <= 108; ++y)
            QCOMPARE(image.pixelColor(243, y), Blue);
        QCOMPARE(image.pixelColor(243, 59), QColor(Qt::white));

        // A common axis: both series on the larger top (in 5 on 200 -> 3 pixels).
        TProfileData common(229, true, true);
        common.AddSample(5, 150);
        graph.SetProfile(&common);
        graph.SetBitsBytesScale(false, true);
        // 5 of 200 is 2.5 pixels, rounded up to 3, hence y = 107. 150 of 200 is 75 pixels, hence y
        // = 35. On axes of their own the two series would have different tops.
        QCOMPARE(pixel(243, 107), Green);
        QCOMPARE(pixel(243, 110 - 75), Blue);
        QCOMPARE(pixel(243, 110 - 76), QColor(Qt::white));

        // Twice as wide: the same samples spread over it, the bars without gaps between them.
        common.AddSample(5, 150);
        graph.resize(518, 120);
        image = graph.grab().toImage();
        QCOMPARE(graph.PlotRight, 503);
        // The last two samples together fill the four columns 498 to 501. The check at y = 100
        // lies above the low incoming line and well inside the blue bars.
        for (int x = 498; x <= 501; ++x)
            QCOMPARE(image.pixelColor(x, 100), Blue);
        QCOMPARE(image.pixelColor(497, 100), QColor(Qt::white));
        QCOMPARE(image.pixelColor(502, 100), QColor(Qt::white));

        // Samples a minute apart: their times under the base line, inside the axes; none once cleared.
        TProfileData timed(229, true, true);
        // 229 samples fill the history completely, so the times can spread over the full width of
        // the axis.
        for (int i = 0; i < 229; ++i)
            timed.AddSample(1, 1, 1700000000 + 60 * i);
        graph.SetProfile(&timed);
        // Back to the first size, because the column ranges below count on the axes being at 15
        // and 245.
        graph.resize(260, 120);
        // Counts drawn pixels in rows 113 to 119, the strip below the base line at 110, for the
        // given columns, both ends included.
        const auto labelPixels = [&](int fromX, int toX) {
            const QImage drawn = graph.grab().toImage();
            int pixels = 0;
            for (int y = 113; y < 120; ++y)
                for (int x = fromX; x <= toX; ++x)
                    pixels += drawn.pixelColor(x, y) != QColor(Qt::white);
            return pixels;
        };
        QVERIFY(labelPixels(15, 245) > 20);
        QDir().mkpath(QStringLiteral(ARTIFACT_DIR));
        QVERIFY(graph.grab().save(QStringLiteral(ARTIFACT_DIR "/traffic_graph_times.png")));
        QCOMPARE(labelPixels(0, 14) + labelPixels(246, 259), 0);
        timed.ClearHistory();
        QCOMPARE(labelPixels(0, 259), 0);
    }

    void pageControlsFit()
    {
        Page p;
        QStringList names;
        for (QObject *c : OwnedComponents(&p.owner))
            names << c->objectName();
        // The list is compared in order, so adding, renaming or reordering a control of the page
        // needs a change here too.
        QCOMPARE(names, QStringList({"GraphPanel", "LabelIn", "LabelIncoming", "LabelSpeedIn", "LabelIncomingS",
                                     "LabelOut", "LabelOutgoing", "LabelSpeedOut", "LabelOutgoingS",
                                     "LabelUptimeCaption", "LabelUptime"}));
        QCOMPARE(p.page->LabelIncomingS->text(), QStringLiteral("----"));
        QCOMPARE(p.page->LabelOutgoingS->toolTip(), QStringLiteral("Текущая/Максимальная/Средняя (Исходящий трафик)"));
        // Long values, to show that the labels have room: 4 294 967 295 is the largest 32-bit
        // counter, and the same number of hundredths of a second is 497 days, 2:27:52.
        p.page->LabelIncomingS->setText(QStringLiteral("8000.0/8000.0/4000.0"));
        p.page->LabelIncoming->setText(QStringLiteral("4 294 967 295"));
        p.page->LabelUptime->setText(QStringLiteral("497 - 2:27:52"));
        p.sheet.show();
        QVERIFY(QTest::qWaitForWindowExposed(&p.sheet));
        // A layout that needed more room would have enlarged the window when it was shown.
        QCOMPARE(p.sheet.size(), QSize(488, 150)); // the page does not need more than the main window gives
        for (QWidget *w : p.sheet.findChildren<QWidget *>(Qt::FindDirectChildrenOnly)) {
            QVERIFY2(p.sheet.rect().contains(w->geometry()), qPrintable(w->objectName()));
            // A label narrower than its size hint would cut off its text.
            if (auto *l = qobject_cast<QLabel *>(w))
                QVERIFY2(l->width() >= l->sizeHint().width(), qPrintable(l->objectName()));
        }
        // The graph at least its smallest size, filling its panel; it grows with the page, the history
        // keeps its samples.
        const QRect graph = p.page->TrafficGraph->geometry();
        QCOMPARE(graph.topLeft(), QPoint(17, 17));
        QVERIFY(graph.width() >= 260 && graph.height() >= 120);
        // QRect::bottom() is the last row inside the rectangle, hence the extra - 1; two pixels
        // remain below the graph.
        QCOMPARE(p.page->GraphPanel->height() - graph.bottom() - 1, 2);
        QCOMPARE(p.page->TrafficHistory().HistorySize(), 229);
        p.sheet.resize(1000, 500);
        // Lets the layout pass the new size on to the graph and labels before they are measured.
        QCoreApplication::processEvents();
        QVERIFY2(
            p.page->TrafficGraph->width() > 500 && p.page->TrafficGraph->height() > 400,
            qPrintable(QStringLiteral("%1x%2").arg(p.page->TrafficGraph->width()).arg(p.page->TrafficGraph->height())));
        for (QLabel *l : p.sheet.findChildren<QLabel *>())
            QVERIFY2(l->width() >= l->sizeHint().width(), qPrintable(l->objectName()));
        // The history keeps the 229 samples of the smallest graph; a wider graph stretches them
        // and does not ask for more.
        QCOMPARE(p.page->TrafficHistory().HistorySize(), 229);
    }

    void pageShowsRates()
    {
        std::atomic<int> poll{0};
        FakeAgent agent(steppingCounters(poll, 10752)); // 10.5 KiB per second
        setAgent(agent.Agent());
        Config.SNMPBits = true;
        Page p;
        p.monitor->StartSnmp();
        // The three parts are current, maximum and average. A rate needs two polls: 10752 bytes in
        // a second are 10.5 KiB, times 8 gives 84.0. The two directions write their decimals
        // differently, so the expected texts differ although the counters are equal.
        QTRY_COMPARE_WITH_TIMEOUT(p.page->LabelIncomingS->text(), QStringLiteral("84.0/0.0/0.0"), 10000);
        QCOMPARE(p.page->LabelOutgoingS->text(), QStringLiteral("84.00/0.0/0.0"));
        // 1000 + 1 * 10752, the counter of the second poll.
        QCOMPARE(p.page->LabelIncoming->text(), QStringLiteral("11 752"));
        // 12345678 hundredths of a second are 123456 whole seconds: one day (86400) and 37056
        // more, which is 10:17:36.
        QCOMPARE(p.page->LabelUptime->text(), QStringLiteral("1 - 10:17:36"));
        QCOMPARE(p.log, QStringList());

        // Only the interval changed: the thread and its history go on.
        QPointer<TSnmpThread> running = p.monitor->SnmpThread();
        Config.SNMPTimer = 2;
        p.monitor->StartSnmp();
        QCOMPARE(p.monitor->SnmpThread(), running);
        QCOMPARE(running->PollInterval(), 2000);
        // A new community: a new thread, "Stop" until its first poll.
        Config.SNMPCommunity = QStringLiteral("other");
        Config.SNMPTimer = 60;
        p.monitor->StartSnmp();
        QVERIFY(!running);
        QVERIFY(p.monitor->SnmpThread());
        QCOMPARE(p.page->LabelIncomingS->text(), QStringLiteral("Stop"));
        p.monitor->StopSnmp();
        QVERIFY(!p.monitor->SnmpThread());
        for (QLabel *l : {p.page->LabelIncomingS, p.page->LabelIncoming, p.page->LabelOutgoing, p.page->LabelOutgoingS,
                          p.page->LabelUptime})
            QCOMPARE(l->text(), QStringLiteral("Stop"));
    }

    void pageWithoutIncomingSeries()
    {
        std::atomic<int> poll{0};
        FakeAgent agent(steppingCounters(poll, 1024));
        setAgent(agent.Agent());
        Config.SNMPIncoming.clear();
        Page p;
        p.monitor->StartSnmp();
        // An empty OID is left out of the request, so the outgoing counter and the up-time remain.
        // The labels of the unused series show dashes, not zeros.
        QCOMPARE(p.monitor->SnmpThread()->RequestBindings(), 2);
        QTRY_COMPARE_WITH_TIMEOUT(p.page->LabelOutgoingS->text(), QStringLiteral("1.00/0.0/0.0"), 10000);
        QCOMPARE(p.page->LabelIncoming->text(), QStringLiteral("-"));
        QCOMPARE(p.page->LabelIncomingS->text(), QStringLiteral("-/-/-"));
    }

    void agentErrorLoggedOnce()
    {
        FakeAgent agent([](const FakeRequest &request) {
            FakeResponse response;
            response.ErrorStatus = SNMP_ERR_NOSUCHNAME;
            // SNMP counts bindings from 1, so 3 means the up-time, after the incoming and outgoing
            // counters. The log line must therefore end with the up-time OID set below, which
            // lacks its final .0.
            response.ErrorIndex = 3;
            for (const QString &oid : request.Oids)
                response.Vars << FakeVar{oid, ASN_NULL, {}, 0};
            return response;
        });
        setAgent(agent.Agent());
        Config.SNMPUptime = QStringLiteral("1.3.6.1.2.1.1.3");
        Page p;
        p.monitor->StartSnmp();
        // Several requests have to fail before the log is counted; otherwise one line would not
        // prove that repeated errors stay quiet.
        QTRY_VERIFY_WITH_TIMEOUT(agent.Requests() >= 3, 10000);
        QTRY_COMPARE(p.page->LabelIncoming->text(), QStringLiteral("0"));
        QCOMPARE(p.log.size(), 1);
        QVERIFY2(p.log[0].startsWith(QStringLiteral("Ошибка SNMP агента: (noSuchName)")) &&
                     p.log[0].endsWith(QStringLiteral("OID = 1.3.6.1.2.1.1.3")),
                 qPrintable(p.log[0]));
    }

    void testButton()
    {
        Dialog d;
        // With no IP the click ends in a message asking for the modem's address, and no report
        // follows.
        SnmpTestButtonClick(&d.window, QString(), 161, QStringLiteral("public"), QStringLiteral("1.3.6.1.2.1.1.3.0"),
                            {}, {});
        QCOMPARE(m_boxes.size(), 1);
        QCOMPARE(m_boxes[0].text, QStringLiteral("Сначала нужно задать IP модема на закладке <Основные>"));
        SnmpTestButtonClick(&d.window, QStringLiteral("127.0.0.1"), 161, QStringLiteral("public"), {}, {}, {});
        QCOMPARE(m_boxes.size(), 2);
        QCOMPARE(m_boxes[1].text, QString()); // an empty report is shown too
        if (m_haveSnmpd) {
            // The two empty OIDs add nothing to the report, not even blank lines: it starts with a
            // single line break and then the up-time entry.
            SnmpTestButtonClick(&d.window, QStringLiteral("127.0.0.1"), m_snmpd.Port, QStringLiteral("public"), {}, {},
                                QStringLiteral("1.3.6.1.2.1.1.3.0"));
            QVERIFY2(m_boxes[2].text.startsWith(QStringLiteral("\n\nOID(1.3.6.1.2.1.1.3.0) = ")) == false &&
                         m_boxes[2].text.startsWith(QStringLiteral("\nOID(1.3.6.1.2.1.1.3.0) = ")),
                     qPrintable(m_boxes[2].text));
        }
        QVERIFY(d.allEnabled());
        QVERIFY(!QApplication::overrideCursor());
    }

    void ifaceButtonPicksLoopback()
    {
        if (!m_haveSnmpd)
            QSKIP("snmpd is not installed (./run.sh installs it)");
        Dialog d;
        TSelectIfaceForm form;
        bool enabledWhileListing = true;
        QString pickedIndex;
        QTimer picker;
        // SnmpIfaceButtonClick() returns after the form has closed, so the choice has to be made
        // from inside its event loop. The timer is started before the call and does nothing until
        // the form is visible.
        connect(&picker, &QTimer::timeout, &form, [&] {
            enabledWhileListing = enabledWhileListing && (form.isVisible() || !d.ok->isEnabled());
            if (!form.isVisible())
                return;
            // Stopped first, so that the steps below run once.
            picker.stop();
            QCOMPARE(form.IntListView->horizontalHeaderItem(0)->text(), QStringLiteral("Имя"));
            // The list opens with its first row already selected.
            QCOMPARE(form.IntListView->selectionModel()->selectedRows().value(0).row(), 0);
            const auto rows = form.IntListView->findItems(QStringLiteral("lo"), Qt::MatchExactly);
            QVERIFY(!rows.isEmpty());
            form.IntListView->selectRow(rows[0]->row());
            // The agent's index of the interface, which becomes the last number of both OIDs
            // filled in after accept().
            pickedIndex = QString::number(*form.SelectedIndex());
            QDir().mkpath(QStringLiteral(ARTIFACT_DIR));
            form.grab().save(QStringLiteral(ARTIFACT_DIR "/snmp_interfaces.png"));
            form.accept();
        });
        picker.start(20);
        SnmpIfaceButtonClick(&d.window, &form, QStringLiteral("127.0.0.1"), m_snmpd.Port, QStringLiteral("public"),
                             d.in, d.out);
        QVERIFY(!pickedIndex.isEmpty());
        QCOMPARE(d.in->text(), QStringLiteral("1.3.6.1.2.1.2.2.1.10.") + pickedIndex);
        QCOMPARE(d.out->text(), QStringLiteral("1.3.6.1.2.1.2.2.1.16.") + pickedIndex);
        QVERIFY(d.allEnabled());
        QVERIFY(!QApplication::overrideCursor());
        QCOMPARE(m_boxes.size(), 0);
    }

    void ifaceButtonFailures()
    {
        Dialog d;
        TSelectIfaceForm form;
        d.in->setText(QStringLiteral("kept"));
        SnmpIfaceButtonClick(&d.window, &form, QString(), 161, QStringLiteral("public"), d.in, d.out);
        // Nothing is expected to listen on a free port, so the listing gets no answer and ends in
        // a message.
        SnmpIfaceButtonClick(&d.window, &form, QStringLiteral("127.0.0.1"), freeUdpPort(), QStringLiteral("public"),
                             d.in, d.out);
        QCOMPARE(m_boxes.size(), 2);
        QCOMPARE(m_boxes[0].text, QStringLiteral("Сначала нужно задать IP модема на закладке <Основные>"));
        QCOMPARE(m_boxes[1].text, QStringLiteral("Cannot get interfaces"));
        // Lists a single interface: the first GETNEXT yields index 1, the following one an OID
        // outside the table, which ends the walk. Other requests are answered with the text "up",
        // and the listing throws an SnmpError.
        FakeAgent odd([](const FakeRequest &request) {
            FakeResponse response;
            if (request.Command == SNMP_MSG_GETNEXT)
                response.Vars << counterVar(request.Oids.value(0) == u"1.3.6.1.2.1.2.2.1.1"
                                                ? QStringLiteral("1.3.6.1.2.1.2.2.1.1.1")
                                                : QStringLiteral("1.3.7"),
                                            1, ASN_INTEGER);
            else
                response.Vars << textVar(request.Oids.value(0), "up");
            return response;
        });
        QVERIFY_THROWS_EXCEPTION(SnmpError, SnmpIfaceButtonClick(&d.window, &form, QStringLiteral("127.0.0.1"),
                                                                 odd.Port, QStringLiteral("public"), d.in, d.out));
        // Controls and cursor must be restored even when the exception leaves the click function,
        // and the OID field keeps its old text.
        QVERIFY(d.allEnabled());
        QVERIFY(!QApplication::overrideCursor());
        QCOMPARE(d.in->text(), QStringLiteral("kept"));
    }

    // A picture of the page after polling the loopback interface while traffic flows over it.
    void grabPageAfterPolling()
    {
        if (!m_haveSnmpd)
            QSKIP("snmpd is not installed (./run.sh installs it)");
        // The traffic below flows in real time, so the rates have to be measured against the real
        // clock.
        m_clock.useRealClock();
        setAgent(m_snmpd.Agent());
        Config.SNMPBits = true;
        Config.SNMPTimer = 1;
        Page p;
        p.sheet.show();
        p.monitor->StartSnmp();
        QUdpSocket sink, source;
        sink.bind(QHostAddress::LocalHost, 0);
        const QByteArray payload(1400, 'x');
        QElapsedTimer timer;
        timer.start();
        int burst = 0;
        while (timer.elapsed() < 12000) {
            // Bursts grow from 20 to 110 datagrams of 1400 bytes and then start over, so the graph
            // gets an uneven curve instead of a flat one.
            for (int i = 0; i < 20 + 15 * (burst % 7); ++i)
                source.writeDatagram(payload, QHostAddress::LocalHost, sink.localPort());
            ++burst;
            // Runs the event loop, so that the page can take in poll results between bursts.
            QTest::qWait(100);
            // Emptying the socket keeps received datagrams from piling up in its buffer.
            while (sink.hasPendingDatagrams())
                sink.receiveDatagram();
        }
        // Two slashes mean that rates are shown; "Stop" and the initial "----" have none.
        QVERIFY(p.page->LabelIncomingS->text().count(QLatin1Char('/')) == 2);
        QDir().mkpath(QStringLiteral(ARTIFACT_DIR));
        QVERIFY(p.sheet.grab().save(QStringLiteral(ARTIFACT_DIR "/snmp_page.png")));
        p.sheet.resize(1000, 400); // the same history, spread over a larger graph
        QVERIFY(p.sheet.grab().save(QStringLiteral(ARTIFACT_DIR "/snmp_page_wide.png")));
        p.monitor->StopSnmp();
        // Puts the fake clock back to the values of initTestCase() for tests that run later.
        m_clock.setBoot(1000000, 1000);
    }
};

QTEST_MAIN(TestSnmpPage)
#include "test_snmppage.moc"
