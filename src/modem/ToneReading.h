#pragma once

#include <QString>
#include <QVector>
#include <optional>

// What the driver reads of each tone, tone 0 first: as many tones as the answer prints (the
// upstream bits 32 or 64, the rest 256 or 512), fewer when it is cut.
struct ToneReading {
    static constexpr int MaxTones = 512;
    static constexpr uint MaxBits = 15;

    QVector<quint8> upBits, downBits; // the bits loaded on each tone, per direction

    QVector<std::optional<double>> snrDb;    // none where the driver has no figure (255)
    QVector<std::optional<double>> qlnDbmHz; // quiet line noise
    QVector<quint16> rxSnrWords;             // the DSP's own SNR words, scale unknown: only without snrDb

    // No tone read: neither bits nor figures.
    bool Empty() const { return upBits.isEmpty() && downBits.isEmpty() && snrDb.isEmpty() && qlnDbmHz.isEmpty(); }
};

// avsar_SNRpsds: G.997.1 bytes, dB = v/2 - 32.
QVector<std::optional<double>> ParseSnrPsds(const QString &answer);
// avsar_QLNpsds: the same layout, dBm/Hz = -23 - v/2.
QVector<std::optional<double>> ParseQlnPsds(const QString &answer);
// avsar_rxsnr0: 16-bit words in hex, as printed.
QVector<quint16> ParseRxSnr(const QString &answer);

// The three answers; rxSnr is read only when snrPsds gives no tone. Each may be one answer
// holding them all (Ar7Shell::Tones): every file is found by its header.
ToneReading ParseTones(const QString &snrPsds, const QString &qlnPsds, const QString &rxSnr);
// avsar_bit_allocation_table: the upstream, then the downstream bits, two hex digits a tone.
void ParseBitAllocation(const QString &answer, ToneReading &reading);
