#pragma once

#include "modem/ToneReading.h"

#include <QString>
#include <optional>

// What the bits-per-tone view shows of a reading, without a window: the tones of the line's axis
// (256 on ADSL1 and ADSL2, 512 on ADSL2+), which carry upstream and which downstream, each
// quantity's value range and the read-out of a tone.
class ToneChartModel final {
public:
    enum class Quantity { Bits, Snr, Qln };
    enum class Direction { None, Up, Down };
    struct Range {
        double low = 0, high = 0, step = 1; // the axis from low to high, a label every step
    };

    ToneChartModel() = default;
    explicit ToneChartModel(const ToneReading &reading) : m_reading(reading) {}

    // 512 where the downstream reaches beyond tone 255, else 256.
    int ToneCount() const;
    // The upstream band ends here: 32 tones on Annex A, 64 on Annex B, 36..64 on Annex M.
    int UpstreamEnd() const { return int(m_reading.upBits.size()); }
    // The direction whose bits the tone carries; in the upstream band without bits, Up.
    Direction DirectionOf(int tone) const;
    std::optional<double> Value(Quantity quantity, int tone) const;
    // Bits 0..15; SNR and QLN from the readings' extremes, in whole tens (a default span without).
    Range AxisRange(Quantity quantity) const;
    // "47, downstream: 12 bits, SNR 40.0 dB, QLN -39.5 dBm/Hz", what the reading has of that tone.
    QString ReadOut(int tone) const;

private:
    ToneReading m_reading;
};
