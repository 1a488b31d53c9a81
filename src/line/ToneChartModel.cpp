/*
 * Turns one per-tone reading into what a graph needs: a tone count, a direction for each tone,
 * values, axis limits and a line of text. Value and ReadOut both rest on DirectionOf, since it
 * decides which bits list a tone is read from. The arrays of a reading may differ in length, so
 * each look-up goes through a bounds-checked helper and a missing figure comes out as none.
 */
#include "ToneChartModel.h"

#include "i18n/Translator.h"

#include <QStringList>
#include <cmath>

namespace {

// A tone beyond the end of its array gives none, not zero. Plain numbers are widened to double,
// while optional entries pass through with their own none.
template <typename T> std::optional<double> at(const QVector<T> &values, int tone)
{
    if (tone < 0 || tone >= values.size())
        return std::nullopt;
    if constexpr (std::is_same_v<T, std::optional<double>>)
        return values[tone];
    else
        return double(values[tone]);
}

} // namespace

int ToneChartModel::ToneCount() const
{
    // The longest downstream array decides, as bits, SNR and QLN may end at different tones: 257
    // entries in one of them are enough for 512.
    const qsizetype downTones =
        std::max({m_reading.downBits.size(), m_reading.snrDb.size(), m_reading.qlnDbmHz.size()});
    return downTones > 256 ? 512 : 256;
}

ToneChartModel::Direction ToneChartModel::DirectionOf(int tone) const
{
    if (tone < 0 || tone >= ToneCount())
        return Direction::None;
    // Actual bits outrank the band limit. With 32 upstream entries, tone 31 without bits in either
    // direction is Up and tone 32 is Down.
    if (at(m_reading.upBits, tone).value_or(0) > 0)
        return Direction::Up;
    if (at(m_reading.downBits, tone).value_or(0) > 0)
        return Direction::Down;
    return tone < UpstreamEnd() ? Direction::Up : Direction::Down;
}

std::optional<double> ToneChartModel::Value(Quantity quantity, int tone) const
{
    switch (quantity) {
    case Quantity::Bits:
        return DirectionOf(tone) == Direction::Up ? at(m_reading.upBits, tone) : at(m_reading.downBits, tone);
    case Quantity::Snr:
        return at(m_reading.snrDb, tone);
    case Quantity::Qln:
        return at(m_reading.qlnDbmHz, tone);
    }
    return std::nullopt;
}

ToneChartModel::Range ToneChartModel::AxisRange(Quantity quantity) const
{
    if (quantity == Quantity::Bits)
        return {0, 15, 2};
    std::optional<double> low, high;
    for (int tone = 0; tone < ToneCount(); ++tone)
        if (const std::optional<double> value = Value(quantity, tone)) {
            low = std::min(low.value_or(*value), *value);
            high = std::max(high.value_or(*value), *value);
        }
    if (!low) // nothing read: the span lines usually have
        return quantity == Quantity::Snr ? Range{0, 60, 10} : Range{-150, -90, 10};
    // Rounded outwards to tens: values from 12.3 to 47.8 give an axis of 10 to 50.
    Range range{std::floor(*low / 10) * 10, std::ceil(*high / 10) * 10, 10};
    // Equal extremes on a whole ten, such as 40 and 40, would leave an axis of zero height; this
    // makes it 40 to 50.
    if (range.high - range.low < 10)
        range.high = range.low + 10;
    if (range.high - range.low > 60) // a label at most every 20 pixels
        range.step = 20;
    return range;
}

QString ToneChartModel::ReadOut(int tone) const
{
    const Direction direction = DirectionOf(tone);
    if (direction == Direction::None)
        return {};
    QStringList parts;
    if (const std::optional<double> bits = Value(Quantity::Bits, tone))
        parts << Msg(Msgs::ToneBits).arg(int(*bits));
    if (const std::optional<double> snr = Value(Quantity::Snr, tone))
        parts << Msg(Msgs::ToneSnr).arg(*snr, 0, 'f', 1);
    if (const std::optional<double> qln = Value(Quantity::Qln, tone))
        parts << Msg(Msgs::ToneQln).arg(*qln, 0, 'f', 1);
    return QString::number(tone) + QStringLiteral(", ") +
           Msg(direction == Direction::Up ? Msgs::ToneUpstream : Msgs::ToneDownstream) +
           (parts.isEmpty() ? QString() : QStringLiteral(": ") + parts.join(QStringLiteral(", ")));
}
