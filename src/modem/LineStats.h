#pragma once

#include "DriverState.h"

#include <QString>
#include <array>
#include <optional>

// Cuts the token that follows label, searching text from position on. value is "?" when the
// label is missing there; the returned position is then unchanged, otherwise it stands on the
// next token.
qsizetype FindValue(const QString &text, qsizetype position, const QString &label, QString &value);

// Quality of a margin or an attenuation figure (in tenths of a dB); None for a figure not read.
enum class LineBand { None, Red, Purple, Green };

LineBand MarginBand(int tenths);
LineBand AttenuationBand(int tenths);

// "11", "11.0", "-3.5", "+2" -> decibels in tenths; nothing for any other token.
std::optional<int> TenthsOf(const QString &token);
// A margin as the driver means it. Whole-dB firmware prints an unsigned cast, so a negative
// margin shows as 2^31 + n/2 (DS, from half-dB units) or 2^32 + n (US); others print tenths.
std::optional<int> MarginTenthsOf(const QString &token, bool downstream);
// A transmit power in whole dBm; before driver 07.05 a negative one prints as 2^24 + n.
std::optional<int> TransmitPowerOf(const QString &token);
// A count as the driver prints it, a 32-bit unsigned number; nothing for anything else.
std::optional<qint64> CountOf(const QString &token);

struct SLineFigure {
    QString token = QStringLiteral("?");
    std::optional<int> tenths; // as the driver means it
    bool precise = false;      // printed in tenths
    LineBand band = LineBand::None;

    QString Text() const; // the figure with " db", or the token as printed when it is no figure
};

// What the driver tells of the trained line, decoded; empty where the firmware prints nothing.
struct LineTraining {
    QString mode;   // "G.dmt", "ADSL2+", "ADSL2+ Annex M", ...
    QString annex;  // "A", "B", "M", ...
    QString path;   // "fast" or "interleaved"
    QString farEnd; // the DSLAM chip's vendor, e.g. "ALCB"
    std::optional<int> dsAttainableKbps, usAttainableKbps;
    std::optional<int> dsTransmitPower, usTransmitPower; // dBm
};

// The figures of the modem's line statistics. A default object is the page's reset state.
struct SLineStats {
    enum Token {
        UsRate,
        DsRate,
        DsAttenuation,
        DsMargin,
        UsAttenuation,
        UsMargin,
        UsSuperframes,
        DsSuperframes,
        UsTransmitPower,
        DsTransmitPower,
        LosErrors,
        SefErrors,
        ErroredSeconds,
        SeverelyErroredSeconds,
        TrainedPath,
        TrainedMode,
        SelectedMode,
        FarEndVendorCode, // 07.x: hex ASCII
        FarEndVendorId,   // 04.02: decimal
        ShowtimeCount,
        DsAttainableKbps,
        UsAttainableBps,
        Annex,
        UsInterleaveSection,
        UsCrcInterleaved,
        UsFecInterleaved,
        UsNcdInterleaved,
        UsLcdInterleaved,
        UsHecInterleaved,
        DsInterleaveSection,
        DsCrcInterleaved,
        DsFecInterleaved,
        DsNcdInterleaved,
        DsLcdInterleaved,
        DsHecInterleaved,
        UsFastSection,
        UsCrcFast,
        UsFecFast,
        UsNcdFast,
        UsLcdFast,
        UsHecFast,
        DsFastSection,
        DsCrcFast,
        DsFecFast,
        DsNcdFast,
        DsLcdFast,
        DsHecFast,
        TxBytes,
        RxBytes,
        TokenCount
    };
    std::array<QString, TokenCount> Tokens = filled();
    SLineFigure MarginDown, AttenuationDown, MarginUp, AttenuationUp;
    LineTraining Training;
    DriverState Driver; // the training state and releases printed after the statistics

    // Not in showtime: the rates read 0 or the driver is training (the margins printed are then
    // the last showtime's).
    bool LineDown() const;
    QString SpeedText() const;    // downstream "/" upstream rate
    QString TxRxText() const;     // transmitted "/" received bytes
    QString ErrorsUpText() const; // FEC, CRC, HEC; fast before interleaved
    QString ErrorsDownText() const;

private:
    static std::array<QString, TokenCount> filled();
};

// The labels searched for, in their order, one per token.
const std::array<QString, SLineStats::TokenCount> &LineStatsLabels();

// The statistics answer with escape characters removed -> the figures; the driver's state
// where the answer goes on with it (Ar7Shell::LineStats asks for both).
SLineStats ParseLineStats(const QString &answer);
