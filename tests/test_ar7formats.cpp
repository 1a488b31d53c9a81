/*
 * Checks how the text an AR7 DSL driver prints becomes line statistics, a line sample and per-tone
 * figures, on recorded fixtures and on short answers written in place. A fixture is a directory
 * per line, holding the driver's files and a meaning.json with the figures expected of them. The
 * statistics tests run the text through ParseLineStats and mostly on through LineSampleOf; the
 * tone tests call the tone parsers, and two small tables call the figure decoders directly. Qt
 * Test runs each test once for every row of the _data slot sharing its name, and the tests keep no
 * state between them.
 */
#include "modem/LineSampleOf.h"
#include "modem/LineStats.h"
#include "modem/ToneReading.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QtTest>

namespace {

// Gives an empty string when the file cannot be opened, so a wrong path shows up only in the
// checks that follow. Latin-1 maps each byte to one character, so no byte of the driver's output
// is lost or rejected.
QString fixture(const QString &line, const char *file)
{
    QFile f(QStringLiteral(FIXTURES_DIR "/ar7/") + line + QLatin1Char('/') + QLatin1String(file));
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return QString::fromLatin1(f.readAll());
}

// Turning the text back to Latin-1 restores the file's exact bytes, which the JSON parser reads as
// UTF-8. A missing or malformed file ends as an empty object, not as an error.
QJsonObject meaning(const QString &line)
{
    return QJsonDocument::fromJson(fixture(line, "meaning.json").toLatin1()).object();
}

// An absent key means that no figure is expected, which differs from an expected 0. The number in
// the fixture has to be whole, because toInt() answers 0 for a fraction; margins and attenuations
// are therefore kept in tenths, 8.7 dB as 87.
std::optional<int> figure(const QJsonObject &values, const char *key)
{
    const QJsonValue value = values.value(QLatin1String(key));
    return value.isDouble() ? std::optional(value.toInt()) : std::nullopt;
}

using Figures = QList<std::optional<double>>;
// Lets a tone without a figure stand beside plain numbers in a braced Figures list.
constexpr std::nullopt_t none = std::nullopt;

// The figures of tones 0, 33 (the first the fixtures load), the middle one and the last.
template <typename Value> QList<Value> sampled(const QList<Value> &tones)
{
    // value() gives a default element for an index out of range, even for -1 on an empty list, so
    // this never crashes. A list that is too short can thus still look right in part, which is why
    // the callers compare the size first.
    const qsizetype n = tones.size();
    return {tones.value(0), tones.value(33), tones.value(n / 2), tones.value(n - 1)};
}

} // namespace

