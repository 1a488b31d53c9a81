#include "ToneReading.h"

namespace {

// The next blank-separated word of rest, which moves past it. A word the text ends in may be
// cut (the driver prints a blank after every value): it is left out.
QStringView nextWord(QStringView &rest)
{
    qsizetype begin = 0;
    while (begin < rest.size() && rest[begin].isSpace())
        ++begin;
    qsizetype end = begin;
    while (end < rest.size() && !rest[end].isSpace())
        ++end;
    const QStringView word = end < rest.size() ? rest.sliced(begin, end - begin) : QStringView();
    rest = rest.sliced(end);
    return word;
}

// The numbers after header, at most MaxTones; reading stops at the first word that is no number
// of base up to max.
QVector<quint16> numbersAfter(const QString &answer, QLatin1StringView header, int base, uint max)
{
    QVector<quint16> numbers;
    const qsizetype at = answer.indexOf(header);
    if (at < 0)
        return numbers;
    QStringView rest = QStringView(answer).sliced(at + header.size());
    while (numbers.size() < ToneReading::MaxTones) {
        bool ok = false;
        const uint value = nextWord(rest).toUInt(&ok, base);
        if (!ok || value > max)
            break;
        numbers.append(quint16(value));
    }
    return numbers;
}

// G.997.1 bytes after header as figures; 255 is none.
QVector<std::optional<double>> psdAfter(const QString &answer, QLatin1StringView header, double offset, double slope)
{
    QVector<std::optional<double>> figures;
    for (const quint16 byte : numbersAfter(answer, header, 10, 255))
        figures.append(byte == 255 ? std::nullopt : std::optional(offset + slope * byte));
    return figures;
}

} // namespace

QVector<std::optional<double>> ParseSnrPsds(const QString &answer)
{
    return psdAfter(answer, QLatin1StringView("AR7 SNRpsds:"), -32, 0.5);
}

QVector<std::optional<double>> ParseQlnPsds(const QString &answer)
{
    return psdAfter(answer, QLatin1StringView("AR7 QLNpsds:"), -23, -0.5);
}

QVector<quint16> ParseRxSnr(const QString &answer)
{
    return numbersAfter(answer, QLatin1StringView("AR7 DSL Modem Rx SNR Per Bin for Bin0 :"), 16, 0xffff);
}

void ParseBitAllocation(const QString &answer, ToneReading &reading)
{
    const auto bits = [&answer](const char *header) {
        QVector<quint8> tones;
        for (const quint16 value : numbersAfter(answer, QLatin1StringView(header), 16, ToneReading::MaxBits))
            tones.append(quint8(value));
        return tones;
    };
    reading.upBits = bits("AR7 DSL Modem US Bit Allocation:");
    reading.downBits = bits("AR7 DSL Modem DS Bit Allocation:");
}

ToneReading ParseTones(const QString &snrPsds, const QString &qlnPsds, const QString &rxSnr)
{
    ToneReading reading;
    reading.snrDb = ParseSnrPsds(snrPsds);
    reading.qlnDbmHz = ParseQlnPsds(qlnPsds);
    if (reading.snrDb.isEmpty())
        reading.rxSnrWords = ParseRxSnr(rxSnr);
    return reading;
}
