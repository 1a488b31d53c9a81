/*
 * Turns bytes into letter pairs and back by XOR with a repeating key, so both directions need the
 * same key. The QString functions go through the ANSI code page and pass the build's key to the
 * byte functions.
 */
#include "Scrambler.h"

#include "BuildConfig.h"
#include "Cp1251.h"

namespace {

QByteArray buildKey()
{
    return ToAnsi(QString::fromUtf8(BuildConfig::ScrambleKey));
}

// Character j (from 0) is combined with key character (j + 1) mod L.
uchar keyByte(const QByteArray &key, qsizetype index)
{
    // The key must not be empty, since its size is the divisor. With 4 key bytes, characters 0, 1,
    // 2, 3 take key bytes 1, 2, 3, 0.
    return uchar(key[(index + 1) % key.size()]);
}

} // namespace

QByteArray ScrambleBytes(const QByteArray &plain, const QByteArray &key)
{
    QByteArray result;
    result.reserve(plain.size() * 2);
    for (qsizetype j = 0; j < plain.size(); ++j) {
        const uchar x = uchar(plain[j]) ^ keyByte(key, j);
        // High half first: 0x4B becomes "EL" (4 is E, 11 is L).
        result.append(char('A' + (x >> 4)));
        result.append(char('A' + (x & 15)));
    }
    return result;
}

QByteArray UnscrambleBytes(const QByteArray &scrambled, const QByteArray &key)
{
    if (scrambled.size() % 2 != 0)
        return {};
    QByteArray result;
    result.reserve(scrambled.size() / 2);
    for (qsizetype p = 0; p + 1 < scrambled.size(); p += 2) {
        const int high = uchar(scrambled[p]) - 65;
        const int low = uchar(scrambled[p + 1]) - 65;
        const uchar x = uchar((high * 16 + low) & 0xFF);
        result.append(char(x ^ keyByte(key, p / 2)));
    }
    return result;
}

QString Scramble(const QString &plain)
{
    return FromAnsi(ScrambleBytes(ToAnsi(plain), buildKey()));
}

QString Unscramble(const QString &scrambled)
{
    return FromAnsi(UnscrambleBytes(ToAnsi(scrambled), buildKey()));
}
