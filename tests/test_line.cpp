/*
 * Checks the line page, the dialog and charts of bits per tone, and the parsers and the CSV store
 * beneath them. Parsers and models are fed fixtures or short texts directly. Page tests build a
 * TLinePage on a bare tab widget, linked either to a CannedLink with one fixed answer or to a real
 * TModemSession logged in to a simulated modem, then press buttons and compare labels, colours and
 * the commands sent. Window, session and simulator belong to the class and are taken down in that
 * order after each test; pictures for looking at go to the artifact folder.
 */
#include "ModemSim.h"
#include "i18n/Components.h"
#include "i18n/Translator.h"
#include "i18n/WidgetProperties.h"
#include "line/BitsPerToneChart.h"
#include "line/BitsPerToneDialog.h"
#include "line/LinePage.h"
#include "line/ToneChartModel.h"
#include "line/ToneHeatMapChart.h"
#include "line/ToneStore.h"
#include "log/LogFiles.h"
#include "modem/Ar7Shell.h"
#include "modem/BitTable.h"
#include "modem/LineStats.h"
#include "modem/ModemSession.h"
#include "modem/ToneReading.h"
#include "settings/Settings.h"
#include "support/FakeClock.h"
#include "support/RecordingHost.h"
#include "support/StubLink.h"
#include "support/TestSettings.h"
#include "widgets/MessageBoxes.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QToolButton>
#include <QtTest>

using modemsim::ModemSim;
// Types used in data columns have to be known to Qt's meta-type system before addColumn and QFETCH
// can carry them.
Q_DECLARE_METATYPE(LineBand)
Q_DECLARE_METATYPE(ToneChartModel::Direction)
Q_DECLARE_METATYPE(modemsim::Driver)

namespace {

// A fixture that cannot be opened gives an empty text rather than an error, so it shows up as
// failed comparisons in the test that uses it.
QString fixture(const char *name)
{
    QFile f(QStringLiteral(FIXTURES_DIR "/") + QLatin1String(name));
    return f.open(QIODevice::ReadOnly) ? QString::fromLatin1(f.readAll()) : QString();
}

// The per-tone files of a fixture line, read as the program reads them.
ToneReading tonesOf(const QString &line)
{
    // The temporary byte array lives until the end of the full expression, so the pointer into it
    // is still valid while fixture() runs.
    const auto file = [&line](const char *name) {
        return fixture(QStringLiteral("ar7/%1/%2.txt").arg(line, QLatin1String(name)).toLatin1().constData());
    };
    // ParseTones() creates the reading from three files, and ParseBitAllocation() then adds the
    // bits to it. The second call needs the result of the first.
    ToneReading reading = ParseTones(file("avsar_SNRpsds"), file("avsar_QLNpsds"), file("avsar_rxsnr0"));
    ParseBitAllocation(file("avsar_bit_allocation_table"), reading);
    return reading;
}

// A modem that answers every command with one text.
class CannedLink final : public StubLink {
public:
    // Set to false to stand for an exchange that timed out. The answer stays readable even then,
    // so a test can tell whether the page uses what arrived.
    bool succeeds = true;
    QString answer;
    QStringList commands;

    bool RunCommand(const QString &command, bool) override
    {
        commands << command;
        return succeeds;
    }
    QString StrippedAnswer() const override { return answer; }
};

// The caption colours of the three bands, as the page is expected to paint them.
const QColor Red(255, 0, 0), Purple(128, 0, 128), Green(0, 128, 0);

} // namespace

// Two days of hourly snapshots of a line: the fastest the first, a notch at tones 180..212 in
// the evenings, the high tones lost in the last hours. Answers at once.
class DaysOfSnapshots final : public ToneHistory {
public:
    explicit DaysOfSnapshots(qint64 now)
    {
        // The hours count down to zero, so the 48 snapshots are stored from the oldest to the
        // newest, the last one being taken at now.
        for (int hour = 47; hour >= 0; --hour) {
            const qint64 time = now - hour * 3600;
            // The hour is taken in UTC, so which snapshots hold the notch does not depend on the
            // machine's time zone. A test looking for an evening has to use UTC too.
            const bool evening = QDateTime::fromSecsSinceEpoch(time, Qt::UTC).time().hour() >= 19;
            ToneReading tones;
            // The first six upstream tones carry nothing; tones 6 to 31 carry nine bits each.
            tones.upBits = QVector<quint8>(32, 0);
            for (int tone = 6; tone < 32; ++tone)
                tones.upBits[tone] = 9;
            for (int tone = 0; tone < 512; ++tone) {
                // SNR falls slowly with the tone, with a ripple of 0 to 2 dB on top. Tone 195 has
                // 52 - 14.625 + 0 = 37.375 dB, or 11.375 dB in the evening notch.
                double snr = tone < 32 ? 0 : 52 - tone * 0.075 + (tone * 7 % 5) * 0.5;
                if (evening && tone >= 180 && tone <= 212)
                    snr -= 26;
                // In the six newest snapshots the tones above 430 drop to 2 dB, too little for a
                // single bit.
                if (hour < 6 && tone > 430)
                    snr = 2;
                tones.snrDb.append(tone < 32 ? std::nullopt : std::optional<double>(snr));
                tones.qlnDbmHz.append(-138.0 + tone % 4);
                // About 3 dB buy one bit once 4 dB are taken off. Tone 195 gets int(33.375 / 3) =
                // 11 bits by day and int(7.375 / 3) = 2 in the notch. The clamp keeps the result
                // within 0 to 15; tones below 32 belong to upstream and get 0 here.
                tones.downBits.append(tone < 32 ? 0 : quint8(std::clamp(int((snr - 4) / 3), 0, 15)));
            }
            int bits = 0;
            for (quint8 each : tones.downBits)
                bits += each;
            entries.append({time, bits * 4, false});
            snapshots.append({time, tones});
        }
        // Only the oldest entry is marked, and ReadBest() returns the snapshot at the same place,
        // so the list and the best line agree.
        entries[0].best = true;
    }
    // Taking a new snapshot fails at once with a text, so no dialog test can add to the 48.
    void Take(Error done) override { done(QStringLiteral("the line is down")); }
    void List(std::function<void(const QVector<Entry> &entries)> done) override { done(entries); }
    void Read(qint64 time, std::function<void(const std::optional<Snapshot> &snapshot)> done) override
    {
        // The time has to match exactly; there is no search for the nearest snapshot. An unknown
        // time gives nullopt, not an error.
        const auto found = std::ranges::find(snapshots, time, &Snapshot::time);
        done(found == snapshots.end() ? std::nullopt : std::optional<Snapshot>(*found));
    }
    void ReadBest(std::function<void(const std::optional<Snapshot> &snapshot)> done) override
    {
        done(snapshots.constFirst());
    }
    // Reports success through an empty text but leaves the marks as they are.
    void MarkBest(qint64, Error done) override { done({}); }
    void HeatMap(qint64 from, qint64 to, int rows, std::function<void(const ToneHeatMap &map)> done) override
    {
        // Each snapshot is offered to the map with its SNR only, and the callback runs before this
        // method returns. A dialog therefore has its map as soon as it asks for it.
        ToneHeatMap map(from, to, rows);
        for (const Snapshot &snapshot : std::as_const(snapshots))
            map.Add(snapshot.time, snapshot.tones.snrDb);
        done(map);
    }

    // Both lists are filled together in one loop, so the same index means the same time in each.
    QVector<Entry> entries;
    QVector<Snapshot> snapshots;
};

class TestLine : public QObject {
    Q_OBJECT
    QTemporaryDir m_dir;
    FakeClock m_clock;
    RecordingHost m_host;
    // The simulator is declared before the session, so members destroyed in reverse order end the
    // session first. cleanup() keeps to the same order by hand.
    std::unique_ptr<ModemSim> m_sim;
    std::unique_ptr<TModemSession> m_session;
    TBitTable m_table;
    std::unique_ptr<QTabWidget> m_window; // stands in for the main window's page control
    // The tab widget owns the sheet, and the page is built on both. These plain pointers are valid
    // from buildPage() until m_window is reset.
    QWidget *m_sheet = nullptr;
    TLinePage *m_page = nullptr;
    // The page asks for this through a callback at the time of a click, so a test may change it
    // after the page is built.
    bool m_pppoeOn = false;
    int m_bitsBinOpened = 0;
    QList<MessageBoxes::Request> m_boxes;
    // The button a message box is answered with. The handler reads it at each call, and init()
    // puts it back to Ok.
    QMessageBox::StandardButton m_answer = QMessageBox::Ok;

