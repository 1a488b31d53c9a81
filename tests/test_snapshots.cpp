/*
 * Checks the tone snapshot code from the coding of one reading up to a store written on another
 * thread. Slots named with _data fill rows, and the slot of the same name fetches one row at a
 * time and compares the result. Coding, choosing the best snapshot, comparing lines, counting
 * bitswaps and pruning are tested this way on values alone, while SnapshotTiming gets a run of
 * samples per row because its answers depend on earlier ones. The store and keeper tests work on
 * SQLite files in a temporary directory, which goes away with the test. HistoryDatabase opens one
 * of those files before and after the store to show that both can live in it.
 */
#include "history/HistoryDatabase.h"
#include "record/SnapshotKeeper.h"
#include "record/SnapshotStore.h"
#include "record/SnapshotTiming.h"
#include "record/ToneChanges.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QtTest>
#include <memory>

// Data rows hold their values through QMetaType, so the types used as columns have to be known to
// it.
Q_DECLARE_METATYPE(ToneReading)
Q_DECLARE_METATYPE(QVector<quint8>)
Q_DECLARE_METATYPE(QVector<int>)
Q_DECLARE_METATYPE(QVector<LostSpan>)
Q_DECLARE_METATYPE(QVector<SnapshotHead>)
Q_DECLARE_METATYPE(std::optional<qsizetype>)

using TimingSample = std::tuple<qint64, bool, bool, bool>; // time, showtime, resync found before, read
// The alias is needed here: commas inside std::tuple<...> would be read by the preprocessor as
// separators between macro arguments.
Q_DECLARE_METATYPE(QList<TimingSample>)

namespace {

using Reason = ToneSnapshot::Reason;

// Bits of a line: tones 0..first-1 empty, then bits each up to tones.
QVector<quint8> band(int tones, quint8 bits, int first = 32)
{
    QVector<quint8> loaded(tones, bits);
    // std::min stops the fill at the end of a line shorter than first, so such a line comes out
    // all empty.
    std::fill(loaded.begin(), loaded.begin() + std::min(first, tones), quint8(0));
    return loaded;
}

// Takes the line by value, so the caller's copy stays as it was and calls can be nested to change
// two ranges. The range includes last, and both ends must lie inside bits because indexing doesn't
// extend the vector.
QVector<quint8> with(QVector<quint8> bits, int first, int last, quint8 value)
{
    for (int tone = first; tone <= last; ++tone)
        bits[tone] = value;
    return bits;
}

ToneReading fullReading()
{
    ToneReading reading;
    reading.upBits = band(32, 4, 6);
    reading.downBits = band(512, 11);
    for (int tone = 0; tone < 512; ++tone) {
        reading.snrDb.append(tone % 7 == 0 ? std::nullopt : std::optional<double>(tone % 90 - 32 + 0.5));
        reading.qlnDbmHz.append(tone % 5 == 0 ? std::nullopt : std::optional<double>(-23 - (tone % 120) / 2.0));
    }
    return reading;
}

// usMarginTenths is left unset on purpose of the store test, which expects it back as no value
// rather than 0. The negative margin likewise shows that the sign survives storage.
ToneSnapshot snapshot(qint64 time, Reason reason, std::optional<int> rate, QVector<quint8> down = band(256, 8))
{
    ToneSnapshot taken;
    taken.time = time;
    taken.reason = reason;
    taken.dsRateKbps = rate;
    taken.usRateKbps = 800;
    taken.dsMarginTenths = -15;
    taken.tones.downBits = std::move(down);
    return taken;
}

// Figures are optionals, so a missing one equals only another missing one; a gap that came back as
// 0 would make the readings differ.
bool sameReading(const ToneReading &a, const ToneReading &b)
{
    return a.upBits == b.upBits && a.downBits == b.downBits && a.snrDb == b.snrDb && a.qlnDbmHz == b.qlnDbmHz &&
           a.rxSnrWords == b.rxSnrWords;
}

// qCompress puts the uncompressed length in front of its data as four big-endian bytes; this
// builds such a header with a length of the test's choosing.
QByteArray bigEndian(quint32 value)
{
    QByteArray bytes(4, 0);
    qToBigEndian(value, bytes.data());
    return bytes;
}

} // namespace

