/*
 * Compares per-tone bit loadings of the line, snapshot against snapshot. BestSnapshot picks the
 * reference by index, TonesLost measures what a later reading has lost against it and joins
 * neighbouring lost tones into spans, and kindOf names each span by its place in the band.
 * BitswapCounts walks a series in time order and counts, through BitsMoved, how often a tone
 * changed. Lists of different lengths may be mixed, as bitsAt reads 0 past the end.
 */
#include "ToneChanges.h"

#include <algorithm>

namespace {

int bitsAt(const QVector<quint8> &bits, qsizetype tone)
{
    return tone < bits.size() ? bits[tone] : 0;
}

LostSpan::Kind kindOf(const LostSpan &span, int tones, int bandFirst, int bandLast)
{
    // The top is tested first: with a band of 33 to 200, a span of 150 to 198 is HighTones, while
    // one of 33 to 200 starts at the band's first tone and falls through to Wide.
    if (span.last >= bandLast - ToneLoss::EdgeTones && span.first > bandFirst)
        return LostSpan::Kind::HighTones;
    const bool inside = span.first > bandFirst + ToneLoss::EdgeTones && span.last < bandLast - ToneLoss::EdgeTones;
    if (inside && tones >= ToneLoss::MinNotchTones && span.last - span.first + 1 <= ToneLoss::MaxNotchTones)
        return LostSpan::Kind::Notch;
    return LostSpan::Kind::Wide;
}

} // namespace

std::optional<qsizetype> BestSnapshot(const QVector<SnapshotHead> &heads)
{
    std::optional<qsizetype> best;
    for (qsizetype at = 0; at < heads.size(); ++at) {
        const SnapshotHead &head = heads[at];
        // The first marked head ends the search, even one without a rate.
        if (head.marked)
            return at;
        if (!head.dsRateKbps)
            continue;
        const SnapshotHead *chosen = best ? &heads[*best] : nullptr;
        if (!chosen || *head.dsRateKbps > *chosen->dsRateKbps ||
            (*head.dsRateKbps == *chosen->dsRateKbps && head.time >= chosen->time))
            best = at;
    }
    return best;
}

ToneLoss TonesLost(const QVector<quint8> &best, const QVector<quint8> &now)
{
    ToneLoss loss;
    loss.lostBits.resize(best.size());
    int bandFirst = -1, bandLast = -1;
    for (qsizetype tone = 0; tone < best.size(); ++tone) {
        loss.lostBits[tone] = std::max(0, best[tone] - bitsAt(now, tone));
        loss.totalBits += loss.lostBits[tone];
        if (best[tone] > 0) {
            bandFirst = bandFirst < 0 ? int(tone) : bandFirst;
            bandLast = int(tone);
        }
    }
    const auto lost = [&](qsizetype tone) {
        // One lost bit counts only where it was the tone's last: 1 to 0 is lost, 5 to 4 is not.
        return loss.lostBits[tone] >= ToneLoss::MinLostBits || (loss.lostBits[tone] > 0 && bitsAt(now, tone) == 0);
    };
    for (qsizetype tone = 0; tone < best.size();) {
        if (!lost(tone)) {
            ++tone;
            continue;
        }
        LostSpan span{.first = int(tone), .last = int(tone)};
        int tones = 0;
        // With tone 10 lost and 11 kept, a lost 12 still joins (12 - 10 = 2); with 12 kept too, 13
        // is out of reach.
        for (qsizetype next = tone; next < best.size() && next - span.last <= ToneLoss::MaxGapTones + 1; ++next)
            if (lost(next)) {
                span.last = int(next);
                ++tones;
            }
        for (int each = span.first; each <= span.last; ++each)
            span.bits += loss.lostBits[each];
        span.kind = kindOf(span, tones, bandFirst, bandLast);
        loss.spans.append(span);
        tone = span.last + 1;
    }
    return loss;
}

QVector<int> BitsMoved(const QVector<quint8> &before, const QVector<quint8> &after)
{
    QVector<int> moved(std::max(before.size(), after.size()));
    for (qsizetype tone = 0; tone < moved.size(); ++tone)
        moved[tone] = bitsAt(after, tone) - bitsAt(before, tone);
    return moved;
}

QVector<int> BitswapCounts(const QVector<ToneSnapshot> &inTimeOrder)
{
    QVector<int> counts;
    for (qsizetype at = 1; at < inTimeOrder.size(); ++at) {
        const ToneSnapshot::Reason reason = inTimeOrder[at].reason;
        if (reason == ToneSnapshot::Reason::Resync || reason == ToneSnapshot::Reason::Start)
            continue;
        const QVector<int> moved = BitsMoved(inTimeOrder[at - 1].tones.downBits, inTimeOrder[at].tones.downBits);
        if (counts.size() < moved.size())
            counts.resize(moved.size());
        // A change of any size counts once: 5, 7, 7, 6 gives 2.
        for (qsizetype tone = 0; tone < moved.size(); ++tone)
            counts[tone] += moved[tone] != 0 ? 1 : 0;
    }
    return counts;
}
