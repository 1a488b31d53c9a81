/*
 * Sums SNR readings into a grid of time rows and tone columns, then gives back the mean of a cell
 * and a colour for it. Add finds the row through RowOf and keeps a total and a count, from which
 * Cell works out the mean when asked. Memory is therefore fixed by the rows, however many readings
 * come in.
 */
#include "ToneHeatMap.h"

#include <algorithm>
#include <array>
#include <cmath>

ToneHeatMap::ToneHeatMap(qint64 from, qint64 to, int rows)
    : m_from(from), m_to(to), m_rows(from <= to ? std::clamp(rows, 1, MaxRows) : 0)
{
    // Each row has the full MaxTones columns whatever the readings hold, so Add and Cell share the
    // index row * MaxTones + tone.
    m_cells.resize(qsizetype(m_rows) * MaxTones);
}

std::optional<int> ToneHeatMap::RowOf(qint64 time) const
{
    if (m_rows == 0 || time < m_from || time > m_to)
        return std::nullopt;
    // In floating point: a span of centuries times the rows must not overflow.
    const double share = (double(time) - double(m_from)) / (double(m_to) - double(m_from) + 1);
    // The end time is inclusive, hence the + 1 in the span: with 0 to 9 in 5 rows, time 9 gives
    // 4.5 and so row 4. The minimum catches a share that rounds up to 1.
    return std::min(m_rows - 1, int(share * m_rows));
}

void ToneHeatMap::Add(qint64 time, const QVector<std::optional<double>> &snrDb)
{
    const std::optional<int> row = RowOf(time);
    if (!row)
        return;
    ++m_readings;
    const int tones = int(std::min<qsizetype>(snrDb.size(), MaxTones));
    m_tones = std::max(m_tones, tones);
    for (int tone = 0; tone < tones; ++tone)
        if (const std::optional<double> value = snrDb[tone]; value && std::isfinite(*value)) {
            Sum &cell = m_cells[qsizetype(*row) * MaxTones + tone];
            cell.total += *value;
            ++cell.count;
        }
}

std::optional<double> ToneHeatMap::Cell(int row, int tone) const
{
    if (row < 0 || row >= m_rows || tone < 0 || tone >= MaxTones)
        return std::nullopt;
    const Sum &cell = m_cells[qsizetype(row) * MaxTones + tone];
    return cell.count ? std::optional<double>(cell.total / cell.count) : std::nullopt;
}

quint32 ToneHeatMap::ColourOf(std::optional<double> snrDb)
{
    if (!snrDb || !std::isfinite(*snrDb))
        return 0x000000;
    // Stops of the scale, evenly spaced from LowDb to HighDb.
    static constexpr std::array<quint32, 6> stops{0x000080, 0x0000ff, 0x00c0ff, 0x00c000, 0xffff00, 0xff0000};
    const double share = std::clamp((*snrDb - LowDb) / (HighDb - LowDb), 0.0, 1.0) * (stops.size() - 1);
    // Stopping at the last pair keeps lower + 1 inside the array: 60 dB gives share 5, lower 4 and
    // weight 1. For 30 dB the share is 2.5, so stops 2 and 3 mix equally into 0x00c080.
    const std::size_t lower = std::min(std::size_t(share), stops.size() - 2);
    const double weight = share - double(lower);
    quint32 colour = 0;
    for (const int shift : {16, 8, 0}) {
        const double a = (stops[lower] >> shift) & 0xff, b = (stops[lower + 1] >> shift) & 0xff;
        colour |= quint32(std::lround(a + (b - a) * weight)) << shift;
    }
    return colour;
}
