#pragma once

#include <QtGlobal>
#include <array>
#include <vector>

// The recent history of the two traffic rates (KiB/s), one fixed-length window per direction,
// oldest sample first, with the top of each direction's graph scale. User-interface thread only.
class TProfileData {
public:
    static constexpr std::array<double, 19> ScaleSteps = {
        1, 2, 5, 10, 20, 50, 100, 200, 500, 1000, 2000, 5000, 10000, 20000, 50000, 100000, 200000, 500000, 1000000};

    TProfileData(int size, bool inUsed, bool outUsed);

    void SetUsed(bool inUsed, bool outUsed);
    void GetUsed(bool &inUsed, bool &outUsed) const;
    void ClearHistory();
    // time: when the sample was taken (UTC seconds), 0 where unknown.
    void AddSample(double inRate, double outRate, qint64 time = 0);
    void GetStats(double &inMax, double &inAverage, double &outMax, double &outAverage) const;
    void GetScales(double &inScale, double &inScaleBits, double &outScale, double &outScaleBits) const;

    int HistorySize() const { return m_historySize; }
    const std::vector<double> &InData() const { return m_inData; }
    const std::vector<double> &OutData() const { return m_outData; }
    const std::vector<qint64> &Times() const { return m_times; } // 0: no sample there

private:
    static void add(std::vector<double> &data, double rate, double &scale, double &scaleBits);
    static void stats(const std::vector<double> &data, double &maximum, double &average);

    int m_historySize;
    bool m_inUsed;
    bool m_outUsed;
    std::vector<double> m_inData, m_outData;
    std::vector<qint64> m_times;
    double m_inScale = 1.0, m_outScale = 1.0, m_inScaleBits = 1.0, m_outScaleBits = 1.0;
};
