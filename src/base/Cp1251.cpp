#include "Cp1251.h"

#include <QStringDecoder>
#include <algorithm>
#include <array>

// A table of its own instead of a converter of the system's: opening one maps most of ICU, which
// costs the monitor a megabyte of memory for a code page of 128 characters.
namespace {

constexpr uchar Unmappable = 0x1a; // SUB, as the system converter writes it

// 0x80..0xBF; 0xC0..0xFF are U+0410..U+044F in order. 0x98 is undefined and kept as U+0098,
// so every byte comes back as it was.
constexpr std::array<char16_t, 64> UpperHalf = {
    0x0402, 0x0403, 0x201A, 0x0453, 0x201E, 0x2026, 0x2020, 0x2021, 0x20AC, 0x2030, 0x0409, 0x2039, 0x040A,
    0x040C, 0x040B, 0x040F, 0x0452, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014, 0x0098, 0x2122,
    0x0459, 0x203A, 0x045A, 0x045C, 0x045B, 0x045F, 0x00A0, 0x040E, 0x045E, 0x0408, 0x00A4, 0x0490, 0x00A6,
    0x00A7, 0x0401, 0x00A9, 0x0404, 0x00AB, 0x00AC, 0x00AD, 0x00AE, 0x0407, 0x00B0, 0x00B1, 0x0406, 0x0456,
    0x0491, 0x00B5, 0x00B6, 0x00B7, 0x0451, 0x2116, 0x0454, 0x00BB, 0x0458, 0x0405, 0x0455, 0x0457};
constexpr char16_t FirstLetter = 0x0410, LastLetter = 0x044F;

char16_t charOf(uchar byte)
{
    if (byte < 0x80)
        return byte;
    if (byte < 0xc0)
        return UpperHalf[byte - 0x80];
    return char16_t(FirstLetter + (byte - 0xc0));
}

uchar byteOf(char16_t c)
{
    if (c < 0x80)
        return uchar(c);
    if (c >= FirstLetter && c <= LastLetter)
        return uchar(0xc0 + (c - FirstLetter));
    const auto *found = std::find(UpperHalf.begin(), UpperHalf.end(), c);
    return found == UpperHalf.end() ? Unmappable : uchar(0x80 + (found - UpperHalf.begin()));
}

} // namespace

QByteArray ToAnsi(const QString &text)
{
    QByteArray bytes;
    bytes.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        // A character outside the first plane is one SUB, not two.
        if (c.isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate())
            ++i;
        bytes.append(char(byteOf(c.unicode())));
    }
    return bytes;
}

QString FromAnsi(const QByteArray &bytes)
{
    QString text(bytes.size(), Qt::Uninitialized);
    std::transform(bytes.begin(), bytes.end(), text.begin(), [](char byte) { return QChar(charOf(uchar(byte))); });
    return text;
}

QString FromUtf8OrAnsi(const QByteArray &bytes)
{
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = utf8(bytes);
    if (!utf8.hasError())
        return text;
    // A stateless decoder flags a cut-off last sequence as an error: valid UTF-8 before it is still UTF-8.
    for (qsizetype cut = 1; cut <= 3 && cut < bytes.size(); ++cut) {
        const uchar lead = uchar(bytes[bytes.size() - cut]);
        if ((lead & 0xC0) == 0x80)
            continue; // a continuation byte: look further back for the lead
        const qsizetype wanted = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
        if (wanted <= cut)
            break;
        QStringDecoder head(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
        text = head(bytes.left(bytes.size() - cut));
        if (!head.hasError())
            return text;
        break;
    }
    return FromAnsi(bytes);
}
