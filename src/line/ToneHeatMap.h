#pragma once

#include <QVector>
#include <optional>

// The SNR of each tone over a time range, binned for a picture: rows of equal time from..to
// (the first row the oldest), a column per tone; a cell holds the mean SNR of the readings in
// its row, none where there was no figure. Filled one reading at a time, so that a year of
// readings never needs to be held.
class ToneHeatMap final {
public:
    static constexpr int MaxRows = 1000;
    static constexpr int MaxTones = 512;
    // The colour scale's ends: lower SNR is drawn as the lowest colour, higher as the highest.
    static constexpr double LowDb = 0, HighDb = 60;

    ToneHeatMap() = default;
    // rows is bounded to 1..MaxRows; from > to is read as an empty range.
    ToneHeatMap(qint64 from, qint64 to, int rows);

    // A reading at time (UTC seconds); one outside the range is passed over.
    void Add(qint64 time, const QVector<std::optional<double>> &snrDb);

    int Rows() const { return m_rows; }
    int Tones() const { return m_tones; } // the most tones a reading gave
    int Readings() const { return m_readings; }
    qint64 From() const { return m_from; }
    qint64 To() const { return m_to; }
    // The row of a time inside the range; none outside it.
    std::optional<int> RowOf(qint64 time) const;
    std::optional<double> Cell(int row, int tone) const;

    // The colour of an SNR as 0xRRGGBB: dark blue at LowDb through cyan, green and yellow to red
    // at HighDb; black where there is no figure.
    static quint32 ColourOf(std::optional<double> snrDb);

private:
    struct Sum {
        double total = 0;
        int count = 0;
    };
    qint64 m_from = 0, m_to = -1;
    int m_rows = 0, m_tones = 0, m_readings = 0;
    QVector<Sum> m_cells; // m_rows * MaxTones, row by row
};
