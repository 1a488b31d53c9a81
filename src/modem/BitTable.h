#pragma once

#include <QString>
#include <QtGlobal>
#include <array>

// The bits the modem has placed on each tone of the line, tone 0 first. One table serves the
// whole program; every read empties it first.
class TBitTable final {
public:
    static constexpr int Capacity = 512;

    std::array<quint8, Capacity> BitTable{};
    int BitTableSize = Capacity; // tones to show: 256 or 512

    void ClearBitTable();
    // Two-character words whose second character is a hex digit are values; "DS" starts over
    // at tone 0, and the first non-zero value of a tone wins.
    void ParseBitTable(const QString &text);
    // Sets BitTableSize from the highest loaded tone; false (size unchanged) when none is.
    bool MeasureBitTable();
};