// The line statistics of every driver release, read through the parser and the sample, against
// what each fixture means.
class TestAr7Formats final : public QObject {
    Q_OBJECT

private slots:
    void statisticsAsTheDriverMeansThem_data()
    {
        // The values streamed into a row must follow the order and the exact types of these
        // columns. A bare literal is stored as a QString, but an optional has to be spelled out
        // with its type.
        QTest::addColumn<QString>("line");
        QTest::addColumn<bool>("up");
        QTest::addColumn<QString>("mode");
        QTest::addColumn<QString>("annex");
        QTest::addColumn<QString>("path");
        QTest::addColumn<bool>("secondsPrinted"); // errored seconds and attainable rates
        QTest::addColumn<QString>("marginText");  // the Line page's DS margin
        // clang-format off
        QTest::newRow("ADSL2+ in tenths, 07.05") << "adsl2plus_precise_0705" << true << "ADSL2+" << "A"
                                                 << "interleaved" << true << "8.7 db";
        QTest::newRow("G.dmt, old mode numbers, 07.01") << "adsl1_interleaved_0701" << true << "G.dmt" << "A"
                                                        << "interleaved" << true << "10 db";
        QTest::newRow("negative margins, 07.04") << "negative_margin_0704" << true << "ADSL2+" << "A"
                                                 << "interleaved" << true << "-2 db";
        QTest::newRow("training, 07.05") << "line_training_0705" << false << "ADSL2+" << "A" << "fast" << true
                                         << "9 db";
        QTest::newRow("driver 04.02") << "driver_0402" << true << "T1.413" << "" << "fast" << false << "17 db";
        // clang-format on
    }
    void statisticsAsTheDriverMeansThem()
    {
        QFETCH(QString, line);
        QFETCH(bool, up);
        QFETCH(bool, secondsPrinted);
        const QJsonObject m = meaning(line);
        // Without this stop a missing fixture would compare defaults with defaults: figure() gives
        // none and toInteger() gives 0 on an empty object.
        QVERIFY2(!m.isEmpty(), qPrintable(line));
        // Only the statistics file is parsed here, without the training file, so the training row
        // has to come out as down from the statistics alone.
        const SLineStats stats = ParseLineStats(fixture(line, "avsar_modem_stats.txt"));
        const LineSample sample = LineSampleOf(stats, 1000);
        const LineTraining &training = stats.Training;

        // A line in training is expected to be a known false, not an unknown state.
        QCOMPARE(sample.showtime, std::optional<bool>(up));
        QCOMPARE(sample.dsSuperframes, std::optional<qint64>(m.value(QLatin1String("ds_sf")).toInteger()));
        QCOMPARE(sample.LineUptimeSeconds(), std::optional<qint64>(m.value(QLatin1String("uptime_s")).toInteger()));
        // Looks up a counter in the object of one path and direction; despite its name it serves
        // upstream too, as with "us_f" below. A path or counter missing from the fixture reads as
        // 0, so the sample is then expected to hold 0 and not none.
        const auto ds = [&](const char *path, const char *counter) {
            return std::optional<qint64>(
                m.value(QLatin1String(path)).toObject().value(QLatin1String(counter)).toInteger());
        };
        QCOMPARE(sample.counters[LineSample::DsCrcInterleaved], ds("ds_i", "crc"));
        QCOMPARE(sample.counters[LineSample::DsFecInterleaved], ds("ds_i", "fec"));
        QCOMPARE(sample.counters[LineSample::DsHecInterleaved], ds("ds_i", "hec"));
        QCOMPARE(sample.counters[LineSample::UsCrcFast], ds("us_f", "crc"));
        if (up) {
            // Both sides are optionals, so a key left out of the fixture asserts that the sample
            // has no such figure.
            QCOMPARE(sample.dsRateKbps, figure(m, "ds_rate"));
            QCOMPARE(sample.usRateKbps, figure(m, "us_rate"));
            QCOMPARE(sample.dsMarginTenths, figure(m, "ds_margin_t"));
            QCOMPARE(sample.usMarginTenths, figure(m, "us_margin_t"));
            QCOMPARE(sample.dsAttenuationTenths, figure(m, "ds_att_t"));
            QCOMPARE(sample.usAttenuationTenths, figure(m, "us_att_t"));
        } else { // the margins printed are the last showtime's: no figure of a line that is not there
            QCOMPARE(sample.dsRateKbps, std::nullopt);
            QCOMPARE(sample.dsMarginTenths, std::nullopt);
            QCOMPARE(sample.usAttenuationTenths, std::nullopt);
        }
        if (secondsPrinted) {
            // The counters are 64-bit optionals while figure() gives an int, hence the unwrapping
            // and rewrapping. value() throws when the key is absent, so a fixture of a release
            // that prints the seconds must carry both "es" and "ses".
            QCOMPARE(sample.counters[LineSample::ErroredSeconds], std::optional<qint64>(figure(m, "es").value()));
            QCOMPARE(sample.counters[LineSample::SeverelyErroredSeconds],
                     std::optional<qint64>(figure(m, "ses").value()));
            QCOMPARE(training.dsAttainableKbps, figure(m, "ds_max_kbps"));
        } else { // not printed by this release: none, never 0
            QCOMPARE(sample.counters[LineSample::ErroredSeconds], std::nullopt);
            QCOMPARE(training.dsAttainableKbps, std::nullopt);
            QCOMPARE(training.usAttainableKbps, std::nullopt);
        }
        // These are checked for a line in training too: the statistics keep the margin as printed,
        // "9 db" in that row, although the sample built from them has none.
        QTEST(training.mode, "mode");
        QTEST(training.annex, "annex");
        QTEST(training.path, "path");
        QTEST(stats.MarginDown.Text(), "marginText");
        // Rounds towards minus infinity, so 12.4 is expected as 12 and -1.5 as -2, where a plain
        // cast would give -1. Unlike figure(), it expects 0 and not none when the key is absent.
        const auto whole = [&](const char *key) {
            return std::optional<int>(int(std::floor(m.value(QLatin1String(key)).toDouble())));
        };
        if (up) {
            QCOMPARE(training.dsTransmitPower, whole("ds_txpower_db"));
            QCOMPARE(training.usTransmitPower, whole("us_txpower_db"));
        }
    }