    QLabel *label(const char *name) const { return m_sheet->findChild<QLabel *>(QLatin1String(name)); }
    QToolButton *button(const char *name) const { return m_sheet->findChild<QToolButton *>(QLatin1String(name)); }
    QColor captionColor(const char *name) const { return label(name)->palette().color(QPalette::WindowText); }
    QColor windowText() const { return m_sheet->palette().color(QPalette::WindowText); }

    // Builds the page the way the main window would, with the names the components are found by.
    // The link and the table are passed by reference, and the last callback only counts how often
    // the view is asked for.
    void buildPage(ModemLink &link)
    {
        m_window = std::make_unique<QTabWidget>();
        m_window->setObjectName(QStringLiteral("TarmonForm"));
        m_window->resize(492, 184);
        m_sheet = new QWidget;
        m_sheet->setObjectName(QStringLiteral("LineQ"));
        m_window->addTab(m_sheet, QStringLiteral("Line"));
        m_page = new TLinePage(
            m_sheet, m_window.get(), link, m_table, [this] { return m_pppoeOn; }, [this] { ++m_bitsBinOpened; });
    }
    void loginToSim()
    {
        m_sim = std::make_unique<ModemSim>();
        QVERIFY(m_sim->start());
        // The simulator chooses its port when it starts, so the setting can be filled in only now
        // and has to be in place before Login().
        Config.Port = m_sim->port();
        m_session = std::make_unique<TModemSession>(m_host, [](int) {});
        m_session->Login();
        // A failed check here ends this helper but not the test that called it; what follows in
        // the test then fails on its own.
        QVERIFY(m_session->State().TelnetOn);
        buildPage(*m_session);
    }
    QStringList commandsSent() const
    {
        QStringList lines;
        for (const std::string &line : m_sim->receivedLines())
            lines << QString::fromStdString(line);
        // The simulator records all lines it receives from the login on. Dropping the first two
        // leaves just the commands sent by the page.
        return lines.mid(2); // after user name and password
    }

private slots:
    void initTestCase()
    {
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
        m_clock.setNow(QDateTime(QDate(2026, 5, 4), QTime(10, 20, 30)));
        m_clock.setBoot(3600000);
        SetLogFolder(m_dir.path() + QLatin1Char('/'));
        // Notes the whole request, so tests can check icon, caption and buttons as well as the
        // text, and answers without waiting for a user.
        MessageBoxes::SetHandler([this](QWidget *, const MessageBoxes::Request &request) {
            m_boxes << request;
            return m_answer;
        });
    }
    void init()
    {
        UseFreshSettingsForSimulator(m_dir, 2);
        // The table is a member that the page writes to. A fresh one keeps the bits of an earlier
        // test from looking like data just read.
        m_table = TBitTable();
        m_boxes.clear();
        m_answer = QMessageBox::Ok;
        m_pppoeOn = false;
        m_bitsBinOpened = 0;
    }
    void cleanup()
    {
        // The page holds a reference to the session, and the session talks to the simulator, so
        // they go in the order in which they depend on each other.
        m_window.reset();
        m_session.reset();
        m_sim.reset();
    }
    // The handler captures this object, so it is removed before the object goes away.
    void cleanupTestCase() { MessageBoxes::SetHandler({}); }

