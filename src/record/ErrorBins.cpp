/*
 * Sorts samples and resyncs into time bins of one length, and gathers quarter-hour bins into
 * longer bars. A sample can do two jobs: together with the time of the one before it closes an
 * interval, whose seconds and counts are added to bins, and its own figures go into the minima,
 * maxima and running sums. m_bins and m_sums run in parallel, one entry per bin, and must change
 * length and shift together. Averages are worked out only in the copy that Bins returns.
 */
#include "ErrorBins.h"

#include <algorithm>

namespace {

qint64 floorTo(qint64 time, qint64 step)
{
    const qint64 rest = time % step;
    // The remainder of a negative time is negative in C++, so a further step is taken off: with a
    // step of 900, -100 goes to -900 and not to 0, while 1000 goes to 900.
    return rest < 0 ? time - rest - step : time - rest;
}

// The spans of a bin, in the order of ErrorBinner's sums.
std::array<ErrorBin::Span *, ErrorBinner::SpanCount> spansOf(ErrorBin &bin)
{
    return {&bin.dsMargin,     &bin.usMargin,      &bin.dsRate,       &bin.usRate,
            &bin.dsAttainable, &bin.dsAttenuation, &bin.usAttenuation};
}

} // namespace

ErrorBinner::ErrorBinner(qint64 from, qint64 to, qint64 binSeconds)
    : m_from(floorTo(from, binSeconds)), m_to(floorTo(to, binSeconds)), m_seconds(binSeconds)
{
    // With bins of 900 seconds, 1000 to 2800 becomes 900 to 2700 and gives two bins. A range that
    // ends before it starts gives none.
    const qsizetype count = std::max<qint64>(0, (m_to - m_from) / m_seconds);
    m_bins.resize(count);
    m_sums.resize(count);
    for (qsizetype i = 0; i < count; ++i) {
        m_bins[i].start = m_from + i * m_seconds;
        m_bins[i].seconds = m_seconds;
    }
}

ErrorBin *ErrorBinner::binAt(qint64 time)
{
    if (time < m_from || time >= m_to)
        return nullptr;
    return &m_bins[(time - m_from) / m_seconds];
}

// The seconds begin..end (end excluded) to each bin they touch.
void ErrorBinner::addInterval(qint64 begin, qint64 end, bool down)
{
    // Walks from bin edge to bin edge, clipped to the range: with bins of 900 seconds from 0, the
    // interval 800 to 1900 adds 100, 900 and 100 seconds to three bins.
    for (qint64 t = std::max(begin, m_from); t < std::min(end, m_to);) {
        ErrorBin *bin = binAt(t);
        const qint64 until = std::min(end, bin->End());
        bin->coveredSeconds += until - t;
        if (down)
            bin->downSeconds += until - t;
        t = until;
    }
}

void ErrorBinner::Sample(const SampleRow &row)
{
    const LineSample &s = row.sample;
    // After a gap the previous time is dropped, so the time in between stays uncovered and the
    // bins it touches cannot become valid through it.
    const std::optional<qint64> previous = row.afterGap ? std::nullopt : m_lastTime;
    m_lastTime = s.time;
    if (previous && *previous < s.time) {
        addInterval(*previous, s.time, s.showtime == false);
        // The interval excludes its end, so its last second is s.time - 1: one that ends exactly
        // at 900 is counted in the bin 0 to 900, not in the one that begins there.
        if (ErrorBin *bin = binAt(s.time - 1)) {
            ++bin->intervals;
            for (int c = 0; c < LineSample::CounterCount; ++c)
                if (row.deltas[c])
                    bin->counts[c] = bin->counts[c].value_or(0) + *row.deltas[c];
            using E = SampleRow::Error;
            if (row.ErrorDelta(true, E::Crc).value_or(0) > 0 || row.ErrorDelta(false, E::Crc).value_or(0) > 0)
                ++bin->erroredIntervals;
        }
    }
    // The sample's own figures belong to the moment it was taken, so a sample at 900 counts here
    // for the bin that begins at 900, though its interval was counted in the bin before.
    ErrorBin *bin = binAt(s.time);
    if (!bin || s.showtime == false)
        return;
    // binAt points into m_bins, so the distance from its first element is the bin's index, which
    // is also the index into m_sums.
    std::array<Sums, SpanCount> &sums = m_sums[bin - m_bins.data()];
    // The order must match spansOf, since values, spans and sums are paired by index alone; a swap
    // would compile and mix up the figures.
    const std::array<std::optional<int>, SpanCount> values{
        s.dsMarginTenths,   s.usMarginTenths,      s.dsRateKbps,         s.usRateKbps,
        s.dsAttainableKbps, s.dsAttenuationTenths, s.usAttenuationTenths};
    const std::array<ErrorBin::Span *, SpanCount> spans = spansOf(*bin);
    for (size_t i = 0; i < spans.size(); ++i) {
        if (!values[i])
            continue;
        // The first value stands in for the missing minimum and maximum, so it sets both.
        spans[i]->min = std::min(spans[i]->min.value_or(*values[i]), *values[i]);
        spans[i]->max = std::max(spans[i]->max.value_or(*values[i]), *values[i]);
        ++sums[i].count;
        sums[i].total += *values[i];
    }
}