    // The training state and releases, in the one answer the statistics' exchange gets.
    void driverStateOfEveryRelease_data()
    {
        QTest::addColumn<QString>("line");
        QTest::addColumn<QString>("state");
        QTest::addColumn<std::optional<int>>("failTrains");
        QTest::addColumn<QString>("driver");
        // clang-format off
        QTest::newRow("07.01") << "adsl1_interleaved_0701" << "SHOWTIME" << std::optional<int>(0) << "7.01.00.10";
        QTest::newRow("07.04") << "negative_margin_0704" << "SHOWTIME" << std::optional<int>(0) << "7.04.03.00";
        QTest::newRow("07.05") << "adsl2plus_precise_0705" << "SHOWTIME" << std::optional<int>(0) << "7.05.01.00";
        QTest::newRow("training") << "line_training_0705" << "INIT" << std::optional<int>(7) << "7.05.01.00";
        // The fail count has to be none here, since 0 would claim that the driver had reported no
        // failed training.
        QTest::newRow("04.02: one line") << "driver_0402" << "SHOWTIME" << std::optional<int>() << "4.02.04.00";
        // clang-format on
    }
    void driverStateOfEveryRelease()
    {
        QFETCH(QString, line);
        QFETCH(QString, state);
        // The echoed command stands in front of the files and the shell prompt behind them, as in
        // a terminal session. Neither may be taken for a state, a version or a figure.
        const QString echo = QStringLiteral("cat /proc/avalanche/avsar_modem_stats 2>/dev/null || ...\r\n");
        const SLineStats stats =
            ParseLineStats(echo + fixture(line, "avsar_modem_stats.txt") + fixture(line, "avsar_modem_training.txt") +
                           fixture(line, "avsar_ver.txt") + QStringLiteral("# "));
        QCOMPARE(stats.Driver.training, state);
        // The expected state stands both in the row and in meaning.json, so a changed fixture
        // needs both updated.
        QCOMPARE(stats.Driver.training, meaning(line).value(QLatin1String("training_state")).toString());
        QTEST(stats.Driver.failTrains, "failTrains");
        QTEST(stats.Driver.driverVersion, "driver");
        QCOMPARE(stats.Driver.datapumpVersion, QStringLiteral("7.02.01.00 Annex A"));
        // Every state but SHOWTIME counts as down, as INIT does in the training row, and the
        // sample has to agree with LineDown().
        QCOMPARE(stats.LineDown(), state != QLatin1String("SHOWTIME"));
        QCOMPARE(LineSampleOf(stats, 0).showtime, std::optional<bool>(state == QLatin1String("SHOWTIME")));
    }

