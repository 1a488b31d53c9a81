#pragma once

#include <QString>
#include <array>
#include <optional>

// Cuts the token that follows label, searching text from position on. value is "?" when the
// label is missing there; the returned position is then unchanged, otherwise it stands on the
// next token.
qsizetype FindValue(const QString &text, qsizetype position, const QString &label, QString &value);

// Quality of a margin or an attenuation figure; None for a figure that is not an integer.
enum class LineBand { None, Red, Purple, Green };

LineBand MarginBand(int decibels);
LineBand AttenuationBand(int decibels);

struct SLineFigure {
    QString token = QStringLiteral("?");
    std::optional<int> decibels; // the token read as a signed decimal integer
    LineBand band = LineBand::None;

    QString Text() const; // the token, with " db" when it is an integer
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
        LosErrors,
        SefErrors,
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

    QString SpeedText() const;    // downstream "/" upstream rate
    QString TxRxText() const;     // transmitted "/" received bytes
    QString ErrorsUpText() const; // FEC, CRC, HEC; fast before interleaved
    QString ErrorsDownText() const;

private:
    static std::array<QString, TokenCount> filled();
};

// The labels searched for, in their order, one per token.
const std::array<QString, SLineStats::TokenCount> &LineStatsLabels();

// The statistics answer with escape characters removed -> the figures.
SLineStats ParseLineStats(const QString &answer);
