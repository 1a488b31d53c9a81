#pragma once

#include "ToneSnapshot.h"

#include <QVector>
#include <optional>

// The best line seen: the snapshot the user marked, else the one with the highest DS rate (the
// newest of equals); nothing when none has a rate.
std::optional<qsizetype> BestSnapshot(const QVector<SnapshotHead> &heads);

// Tones that carry fewer bits than they did on the best line.
struct LostSpan {
    enum class Kind {
        Notch,     // contiguous tones inside the band: radio interference, as a rule
        HighTones, // the top of the band: the line got longer or noisier, or a filter
        Wide,      // a wide stretch of the band, or a few scattered tones
    };
    int first = 0, last = 0; // tones, both included
    int bits = 0;            // bits gone over the span
    Kind kind = Kind::Wide;

    bool operator==(const LostSpan &) const = default;
};

struct ToneLoss {
    static constexpr int MinLostBits = 2;    // fewer is what bitswaps move about
    static constexpr int MaxGapTones = 1;    // a tone that kept its bits does not break a span
    static constexpr int MinNotchTones = 3;  // fewer lost tones are scattered
    static constexpr int MaxNotchTones = 48; // a radio station's width and more
    static constexpr int EdgeTones = 2;      // a span this close to the band's top reaches it

    QVector<int> lostBits; // per tone of the best line: bits gone (0 where none)
    QVector<LostSpan> spans;
    int totalBits = 0; // bits gone over all tones, spans or not
};

// The tones of now against those of the best line (downstream bits, tone 0 first); a tone now
// lacks counts as 0 bits.
ToneLoss TonesLost(const QVector<quint8> &best, const QVector<quint8> &now);

// Per tone, the bits after minus those before (the longer list's length, a missing tone 0 bits).
QVector<int> BitsMoved(const QVector<quint8> &before, const QVector<quint8> &after);
// Per tone, how often its bits changed from one snapshot to the next (in time order); a snapshot
// taken at a resync or at the monitor's start may follow a new training: the change to it is no
// bitswap.
QVector<int> BitswapCounts(const QVector<ToneSnapshot> &inTimeOrder);