    // Answers of other firmware and damaged ones: a state only from a line that is one word.
    void driverStateOfOtherAnswers_data()
    {
        QTest::addColumn<QString>("answer");
        QTest::addColumn<QString>("state");
        QTest::addColumn<std::optional<int>>("failTrains");
        QTest::addColumn<QString>("driver");
        // Valid rates open every answer, so that the test can also check that odd text after them
        // does not spoil what was read before.
        const QString rates = QStringLiteral("\tUS Connection Rate:\t1020\tDS Connection Rate:\t11264\n"
                                             "[SAR AAL5 Stats]\n\tTx Total Bytes:\t1\n\tRx Total Bytes:\t2\n");
        // clang-format off
        QTest::newRow("no files") << rates + "cat: can't open '/proc/tiatm/avsar_modem_training': No such file or "
                                             "directory\ncat: can't open '/proc/tiatm/avsar_ver'\n# "
                                  << "" << std::optional<int>() << "";
        // A single word is taken as the state even if it names no known one.
        QTest::newRow("04.02 unknown") << rates + "unknown\n" << "unknown" << std::optional<int>() << "";
        // The lines "-3" and "TCMODE=ATM" are passed over, while the word before them and the
        // count between them are still read.
        QTest::newRow("EFM build") << rates + "QUIET1\n-3\nfailTrains=2\nTCMODE=ATM\n"
                                   << "QUIET1" << std::optional<int>(2) << "";
        // 99999999999 exceeds the largest int, 2147483647. The count becomes none instead of a
        // wrapped number, and the state IDLE is kept.
        QTest::newRow("count beyond an int") << rates + "IDLE\nfailTrains=99999999999\n" << "IDLE"
                                             << std::optional<int>() << "";
        // The word has 24 characters, three times SHOWTIME, and is refused whole rather than cut
        // to a state that looks valid.
        QTest::newRow("word too long") << rates + "SHOWTIMESHOWTIMESHOWTIME\n" << "" << std::optional<int>() << "";
        QTest::newRow("version not a number") << rates + "ATM Driver version:[7.x';rm]\n" << ""
                                              << std::optional<int>() << "";
        // The closing bracket is missing, so the version may be incomplete and is dropped instead
        // of being shown as 7.05.0.
        QTest::newRow("cut version") << rates + "ATM Driver version:[7.05.0" << "" << std::optional<int>() << "";
        // clang-format on
    }
    void driverStateOfOtherAnswers()
    {
        QFETCH(QString, answer);
        const SLineStats stats = ParseLineStats(answer);
        QTEST(stats.Driver.training, "state");
        QTEST(stats.Driver.failTrains, "failTrains");
        QTEST(stats.Driver.driverVersion, "driver");
        // 11264 is the downstream rate of the shared prefix, which has to survive each of the
        // endings above.
        QCOMPARE(stats.Tokens[SLineStats::DsRate], QStringLiteral("11264"));
    }

    // A driver training while the rates still read as trained: down, no figures of the line.
    void trainingStateOverRates()
    {
        const QString answer = fixture(QStringLiteral("negative_margin_0704"), "avsar_modem_stats.txt");
        // The same statistics with SHOWTIME appended are not down, which proves that RTDL alone
        // turns the line down in the next step.
        QVERIFY(!ParseLineStats(answer + QStringLiteral("SHOWTIME\n0\nfailTrains=0\n")).LineDown());
        const SLineStats stats = ParseLineStats(answer + QStringLiteral("RTDL\n0\nfailTrains=1\n"));
        QVERIFY(stats.LineDown());
        const LineSample sample = LineSampleOf(stats, 0);
        QCOMPARE(sample.showtime, std::optional<bool>(false));
        QCOMPARE(sample.dsRateKbps, std::nullopt);
        QCOMPARE(sample.dsMarginTenths, std::nullopt);
    }

