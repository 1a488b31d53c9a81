/*
 * Checks the router's IP accounting from the parsing of one line up to the page that reads, clears
 * and logs the table. TIpAccounts holds the rows, AcGridCell() and TIpAccountModel turn them into
 * cells, and TIpAccountPage sends commands over a ModemLink and refreshes the model. Some tests
 * talk to a simulated modem through SimSession, others to a ScriptedModem whose answers they
 * queue. The clock, the log folder and the message box handler are global, so initTestCase() sets
 * them before any test runs, while init() renews the settings and removes the log.
 */
#include "ModemSim.h"
#include "base/Cp1251.h"
#include "base/DateText.h"
#include "base/FileError.h"
#include "i18n/Components.h"
#include "ipacc/IpAccountModel.h"
#include "ipacc/IpAccountPage.h"
#include "ipacc/IpAccounts.h"
#include "log/LogFiles.h"
#include "modem/ModemSession.h"
#include "settings/Settings.h"
#include "support/FakeClock.h"
#include "support/MessageLanguage.h"
#include "support/SimSession.h"
#include "support/StubLink.h"
#include "support/TestSettings.h"
#include "widgets/MessageBoxes.h"

#include <QDir>
#include <QFile>
#include <QTableView>
#include <QTemporaryDir>
#include <QtTest>

using modemsim::ModemSim;

namespace {

// Tests compare these with the commands received, character for character. Raw strings keep the
// quotes inside readable.
const char *const StatusLine = R"(echo "begin;account:status/ip;end" | cm_cli_tty)";
const char *const ClearLine = R"(echo "begin;account:command/clear;end" | cm_cli)";

// A modem whose answers the test writes; a clear may log it out.
class ScriptedModem final : public StubLink {
public:
    // Set to have the session end while the table is being cleared, so that the page finds itself
    // logged out between its two commands.
    bool clearLogsOut = false;
    QStringList answers, sent;

    bool RunCommand(const QString &command, bool) override
    {
        sent << command;
        // The clear still returns true. The loss of the login shows only when the page looks at
        // the link again.
        if (command == QLatin1String(ClearLine) && clearLogsOut)
            loggedIn = false;
        // Answers are used up in order, one per command, whatever the command is. With none left
        // the answer is empty, which the page sees as a read without data.
        m_answer = answers.isEmpty() ? QString() : answers.takeFirst();
        return true;
    }
    QString StrippedAnswer() const override { return m_answer; }

private:
    QString m_answer;
};

SIpAcc row(const char *ip, const char *out, const char *in, const char *time)
{
    return {QString::fromLatin1(ip), QString::fromLatin1(out), QString::fromLatin1(in), QString::fromLatin1(time)};
}

// Reads what a view would display in one column. rowCount() leaves the header out, so a grid of
// four rows gives three texts.
QStringList column(const TIpAccountModel &model, int col)
{
    QStringList texts;
    for (int r = 0; r < model.rowCount(); ++r)
        texts << model.index(r, col).data().toString();
    return texts;
}

} // namespace

// QFETCH and addColumn need the type known to Qt's meta-type system, and the macro has to stand
// outside any namespace.
Q_DECLARE_METATYPE(SIpAcVector)

class TestIpAcc : public QObject {
    Q_OBJECT
    QTemporaryDir m_dir;
    // A fixed time makes both the log's contents and its name predictable: March 2008 gives
    // IPAccount_03_2008.Log.
    const QDateTime m_now{QDate(2008, 3, 5), QTime(10, 20, 30)};
    FakeClock m_clock;
    QStringList m_boxes;