class TestSnapshots : public QObject {
    Q_OBJECT

private slots:
    void codingRoundTrip_data()
    {
        QTest::addColumn<ToneReading>("reading");
        QTest::newRow("none") << ToneReading();
        QTest::newRow("512 tones, figures missing here and there") << fullReading();
        // Has words but no SNR figures, the reverse of fullReading(), so each of the two is seen
        // both filled and empty.
        ToneReading words;
        words.downBits = band(256, 3);
        // The values sit at the ends of the signed and unsigned 16-bit ranges; 0xffff would come
        // back changed if it were taken for -1 on the way.
        words.rxSnrWords = {0, 1, 0x7fff, 0xffff};
        QTest::newRow("the DSP's words, no SNR") << words;
        ToneReading upOnly;
        // With first at 0 no tone is empty. 15 bits must pass here, while hostileBlobs_data
        // expects 16 to be refused.
        upOnly.upBits = band(64, 15, 0);
        QTest::newRow("upstream only, 15 bits") << upOnly;
    }
    void codingRoundTrip()
    {
        QFETCH(ToneReading, reading);
        const std::optional<ToneReading> back = DecodeTones(EncodeTones(reading));
        // Checked on its own first, because the next line dereferences the optional.
        QVERIFY(back);
        QVERIFY(sameReading(*back, reading));
    }

    // Whatever a row holds, decoding ends with nothing, without allocating what a blob claims.
    void hostileBlobs_data()
    {
        QTest::addColumn<QByteArray>("blob");
        const QByteArray good = EncodeTones(fullReading());
        // The rows that damage the content edit this unpacked form and compress it again. They
        // therefore unpack without error, and only a check of the content can refuse them.
        QByteArray raw = qUncompress(good);
        QTest::newRow("empty") << QByteArray();
        QTest::newRow("three bytes") << QByteArray("abc");
        QTest::newRow("not compressed") << QByteArray(200, 'x');
        // mid(4) drops the true length and keeps the compressed data, so only the header is false:
        // it announces 2147483647 bytes for a reading of 512 tones.
        QTest::newRow("claims 2 GB") << bigEndian(0x7fffffff) + good.mid(4);
        QTest::newRow("cut short") << good.left(good.size() / 2);
        QTest::newRow("another format") << qCompress(QByteArray("X\x01") + raw.mid(2));
        // The reading itself is complete here; the decoder has to notice the byte left over after
        // it.
        QTest::newRow("one byte more") << qCompress(raw + 'x');
        QByteArray tooMany = raw;
        tooMany[2] = char(0x02); // 512 + 512 upstream tones
        QTest::newRow("more tones than a line has") << qCompress(tooMany);
        QByteArray tooManyBits = raw;
        tooManyBits[12 + 10] = 16;
        QTest::newRow("16 bits on a tone") << qCompress(tooManyBits);
    }
    void hostileBlobs()
    {
        QFETCH(QByteArray, blob);
        QVERIFY(!DecodeTones(blob));
    }

    // The expected value is an index into heads, not a time, and is empty when no head qualifies.
    void bestSnapshot_data()
    {
        QTest::addColumn<QVector<SnapshotHead>>("heads");
        QTest::addColumn<std::optional<qsizetype>>("best");
        const auto head = [](qint64 time, std::optional<int> rate, bool marked = false) {
            return SnapshotHead{.time = time, .reason = Reason::Hourly, .dsRateKbps = rate, .marked = marked};
        };
        QTest::newRow("none") << QVector<SnapshotHead>{} << std::optional<qsizetype>();
        QTest::newRow("no rates") << QVector{head(1, {}), head(2, {})} << std::optional<qsizetype>();
        QTest::newRow("highest rate") << QVector{head(1, 7000), head(2, 8100), head(3, 7900)}
                                      << std::optional<qsizetype>(1);
        // Of two heads at 8100 the later, index 1, wins. The head after them has no rate and so
        // doesn't compete, though it is newer still.
        QTest::newRow("newest of equals")
            << QVector{head(1, 8100), head(2, 8100), head(3, {})} << std::optional<qsizetype>(1);
        QTest::newRow("the marked one over a faster")
            << QVector{head(1, 9000), head(2, 6000, true)} << std::optional<qsizetype>(1);
        // The mark decides before rates are looked at: the marked head at index 0 wins over 8000
        // although it has no rate to compare.
        QTest::newRow("marked without a rate")
            << QVector{head(1, {}, true), head(2, 8000)} << std::optional<qsizetype>(0);
    }
    void bestSnapshot()
    {
        QFETCH(QVector<SnapshotHead>, heads);
        QFETCH(std::optional<qsizetype>, best);
        QCOMPARE(BestSnapshot(heads), best);
    }