    // The per-tone files of every release that prints them, against the fixtures read by hand.
    void tonesAsTheDriverPrintsThem_data()
    {
        // The rows list what sampled() picks, in its order: tone 0, tone 33, the middle tone and
        // the last one.
        QTest::addColumn<QString>("line");
        QTest::addColumn<Figures>("snr");
        QTest::addColumn<Figures>("qln");
        QTest::addColumn<QList<quint16>>("rxSnr");
        // clang-format off
        QTest::newRow("G.dmt, 07.01") << "adsl1_interleaved_0701" << Figures{none, 40.0, 25.0, none}
                                      << Figures{-40.0, -39.5, -47.5, -42.0}
                                      << QList<quint16>{0x0004, 0x24ee, 0x163a, 0xff41};
        QTest::newRow("ADSL2+, 07.05") << "adsl2plus_precise_0705" << Figures{none, 43.0, 22.0, none}
                                       << Figures{-43.0, -44.0, -41.5, -40.0}
                                       << QList<quint16>{0x0068, 0x279d, 0x1260, 0x0069};
        // Without a trained line the sampled tones have no SNR, but the noise figures and the raw
        // words are still there.
        QTest::newRow("training: no SNR") << "line_training_0705" << Figures{none, none, none, none}
                                          << Figures{-39.5, -44.5, -44.0, -40.5}
                                          << QList<quint16>{0xffa2, 0x0145, 0xfd3f, 0x01da};
        QTest::newRow("ADSL2+, 07.04") << "negative_margin_0704" << Figures{none, 49.0, 28.0, none}
                                       << Figures{-50.0, -43.0, -43.5, -40.5}
                                       << QList<quint16>{0xfd87, 0x2e11, 0x1855, 0xffbc};
        // clang-format on
    }
    void tonesAsTheDriverPrintsThem()
    {
        QFETCH(QString, line);
        const qsizetype tones = meaning(line).value(QLatin1String("ds_tones")).toInteger();
        const ToneReading reading = ParseTones(fixture(line, "avsar_SNRpsds.txt"), fixture(line, "avsar_QLNpsds.txt"),
                                               fixture(line, "avsar_rxsnr0.txt"));
        // The sizes come first because sampled() fills gaps with defaults: a list that is too
        // short would give none for the last tone, just what the SNR rows expect there.
        QCOMPARE(reading.snrDb.size(), tones);
        QCOMPARE(reading.qlnDbmHz.size(), tones);
        QTEST(sampled(reading.snrDb), "snr");
        QTEST(sampled(reading.qlnDbmHz), "qln");
        // A list of tones without figures still counts as present: in the training row the sampled
        // SNR figures are all none, yet the raw words must stay out.
        QVERIFY(reading.rxSnrWords.isEmpty()); // the SNR figures are there
        const QList<quint16> words = ParseRxSnr(fixture(line, "avsar_rxsnr0.txt"));
        QCOMPARE(words.size(), tones);
        QTEST(sampled(words), "rxSnr");
    }

    // Answers no driver prints whole: none where a tone has no figure, what was read of a cut
    // one, nothing from a word that is no value on, at most 512 tones.
    void tonesOfOtherAnswers_data()
    {
        QTest::addColumn<QString>("answer");
        QTest::addColumn<Figures>("snr");
        const QString header = QStringLiteral("\nAR7 SNRpsds:\n");
        // A printed value v means v / 2 - 32 dB, so 0 gives -32.0 and 254 gives 95.0. The value
        // 255 marks a tone without a figure, which keeps its place in the list so that later tones
        // do not shift.
        QTest::newRow("255 is none") << header + "255 0 254 \n" << Figures{none, -32.0, 95.0};
        // The final 1 has no separator after it and could be the start of a longer number, so it
        // is dropped. The two whole values give 100 / 2 - 32 = 18 and 102 / 2 - 32 = 19.
        QTest::newRow("cut in a value") << header + "100 102 1" << Figures{18.0, 19.0};
        QTest::newRow("cut by the prompt") << header + "100 \n# " << Figures{18.0};
        // Reading ends at 256, and the valid 100 after it is not taken either: skipping a bad word
        // would give every later figure to the wrong tone.
        QTest::newRow("beyond a byte") << header + "100 256 100 " << Figures{18.0};
        QTest::newRow("negative") << header + "-1 100 " << Figures{};
        QTest::newRow("garbage") << header + "10x 100 " << Figures{};
        // Numbers count only after the header, so other output full of numbers is not read as
        // tones.
        QTest::newRow("no header") << QStringLiteral("100 100 \n") << Figures{};
        QTest::newRow("no such file") << QStringLiteral("cat: can't open '/proc/tiatm/avsar_SNRpsds': No such file\n")
                                      << Figures{};
        QTest::newRow("huge number") << header + "99999999999999999999 " << Figures{};
        QTest::newRow("empty") << QString() << Figures{};
        // The round brackets matter: they build MaxTones copies of 18.0, where braces would make a
        // list of two elements.
        QTest::newRow("600 tones") << header + QStringLiteral("100 ").repeated(600)
                                   << Figures(ToneReading::MaxTones, 18.0);
    }
    void tonesOfOtherAnswers()
    {
        QFETCH(QString, answer);
        QTEST(ParseSnrPsds(answer), "snr");
    }