void ErrorBinner::Resync(const ResyncEvent &event)
{
    if (ErrorBin *bin = binAt(event.time))
        ++bin->resyncs;
}

void ErrorBinner::SlideTo(qint64 time)
{
    if (m_bins.isEmpty())
        return;
    // With bins of 900 seconds and an end at 2700, time 3000 gives one step; a time within the
    // range or before it gives zero or less, and nothing moves. The cap keeps a long jump from
    // looping more often than there are bins.
    const qint64 steps = std::min<qint64>((floorTo(time, m_seconds) + m_seconds - m_to) / m_seconds, m_bins.size());
    for (qint64 i = 0; i < steps; ++i) {
        ErrorBin bin;
        bin.start = m_to;
        bin.seconds = m_seconds;
        m_bins.removeFirst();
        m_bins.append(bin);
        m_sums.removeFirst();
        m_sums.append(std::array<Sums, SpanCount>{});
        m_from += m_seconds;
        m_to += m_seconds;
    }
    // Four bins ending at 3600 and a time of 9000: the four steps reach only 7200, so a new range
    // 6300 to 9900 is made. The assignment also clears m_lastTime, so the next sample closes no
    // interval.
    if (floorTo(time, m_seconds) >= m_to) { // a jump beyond the range: begin it anew
        const qint64 count = m_bins.size();
        *this = ErrorBinner(floorTo(time, m_seconds) - (count - 1) * m_seconds, floorTo(time, m_seconds) + m_seconds,
                            m_seconds);
    }
}

QVector<ErrorBin> ErrorBinner::Bins() const
{
    // Works on a copy, so the running sums stay as they are and more samples can follow. A bin
    // without a value for a span keeps an empty average, which also avoids a division by zero.
    QVector<ErrorBin> bins = m_bins;
    for (qsizetype b = 0; b < bins.size(); ++b) {
        const std::array<ErrorBin::Span *, SpanCount> spans = spansOf(bins[b]);
        for (size_t i = 0; i < spans.size(); ++i)
            if (m_sums[b][i].count > 0)
                spans[i]->average = m_sums[b][i].total / double(m_sums[b][i].count);
    }
    return bins;
}

QVector<ErrorBin> BinsOf(const HistoryRange &range, qint64 from, qint64 to, qint64 binSeconds)
{
    ErrorBinner binner(from, to, binSeconds);
    VisitRange(range, binner);
    return binner.Bins();
}

namespace {

std::optional<qint64> added(std::optional<qint64> sum, std::optional<qint64> more)
{
    // A sum stays empty until the first figure arrives, so a bar without any figure does not show
    // 0.
    if (!more)
        return sum;
    return sum.value_or(0) + *more;
}

} // namespace

QVector<ErrorBar> BarsOf(const QVector<ErrorBin> &quarterBins, qint64 barSeconds)
{
    const qint64 quartersPerBar = std::max<qint64>(barSeconds / ErrorBin::QuarterSeconds, 1);
    QVector<ErrorBar> bars;
    qint64 quarters = 0; // of the last bar
    // Runs when the next bar begins and once more after the loop, for the last one. A day bar
    // needs 96 quarters; a range that begins at 06:00 UTC gives its first day only 72, so that bar
    // is invalid.
    const auto close = [&] {
        if (!bars.isEmpty() && quarters != quartersPerBar)
            bars.last().valid = false; // the range cuts it
    };
    for (const ErrorBin &bin : quarterBins) {
        // Only the last bar is compared, so the bins must come in time order; otherwise one bar
        // would be split into several.
        if (const qint64 start = floorTo(bin.start, barSeconds); bars.isEmpty() || bars.last().start != start) {
            close();
            ErrorBar bar;
            bar.start = start;
            bar.seconds = barSeconds;
            bar.valid = true;
            bars.append(bar);
            quarters = 0;
        }
        ErrorBar &bar = bars.last();
        ++quarters;
        bar.valid = bar.valid && bin.Valid();
        bar.coveredSeconds += bin.coveredSeconds;
        bar.erroredSeconds = added(bar.erroredSeconds, bin.counts[LineSample::ErroredSeconds]);
        bar.erroredIntervals += bin.erroredIntervals;
        bar.intervals += bin.intervals;
        bar.crc = added(bar.crc, bin.PathSum(LineSample::DsCrcInterleaved, LineSample::DsCrcFast));
        bar.crc = added(bar.crc, bin.PathSum(LineSample::UsCrcInterleaved, LineSample::UsCrcFast));
        bar.resyncs += bin.resyncs;
    }
    close();
    return bars;
}
