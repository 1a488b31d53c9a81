/*
 * Turns the modem's bit-allocation text into one small number per tone and derives how many tones
 * to show. All three methods work on the same array, and parsing fills only entries that are still
 * zero, so a new read runs clear, parse, measure in that order.
 */
#include "BitTable.h"

#include <QRegularExpression>

namespace {

int hexDigit(QChar c)
{
    const char16_t u = c.unicode();
    if (u >= '0' && u <= '9')
        return u - '0';
    if (u >= 'A' && u <= 'F')
        return u - 'A' + 10;
    if (u >= 'a' && u <= 'f')
        return u - 'a' + 10;
    return -1;
}

} // namespace

void TBitTable::ClearBitTable()
{
    BitTable.fill(0);
}

void TBitTable::ParseBitTable(const QString &text)
{
    static const QRegularExpression separators(QStringLiteral("[\r\n ]+"));
    int position = 0;
    for (const QString &word : text.split(separators, Qt::SkipEmptyParts)) {
        if (word.size() != 2)
            continue;
        if (word == QLatin1String("DS"))
            position = 0;
        const int value = hexDigit(word[1]);
        if (value < 0)
            continue;
        // A zero still uses up a tone. After "DS" restarts the count, 3 then 5 stays 3, while 0
        // then 5 becomes 5.
        if (BitTable[position] == 0)
            BitTable[position] = quint8(value);
        if (++position == Capacity)
            return;
    }
}

bool TBitTable::MeasureBitTable()
{
    int highest = Capacity - 1;
    while (highest >= 0 && BitTable[highest] == 0)
        --highest;
    if (highest < 0)
        return false;
    // Highest tone 255 gives 256, tone 256 gives 512.
    BitTableSize = highest <= 255 ? 256 : 512;
    return true;
}
