/*
 * Compares each reading with the one before and emits the resulting interval. The reading before
 * and the time of the last one taken are kept apart, so a reading from an earlier run serves for
 * finding a resync while the first interval still counts as a gap.
 */
#include "LineSampler.h"

#include "LineIntervals.h"

#include <algorithm>

void LineSampler::SetSampleSeconds(int seconds)
{
    m_sampleSeconds = std::clamp(seconds, MinSampleSeconds, MaxSampleSeconds);
}

void LineSampler::MarkGap()
{
    m_gap = true;
}

void LineSampler::ContinueFrom(const LineSample &last)
{
    // A reading already taken in this run is newer and stays.
    if (!m_previous)
        m_previous = last;
}

void LineSampler::Take(const LineSample &sample)
{
    // The clock was set back: the reading follows a gap; the recorder keeps the file in order.
    if (m_lastTime && sample.time <= *m_lastTime)
        m_gap = true;
    // Doubled to stay in integers: at 60 s, 150 s is no gap, 151 s is.
    const bool gap = m_gap || !m_lastTime || 2 * (sample.time - *m_lastTime) > 5 * qint64(m_sampleSeconds);
    // Only a strictly earlier reading is compared, so a clock set back yields no resync.
    const LineSample *before = m_previous && m_previous->time < sample.time ? &*m_previous : nullptr;
    const LineInterval interval{MakeSampleRow(before, sample, gap),
                                before ? FindResync(*before, sample) : std::optional<ResyncEvent>()};
    // Stored before the signals, so that a slot calling Last() gets this reading.
    m_previous = sample;
    m_lastTime = sample.time;
    m_gap = false;
    emit Sampled(interval);
    if (interval.resync)
        emit ResyncFound(*interval.resync);
}
