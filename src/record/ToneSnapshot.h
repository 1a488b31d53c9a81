#pragma once

#include "modem/ToneReading.h"

#include <QByteArray>
#include <QMetaType>
#include <optional>

// A per-tone reading of the line kept with its time and the line's rates and margins then.
struct ToneSnapshot {
    // Why it was taken; stored as the number.
    enum class Reason : quint8 {
        Start = 0,  // the first reading in showtime after the monitor started
        Resync = 1, // the first reading after showtime returned
        Hourly = 2, // an hour after the one before, the line up all along
        Asked = 3,  // the user asked for one
    };

    qint64 time = 0; // UTC seconds
    Reason reason = Reason::Asked;
    std::optional<int> dsRateKbps, usRateKbps;
    std::optional<int> dsMarginTenths, usMarginTenths;
    bool marked = false; // the user marked it as the best line
    ToneReading tones;
};

// What a list of snapshots shows without their tones.
struct SnapshotHead {
    qint64 time = 0;
    ToneSnapshot::Reason reason = ToneSnapshot::Reason::Asked;
    std::optional<int> dsRateKbps;
    bool marked = false;

    static SnapshotHead Of(const ToneSnapshot &snapshot)
    {
        return {snapshot.time, snapshot.reason, snapshot.dsRateKbps, snapshot.marked};
    }
};

// The tones in a compact form, compressed (qCompress): a byte a tone of bits, of SNR and of QLN
// (the G.997.1 steps of half a dB, 255 where the driver gave none), the DSP's SNR words as two.
QByteArray EncodeTones(const ToneReading &tones);
// The tones of such a blob; nothing when it is not one (of any size or content).
std::optional<ToneReading> DecodeTones(const QByteArray &blob);
// The reason of a stored number; nothing for a number this program does not know.
std::optional<ToneSnapshot::Reason> SnapshotReasonOf(qint64 number);

Q_DECLARE_METATYPE(ToneSnapshot)
