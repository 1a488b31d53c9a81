#pragma once

#include <QtGlobal>
#include <array>
#include <optional>

// One reading of the modem's line statistics, as the recorder stores it. A figure the modem did
// not print (or printed as something other than a number) is empty.
struct LineSample {
    // The cumulative counters, per direction and path, then the line's own.
    enum Counter {
        DsCrcInterleaved,
        DsFecInterleaved,
        DsHecInterleaved,
        DsNcdInterleaved,
        DsLcdInterleaved,
        DsCrcFast,
        DsFecFast,
        DsHecFast,
        DsNcdFast,
        DsLcdFast,
        UsCrcInterleaved,
        UsFecInterleaved,
        UsHecInterleaved,
        UsNcdInterleaved,
        UsLcdInterleaved,
        UsCrcFast,
        UsFecFast,
        UsHecFast,
        UsNcdFast,
        UsLcdFast,
        Los,
        Sef,
        ErroredSeconds,
        SeverelyErroredSeconds,
        CounterCount
    };

    // The largest counter or superframe count taken: modems count in 32 bits, a figure beyond
    // this is damage and is refused, so that sums over years of samples stay far from overflow.
    static constexpr qint64 MaxCount = qint64(1) << 40;

    qint64 time = 0; // UTC, seconds since 1970
    std::optional<int> dsRateKbps, usRateKbps;
    // Decibels in tenths: the modem prints whole numbers or one decimal.
    std::optional<int> dsMarginTenths, usMarginTenths, dsAttenuationTenths, usAttenuationTenths;
    std::array<std::optional<qint64>, CounterCount> counters{};
    std::optional<qint64> dsSuperframes, usSuperframes;
    // In showtime (trained and passing data); a line that is not has no rate, margin or attenuation.
    std::optional<bool> showtime;
    std::optional<int> dsAttainableKbps, usAttainableKbps;
    std::optional<int> dsTransmitPowerDbm, usTransmitPowerDbm; // each end's, in showtime

    // An ADSL superframe lasts 17 ms.
    std::optional<qint64> LineUptimeSeconds() const
    {
        if (!dsSuperframes || *dsSuperframes < 0 || *dsSuperframes > MaxCount)
            return std::nullopt;
        return *dsSuperframes * 17 / 1000;
    }
};
