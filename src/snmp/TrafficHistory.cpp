/*
 * Keeps a sliding window of samples per direction and derives scales, peaks and averages from it.
 * AddSample moves the windows one place and sets the scales from what remains, while GetStats goes
 * through the whole window at each call. A direction not in use holds only zeros, and its scales
 * stand still.
 */
#include "TrafficHistory.h"

#include <algorithm>

namespace {
// The first scale step strictly above m; the old top when none is.
double scaleTop(double m, double old)
{
    for (double step : TProfileData::ScaleSteps)
        if (step > m)
            return step;
    // Reached from a peak of 1000000 on.
    return old;
}
} // namespace

// The size is at least 1, as add needs a last element and stats divides by the size.
TProfileData::TProfileData(int size, bool inUsed, bool outUsed)
    : m_historySize(std::max(size, 1)), m_inUsed(inUsed), m_outUsed(outUsed), m_inData(size_t(m_historySize), 0.0),
      m_outData(size_t(m_historySize), 0.0), m_times(size_t(m_historySize), 0)
{
}

void TProfileData::SetUsed(bool inUsed, bool outUsed)
{
    if (inUsed != m_inUsed) {
        m_inUsed = inUsed;
        std::fill(m_inData.begin(), m_inData.end(), 0.0);
    }
    if (outUsed != m_outUsed) {
        m_outUsed = outUsed;
        std::fill(m_outData.begin(), m_outData.end(), 0.0);
    }
}

void TProfileData::GetUsed(bool &inUsed, bool &outUsed) const
{
    inUsed = m_inUsed;
    outUsed = m_outUsed;
}

void TProfileData::ClearHistory()
{
    std::fill(m_inData.begin(), m_inData.end(), 0.0);
    std::fill(m_outData.begin(), m_outData.end(), 0.0);
    std::fill(m_times.begin(), m_times.end(), 0);
}

// The oldest value is overwritten before it counts, so the scale falls again once a peak has left
// the window. The bit scale is looked up separately: a peak of 30 gives 50, its 240 bits give 500,
// not 400.
void TProfileData::add(std::vector<double> &data, double rate, double &scale, double &scaleBits)
{
    double m = rate;
    for (size_t i = 0; i + 1 < data.size(); ++i) {
        data[i] = data[i + 1];
        m = std::max(m, data[i]);
    }
    data.back() = rate;
    scale = scaleTop(m, scale);
    scaleBits = scaleTop(8 * m, scaleBits);
}

void TProfileData::AddSample(double inRate, double outRate, qint64 time)
{
    // Moves even for an unused direction, so an index means the same sample in each window in use.
    std::rotate(m_times.begin(), m_times.begin() + 1, m_times.end());
    m_times.back() = time;
    if (m_inUsed)
        add(m_inData, inRate, m_inScale, m_inScaleBits);
    if (m_outUsed)
        add(m_outData, outRate, m_outScale, m_outScaleBits);
}

void TProfileData::stats(const std::vector<double> &data, double &maximum, double &average)
{
    double sum = 0;
    for (double sample : data) {
        maximum = std::max(maximum, sample);
        sum += sample;
    }
    // Places not yet filled count as zeros: 0, 0, 6, 2 average 2.
    average = sum / double(data.size());
}

void TProfileData::GetStats(double &inMax, double &inAverage, double &outMax, double &outAverage) const
{
    inMax = inAverage = outMax = outAverage = 0;
    if (m_inUsed)
        stats(m_inData, inMax, inAverage);
    if (m_outUsed)
        stats(m_outData, outMax, outAverage);
}

void TProfileData::GetScales(double &inScale, double &inScaleBits, double &outScale, double &outScaleBits) const
{
    inScale = m_inScale;
    inScaleBits = m_inScaleBits;
    outScale = m_outScale;
    outScaleBits = m_outScaleBits;
}
