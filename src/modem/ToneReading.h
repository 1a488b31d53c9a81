#pragma once

#include <QString>
#include <QVector>
#include <optional>

// What the driver reads of each downstream tone, tone 0 first: as many tones as the answer
// prints (256 or 512), fewer when it is cut.
struct ToneReading {
    static constexpr int MaxTones = 512;

    QVector<std::optional<double>> snrDb;    // none where the driver has no figure (255)
    QVector<std::optional<double>> qlnDbmHz; // quiet line noise
    QVector<quint16> rxSnrWords;             // the DSP's own SNR words, scale unknown: only without snrDb
};

// avsar_SNRpsds: G.997.1 bytes, dB = v/2 - 32.
QVector<std::optional<double>> ParseSnrPsds(const QString &answer);
// avsar_QLNpsds: the same layout, dBm/Hz = -23 - v/2.
QVector<std::optional<double>> ParseQlnPsds(const QString &answer);
// avsar_rxsnr0: 16-bit words in hex, as printed.
QVector<quint16> ParseRxSnr(const QString &answer);

// The three answers; rxSnr is read only when snrPsds gives no tone.
ToneReading ParseTones(const QString &snrPsds, const QString &qlnPsds, const QString &rxSnr);
