// A year of hourly per-tone snapshots: build/tests/bench_snapshots [folder]
// Writes 8,760 snapshots of 512 downstream and 32 upstream tones (bits, SNR and QLN that drift a
// little from hour to hour, a notch some of the time) one per transaction, as the monitor does,
// then prints the file's size, the time of a write and of reading one back. Goal: < 50 MB a year.
#include "record/SnapshotStore.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTextStream>
#include <cmath>

namespace {

constexpr int Hours = 365 * 24;

ToneSnapshot hourOf(int hour, QRandomGenerator &random)
{
    ToneSnapshot snapshot;
    snapshot.time = 1767225600 + qint64(hour) * 3600;
    snapshot.reason = ToneSnapshot::Reason::Hourly;
    snapshot.dsRateKbps = 16000 + int(random.bounded(2000));
    snapshot.usRateKbps = 1000;
    snapshot.dsMarginTenths = 60 + int(random.bounded(30));
    snapshot.usMarginTenths = 80;
    const bool notch = hour % 24 >= 19; // evenings: a radio station
    for (int tone = 0; tone < 32; ++tone)
        snapshot.tones.upBits.append(tone >= 6 ? quint8(8 + random.bounded(3)) : 0);
    for (int tone = 0; tone < 512; ++tone) {
        const double snr = 50 - tone * 0.07 + random.bounded(3.0) - (notch && tone > 180 && tone < 212 ? 25 : 0);
        const bool used = tone >= 32 && snr > 8;
        snapshot.tones.downBits.append(used ? quint8(std::clamp(int((snr - 6) / 3), 0, 15)) : 0);
        snapshot.tones.snrDb.append(tone < 32 ? std::nullopt : std::optional<double>(std::round(snr * 2) / 2));
        snapshot.tones.qlnDbmHz.append(std::round((-140 + random.bounded(6.0)) * 2) / 2);
    }
    return snapshot;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QTextStream out(stdout);
    QTemporaryDir temporary;
    const QString folder = argc > 1 ? QString::fromLocal8Bit(argv[1]) : temporary.path();
    const QString path = folder + QStringLiteral("/History.sqlite");
    QRandomGenerator random(37);
    SnapshotStore store;
    if (!store.OpenForWriting(path)) {
        out << "cannot open " << path << ": " << store.ErrorText() << Qt::endl;
        return 1;
    }
    QElapsedTimer timer;
    timer.start();
    qint64 blobBytes = 0;
    for (int hour = 0; hour < Hours; ++hour) {
        const ToneSnapshot snapshot = hourOf(hour, random);
        blobBytes += EncodeTones(snapshot.tones).size();
        if (!store.Insert(snapshot)) {
            out << "insert failed: " << store.ErrorText() << Qt::endl;
            return 1;
        }
    }
    const double insertMs = double(timer.elapsed()) / Hours;
    timer.restart();
    const std::optional<ToneSnapshot> middle = store.At(1767225600 + qint64(Hours / 2) * 3600);
    const qint64 readUs = timer.nsecsElapsed() / 1000;
    timer.restart();
    int visited = 0;
    store.Visit(0, std::numeric_limits<qint64>::max(), [&visited](const ToneSnapshot &) { ++visited; });
    const qint64 visitMs = timer.elapsed();
    store.Close();
    const qint64 fileBytes = QFileInfo(path).size() + QFileInfo(path + QStringLiteral("-wal")).size();
    out << "snapshots: " << Hours << ", compressed tones " << blobBytes / Hours << " bytes each\n"
        << "file: " << fileBytes / 1e6 << " MB (goal < 50 MB)\n"
        << "insert: " << insertMs << " ms each; one read back: " << readUs << " us (" << (middle ? "ok" : "MISSING")
        << "); the whole year decoded: " << visitMs << " ms (" << visited << ")" << Qt::endl;
    return middle && visited == Hours ? 0 : 1;
}