    void findValue_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("position");
        QTest::addColumn<QString>("label");
        QTest::addColumn<QString>("value");
        // The position at which the next search may go on: behind the value and the separators
        // after it, or the old position when the label is not found.
        QTest::addColumn<int>("next");
        // clang-format off
        QTest::newRow("blanks") << "A:   12  B: 3" << 0 << "A:" << "12" << 9;
        // The value ends at position 5, the tab stands at 6, and the search goes on at 7, at the
        // B.
        QTest::newRow("tabs") << "A:\t\t12\tB: 3" << 0 << "A:" << "12" << 7;
        QTest::newRow("blank and tab") << "\tCRC: \t11\tFEC: \t0" << 0 << "CRC:" << "11" << 10;
        // A line break directly after the label means an empty value, not the first word of the
        // next line. The position still moves past the break.
        QTest::newRow("line break") << "A:\r\nB: 3" << 0 << "A:" << "" << 4;
        // A missing label gives a question mark and leaves the position at 2, so labels searched
        // later are not lost.
        QTest::newRow("missing") << "A: 1 B: 2" << 2 << "C:" << "?" << 2;
        QTest::newRow("only before the position") << "A: 1 B: 2" << 5 << "A:" << "?" << 5;
        // Characters outside ASCII act as separators: the two at positions 5 and 6 are passed over
        // and 7 is returned.
        QTest::newRow("byte of 128 and above") << QString::fromUtf8("A: 12\u00e9\u00e9x") << 0 << "A:" << "12" << 7;
        QTest::newRow("letters belong to the token") << "CRC: 12abc more" << 0 << "CRC:" << "12abc" << 11;
        QTest::newRow("label at the end") << "x A:" << 0 << "A:" << "" << 4;
        QTest::newRow("position at the end") << "A: 1" << 4 << "A:" << "?" << 4;
        // An empty label counts as not found, although a plain search for an empty text would
        // succeed at once.
        QTest::newRow("empty label") << "A: 1" << 0 << "" << "?" << 0;
        // clang-format on
    }
    void findValue()
    {
        QFETCH(QString, text);
        QFETCH(int, position);
        QFETCH(QString, label);
        // A value that is already set shows whether the function really writes the question mark
        // or the empty text.
        QString value = QStringLiteral("old");
        QTEST(int(FindValue(text, position, label, value)), "next");
        QTEST(value, "value");
    }

    void bands_data()
    {
        QTest::addColumn<bool>("margin");
        // Values are whole tenths of a dB, so the limits are exact integers: 149 lies just below
        // the limit of 15 dB and 150 on it.
        QTest::addColumn<int>("tenths");
        QTest::addColumn<LineBand>("band");
        // clang-format off
        QTest::newRow("margin 14.9") << true << 149 << LineBand::Red;
        QTest::newRow("margin -3") << true << -30 << LineBand::Red;
        QTest::newRow("margin 15") << true << 150 << LineBand::Purple;
        QTest::newRow("margin 24.9") << true << 249 << LineBand::Purple;
        QTest::newRow("margin 25") << true << 250 << LineBand::Green;
        // Attenuation runs the other way from the margin: low is green and high is red. In both
        // scales a value on a limit belongs to the band above it, so 260 is purple and 360 red.
        QTest::newRow("attenuation 25.9") << false << 259 << LineBand::Green;
        QTest::newRow("attenuation 26") << false << 260 << LineBand::Purple;
        QTest::newRow("attenuation 35.9") << false << 359 << LineBand::Purple;
        QTest::newRow("attenuation 36") << false << 360 << LineBand::Red;
        // clang-format on
    }
    void bands()
    {
        QFETCH(bool, margin);
        QFETCH(int, tenths);
        QTEST(margin ? MarginBand(tenths) : AttenuationBand(tenths), "band");
    }

    // Answers that lack labels or hold them out of order.
    void partialAnswers_data()
    {
        QTest::addColumn<QString>("answer");
        QTest::addColumn<QString>("speed");
        QTest::addColumn<QString>("marginDown");
        QTest::addColumn<QString>("attenuationUp");
        QTest::addColumn<QString>("marginUp");
        // Six figures in three pairs, FEC, CRC and HEC, each with the fast path before the
        // interleaved one. A question mark stands for each figure not found.
        QTest::addColumn<QString>("errorsUp");
        // clang-format off
        QTest::newRow("no upstream rate") << "DS Connection Rate: 8000\nUS Margin: 20\n"
                                          << "8000/?" << "?" << "?" << "20 db" << "?/?/?/?/?/?";
        // Labels are searched forwards only. The upstream attenuation is found first and the
        // search goes on behind it, so the margin standing before it is missed and shown as a
        // question mark.
        QTest::newRow("margin before attenuation") << "US Margin:\t9\tUS Line Attenuation:\t30\n"
                                                   << "?/?" << "?" << "30 db" << "?" << "?/?/?/?/?/?";
        // The plus sign is dropped and the fraction kept. A value that is not a number is passed
        // through as it is, without a unit.
        QTest::newRow("fraction and text") << "DS Margin:\t6.5\tUS Line Attenuation:\t+12\tUS Margin: n/a\n"
                                           << "?/?" << "6.5 db" << "12 db" << "n/a" << "?/?/?/?/?/?";
        // Without its section marker the fast block is read as the interleaved one.
        QTest::newRow("one error block")
            << "[Upstream (TX) Fast path]\n\tCRC: \t4\tFEC: \t5\tNCD: \t0\n\tLCD: \t0\tHEC: \t6\n"
            << "?/?" << "?" << "?" << "?" << "?/5/?/4/?/6";
        QTest::newRow("empty") << "" << "?/?" << "?" << "?" << "?" << "?/?/?/?/?/?";
        // clang-format on
    }
    void partialAnswers()
    {
        QFETCH(QString, answer);
        const SLineStats stats = ParseLineStats(answer);
        QTEST(stats.SpeedText(), "speed");
        QTEST(stats.MarginDown.Text(), "marginDown");
        QTEST(stats.AttenuationUp.Text(), "attenuationUp");
        QTEST(stats.MarginUp.Text(), "marginUp");
        QTEST(stats.ErrorsUpText(), "errorsUp");
    }

    // Tenths of a dB have their bands as whole numbers do.
    void fractionsHaveBands()
    {
        const SLineStats stats = ParseLineStats(
            QStringLiteral("DS Line Attenuation:\t30\tDS Margin:\t6.5\nUS Line Attenuation:\t36\tUS Margin:\t25\n"));
        // 6.5 dB becomes 65 tenths and is red, being below 150. The attenuation of 30 dB is 300
        // and purple, that of 36 dB is 360 and red, and the margin of 25 dB is 250 and green.
        QCOMPARE(stats.MarginDown.band, LineBand::Red);
        QCOMPARE(stats.MarginDown.tenths, std::optional<int>(65));
        QCOMPARE(stats.AttenuationDown.band, LineBand::Purple);
        QCOMPARE(stats.AttenuationUp.band, LineBand::Red);
        QCOMPARE(stats.MarginUp.band, LineBand::Green);
    }

    void bitTableFromFixture()
    {
        m_table.ParseBitTable(fixture("avsar_bit_allocation_table.txt"));
        QVERIFY(m_table.MeasureBitTable());
        QCOMPARE(m_table.BitTableSize, 256);
        // Each tone is paired with the entry at the same place in the list below. Neighbouring
        // tones are taken around 32, 64 and 256, where a slip by one in the numbering would show.
        const QList<int> tones{5, 6, 18, 31, 32, 33, 47, 64, 65, 255, 256};
        const QList<int> bits{0, 4, 10, 3, 0, 10, 12, 0, 11, 2, 0};
        for (int i = 0; i < tones.size(); ++i)
            QCOMPARE(int(m_table.BitTable[std::size_t(tones[i])]), bits[i]);
    }

    void bitTableEdges_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QList<int>>("tones"); // tone, bits, tone, bits, ...
        QTest::addColumn<int>("size");         // 0: MeasureBitTable is false
        // Builds a run of equal words: values(3, "00") gives three words with single blanks
        // between them, which stand for tones 0 to 2.
        const auto values = [](int count, const char *word) {
            return QStringList(count, QLatin1String(word)).join(QLatin1Char(' '));
        };
        // clang-format off
        QTest::newRow("only the second character counts") << "0a 1a\r\nzF" << QList<int>{0, 10, 1, 10, 2, 15} << 256;
        // DS starts the numbering again at tone 0. There the 3 is already set, so 09 is ignored;
        // tone 1 was zero and takes the 8.
        QTest::newRow("first non-zero value wins") << "03 00 DS 09 08" << QList<int>{0, 3, 1, 8} << 256;
        // Only blanks and line breaks split words, so the first word is five characters long with
        // its tab and is passed over. The 3 behind it lands on tone 0.
        QTest::newRow("tabs do not separate") << "01\t02 03" << QList<int>{0, 3, 1, 0} << 256;
        // A value is a word of exactly two characters whose second is a hexadecimal digit. US and
        // xy fail by their second character, the others by their length, and none of them uses up
        // a tone.
        QTest::newRow("other words are passed over") << "US xy 1 100 DSL 05" << QList<int>{0, 5} << 256;
        // The size follows the highest tone with bits: up to 255 the table has 256 tones, from 256
        // on it has 512.
        QTest::newRow("highest tone 255") << values(255, "00") + " 07" << QList<int>{255, 7} << 256;
        QTest::newRow("highest tone 256") << values(256, "00") + " 07" << QList<int>{256, 7} << 512;
        QTest::newRow("tone 511 is written, later values are not")
            << values(511, "00") + " 07 09 DS 04" << QList<int>{511, 7, 0, 0} << 512;
        // Two zero values are read, but with no bits anywhere there is nothing to measure. The
        // size stays as it was.
        QTest::newRow("nothing loaded") << "AR7 DSL Modem DS Bit Allocation:\n00 00\n" << QList<int>{0, 0} << 0;
        // clang-format on
    }
    void bitTableEdges()
    {
        QFETCH(QString, text);
        QFETCH(QList<int>, tones);
        QFETCH(int, size);
        // The table starts with a size that no measurement gives and with bits everywhere.
        // ClearBitTable() has to remove the bits, while the 42 must survive unless
        // MeasureBitTable() succeeds.
        m_table.BitTableSize = 42;
        m_table.BitTable.fill(1);
        m_table.ClearBitTable();
        m_table.ParseBitTable(text);
        // The list alternates tone and bits, so the loop takes two entries at a time.
        for (int i = 0; i + 1 < tones.size(); i += 2)
            QCOMPARE(int(m_table.BitTable[std::size_t(tones[i])]), tones[i + 1]);
        QCOMPARE(m_table.MeasureBitTable(), size != 0);
        QCOMPARE(m_table.BitTableSize, size ? size : 42);
    }

    void getBinAnsi_data()
    {
        // With 256 tones each takes two pixels from x 32 on, with 512 one pixel from x 31 on.
        QTest::addColumn<int>("count");
        QTest::addColumn<int>("x");
        QTest::addColumn<int>("y");
        QTest::addColumn<QString>("index");
        QTest::addColumn<QString>("value");
        // clang-format off
        QTest::newRow("256 first") << 256 << 32 << 100 << "0" << "1";
        QTest::newRow("256 second pixel of a tone") << 256 << 33 << 21 << "0" << "1";
        // (542 - 32) / 2 = 255, the last tone; one pixel further the plot ends.
        QTest::newRow("256 last") << 256 << 542 << 199 << "255" << "4";
        QTest::newRow("256 right of the plot") << 256 << 543 << 100 << "" << "";
        QTest::newRow("256 on the axis") << 256 << 31 << 100 << "" << "";
        // The rows 20 and 200 are outside already; 21 and 199, used above, are inside.
        QTest::newRow("256 bottom") << 256 << 100 << 200 << "" << "";
        QTest::newRow("256 top") << 256 << 100 << 20 << "" << "";
        // Tone 0 would stand at x 31, which counts as the axis, so the first tone the mouse can
        // reach is 1 at x 32. The last is 542 - 31 = 511.
        QTest::newRow("512 never tone 0") << 512 << 32 << 100 << "1" << "2";
        QTest::newRow("512 last") << 512 << 542 << 100 << "511" << "8";
        // clang-format on
    }
    void getBinAnsi()
    {
        QFETCH(int, count);
        QFETCH(int, x);
        QFETCH(int, y);
        std::array<quint8, 512> bins{};
        // Each tone that can be hit has a value of its own, so a wrong index cannot pass by giving
        // the right bits.
        bins[0] = 1;
        bins[1] = 2;
        bins[255] = 4;
        bins[511] = 8;
        TGraphBitsBinWindow graph;
        graph.SetBins(count, bins);
        // Outside the plot both texts are emptied but the index is left untouched, which the odd
        // starting value makes visible.
        int index = -7;
        QString indexText = QStringLiteral("x"), valueText = QStringLiteral("x");
        graph.GetBinAnsi(x, y, index, indexText, valueText);
        QTEST(indexText, "index");
        QTEST(valueText, "value");
        if (indexText.isEmpty())
            QCOMPARE(index, -7);
    }

    void graphGeometry_data()
    {
        QTest::addColumn<int>("count");
        // One bit is twelve pixels high and bars stand on row 199. Fifteen bits reach up to 200 -
        // 180 = 20, five bits to 200 - 60 = 140; the pixel above each must be black.
        QTest::addColumn<QList<QPoint>>("blue");
        QTest::addColumn<QList<QPoint>>("black");
        // 256 tones: tone 0 of 15 bits at x 32 and 33, tone 10 of 5 bits at x 52 and 53.
        // clang-format off
        QTest::newRow("256") << 256 << QList<QPoint>{{32, 20}, {33, 20}, {32, 199}, {52, 140}, {53, 199}}
                             << QList<QPoint>{{32, 19}, {32, 200}, {52, 139}, {34, 100}, {300, 50}};
        // clang-format on
        // 512 tones: tone 0 at x 31, tone 10 at x 41, one pixel each.
        // clang-format off
        QTest::newRow("512") << 512 << QList<QPoint>{{31, 20}, {41, 140}, {41, 199}}
                             << QList<QPoint>{{32, 100}, {41, 139}, {42, 150}, {300, 50}};
        // clang-format on
    }
    void graphGeometry()
    {
        QFETCH(int, count);
        QFETCH(QList<QPoint>, blue);
        QFETCH(QList<QPoint>, black);
        std::array<quint8, 512> bins{};
        bins[0] = 15;
        bins[10] = 5;
        TGraphBitsBinWindow graph;
        graph.SetBins(count, bins);
        const QImage image = graph.grab().toImage();
        // The points below are pixel coordinates in an image of exactly this size, so they hold
        // only while the grabbed image matches it.
        QCOMPARE(image.size(), QSize(563, 231));
        for (const QPoint &p : blue)
            QCOMPARE(image.pixelColor(p), QColor(Qt::blue));
        for (const QPoint &p : black)
            QCOMPARE(image.pixelColor(p), QColor(Qt::black));
        // White points on the axes and ticks around the plot, the last of them for the right end
        // of the scale.
        for (const QPoint &p :
             {QPoint(30, 20), QPoint(30, 200), QPoint(542, 201), QPoint(25, 116), QPoint(31 + 512, 207)})
            QCOMPARE(image.pixelColor(p), QColor(Qt::white));
        QCOMPARE(image.pixelColor(30, 19), QColor(Qt::black)); // the y axis starts at 20
        QCOMPARE(image.pixelColor(24, 20), QColor(Qt::black)); // ticks are six pixels long
    }

    void dialogShowsToneUnderMouse()
    {
        m_table.ParseBitTable(fixture("avsar_bit_allocation_table.txt"));
        // The dialog takes the number of tones from the table, so it has to be measured before the
        // dialog is built.
        QVERIFY(m_table.MeasureBitTable());
        TBitsBinForm form(m_table);
        form.show();
        QCOMPARE(form.objectName(), QStringLiteral("BitsBinForm"));
        QCOMPARE(form.windowTitle(), QStringLiteral("Bits Per Tone"));
        QCOMPARE(form.Graph()->geometry(), QRect(29, 24, 563, 231));
        QCOMPARE(form.Graph()->BinCount(), 256);
        auto *label1 = form.findChild<QLabel *>(QStringLiteral("Label1"));
        auto *label2 = form.findChild<QLabel *>(QStringLiteral("Label2"));
        // Tone 47 starts at x 32 + 2 * 47 = 126. A press shows the tone just as a move does.
        QTest::mousePress(form.Graph(), Qt::LeftButton, {}, QPoint(32 + 2 * 47, 100));
        QCOMPARE(label1->text(), QStringLiteral("47"));
        QCOMPARE(label2->text(), QStringLiteral("12"));
        // One pixel right of the plot both labels are emptied instead of keeping the last tone.
        form.GraphMouseMove({}, 543, 100);
        QCOMPARE(label1->text(), QString());
        QCOMPARE(label2->text(), QString());
        form.GraphMouseMove({}, 32 + 2 * 6, 150);
        QCOMPARE(label1->text() + QLatin1Char('=') + label2->text(), QStringLiteral("6=4"));

        m_table.BitTable[6] = 9; // the open dialog keeps its copy
        form.GraphMouseMove({}, 32 + 2 * 6, 150);
        QCOMPARE(label2->text(), QStringLiteral("4"));
        QDir().mkpath(QStringLiteral(ARTIFACT_DIR));
        QVERIFY(form.grab().save(QStringLiteral(ARTIFACT_DIR "/line-bitsbin.png")));
        QCOMPARE(OwnedComponents(&form).size(), 3);
        form.findChild<QPushButton *>(QStringLiteral("BitBtn1"))->click();
        QVERIFY(!form.isVisible());
    }

    // The per-tone view over the snapshots kept: the picker lists them newest first, the one
    // picked is shown, the best line drawn over it marks the notch lost, the heat map holds them
    // all; in both languages, to look at.
    void snapshotsCompareWithBest_data()
    {
        QTest::addColumn<QString>("language");
        QTest::newRow("Russian") << QString();
        QTest::newRow("English") << QStringLiteral("English.lng");
    }
    void snapshotsCompareWithBest()
    {
        QFETCH(QString, language);
        TLexTranslator translator;
        translator.SetDirectory(QStringLiteral(LANGUAGE_DIR "/"));
        // Tells the translator how properties are read and set on real widgets; it has to be there
        // before ChangeLanguage() touches any.
        translator.SetProperties(std::make_unique<WidgetProperties>());
        if (!language.isEmpty()) {
            translator.ChangeLanguage(language);
            Translator = &translator;
        }
        // Declared after the translator and before the dialog, so on leaving the test the dialog
        // goes first, then the global pointer is cleared, and only then is the translator
        // destroyed.
        const auto noTranslator = qScopeGuard([] { Translator = nullptr; });
        // The time is cut down to a full hour, so all snapshots lie on full hours.
        DaysOfSnapshots history(Clock::Now().toSecsSinceEpoch() / 3600 * 3600);
        TBitsBinForm form(m_table, nullptr, &history);
        form.show();
        // The first entry of the picker is not a snapshot, so snapshot n, counted from the newest,
        // stands at index 1 + n.
        QCOMPARE(form.Picker()->count(), 1 + 48);
        QCOMPARE(form.HeatMap()->Map().Readings(), 48); // the last 7 days
        // Searching from the back counts from the newest, as the picker does. If the newest were
        // taken at 10:00 UTC, the one of 21:00 the evening before would be number 13, at index 14
        // of the picker.
        const int evening =
            int(std::ranges::find_if(history.entries.rbegin(), history.entries.rend(),
                                     [](const ToneHistory::Entry &entry) {
                                         return QDateTime::fromSecsSinceEpoch(entry.time, Qt::UTC).time().hour() == 21;
                                     }) -
                history.entries.rbegin());
        form.Picker()->setCurrentIndex(1 + evening);
        // QComboBox emits activated() only for a choice made by a user, so the test makes the call
        // for the picked entry itself.
        form.PickSnapshot(1 + evening);
        form.findChild<QCheckBox *>()->setChecked(true);
        const QImage graph = form.Graph()->grab().toImage();
        // Tone 195 has 11 bits on the best line, reaching up to row 68, but only 2 in the evening,
        // reaching row 176. Row 120 lies between the two, where the lost part is drawn in red.
        const QColor lost = graph.pixelColor(31 + 195, 120);
        QVERIFY2(lost.red() > 200 && lost.green() < 60, qPrintable(lost.name()));
        // Tone 100 has 13 bits in both, so its bar starts at row 44 and covers row 60 with nothing
        // lost.
        QCOMPARE(graph.pixelColor(31 + 100, 60), QColor(Qt::blue)); // no loss there: the bar itself
        QDir().mkpath(QStringLiteral(ARTIFACT_DIR));
        QVERIFY(form.grab().save(QStringLiteral(ARTIFACT_DIR "/snapshots-%1.png")
                                     .arg(language.isEmpty() ? QStringLiteral("ru") : QStringLiteral("en"))));

        // The wheel zooms the heat map's tones at the mouse; a double click shows them all again.
        ToneHeatMapChart *heat = form.HeatMap();
        const QPointF at(31 + 256, 50);
        // A wheel step is 120 units, so this event stands for two steps forward with the mouse
        // over tone 256.
        QWheelEvent wheel(at, heat->mapToGlobal(at), {}, {0, 2 * 120}, Qt::NoButton, {}, Qt::NoScrollPhase, false);
        QApplication::sendEvent(heat, &wheel);
        QVERIFY(heat->Zoom().IsZoomed());
        QVERIFY(heat->Zoom().From() <= 256 && heat->Zoom().To() >= 256);
        // Each step keeps 0.8 of the range, two keep 0.64: 512 * 0.64 = 327.68, rounded to 328
        // tones.
        QCOMPARE(heat->Zoom().To() - heat->Zoom().From() + 1, qint64(std::lround(512 * 0.64)));
        QTest::mouseDClick(heat, Qt::LeftButton, {}, at.toPoint());
        QVERIFY(!heat->Zoom().IsZoomed());
    }

    // The axis and the directions of each fixture line's tones, and a line with the Annex B band.
    void toneChartModel_data()
    {
        QTest::addColumn<QString>("line"); // empty: the Annex B reading below
        QTest::addColumn<int>("tones");
        // The first tone that no longer belongs to upstream; it is 32 on the fixture lines and 64
        // with the longer upstream table.
        QTest::addColumn<int>("upstreamEnd");
        QTest::addColumn<QList<ToneChartModel::Direction>>("directions"); // of tones 0, 10, 40, 300
        QTest::addColumn<QList<double>>("snrAxis");                       // low, high
        QTest::addColumn<QString>("readOut");                             // of tone 40
        using D = ToneChartModel::Direction;
        // clang-format off
        QTest::newRow("ADSL1") << "adsl1_interleaved_0701" << 256 << 32 << QList<D>{D::Up, D::Up, D::Down, D::None}
                               << QList<double>{10, 50} << "";
        // Tone 300 exists only on lines with 512 tones. The ADSL1 line above ends at 256, so there
        // it has no direction.
        QTest::newRow("ADSL2+") << "adsl2plus_precise_0705" << 512 << 32 << QList<D>{D::Up, D::Up, D::Down, D::Down}
                                << QList<double>{10, 50} << "";
        QTest::newRow("negative margin") << "negative_margin_0704" << 512 << 32
                                         << QList<D>{D::Up, D::Up, D::Down, D::Down} << QList<double>{10, 50} << "";
        // Without any SNR value there is nothing to fit the axis to, and it takes 0 to 60.
        QTest::newRow("training: no SNR") << "line_training_0705" << 512 << 32
                                          << QList<D>{D::Up, D::Up, D::Down, D::Down} << QList<double>{0, 60} << "";
        QTest::newRow("Annex B") << "" << 512 << 64 << QList<D>{D::Up, D::Up, D::Up, D::Down}
                                 << QList<double>{-10, 10} << "40, восходящий: 9 бит";
        // clang-format on
    }
    void toneChartModel()
    {
        QFETCH(QString, line);
        QFETCH(QList<ToneChartModel::Direction>, directions);
        QFETCH(QList<double>, snrAxis);
        QFETCH(QString, readOut);
        ToneReading reading;
        if (line.isEmpty()) {
            // Sixty-four upstream tones make tone 40 an upstream one, although the downstream
            // table covers it as well.
            reading.upBits = QVector<quint8>(64, 9);
            reading.downBits = QVector<quint8>(512, 0);
            // The lowest value is -5.5 and the highest 8, so the axis opens to -10 and 10. The gap
            // between them is left out, and tones beyond the list have no SNR.
            reading.snrDb = {-5.5, std::nullopt, 8.0};
        } else {
            reading = tonesOf(line);
        }
        const ToneChartModel model(reading);
        QTEST(model.ToneCount(), "tones");
        QTEST(model.UpstreamEnd(), "upstreamEnd");
        QList<ToneChartModel::Direction> found;
        for (int tone : {0, 10, 40, 300})
            found << model.DirectionOf(tone);
        QCOMPARE(found, directions);
        const ToneChartModel::Range snr = model.AxisRange(ToneChartModel::Quantity::Snr);
        QCOMPARE((QList<double>{snr.low, snr.high}), snrAxis);
        const ToneChartModel::Range bits = model.AxisRange(ToneChartModel::Quantity::Bits);
        // The axis of the bits is the same for all lines, whatever they carry, so two charts can
        // be compared by eye.
        QCOMPARE((QList<double>{bits.low, bits.high}), (QList<double>{0, 15}));
        if (!readOut.isEmpty())
            QCOMPARE(model.ReadOut(40), readOut);
        // ToneCount() is one past the last tone. There and below zero the read-out is empty rather
        // than an access outside the tables.
        QCOMPARE(model.ReadOut(model.ToneCount()), QString());
        QCOMPARE(model.ReadOut(-1), QString());
    }

    // A reading written as the store writes it reads back the same; the command prints it.
    void toneCsvRoundTrip()
    {
        const ToneReading reading = tonesOf(QStringLiteral("adsl2plus_precise_0705"));
        const QString text = ToneCsvText(reading);
        // Upstream rows have bits only, so the fields for SNR and noise stay empty, and a tone
        // without bits is written as 0, not left out.
        QVERIFY(text.startsWith(QStringLiteral("tone,direction,bits,snr_db,qln_dbm_hz\n0,up,0,,\n")));
        QVERIFY(text.contains(QStringLiteral("\n33,down,11,43.0,-44.0\n")));
        const std::optional<ToneReading> back = ParseToneCsv(text);
        QVERIFY(back);
        // Comparing the texts covers all columns at once and shows that writing loses nothing more
        // after the first rounding.
        QCOMPARE(ToneCsvText(*back), text);

        ToneStore store(m_dir.filePath(QStringLiteral("Tones.csv")));
        // Keep() returns the reason of a failure, so an empty text means success.
        QCOMPARE(store.Keep(reading), QString());
        QVERIFY(store.Last());
        QCOMPARE(QFile::permissions(store.Path()) & 0077, QFileDevice::Permissions());
        QString out, err;
        QTextStream outStream(&out), errStream(&err);
        QCOMPARE(ToneCsvCommand(store.Path(), outStream, errStream), 0);
        QCOMPARE(out, text);
        QCOMPARE(err, QString());

        QVERIFY(QFile::remove(store.Path()));
        // A file that cannot be read gives exit code 1 and one line naming it; refused contents
        // give 2, as toneCsvRefused() checks.
        QCOMPARE(ToneCsvCommand(store.Path(), outStream, errStream), 1);
        QVERIFY2(err.contains(store.Path()), qPrintable(err));
        QCOMPARE(err.count(QLatin1Char('\n')), 1);
        ToneStore nowhere(m_dir.filePath(QStringLiteral("no/such/folder/Tones.csv")));
        // The store does not make missing folders; it returns an error.
        QVERIFY(!nowhere.Keep(reading).isEmpty());
    }

    // What a damaged or crafted file holds is refused whole, never printed.
    void toneCsvRefused_data()
    {
        QTest::addColumn<QString>("body"); // after the header
        // clang-format off
        QTest::newRow("no tone") << QString();
        // A last row without its line break may have been cut off, so it is not accepted even
        // though its fields are complete.
        QTest::newRow("no final line break") << "0,up,3,,";
        QTest::newRow("extra field") << "0,up,3,,,x\n";
        QTest::newRow("quoted") << "\"0\",up,3,,\n";
        // Tones have to start at 0 and rise by one in each direction, with all upstream rows
        // before the downstream ones. This row and the next two each break one part of that.
        QTest::newRow("tone out of order") << "1,up,3,,\n";
        QTest::newRow("tone repeated") << "0,down,,1.0,\n0,down,,1.0,\n";
        QTest::newRow("up after down") << "0,down,,1.0,\n0,up,3,,\n";
        // An upstream row must have bits and may have nothing else, while in a downstream row the
        // bits may be left empty.
        QTest::newRow("up without bits") << "0,up,,,\n";
        QTest::newRow("up with SNR") << "0,up,3,10.0,\n";
        QTest::newRow("16 bits") << "0,down,16,,\n";
        QTest::newRow("half a bit") << "0,down,1.5,,\n";
        QTest::newRow("SNR beyond the byte") << "0,down,,96.0,\n";
        QTest::newRow("not a number") << "0,down,,nan,\n";
        QTest::newRow("positive noise") << "0,down,,,3.0\n";
        // The bits of a direction are either there from its first tone or not at all. Tone 0 has
        // none, so those of tone 1 would leave a gap.
        QTest::newRow("bits after a tone without") << "0,down,,1.0,\n1,down,3,1.0,\n";
        QTest::newRow("unknown direction") << "0,sideways,3,,\n";
        QTest::newRow("beyond 512 tones") << [] {
            QString rows;
            // The loop runs up to and including MaxTones, so it writes one row more than a reading
            // may have. Each row is valid by itself; only the number is too high.
            for (int tone = 0; tone <= ToneReading::MaxTones; ++tone)
                rows += QStringLiteral("%1,down,,,\n").arg(tone);
            return rows;
        }();
        // clang-format on
    }
    void toneCsvRefused()
    {
        QFETCH(QString, body);
        const QString path = m_dir.filePath(QStringLiteral("Crafted.csv"));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write((QStringLiteral("tone,direction,bits,snr_db,qln_dbm_hz\n") + body).toUtf8());
        // Closing writes out the buffered bytes before the command opens the same path.
        file.close();
        QString out, err;
        QTextStream outStream(&out), errStream(&err);
        QCOMPARE(ToneCsvCommand(path, outStream, errStream), 2);
        // Several bodies start with a good row. Nothing of it may be printed, so the whole text
        // has to be checked before any output.
        QCOMPARE(out, QString());
        QVERIFY(!err.isEmpty());
    }

    // A whole reading on the chart: upstream orange, downstream blue, SNR bars on their own axis.
    void chartOfAReading()
    {
        ToneReading reading;
        reading.upBits = QVector<quint8>(32, 0);
        reading.upBits[10] = 5;
        reading.downBits = QVector<quint8>(256, 0);
        reading.downBits[40] = 10;
        // All 256 entries start without a value, so only the two tones set below have an SNR.
        reading.snrDb = QVector<std::optional<double>>(256);
        reading.snrDb[40] = 60.0;
        reading.snrDb[41] = 30.0;
        TGraphBitsBinWindow graph;
        graph.SetTones(ToneChartModel(reading), ToneChartModel::Quantity::Bits);
        QCOMPARE(graph.BinCount(), 256);
        QImage image = graph.grab().toImage();
        QCOMPARE(image.pixelColor(32 + 2 * 10, 199), QColor(255, 160, 0));
        // Five bits start at row 200 - 60 = 140; the row above must still be background.
        QCOMPARE(image.pixelColor(32 + 2 * 10, 200 - 12 * 5 - 1), QColor(Qt::black));
        QCOMPARE(image.pixelColor(32 + 2 * 40, 199), QColor(Qt::blue));
        QCOMPARE(image.pixelColor(32 + 2 * 40, 200 - 12 * 10), QColor(Qt::blue));
        graph.SetTones(ToneChartModel(reading), ToneChartModel::Quantity::Snr); // axis 30..60 dB
        image = graph.grab().toImage();
        // Tone 40 is at the upper end of the axis, so its bar reaches the top of the plot. On the
        // scale of the bits it started at row 80.
        QCOMPARE(image.pixelColor(32 + 2 * 40, 21), QColor(Qt::blue));
        QCOMPARE(image.pixelColor(32 + 2 * 10, 199), QColor(Qt::black)); // no SNR of the tone
        QCOMPARE(graph.ReadOut(40), QStringLiteral("40, нисходящий: 10 бит, SNR 60.0 дБ"));
        graph.SetBins(256, std::array<quint8, 512>{}); // a bare table again: no read-out
        QCOMPARE(graph.ReadOut(40), QString());
    }

    // The dialog of a kept reading switches between its quantities and reads out the tone.
    void dialogSwitchesQuantities()
    {
        ToneStore store(m_dir.filePath(QStringLiteral("Tones.csv")));
        QCOMPARE(store.Keep(tonesOf(QStringLiteral("negative_margin_0704"))), QString());
        // The table is still empty here, so the 512 tones have to come from the store's last
        // reading.
        TBitsBinForm form(m_table, &store);
        form.show();
        QCOMPARE(form.Graph()->BinCount(), 512);
        const QList<QRadioButton *> buttons = form.findChildren<QRadioButton *>();
        QCOMPARE(buttons.size(), 3);
        // The buttons come in the order bits, SNR, noise: the second is SNR, and the third is
        // checked further down.
        buttons[1]->click();
        auto *label2 = form.findChild<QLabel *>(QStringLiteral("Label2"));
        // With 512 tones, tone 33 stands at x 31 + 33. The read-out names all quantities of the
        // tone, not just the one drawn.
        form.GraphMouseMove({}, 31 + 33, 100);
        QCOMPARE(label2->text(), QStringLiteral("33, нисходящий: 13 бит, SNR 49.0 дБ, QLN -43.0 дБм/Гц"));
        QDir().mkpath(QStringLiteral(ARTIFACT_DIR));
        QVERIFY(form.grab().save(QStringLiteral(ARTIFACT_DIR "/line-tones-snr.png")));
        // Changing the quantity from code moves the radio button along and empties the read-out,
        // which belonged to the chart shown before.
        form.ShowQuantity(ToneChartModel::Quantity::Qln);
        QVERIFY(buttons[2]->isChecked());
        QCOMPARE(label2->text(), QString());
    }

    // With a receiver of the reading, the view's button also reads the per-tone files: one more exchange.
    void bitsBinButtonReadsTheTones()
    {
        m_sim = std::make_unique<ModemSim>();
        QVERIFY(m_sim->start());
        // The release is chosen before the login, and the page needs one more argument than
        // buildPage() gives, so this test sets everything up by itself.
        m_sim->setDriver(modemsim::Driver::R0705);
        Config.Port = m_sim->port();
        m_session = std::make_unique<TModemSession>(m_host, [](int) {});
        m_session->Login();
        QVERIFY(m_session->State().TelnetOn);
        std::optional<ToneReading> read;
        m_window = std::make_unique<QTabWidget>();
        m_sheet = new QWidget;
        m_window->addTab(m_sheet, QStringLiteral("Line"));
        m_page = new TLinePage(
            m_sheet, m_window.get(), *m_session, m_table, [] { return false; }, [this] { ++m_bitsBinOpened; },
            [&read](const ToneReading &reading) { read = reading; });
        button("BitsBinButton")->click();
        // The bit table is read first and the per-tone files after it. Without the receiver only
        // the first command is sent, as bitsBinButton() checks.
        QCOMPARE(commandsSent(), (QStringList{Ar7Shell::BitTable, Ar7Shell::Tones}));
        QCOMPARE(m_bitsBinOpened, 1);
        QVERIFY(read);
        QCOMPARE(read->upBits.size(), 32);
        QCOMPARE(read->downBits.size(), 512);
        QCOMPARE(read->snrDb.size(), 512);
        QCOMPARE(read->qlnDbmHz.size(), 512);
        // This release delivers SNR for each tone, and the list of raw words stays empty.
        QVERIFY(read->rxSnrWords.isEmpty());
    }

    void pageComponentsInOrder()
    {
        CannedLink link;
        buildPage(link);
        QStringList names;
        for (QObject *component : OwnedComponents(m_window.get()))
            names << component->objectName();
        // Components of one owner are looked up by name and walked in the order of registration,
        // so the whole list is compared and not just its contents.
        QCOMPARE(names, QStringList({"Panel1",       "ButtonGetLQ",   "LQMultiModeBut", "LQGDMTBut",     "LQGLITEBut",
                                     "LQ413But",     "BitsBinButton", "LabelSpeed",     "LabelCurSpeed", "LabelTxRx",
                                     "LabelCurTxRx", "Lnoiseup",      "LnoiseupV",      "Lnoisedn",      "LnoisednV",
                                     "LabelMode",    "LabelCurMode",  "Lattenuatup",    "LattenuatupV",  "Lattenuatdn",
                                     "LattenuatdnV", "LabelLineErr",  "LabelERfar",     "LabelERupV",    "LabelERnear",
                                     "LabelERdnV",   "LabelLineInfo"}));
        // isVisible() is false for every child of a window that is not shown, so without this line
        // the check of the hidden buttons would prove nothing.
        m_window->show();
        for (const char *name : {"LQMultiModeBut", "LQGDMTBut", "LQGLITEBut", "LQ413But"})
            QVERIFY(!button(name)->isVisible());
        QVERIFY(label("LabelCurMode")->isVisible());
        // The blank at the end is part of the caption.
        QCOMPARE(button("LQGDMTBut")->text(), QStringLiteral("G.DMT "));
        QCOMPARE(label("LabelERdnV")->toolTip(),
                 QStringLiteral("FEC error fast/FEC error interleaved/CRC error fast/CRC error interleaved/HEC error "
                                "fast/HEC error interleaved"));
    }

    void getFillsThePage_data()
    {
        QTest::addColumn<bool>("precise");
        QTest::addColumn<QStringList>("values");   // LnoiseupV, LnoisednV, LattenuatupV, LattenuatdnV
        // In the order of the values above: an upstream margin of 15 dB is purple, a downstream
        // one of 11 dB red, an attenuation of 24 dB green and one of 40 dB red. Tenths do not move
        // any of them to another band.
        QTest::addColumn<QList<QColor>>("colors"); // their captions
        // clang-format off
        QTest::newRow("whole numbers") << false << QStringList{"15 db", "11 db", "24 db", "40 db"}
                                       << QList<QColor>{Purple, Red, Green, Red};
        QTest::newRow("tenths") << true << QStringList{"15.5 db", "11.0 db", "24.0 db", "40.5 db"}
                                << QList<QColor>{Purple, Red, Green, Red};
        // clang-format on
    }
    void getFillsThePage()
    {
        QFETCH(bool, precise);
        QFETCH(QStringList, values);
        QFETCH(QList<QColor>, colors);
        loginToSim();
        // The simulator reads this when it answers, so it can be set after the login and before
        // the click.
        m_sim->setPreciseStats(precise);
        m_window->show();
        m_page->ButtonGetLQClick();
        QVERIFY(m_boxes.isEmpty());
        QCOMPARE(commandsSent(), QStringList{Ar7Shell::LineStats});
        QCOMPARE(label("LabelCurSpeed")->text(), QStringLiteral("7616/448"));
        QCOMPARE(label("LabelCurTxRx")->text(), QStringLiteral("48822145/731204557"));
        QCOMPARE(label("LabelERupV")->text(), QStringLiteral("0/0/0/11/0/2"));
        // FEC 0/1843, CRC 0/57 and HEC 0/3: the errors are all on the interleaved path, the second
        // figure of each pair.
        QCOMPARE(label("LabelERdnV")->text(), QStringLiteral("0/1843/0/57/0/3"));
        const char *valueNames[] = {"LnoiseupV", "LnoisednV", "LattenuatupV", "LattenuatdnV"};
        const char *captionNames[] = {"Lnoiseup", "Lnoisedn", "Lattenuatup", "Lattenuatdn"};
        for (int i = 0; i < 4; ++i) {
            QCOMPARE(label(valueNames[i])->text(), values[i]);
            QCOMPARE(captionColor(captionNames[i]), colors.isEmpty() ? windowText() : colors[i]);
        }
        if (!precise) {
            QDir().mkpath(QStringLiteral(ARTIFACT_DIR));
            QVERIFY(m_window->grab().save(QStringLiteral(ARTIFACT_DIR "/line-page.png")));
        }
    }

    // Every driver release's figures on the page, with their units and bands.
    void figuresOfEveryRelease_data()
    {
        QTest::addColumn<modemsim::Driver>("driver");
        QTest::addColumn<QString>("fixtureLine"); // served as it is; empty: the moving line
        QTest::addColumn<QString>("marginDown");
        // An invalid colour stands for a caption in the window's own text colour, used where there
        // is no figure to judge.
        QTest::addColumn<QColor>("marginColor");
        QTest::addColumn<QString>("mode");
        QTest::addColumn<QString>("detail");
        QTest::addColumn<QString>("versions");
        using D = modemsim::Driver;
        const QString pump = QStringLiteral(", DSP 7.02.01.00 Annex A");
        // clang-format off
        QTest::newRow("adsl1") << D::R0701 << "" << "11 db" << Red
            << "G.dmt, Annex A, с перемежением, DSLAM ALCB"
            << "макс. 8377/— кбит/с; ES/SES 0/0; мощность -2/12 дБм" << "драйвер 7.01.00.10" + pump;
        QTest::newRow("adsl2plus") << D::R0705Precise << "" << "8.7 db" << Red
            << "ADSL2+, Annex A, с перемежением, DSLAM ALCB"
            << "макс. 12390/1122 кбит/с; ES/SES 0/0; мощность -2/12 дБм" << "драйвер 7.05.01.00" + pump;
        QTest::newRow("04.02") << D::R0402 << "" << "11 db" << Red
            << "T1.413, быстрый канал, DSLAM DCBA"
            << "макс. —/— кбит/с; ES/SES —/—; мощность -2/12 дБм" << "драйвер 4.02.04.00" + pump;
        QTest::newRow("fixture adsl1") << D::R0701 << "adsl1_interleaved_0701" << "10 db" << Red
            << "G.dmt, Annex A, с перемежением, DSLAM ALCB"
            << "макс. 5600/— кбит/с; ES/SES 73/5; мощность 18/12 дБм" << "драйвер 7.01.00.10" + pump;
        QTest::newRow("fixture adsl2plus") << D::R0705 << "adsl2plus_precise_0705" << "8.7 db" << Red
            << "ADSL2+, Annex A, с перемежением, DSLAM ALCB"
            << "макс. 12850/1176 кбит/с; ES/SES 118/4; мощность 17/11 дБм" << "драйвер 7.05.01.00" + pump;
        QTest::newRow("fixture negative margin") << D::R0704 << "negative_margin_0704" << "-2 db" << Red
            << "ADSL2+, Annex A, с перемежением, DSLAM ALCB"
            << "макс. 12100/980 кбит/с; ES/SES 1410/96; мощность 18/12 дБм" << "драйвер 7.04.03.00" + pump;
        // While the line is training there is no margin, so the page shows a dash in the normal
        // colour and tells the state instead of the line's parameters.
        QTest::newRow("fixture training") << D::R0705 << "line_training_0705" << "—" << QColor()
            << "Линия не в работе (идёт тренировка)"
            << "INIT, неудачных тренировок 7; ES/SES 300/210" << "драйвер 7.05.01.00" + pump;
        QTest::newRow("fixture 04.02") << D::R0402 << "driver_0402" << "17 db" << Purple
            << "T1.413, быстрый канал, DSLAM DCBA"
            << "макс. —/— кбит/с; ES/SES —/—; мощность 18/12 дБм" << "драйвер 4.02.04.00" + pump;
        // clang-format on
    }
    void figuresOfEveryRelease()
    {
        QFETCH(modemsim::Driver, driver);
        QFETCH(QString, fixtureLine);
        QFETCH(QColor, marginColor);
        loginToSim();
        m_sim->setDriver(driver);
        m_sim->setMovingLine();
        // The fixture line is set after the moving one, so where a row names one, its fixed
        // figures are those served.
        m_sim->setFixtureLine(fixtureLine.toStdString());
        m_window->show();
        m_page->ButtonGetLQClick();
        QTEST(label("LnoisednV")->text(), "marginDown");
        QCOMPARE(captionColor("Lnoisedn"), marginColor.isValid() ? marginColor : windowText());
        QTEST(label("LabelCurMode")->text(), "mode");
        QTEST(label("LabelLineInfo")->text(), "detail");
        QTEST(m_sheet->findChild<QLabel *>(QStringLiteral("LineVersions"))->text(), "versions");
        QCoreApplication::processEvents(); // the layout follows the new texts
        QDir().mkpath(QStringLiteral(ARTIFACT_DIR));
        QVERIFY(m_window->grab().save(QStringLiteral(ARTIFACT_DIR "/line-page-%1.png").arg(QTest::currentDataTag())));
    }

    void getWithoutLoginKeepsFigures()
    {
        loginToSim();
        m_page->ButtonGetLQClick();
        m_session->EndSession();
        QVERIFY(!m_session->State().TelnetOn);
        m_page->ButtonGetLQClick();
        QCOMPARE(m_boxes.size(), 1);
        QCOMPARE(m_boxes[0].text, QStringLiteral("No TELNET connection to Router"));
        // Only the first click reached the modem. The second stopped at the login check, and so
        // the figures and colours of the first are still on the page.
        QCOMPARE(commandsSent().size(), 1);
        QCOMPARE(label("LabelCurSpeed")->text(), QStringLiteral("7616/448"));
        QCOMPARE(captionColor("Lnoisedn"), Red);
    }

    void failedExchangeResetsThePage()
    {
        CannedLink link;
        link.answer = fixture("avsar_modem_stats.txt");
        buildPage(link);
        m_page->ButtonGetLQClick();
        QCOMPARE(captionColor("Lattenuatdn"), Red);
        // The answer still holds the complete statistics. The page must not parse them after a
        // failed exchange: it goes back to question marks and plain captions, unlike after a
        // missing login, which leaves the figures alone.
        link.succeeds = false;
        m_page->ButtonGetLQClick();
        QCOMPARE(label("LabelCurSpeed")->text(), QStringLiteral("?/?"));
        QCOMPARE(label("LabelCurTxRx")->text(), QStringLiteral("?/?"));
        QCOMPARE(label("LattenuatdnV")->text(), QStringLiteral("?"));
        QCOMPARE(label("LabelERupV")->text(), QStringLiteral("?/?/?/?/?/?"));
        for (const char *caption : {"Lnoiseup", "Lnoisedn", "Lattenuatup", "Lattenuatdn"})
            QCOMPARE(captionColor(caption), windowText());
        // The wait cursor has to be taken back on the failing way too, or the application would
        // keep showing it.
        QCOMPARE(QApplication::overrideCursor(), nullptr);
    }

    void modulation_data()
    {
        QTest::addColumn<QString>("buttonName");
        QTest::addColumn<QString>("mode");
        // clang-format off
        QTest::newRow("multimode") << "LQMultiModeBut" << "MMODE";
        QTest::newRow("G.DMT") << "LQGDMTBut" << "GDMT";
        QTest::newRow("G.Lite") << "LQGLITEBut" << "GLITE";
        QTest::newRow("T1.413") << "LQ413But" << "T1413";
        // clang-format on
    }
    void modulation()
    {
        QFETCH(QString, buttonName);
        QFETCH(QString, mode);
        loginToSim();
        QToolButton *pressed = button(buttonName.toLatin1().constData());
        QToolButton *other = button(buttonName == QLatin1String("LQ413But") ? "LQGLITEBut" : "LQ413But");
        // setChecked() emits no clicked(), so this presses the other button down without sending a
        // command or asking a question.
        other->setChecked(true);
        // The four buttons exclude each other, so the other one comes up. Yet the one that is down
        // can be raised again, which leaves none down.
        pressed->click();
        QVERIFY(pressed->isChecked());
        QVERIFY(!other->isChecked());
        QCOMPARE(m_boxes.size(), 1);
        QCOMPARE(m_boxes[0].icon, QMessageBox::Question);
        QCOMPARE(m_boxes[0].caption, QStringLiteral("Warning"));
        QCOMPARE(m_boxes[0].text, QStringLiteral("Are you sure?"));
        QCOMPARE(m_boxes[0].buttons, QMessageBox::Ok | QMessageBox::Cancel);
        QCOMPARE(commandsSent(), QStringList{"echo \"begin;sar:settings/modulation=" + mode + ";end\" | cm_cli"});

        pressed->click(); // raising the down button sends nothing
        QVERIFY(!pressed->isChecked());
        QCOMPARE(m_boxes.size(), 1);
        QCOMPARE(commandsSent().size(), 1);
    }

    void modulationCancelledOrRefused()
    {
        loginToSim();
        // With a PPPoE session open the question gets a further sentence; modulation() checks the
        // short form.
        m_pppoeOn = true;
        m_answer = QMessageBox::Cancel;
        button("LQGDMTBut")->click();
        QCOMPARE(m_boxes.size(), 1);
        QCOMPARE(m_boxes[0].text, QStringLiteral("It is recomended to drop PPP(oE) session.\nAre you sure?"));
        // Cancelling sends nothing but does not raise the button again.
        QVERIFY(button("LQGDMTBut")->isChecked());

        m_session->EndSession();
        button("LQ413But")->click();
        // Without a login there is no question, only the error: one more box, not two.
        QCOMPARE(m_boxes.size(), 2);
        QCOMPARE(m_boxes[1].icon, QMessageBox::Critical);
        QCOMPARE(m_boxes[1].caption, QStringLiteral("Error"));
        QCOMPARE(m_boxes[1].text, QStringLiteral("No connection with Kelda"));
        QVERIFY(button("LQ413But")->isChecked());
        QVERIFY(commandsSent().isEmpty());
    }

    void bitsBinButton()
    {
        loginToSim();
        button("BitsBinButton")->click();
        // A page built without a receiver reads the bit table alone. The view is opened after
        // that, with the table already parsed and measured.
        QCOMPARE(commandsSent(), QStringList{Ar7Shell::BitTable});
        QCOMPARE(m_bitsBinOpened, 1);
        QCOMPARE(m_table.BitTableSize, 256);
        QCOMPARE(int(m_table.BitTable[47]), 12);
        QVERIFY(m_boxes.isEmpty());
    }

    void bitsBinWithoutData_data()
    {
        QTest::addColumn<bool>("loggedIn");
        QTest::addColumn<QString>("message");
        // clang-format off
        QTest::newRow("no login") << false << "No TELNET connection to Router";
        QTest::newRow("idle line") << true << "Не найдена частотная характеристика линии!";
        // clang-format on
    }
    void bitsBinWithoutData()
    {
        QFETCH(bool, loggedIn);
        CannedLink link;
        link.loggedIn = loggedIn;
        link.succeeds = false; // a time-out: what arrived is parsed all the same
        // The answer holds the echoed command, the heading and three zero values. It parses, but
        // no tone has bits, so MeasureBitTable() is false and the view is not opened.
        link.answer = QStringLiteral(
            "cat /proc/avalanche/avsar_bit_allocation_table\r\nAR7 DSL Modem DS Bit Allocation:\r\n00 00 00");
        buildPage(link);
        m_page->BitsBinButtonClick();
        QCOMPARE(m_boxes.size(), 1);
        QTEST(m_boxes[0].text, "message");
        QCOMPARE(m_bitsBinOpened, 0);
        // The login is checked before anything is sent; only the idle line costs an exchange.
        QCOMPARE(link.commands.size(), loggedIn ? 1 : 0);
    }
};

// The page and the charts are widgets, so this main creates a full QApplication.
QTEST_MAIN(TestLine)
#include "test_line.moc"
