#pragma once

#include <QtGlobal>
#include <array>
#include <optional>
#include <string>

// What the metrics endpoint serves of the line, as the controller hands it over. A figure the
// modem did not print is empty, and its series is left out of the scrape.
struct LineMetrics {
    enum Direction { Down, Up, DirectionCount };
    enum Path { Interleaved, Fast, PathCount };
    enum ErrorKind { Crc, Fec, Hec, ErrorKindCount };

    using PerDirection = std::array<std::optional<int>, DirectionCount>;
    using PerPath = std::array<std::optional<quint64>, PathCount>;

    std::optional<bool> up;        // in showtime; a line that is not has no rate, margin or attenuation
    PerDirection rateKbps{};       // as the modem prints it; served as bytes per second (× 125)
    PerDirection attainableKbps{}; // the most the line could train at
    PerDirection transmitPowerDbm{};
    // The trained line's mode, annex, path, far end and driver release, as tarmon_dsl_info's labels.
    struct Info {
        std::string mode, annex, path, farEnd, driver;
    };
    std::optional<Info> info;
    PerDirection marginTenths{};      // decibels in tenths, as the history keeps them
    PerDirection attenuationTenths{}; // decibels in tenths
    std::optional<qint64> uptimeSeconds;
    std::optional<qint64> sampleTime, lastResyncTime; // UTC seconds

    // Totals since the program started, kept monotonic across resyncs by the caller (the sum of
    // the recorder's deltas), not the modem's own counters, which restart at every resync.
    std::array<std::array<PerPath, DirectionCount>, ErrorKindCount> errorTotals{};
    std::optional<quint64> resyncTotal;
    // Errored and severely errored seconds, summed like the errors.
    std::optional<quint64> erroredSecondsTotal, severelyErroredSecondsTotal;

    std::optional<quint64> &ErrorTotal(ErrorKind kind, Direction direction, Path path)
    {
        return errorTotals[kind][direction][path];
    }
    const std::optional<quint64> &ErrorTotal(ErrorKind kind, Direction direction, Path path) const
    {
        return errorTotals[kind][direction][path];
    }
};