    // A span is written as first tone, last tone (included), bits lost and kind. The kind depends
    // on the width of the gap and on whether it touches an end of the loaded band, so the rows
    // move one gap about on the same line of 10 bits a tone.
    void tonesLost_data()
    {
        QTest::addColumn<QVector<quint8>>("best");
        QTest::addColumn<QVector<quint8>>("now");
        QTest::addColumn<QVector<LostSpan>>("spans");
        QTest::addColumn<int>("totalBits");
        using Kind = LostSpan::Kind;
        const QVector<quint8> line = band(256, 10); // tones 32..255
        QTest::newRow("the same") << line << line << QVector<LostSpan>{} << 0;
        // 224 loaded tones lose one bit each. The loss counts in the total of 224 yet makes no
        // span, so totalBits can exceed the sum over the spans.
        QTest::newRow("a bit less everywhere: bitswaps, no span") << line << band(256, 9) << QVector<LostSpan>{} << 224;
        QTest::newRow("more bits now") << line << band(256, 12) << QVector<LostSpan>{} << 0;
        // 180 to 212 is 33 tones going from 10 bits to 2, hence 33 * 8 = 264. Loaded tones remain
        // on both sides, which the rows at the band's ends lack.
        QTest::newRow("a notch in mid-band")
            << line << with(line, 180, 212, 2) << QVector<LostSpan>{{180, 212, 33 * 8, Kind::Notch}} << 33 * 8;
        // Tone 105 keeps its 10 bits, yet the span runs across it instead of splitting in two.
        // Only the other 10 of the 11 tones add to the loss, giving 100.
        QTest::newRow("a notch with a tone kept inside") << line << with(with(line, 100, 110, 0), 105, 105, 10)
                                                         << QVector<LostSpan>{{100, 110, 10 * 10, Kind::Notch}} << 100;
        QTest::newRow("the high tones gone: line or filter")
            << line << with(line, 200, 255, 0) << QVector<LostSpan>{{200, 255, 56 * 10, Kind::HighTones}} << 560;
        // mid(0, 230) leaves tones 0 to 229. Tones past the end of the shorter line count as
        // empty, so 26 tones lose 10 bits each.
        QTest::newRow("now shorter than the best")
            << line << line.mid(0, 230) << QVector<LostSpan>{{230, 255, 26 * 10, Kind::HighTones}} << 260;
        QTest::newRow("two tones: scattered, not a notch")
            << line << with(line, 150, 151, 0) << QVector<LostSpan>{{150, 151, 20, Kind::Wide}} << 20;
        // 101 tones lose 7 bits each, 707 in all. The 33 tones above still count as a notch, so
        // the limit on width lies somewhere between the two.
        QTest::newRow("too wide for a notch")
            << line << with(line, 60, 160, 3) << QVector<LostSpan>{{60, 160, 101 * 7, Kind::Wide}} << 707;
        // Tone 32 is the first loaded one, so nothing loaded lies below the gap. Nine tones would
        // be narrow enough, but without a lower edge it is Wide.
        QTest::newRow("at the band's bottom")
            << line << with(line, 32, 40, 0) << QVector<LostSpan>{{32, 40, 90, Kind::Wide}} << 90;
        // Two separate losses keep their own kinds: 6 tones by 6 bits is 36, 16 tones by 9 bits is
        // 144, together 180.
        QTest::newRow("a notch and the top")
            << line << with(with(line, 90, 95, 4), 240, 255, 1)
            << QVector<LostSpan>{{90, 95, 36, Kind::Notch}, {240, 255, 144, Kind::HighTones}} << 180;
        // Compare the row with a bit less everywhere: there the tones keep 9 bits and make no
        // span, here a loss of the same single bit leaves them empty and does.
        QTest::newRow("one bit less on a tone left with none counts")
            << band(256, 1) << with(band(256, 1), 120, 124, 0) << QVector<LostSpan>{{120, 124, 5, Kind::Notch}} << 5;
        QTest::newRow("no best line") << QVector<quint8>{} << line << QVector<LostSpan>{} << 0;
    }
    void tonesLost()
    {
        QFETCH(QVector<quint8>, best);
        QFETCH(QVector<quint8>, now);
        QFETCH(QVector<LostSpan>, spans);
        QFETCH(int, totalBits);
        const ToneLoss loss = TonesLost(best, now);
        QCOMPARE(loss.spans, spans);
        QCOMPARE(loss.totalBits, totalBits);
        // lostBits follows the length of best, even when now is shorter or when best is empty.
        QCOMPARE(loss.lostBits.size(), best.size());
    }