    // Without SNRpsds (a driver built without the advanced statistics) the DSP's words stand in, up
    // to the first that is no 16-bit word.
    void rxSnrOnlyWithoutSnrPsds()
    {
        // The words are hexadecimal, so 10000 is 65536, one more than 16 bits hold. Reading stops
        // there, and the valid 0004 behind it is not taken.
        const QString rxSnr = QStringLiteral("\nAR7 DSL Modem Rx SNR Per Bin for Bin0 :\n0004 fe89 10000 0004 \n");
        const ToneReading reading = ParseTones(QStringLiteral("sh: cat: not found\n"), QString(), rxSnr);
        QCOMPARE(reading.snrDb, Figures{});
        // The extra brackets keep the comma inside the braces from splitting the macro's
        // arguments.
        QCOMPARE(reading.rxSnrWords, (QList<quint16>{0x0004, 0xfe89}));
    }

    // The attainable upstream rate is printed in bit/s, and as "n/a" on ADSL1.
    void attainableUpstreamRate()
    {
        const LineTraining adsl2 =
            ParseLineStats(fixture(QStringLiteral("negative_margin_0704"), "avsar_modem_stats.txt")).Training;
        // The expected value is in kbit/s, so a printed rate of 980000 bit/s would read as 980.
        QCOMPARE(adsl2.usAttainableKbps, std::optional<int>(980));
        QCOMPARE(adsl2.farEnd, QStringLiteral("ALCB"));
        const LineTraining adsl1 =
            ParseLineStats(fixture(QStringLiteral("adsl1_interleaved_0701"), "avsar_modem_stats.txt")).Training;
        QCOMPARE(adsl1.usAttainableKbps, std::nullopt);
    }

    // Counts beyond the driver's 32 bits are misreads, not figures: no up-time of 10^15 s.
    void countsBeyond32BitsAreRefused()
    {
        // The first count is 2^32, one past the limit, and the second does not even fit 64 bits.
        // The last, 2^32 - 1, is the largest that is accepted, and it shows that a refused count
        // does not stop the lines after it from being read.
        const SLineStats stats =
            ParseLineStats(QStringLiteral("\tUS Superframe Cnt :\t4294967296\tDS Superframe "
                                          "Cnt:\t99999999999999999999\nLOS errors:\t\t4294967295\n"));
        const LineSample sample = LineSampleOf(stats, 0);
        QCOMPARE(sample.dsSuperframes, std::nullopt);
        QCOMPARE(sample.usSuperframes, std::nullopt);
        // With both superframe counts refused, the up-time has to be none rather than 0.
        QCOMPARE(sample.LineUptimeSeconds(), std::nullopt);
        QCOMPARE(sample.counters[LineSample::Los], std::optional<qint64>(4294967295));
    }

