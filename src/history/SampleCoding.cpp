/*
 * Packs the optional figures of a sample into a presence mask followed by the values that are
 * there, and unpacks them again. Both directions walk the figures through eachFigure, so its order
 * is the storage format and ties a figure to its mask bit. Values pass through zigzag before the
 * varint, which keeps small negative numbers short.
 */
#include "SampleCoding.h"

#include <limits>
#include <type_traits>

namespace {

constexpr int FigureCount = 8 + LineSample::CounterCount + 5;
// Each figure needs its own bit in the quint64 mask.
static_assert(FigureCount <= 64);

void putVarint(QByteArray &out, quint64 value)
{
    // Low seven bits go first, with the high bit set while more follow: 300 becomes AC 02. Zero
    // still takes one byte.
    while (value >= 0x80) {
        out.append(char((value & 0x7f) | 0x80));
        value >>= 7;
    }
    out.append(char(value));
}

bool getVarint(const char *&at, const char *end, quint64 &value)
{
    value = 0;
    // Gives up at the end of the data or after ten bytes, the most 64 bits can need; at has moved
    // past what was read even then.
    for (int shift = 0; at < end && shift < 64; shift += 7) {
        const auto byte = quint8(*at++);
        value |= quint64(byte & 0x7f) << shift;
        if (!(byte & 0x80))
            return true;
    }
    return false;
}

quint64 zigzag(qint64 value)
{
    // Interleaves the signs: 0, -1, 1, -2 become 0, 1, 2, 3. The shift is done unsigned so that
    // large values do not overflow.
    return (quint64(value) << 1) ^ quint64(value >> 63);
}

qint64 unzigzag(quint64 value)
{
    return qint64(value >> 1) ^ -qint64(value & 1);
}

// A stored figure is taken only where the program could have made it: a rate, margin or
// attenuation that is an int, a count from 0 to LineSample::MaxCount.
template <typename Value> bool fits(qint64 value)
{
    if constexpr (std::is_same_v<Value, int>)
        return value >= std::numeric_limits<int>::min() && value <= std::numeric_limits<int>::max();
    else
        return value >= 0 && value <= LineSample::MaxCount;
}

// Calls visit(figure index, the figure) for each figure of a sample, in the stored order.
template <typename Sample, typename Visit> void eachFigure(Sample &sample, Visit visit)
{
    // Moving or inserting a figure here would shift the bits of those after it and misread stored
    // blobs.
    int index = 0;
    visit(index++, sample.dsRateKbps);
    visit(index++, sample.usRateKbps);
    visit(index++, sample.dsMarginTenths);
    visit(index++, sample.usMarginTenths);
    visit(index++, sample.dsAttenuationTenths);
    visit(index++, sample.usAttenuationTenths);
    visit(index++, sample.dsSuperframes);
    visit(index++, sample.usSuperframes);
    for (auto &counter : sample.counters)
        visit(index++, counter);
    visit(index++, sample.showtime);
    visit(index++, sample.dsAttainableKbps);
    visit(index++, sample.usAttainableKbps);
    visit(index++, sample.dsTransmitPowerDbm);
    visit(index++, sample.usTransmitPowerDbm);
}

} // namespace

QByteArray EncodeSampleFigures(const LineSample &sample)
{
    // The mask precedes the values, hence two passes. A sample with only dsRateKbps = 5 becomes 01
    // 0A.
    quint64 present = 0;
    eachFigure(sample, [&present](int index, const auto &figure) {
        if (figure)
            present |= quint64(1) << index;
    });
    QByteArray bytes;
    bytes.reserve(16 + 3 * FigureCount);
    putVarint(bytes, present);
    eachFigure(sample, [&bytes](int, const auto &figure) {
        if (figure)
            putVarint(bytes, zigzag(*figure));
    });
    return bytes;
}

void DecodeSampleFigures(const char *bytes, qsizetype size, LineSample &sample)
{
    const char *at = bytes;
    const char *const end = bytes + size;
    quint64 present = 0;
    if (!getVarint(at, end, present))
        present = 0;
    eachFigure(sample, [&](int index, auto &figure) {
        using Value = typename std::remove_reference_t<decltype(figure)>::value_type;
        quint64 value = 0;
        figure.reset();
        // The order of the tests matters: bytes are consumed only for a set bit, and a figure out
        // of range is consumed before it is dropped, so the next one is read from its own place.
        if (present & (quint64(1) << index) && getVarint(at, end, value) && fits<Value>(unzigzag(value)))
            figure = Value(unzigzag(value));
    });
}