    // The expected list holds, for each tone, how many times its bits changed from one snapshot to
    // the next.
    void bitswaps_data()
    {
        QTest::addColumn<QVector<ToneSnapshot>>("snapshots");
        QTest::addColumn<QVector<int>>("counts");
        // From a to b tones 1 and 2 change. From b to c tone 1 changes back and tone 4 appears
        // with 2 bits, which counts as a change from none; tone 2 stays at 4. The three together
        // give 0, 2, 1, 0, 1.
        const QVector<quint8> a{0, 5, 5, 5}, b{0, 6, 4, 5}, c{0, 5, 4, 5, 2};
        // A single snapshot has nothing to be compared with, and the result is an empty list
        // rather than zeros.
        QTest::newRow("one snapshot") << QVector{snapshot(1, Reason::Start, 1, a)} << QVector<int>{};
        QTest::newRow("two tones swapped")
            << QVector{snapshot(1, Reason::Start, 1, a), snapshot(2, Reason::Hourly, 1, b)} << QVector<int>{0, 1, 1, 0};
        QTest::newRow("back and forth, a tone more")
            << QVector{snapshot(1, Reason::Start, 1, a), snapshot(2, Reason::Hourly, 1, b),
                       snapshot(3, Reason::Asked, 1, c)}
            << QVector<int>{0, 2, 1, 0, 1};
        // Only the step from the second snapshot to the third counts: tone 1 goes from 5 to 6 and
        // tone 4 disappears. The steps into Resync and into Start are left out, since bits dealt
        // anew by training are not swaps.
        QTest::newRow("a resync is a new training")
            << QVector{snapshot(1, Reason::Hourly, 1, a), snapshot(2, Reason::Resync, 1, c),
                       snapshot(3, Reason::Hourly, 1, b), snapshot(4, Reason::Start, 1, a)}
            << QVector<int>{0, 1, 0, 0, 1};
    }
    void bitswaps()
    {
        QFETCH(QVector<ToneSnapshot>, snapshots);
        QFETCH(QVector<int>, counts);
        QCOMPARE(BitswapCounts(snapshots), counts);
    }