    // How each release prints a figure, and what it means.
    void decodedFigures_data()
    {
        // The token is decoded by direction, because a negative margin wraps at 2^31 downstream
        // and at 2^32 upstream. The result is in tenths of a dB, or none.
        QTest::addColumn<QString>("token");
        QTest::addColumn<bool>("downstream");
        QTest::addColumn<std::optional<int>>("margin");
        // clang-format off
        QTest::newRow("DS -2 dB") << "2147483646" << true << std::optional<int>(-20);
        // The half dB is already lost in the token: 2147483647 - 2^31 = -1, so the result is -10
        // and not -5.
        QTest::newRow("DS -0.5 dB rounds down") << "2147483647" << true << std::optional<int>(-10);
        QTest::newRow("DS 12 dB") << "12" << true << std::optional<int>(120);
        // Upstream the wrap is that of a 32-bit number: 4294967295 - 2^32 = -1 dB, or -10 tenths.
        QTest::newRow("US -1 dB") << "4294967295" << false << std::optional<int>(-10);
        // Read as a signed 32-bit number this is -2147483648, and ten times that does not fit an
        // int.
        QTest::newRow("US 2^31 is -2^31 dB: none") << "2147483648" << false << std::optional<int>();
        // A token with a sign and a decimal point is taken as it stands, without undoing any wrap.
        QTest::newRow("tenths") << "-1.5" << true << std::optional<int>(-15);
        QTest::newRow("not a number") << "n/a" << true << std::optional<int>();
        QTest::newRow("beyond 2^32") << "99999999999" << false << std::optional<int>();
        // clang-format on
    }
    void decodedFigures()
    {
        QFETCH(QString, token);
        QFETCH(bool, downstream);
        QTEST(MarginTenthsOf(token, downstream), "margin");
    }

    // A negative power comes in two forms that have to decode alike. The older one wraps at 24
    // bits: 16777214 - 2^24 = -2 dBm. The newer one carries its sign.
    void transmitPower_data()
    {
        QTest::addColumn<QString>("token");
        QTest::addColumn<std::optional<int>>("dbm");
        QTest::newRow("positive") << "12" << std::optional<int>(12);
        QTest::newRow("before 07.05, -2 dBm") << "16777214" << std::optional<int>(-2);
        QTest::newRow("07.05, -2 dBm") << "-2" << std::optional<int>(-2);
        QTest::newRow("garbage") << "x" << std::optional<int>();
    }
    void transmitPower()
    {
        QFETCH(QString, token);
        QTEST(TransmitPowerOf(token), "dbm");
    }

    // Both numberings of the trained mode.
    void trainedMode_data()
    {
        // The selected mode decides which numbering applies to the trained one: 2 means T1.413
        // when 1 is selected, but G.dmt when 255 is.
        QTest::addColumn<QString>("trained");
        QTest::addColumn<QString>("selected");
        QTest::addColumn<QString>("mode");
        QTest::addColumn<QString>("annex");
        // clang-format off
        QTest::newRow("old 2") << "2" << "1" << "T1.413" << "";
        QTest::newRow("old 3") << "3" << "1" << "G.dmt" << "";
        QTest::newRow("bits 2") << "2" << "255" << "G.dmt" << "";
        QTest::newRow("bits 4") << "4" << "255" << "G.lite" << "";
        QTest::newRow("bits 8") << "8" << "255" << "ADSL2" << "";
        QTest::newRow("bits 128") << "128" << "255" << "T1.413" << "";
        // The annex follows from the mode number only for the Annex M modes; in the other rows it
        // stays empty, because the input has no line that tells it.
        QTest::newRow("bits 1024") << "1024" << "8191" << "ADSL2 Annex M" << "M";
        QTest::newRow("bits 8192") << "8192" << "16383" << "ADSL2+ Annex M" << "M";
        // 17 is 16 + 1: the lowest bit adds the loop diagnostic to the mode in the other bit, so
        // the bits have to be tested one by one and not the number as a whole.
        QTest::newRow("bits 17: loop diagnostic") << "17" << "255" << "ADSL2+ DELT" << "";
        // No bit is set, so the mode is empty rather than a guess from what was selected.
        QTest::newRow("not trained") << "0" << "255" << "" << "";
        // clang-format on
    }
    void trainedMode()
    {
        QFETCH(QString, trained);
        QFETCH(QString, selected);
        const SLineStats stats =
            ParseLineStats(QStringLiteral("\tTrained Mode:\t\t%1\tSelected Mode:\t\t%2\n").arg(trained, selected));
        const LineTraining &training = stats.Training;
        QTEST(training.mode, "mode");
        QTEST(training.annex, "annex");
    }
};

// Supplies a main() without a GUI application, so the test runs without a display. The .moc file
// is included below because the class with Q_OBJECT is defined in this source file and not in a
// header.
QTEST_GUILESS_MAIN(TestAr7Formats)
#include "test_ar7formats.moc"
