/*
 * Packs a tone reading into a small compressed blob and unpacks it again, refusing whatever does
 * not fit the layout. The raw form is a mark, a version, five big-endian counts and then the lists
 * in the order of those counts. EncodeTones cuts lists and bits to the limits that DecodeTones
 * enforces, so the two have to change together. SnapshotReasonOf does the same kind of check for a
 * stored reason number.
 */
#include "ToneSnapshot.h"

#include <QtEndian>
#include <cmath>

namespace {

constexpr char Magic = 'T';
// DecodeTones refuses any other number, so a changed layout needs a new one and a reader for the
// blobs already stored.
constexpr char FormatVersion = 1;
constexpr quint8 NoFigure = 255;
constexpr int CountFields = 5; // up bits, down bits, SNR, QLN, SNR words
constexpr int HeaderBytes = 2 + 2 * CountFields;
// The largest uncompressed form: every list at its longest.
constexpr qsizetype MaxRawBytes = HeaderBytes + qsizetype(ToneReading::MaxTones) * (4 + 2);

// The G.997.1 byte of a figure: value = (byte - offset) * sign / 2.
quint8 stepOf(const std::optional<double> &value, double offset, double sign)
{
    // A NaN would slip through both range tests below, and its conversion to a byte is undefined.
    if (!value || !std::isfinite(*value))
        return NoFigure;
    // An SNR of 40 dB gives (40 + 32) * 2 = 144, a QLN of -100 dBm/Hz gives (100 - 23) * 2 = 154;
    // figureOf turns them back into 40 and -100. A step outside 0 to 254 is stored as no figure,
    // not clamped.
    const double step = std::round((sign * *value + offset) * 2);
    return step < 0 || step >= NoFigure ? NoFigure : quint8(step);
}

std::optional<double> figureOf(quint8 step, double offset, double sign)
{
    return step == NoFigure ? std::nullopt : std::optional<double>(sign * (step / 2.0 - offset));
}

constexpr double SnrOffset = 32;  // dB = v/2 - 32
constexpr double QlnOffset = -23; // dBm/Hz = -23 - v/2 = -(v/2 - (-23))

void appendCount(QByteArray &raw, qsizetype count)
{
    // The same limit as cut in EncodeTones: a count above the number of stored entries would make
    // the blob unreadable.
    const quint16 value = qToBigEndian(quint16(std::min<qsizetype>(count, ToneReading::MaxTones)));
    raw.append(reinterpret_cast<const char *>(&value), sizeof value);
}

quint16 wordAt(const QByteArray &raw, qsizetype at)
{
    // The casts to quint8 keep a byte of 0x80 or more from being sign-extended where char is
    // signed.
    return quint16(quint8(raw[at]) << 8 | quint8(raw[at + 1]));
}

} // namespace

QByteArray EncodeTones(const ToneReading &tones)
{
    const auto cut = [](qsizetype size) { return std::min<qsizetype>(size, ToneReading::MaxTones); };
    QByteArray raw;
    raw.reserve(MaxRawBytes);
    raw.append(Magic).append(FormatVersion);
    for (const qsizetype count : {tones.upBits.size(), tones.downBits.size(), tones.snrDb.size(), tones.qlnDbmHz.size(),
                                  tones.rxSnrWords.size()})
        appendCount(raw, count);
    for (const QVector<quint8> *bits : {&tones.upBits, &tones.downBits})
        for (qsizetype tone = 0; tone < cut(bits->size()); ++tone)
            raw.append(char(std::min<uint>((*bits)[tone], ToneReading::MaxBits)));
    for (qsizetype tone = 0; tone < cut(tones.snrDb.size()); ++tone)
        raw.append(char(stepOf(tones.snrDb[tone], SnrOffset, 1)));
    for (qsizetype tone = 0; tone < cut(tones.qlnDbmHz.size()); ++tone)
        raw.append(char(stepOf(tones.qlnDbmHz[tone], QlnOffset, -1)));
    for (qsizetype tone = 0; tone < cut(tones.rxSnrWords.size()); ++tone) {
        const quint16 word = qToBigEndian(tones.rxSnrWords[tone]);
        raw.append(reinterpret_cast<const char *>(&word), sizeof word);
    }
    return qCompress(raw, 9);
}

std::optional<ToneReading> DecodeTones(const QByteArray &blob)
{
    // qUncompress allocates what the first four bytes claim: a hostile claim is refused first.
    if (blob.size() < 4 || qFromBigEndian<quint32>(blob.constData()) > quint32(MaxRawBytes))
        return std::nullopt;
    const QByteArray raw = qUncompress(blob);
    if (raw.size() < HeaderBytes || raw[0] != Magic || raw[1] != FormatVersion)
        return std::nullopt;
    int counts[CountFields];
    qsizetype expected = HeaderBytes;
    for (int field = 0; field < CountFields; ++field) {
        counts[field] = wordAt(raw, 2 + 2 * field);
        if (counts[field] > ToneReading::MaxTones)
            return std::nullopt;
        // Two entries in each list make 12 + 4 * 2 + 2 * 2 = 24 bytes.
        expected += counts[field] * (field == CountFields - 1 ? 2 : 1);
    }
    // The loops below index raw without bounds checks and rely on this exact length.
    if (raw.size() != expected)
        return std::nullopt;
    ToneReading tones;
    qsizetype at = HeaderBytes;
    for (QVector<quint8> *bits : {&tones.upBits, &tones.downBits}) {
        const int count = counts[bits == &tones.upBits ? 0 : 1];
        for (int tone = 0; tone < count; ++tone) {
            const quint8 value = quint8(raw[at++]);
            if (value > ToneReading::MaxBits)
                return std::nullopt;
            bits->append(value);
        }
    }
    for (int tone = 0; tone < counts[2]; ++tone)
        tones.snrDb.append(figureOf(quint8(raw[at++]), SnrOffset, 1));
    for (int tone = 0; tone < counts[3]; ++tone)
        tones.qlnDbmHz.append(figureOf(quint8(raw[at++]), QlnOffset, -1));
    for (int tone = 0; tone < counts[4]; ++tone, at += 2)
        tones.rxSnrWords.append(wordAt(raw, at));
    return tones;
}

std::optional<ToneSnapshot::Reason> SnapshotReasonOf(qint64 number)
{
    using Reason = ToneSnapshot::Reason;
    // The comparison is in 64 bits, so 256 does not wrap to Start. A new reason has to be added to
    // this list, or its stored snapshots lose theirs.
    for (const Reason reason : {Reason::Start, Reason::Resync, Reason::Hourly, Reason::Asked})
        if (number == qint64(reason))
            return reason;
    return std::nullopt;
}