    // Samples in turn (time, showtime, whether the sampler found a resync before it, whether the
    // snapshot due could be taken) and the reason each gives.
    void timing_data()
    {
        QTest::addColumn<QList<TimingSample>>("samples");
        QTest::addColumn<QList<std::optional<Reason>>>("reasons");
        using S = TimingSample;
        using R = std::optional<Reason>;
        // The hour is counted from the snapshot taken at 0: 3599 is one second short and 3600 is
        // due. Taking that one starts the hour again, so 3660 gives nothing.
        QTest::newRow("start, then hourly") << QList<S>{{0, true, false, true},
                                                        {60, true, false, true},
                                                        {3599, true, false, true},
                                                        {3600, true, false, true},
                                                        {3660, true, false, true}}
                                            << QList<R>{Reason::Start, {}, {}, Reason::Hourly, {}};
        // The first showtime gives Start even though sampling began earlier. Once showtime has
        // been seen and lost, its return gives Resync.
        QTest::newRow("started in training, then a drop") << QList<S>{{0, false, false, true},
                                                                      {60, true, false, true},
                                                                      {120, false, false, true},
                                                                      {180, true, false, true},
                                                                      {240, true, false, true}}
                                                          << QList<R>{{}, Reason::Start, {}, Reason::Resync, {}};
        // Showtime is true in all three samples, so the samples alone can't reveal the resync;
        // only the call to Resync() does.
        QTest::newRow("a resync between two samples")
            << QList<S>{{0, true, false, true}, {60, true, true, true}, {120, true, false, true}}
            << QList<R>{Reason::Start, Reason::Resync, {}};
        // The first snapshot is never reported as taken, so one is due again at 60 without waiting
        // an hour. It then comes as Hourly, since the start has already been given.
        QTest::newRow("not read: asked again at the next")
            << QList<S>{{0, true, false, false}, {60, true, false, true}, {120, true, false, true}}
            << QList<R>{Reason::Start, Reason::Hourly, {}};
        // 100 is far before the last snapshot at 10000. Waiting for an hour to pass since then
        // would give no snapshot until 13600, so a time that runs backwards makes one due at once.
        QTest::newRow("the clock set back")
            << QList<S>{{10000, true, false, true}, {100, true, false, true}, {160, true, false, true}}
            << QList<R>{Reason::Start, Reason::Hourly, {}};
    }
    void timing()
    {
        QFETCH(QList<TimingSample>, samples);
        QFETCH(QList<std::optional<Reason>>, reasons);
        SnapshotTiming timing;
        QList<std::optional<Reason>> given;
        for (const auto &[time, showtime, resync, read] : samples) {
            // Resync() has to come before Sample(), which is the call that turns it into a reason.
            // Taken() follows only when a snapshot was due and could be read.
            if (resync)
                timing.Resync();
            given << timing.Sample(time, showtime);
            if (given.constLast() && read)
                timing.Taken(time);
        }
        QCOMPARE(given, reasons);
    }

    // The present is day 1000, so keeping 400 days puts the limit at day 600. An empty result
    // means that nothing may be deleted.
    void pruneBefore_data()
    {
        QTest::addColumn<int>("keepDays");
        QTest::addColumn<std::optional<qint64>>("newest");
        QTest::addColumn<std::optional<qint64>>("before");
        const qint64 day = 24 * 60 * 60, now = 1000 * day;
        QTest::newRow("the first snapshot") << 400 << std::optional<qint64>() << std::optional<qint64>(600 * day);
        QTest::newRow("an hour after the last")
            << 400 << std::optional<qint64>(now - 3600) << std::optional<qint64>(600 * day);
        QTest::newRow("the last just inside")
            << 400 << std::optional<qint64>(600 * day) << std::optional<qint64>(600 * day);
        // One second older than the row above, the newest snapshot falls outside the limit.
        // Deleting up to the limit would then empty the whole table, so no limit is given.
        QTest::newRow("the clock jumped ahead: nothing goes")
            << 400 << std::optional<qint64>(600 * day - 1) << std::optional<qint64>();
        QTest::newRow("no days kept reads as one")
            << 0 << std::optional<qint64>(now) << std::optional<qint64>(999 * day);
    }
    void pruneBefore()
    {
        QFETCH(int, keepDays);
        QFETCH(std::optional<qint64>, newest);
        QTEST(SnapshotPruneBefore(1000 * 24 * 60 * 60, keepDays, newest), "before");
    }