    QString logPath() const { return m_dir.filePath(QStringLiteral("IPAccount_03_2008.Log")); }
    // A log that does not exist reads as empty, so a save that wrote nothing fails in the
    // comparison.
    QByteArray logBytes() const
    {
        QFile f(logPath());
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    QByteArray stamp() const { return ToAnsi(DateTimeText(m_now)) + "\r\n"; }

    // A page on a sheet the size of the main window's; the test owns both.
    struct Page {
        // The sheet and the owner are declared before the page pointer because members are built
        // in this order and the page's constructor is given both addresses.
        QWidget sheet;
        QObject owner;
        TIpAccountPage *page;
        Page(ModemLink &modem, TIpAccounts &accounts) : page(new TIpAccountPage(&sheet, &owner, modem, accounts))
        {
            sheet.resize(488, 150);
        }
        TIpAccountModel &model() const { return *page->Model(); }
    };

private slots:
    void initTestCase()
    {
        // Texts that follow the default locale come out the same on every machine.
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
        m_clock.setNow(m_now);
        SetLogFolder(m_dir.path() + QLatin1Char('/'));
        // A real message box would wait for a click and hang the run. The handler notes the text
        // and answers Ok at once.
        MessageBoxes::SetHandler([this](QWidget *, const MessageBoxes::Request &request) {
            m_boxes << request.text;
            return QMessageBox::Ok;
        });
    }
    void init()
    {
        UseFreshSettingsForSimulator(m_dir, 2);
        m_boxes.clear();
        // Saving appends, so blocks left by an earlier test would end up in the next comparison.
        QFile::remove(logPath());
    }

    void parseIpAccountLine_data()
    {
        QTest::addColumn<QString>("line");
        QTest::addColumn<SIpAcVector>("rows");
        // The rows that parse all give this same record, however the words are separated.
        const SIpAcVector one{row("192.168.1.2", "100", "200", "300")};
        QTest::newRow("single blanks") << "192.168.1.2 100 200 300" << one;
        QTest::newRow("runs of blanks") << "192.168.1.2     100   200  300" << one;
        QTest::newRow("line breaks separate") << "192.168.1.2 100\r200\n300" << one;
        QTest::newRow("five words keep four") << "192.168.1.2 100 200 300 extra" << one;
        // Blanks and line breaks separate words, tabs do not: this line is one word, and the next
        // one has three where four are needed.
        QTest::newRow("tabs do not separate") << "192.168.1.2\t100\t200\t300" << SIpAcVector{};
        QTest::newRow("a tab joins two words") << "192.168.1.2\t100 200 300" << SIpAcVector{};
        QTest::newRow("three words") << "192.168.1.2 100 200" << SIpAcVector{};
        // The heading splits into five words, IP, Address, Out(bytes), In(bytes) and Time(s), so a
        // count of words alone would accept it. The echoed command below also has five.
        QTest::newRow("heading") << "IP Address      Out(bytes)      In(bytes)       Time(s)" << SIpAcVector{};
        QTest::newRow("prompt and echo") << QString::fromLatin1("# ") + QLatin1String(StatusLine) << SIpAcVector{};
        QTest::newRow("empty") << "" << SIpAcVector{};
    }
    void parseIpAccountLine()
    {
        QFETCH(QString, line);
        QFETCH(SIpAcVector, rows);
        const std::optional<SIpAcc> row = ParseIpAccountLine(line);
        // The optional becomes a list of one row or none, so both outcomes compare with the same
        // column.
        QCOMPARE(row ? SIpAcVector{*row} : SIpAcVector{}, rows);
    }

    void saveToLog_data()
    {
        QTest::addColumn<SIpAcVector>("rows");
        QTest::addColumn<QByteArray>("block");
        // Even an empty table leaves a trace in the log: one line saying that there are no data.
        QTest::newRow("empty table") << SIpAcVector{} << ToAnsi(QStringLiteral("Нет данных IP Account\r\n"));
        QTest::newRow("two rows") << SIpAcVector{row("192.168.1.2", "48822145", "731204557", "86311"),
                                                 row("10.0.0.1", "0", "0", "12")}
                                  << ("**** " + ToAnsi(DateTimeText(m_now)) +
                                      "\r\n**** 192.168.1.2   48822145   731204557   86311\r\n"
                                      "**** 10.0.0.1   0   0   12\r\n");
    }
    // Each save appends one block; the table stays as it is.
    void saveToLog()
    {
        QFETCH(SIpAcVector, rows);
        QFETCH(QByteArray, block);
        TIpAccounts accounts;
        // Clear() comes before the rows are assigned so that they outlast it. No read takes place,
        // yet the block of a filled table carries the current time.
        accounts.Clear();
        accounts.Items = rows;
        accounts.SaveToLog(m_dir.path() + QLatin1Char('/'));
        accounts.SaveToLog(m_dir.path() + QLatin1Char('/'));
        // Each save writes a line with the time and then the block, so a filled table has the time
        // twice. Saving twice shows that the log is appended to, not replaced.
        QCOMPARE(logBytes(), (stamp() + block).repeated(2));
        QCOMPARE(accounts.Items, rows);
    }

    void saveToUnwritableFolder()
    {
        ScriptedModem modem;
        TIpAccounts accounts;
        Page page(modem, accounts);
        SetLogFolder(m_dir.filePath(QStringLiteral("missing/")));
        // The log folder is global and a failed check returns from the test at once. The guard
        // puts the folder back on every way out.
        const auto restore = qScopeGuard([this] { SetLogFolder(m_dir.path() + QLatin1Char('/')); });
        try {
            page.page->SaveAcButtonClick();
            QFAIL("no error");
        } catch (const FileError &e) {
            const QString text = QString::fromUtf8(e.what());
            QVERIFY2(text.contains(m_dir.filePath(QStringLiteral("missing/IPAccount_03_2008.Log"))), e.what());
            QVERIFY2(text.contains(QLatin1String("No such file or directory")), e.what());
        }
        // Saving reports the missing folder and does not create it.
        QVERIFY(!QDir(m_dir.filePath(QStringLiteral("missing"))).exists());
    }

    void gridCells()
    {
        TIpAccounts accounts;
        const QStringList header{"IP", "Out", "In", "Time (s)"};
        for (int c = 0; c < 4; ++c)
            QCOMPARE(AcGridCell(accounts, c, 0), (IpAccountCell{header[c], Qt::AlignLeft}));
        // Row 3 lies beyond the empty table. Instead of failing, the cell shows a question mark,
        // which emptyReadKeepsRows() relies on.
        QCOMPARE(AcGridCell(accounts, 2, 3), (IpAccountCell{QStringLiteral("?"), Qt::AlignLeft}));
        // Grid row 0 is the header, so grid row 1 shows Items[0]. The address stays at the left
        // and the figures go to the right.
        accounts.Items = {row("1.2.3.4", "5", "6", "7")};
        QCOMPARE(AcGridCell(accounts, 0, 1), (IpAccountCell{QStringLiteral("1.2.3.4"), Qt::AlignLeft}));
        QCOMPARE(AcGridCell(accounts, 3, 1), (IpAccountCell{QStringLiteral("7"), Qt::AlignRight}));
    }

    void gridHeadersFollowTheLanguage()
    {
        // The four headings are looked up as messages 604 to 607 while this object lives.
        const MessageLanguage language(m_dir.path(), "Msg604=Adresse\r\nMsg605=Aus\r\nMsg606=Ein\r\nMsg607=Zeit\r\n");
        const QStringList header{"Adresse", "Aus", "Ein", "Zeit"};
        for (int c = 0; c < 4; ++c)
            QCOMPARE(AcGridCell(TIpAccounts(), c, 0).text, header[c]);
    }

    void pageComponents()
    {
        ScriptedModem modem;
        TIpAccounts accounts;
        Page page(modem, accounts);
        QStringList names;
        for (QObject *component : OwnedComponents(&page.owner))
            names << component->objectName();
        // The names come in the order in which the page registers its components.
        QCOMPARE(names, (QStringList{"Panel3", "GetAcButton", "ResetAcButton", "SaveAcButton", "AcGrid"}));
        auto *grid = page.sheet.findChild<QTableView *>(QStringLiteral("AcGrid"));
        QCOMPARE(grid->model()->rowCount(), 1); // two rows at design, one of them the header
        QCOMPARE(grid->model()->headerData(3, Qt::Horizontal).toString(), QStringLiteral("Time (s)"));
        QCOMPARE(grid->columnWidth(0), 135);
        QCOMPARE(grid->columnWidth(3), 105);
    }

    // The grid shows the fixture's rows; a second read replaces them.
    void getFromModem()
    {
        SimSession modem;
        QVERIFY(modem.session && modem.session->LoggedIn());
        TIpAccounts accounts;
        Page page(*modem.session, accounts);
        page.page->GetAcButtonClick();
        // The second read must replace the rows: the count stays 3 and does not grow to 6.
        page.page->GetAcButtonClick();
        QCOMPARE(modem.received(), (QStringList{StatusLine, StatusLine}));
        QCOMPARE(accounts.Count(), 3);
        QCOMPARE(accounts.ReadTime, DateTimeText(m_now));
        const TIpAccountModel &model = page.model();
        QCOMPARE(column(model, 0), (QStringList{"192.168.1.2", "192.168.1.3", "192.168.1.10"}));
        QCOMPARE(column(model, 1), (QStringList{"48822145", "1204", "0"}));
        QCOMPARE(column(model, 3), (QStringList{"86311", "640", "12"}));
        // AcGridCell() gives only the horizontal alignment; the model adds the vertical centring.
        QCOMPARE(model.index(0, 2).data(Qt::TextAlignmentRole).toInt(), int(Qt::AlignRight | Qt::AlignVCenter));
        QVERIFY(m_boxes.isEmpty());

        page.sheet.show();
        QDir().mkpath(QStringLiteral(ARTIFACT_DIR));
        QVERIFY(page.sheet.grab().save(QStringLiteral(ARTIFACT_DIR "/ipacc_page.png")));
    }

    void resetReadsZeros()
    {
        SimSession modem;
        QVERIFY(modem.session && modem.session->LoggedIn());
        TIpAccounts accounts;
        Page page(*modem.session, accounts);
        page.page->ResetAcButtonClick();
        // After the clear the page asks the modem again, so the zeros it shows are the modem's own
        // figures. The addresses remain.
        QCOMPARE(modem.received(), (QStringList{ClearLine, StatusLine}));
        QCOMPARE(column(page.model(), 0), (QStringList{"192.168.1.2", "192.168.1.3", "192.168.1.10"}));
        for (int c = 1; c < 4; ++c)
            QCOMPARE(column(page.model(), c), (QStringList{"0", "0", "0"}));
    }

    void noLogin()
    {
        SimSession modem({}, false);
        TIpAccounts accounts;
        Page page(*modem.session, accounts);
        page.page->GetAcButtonClick();
        page.page->ResetAcButtonClick();
        // Each of the two clicks brings its own box, and the check comes before anything is sent.
        QCOMPARE(m_boxes, QStringList(2, QStringLiteral("No TELNET connection to Router")));
        QVERIFY(modem.sim.receivedLines().empty());
    }

    // Three rows, then an empty read: four grid rows stay, their data shows "?".
    void emptyReadKeepsRows()
    {
        ScriptedModem modem;
        QFile fixture(QStringLiteral(FIXTURES_DIR "/ipaccount_status.txt"));
        QVERIFY(fixture.open(QIODevice::ReadOnly));
        // Both answers look like a terminal's output, with the echoed command before the data and
        // the prompt after them. The parser has to pass over both.
        modem.answers = {QString::fromLatin1(StatusLine) + "\r\n" + QString::fromLatin1(fixture.readAll()) + "# ",
                         QString::fromLatin1(StatusLine) + "\r\n# "};
        TIpAccounts accounts;
        Page page(modem, accounts);
        QSignalSpy logLines(page.page, &TIpAccountPage::logLine);
        page.page->GetAcButtonClick();
        QCOMPARE(page.model().RowCount(), 4);
        QVERIFY(logLines.isEmpty());
        page.page->GetAcButtonClick();
        // RowCount() counts the header and does not shrink after the empty read, although the
        // table itself is empty. The three data rows left over are therefore beyond the table and
        // show question marks.
        QCOMPARE(page.model().RowCount(), 4);
        QCOMPARE(accounts.Count(), 0);
        for (int c = 0; c < 4; ++c)
            QCOMPARE(column(page.model(), c), (QStringList{"?", "?", "?"}));
        QCOMPARE(logLines.size(), 1);
        QCOMPARE(logLines[0][0].toString(), QStringLiteral("Нет данных IP Account"));
    }

    void resetWithSessionLost()
    {
        ScriptedModem modem;
        modem.clearLogsOut = true;
        TIpAccounts accounts;
        Page page(modem, accounts);
        page.page->ResetAcButtonClick();
        // The page checks the login again after the clear. With the session gone it sends no
        // status command and shows the box instead.
        QCOMPARE(modem.sent, QStringList{ClearLine});
        QCOMPARE(m_boxes, QStringList{"No TELNET connection to Router"});
    }
};

QTEST_MAIN(TestIpAcc)
#include "test_ipacc.moc"