    // A history file of today's schema gets the table beside its samples and keeps working.
    void storeRoundTripInTodaysFile()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("History.sqlite"));
        {
            // The block closes this database before the snapshot classes open the same file.
            HistoryDatabase history;
            QCOMPARE(history.OpenForWriting(path, true), HistoryDatabase::Opened::Ok);
            LineSample sample;
            sample.time = 5000;
            sample.showtime = true;
            QVERIFY(history.Begin() && history.InsertSample(sample, true) && history.Commit());
        }
        SnapshotStore reader;
        QVERIFY(reader.OpenForReading(path));
        // A file without the snapshot table can be opened for reading and answers as if it were
        // empty.
        QVERIFY(reader.Heads(0, 1 << 30).isEmpty()); // no table yet
        QVERIFY(!reader.At(1 << 30));
        QVERIFY(!reader.Newest());
        reader.Close();

        ToneSnapshot full = snapshot(3600, Reason::Resync, 8128);
        full.tones = fullReading();
        SnapshotStore store;
        QVERIFY(store.OpenForWriting(path));
        for (const ToneSnapshot &each : {snapshot(100, Reason::Start, 7000), full, snapshot(7200, Reason::Hourly, {})})
            QVERIFY(store.Insert(each));
        // At() gives the newest snapshot at or before the time asked: 7199 is a second short of
        // the last one and yields 3600.
        const std::optional<ToneSnapshot> back = store.At(7199);
        QVERIFY(back);
        QCOMPARE(back->time, 3600);
        QCOMPARE(back->reason, Reason::Resync);
        QCOMPARE(back->dsRateKbps, 8128);
        QCOMPARE(back->usRateKbps, 800);
        QCOMPARE(back->dsMarginTenths, -15);
        QCOMPARE(back->usMarginTenths, std::nullopt);
        QVERIFY(sameReading(back->tones, full.tones));
        // The earliest snapshot is at 100, so nothing exists at or before 99.
        QVERIFY(!store.At(99));

        QVERIFY(store.Mark(100));
        QVERIFY(store.Mark(7200)); // one marked at a time
        QVector<SnapshotHead> heads = store.Heads(0, 10000);
        QCOMPARE(heads.size(), 3);
        QCOMPARE(heads[0].marked, false);
        QCOMPARE(heads[2].marked, true);
        // Clears the mark, so the choice below goes by rate again: 8128 at index 1 beats 7000, and
        // the last has no rate. A mark still set would have given index 2.
        QVERIFY(store.Mark(std::nullopt));
        QCOMPARE(BestSnapshot(store.Heads(0, 10000)), 1);

        QCOMPARE(store.Newest(), 7200);
        // The limit itself is kept: the row at 100 goes, the one at 3600 stays.
        QVERIFY(store.DeleteBefore(3600));
        QCOMPARE(store.Heads(0, 10000).size(), 2);
        store.Close();

        // The extra table must not make the file look foreign to HistoryDatabase, nor may the
        // earlier sample be gone.
        HistoryDatabase again;
        QCOMPARE(again.OpenForWriting(path, true), HistoryDatabase::Opened::Ok);
        QCOMPARE(again.LastSample()->time, 5000);
    }

    // Rows another program (or damage) wrote are passed over or read as no figure, never trusted.
    void hostileRows()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("History.sqlite"));
        SnapshotStore store;
        QVERIFY(store.OpenForWriting(path));
        QVERIFY(store.Insert(snapshot(10, Reason::Hourly, 5000)));
        {
            // A second connection under its own name writes to the table directly, past the checks
            // of SnapshotStore. The block matters: db and query must be gone before
            // removeDatabase() is called for that name.
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("raw"));
            db.setDatabaseName(path);
            QVERIFY(db.open());
            QSqlQuery query(db);
            // A sound blob goes into the rows whose fault lies in another column, so that the blob
            // can't be what gets them refused.
            const QByteArray good = EncodeTones(fullReading());
            for (const QString &row :
                 {QStringLiteral("20, 99, 1, 1, 1, 1, 0, X'00'"),                  // unknown reason
                  QStringLiteral("30, 2, 'fast', 99999999999, 5000, -5000, 0, ?"), // figures out of bounds
                  QStringLiteral("40, 2, 9000, 1, 1, 1, 0, X'7fffffff00'"),        // a blob claiming 2 GB
                  QStringLiteral("99999999999999, 2, 9999, 1, 1, 1, 0, ?")})       // beyond any date
            {
                QVERIFY(query.prepare(QStringLiteral("INSERT INTO tone_snapshots VALUES (%1)").arg(row)));
                if (row.endsWith(QLatin1Char('?')))
                    query.addBindValue(good);
                QVERIFY2(query.exec(), qPrintable(query.lastError().text()));
            }
        }
        QSqlDatabase::removeDatabase(QStringLiteral("raw"));
        // The unknown reason and the impossible date drop out. The row at 40 remains, because its
        // damage is in the blob and the heads come without the tones.
        const QVector<SnapshotHead> heads = store.Heads(0, std::numeric_limits<qint64>::max());
        QCOMPARE(heads.size(), 3); // 10, 30, 40
        QCOMPARE(heads[1].dsRateKbps, std::nullopt);
        // A damaged row gives no answer at all; At() doesn't step back to the sound one at 30,
        // which would pass for the state at 45.
        QVERIFY(!store.At(45)); // the newest before it is damaged
        const std::optional<ToneSnapshot> odd = store.At(35);
        QVERIFY(odd);
        QCOMPARE(odd->usRateKbps, std::nullopt);
        QCOMPARE(odd->dsMarginTenths, std::nullopt);
        QList<qint64> visited;
        // Visit() hands over whole snapshots, so unlike Heads() it has to pass over the row at 40
        // as well.
        store.Visit(0, std::numeric_limits<qint64>::max(),
                    [&visited](const ToneSnapshot &each) { visited << each.time; });
        QCOMPARE(visited, (QList<qint64>{10, 30}));
    }

    // Writes on the keeper's thread, answers on this one, in the order given.
    void keeperThread()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("History.sqlite"));
        // Filled on the keeper's thread, so the function passed there shares ownership. errors and
        // answers are touched only by the answers, which run on this thread and need no lock.
        auto heads = std::make_shared<QVector<SnapshotHead>>();
        QStringList errors;
        int answers = 0;
        {
            SnapshotKeeper keeper;
            // Each write inserts one row and then deletes those before 7200. The row at 3600 is
            // thus gone as soon as it is written, and 2 to 5 hours remain.
            for (qint64 time = 1; time <= 5; ++time)
                keeper.Write(path, [time](SnapshotStore &store) {
                    return store.Insert(snapshot(time * 3600, Reason::Hourly, int(time))) && store.DeleteBefore(7200);
                });
            keeper.Read(
                path,
                [heads](SnapshotStore &store) {
                    *heads = store.Heads(0, 1 << 30);
                    return true;
                },
                [&](const QString &error) {
                    errors << error;
                    ++answers;
                });
            // The function itself reports success, so the error can only come from opening a file
            // that doesn't exist.
            keeper.Read(
                dir.filePath(QStringLiteral("none.sqlite")), [](SnapshotStore &) { return true; },
                [&](const QString &error) {
                    errors << error;
                    ++answers;
                });
            // Waits while running the event loop, without which the answers could not arrive on
            // this thread.
            QTRY_COMPARE(answers, 2);
            keeper.Write(path, [](SnapshotStore &store) { return store.Insert(snapshot(6 * 3600, Reason::Asked, 1)); });
        } // the last write is done before the keeper goes
        // Four rows show that the read waited for the five writes queued before it.
        QCOMPARE(heads->size(), 4);
        QVERIFY(errors[0].isEmpty());
        QVERIFY(!errors[1].isEmpty());
        SnapshotStore store;
        QVERIFY(store.OpenForReading(path));
        // The four rows plus the one written last, for which nobody waited except the keeper's
        // destructor.
        QCOMPARE(store.Heads(0, 1 << 30).size(), 5);
    }
};

// Runs with a QCoreApplication, so no display is needed, but there is still an event loop for the
// keeper's answers.
QTEST_GUILESS_MAIN(TestSnapshots)
#include "test_snapshots.moc"
