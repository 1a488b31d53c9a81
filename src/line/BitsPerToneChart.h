#pragma once

#include "ToneChartModel.h"

#include <QWidget>
#include <array>
#include <optional>
#include <span>

// Bar graph of the bits per tone: black background, white axes and labels, blue bars; one
// pixel column per tone for 512 tones, two for 256. Of a whole reading it shows one quantity
// (bits, SNR or quiet line noise), the upstream tones orange and the downstream ones blue.
class TGraphBitsBinWindow final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TGraphBitsBinWindow)
public:
    static constexpr int GraphWidth = 563, GraphHeight = 231;

    explicit TGraphBitsBinWindow(QWidget *parent = nullptr);

    // count: 256 or 512 tones (anything up to 256 counts as 256, more as 512).
    void SetBins(int count, std::span<const quint8> bins);
    void SetTones(const ToneChartModel &model, ToneChartModel::Quantity quantity);
    // The best line drawn over the reading: its level of each tone a grey mark, what the reading
    // has less of it red; none: the reading alone.
    void SetCompared(std::optional<ToneChartModel> best);
    int BinCount() const { return m_binCount; }
    // What the reading has of the tone, as SetTones gave it; empty without one.
    QString ReadOut(int tone) const { return m_model ? m_model->ReadOut(tone) : QString(); }
    // The tone under a point of the graph; both texts empty (index untouched) outside the plot.
    void GetBinAnsi(int x, int y, int &index, QString &indexText, QString &valueText) const;

signals:
    void MouseDown(Qt::MouseButton button, Qt::KeyboardModifiers shift, int x, int y);
    void MouseMove(Qt::KeyboardModifiers shift, int x, int y);

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;

private:
    void paintAxis(QPainter &painter) const;
    void paintBar(QPainter &painter, int tone, int top) const;
    void paintLegend(QPainter &painter) const;
    void paintCompared(QPainter &painter, const ToneChartModel::Range &range) const;

    std::array<quint8, 512> m_bins{};
    int m_binCount = 512;
    std::optional<ToneChartModel> m_model; // and what of it is shown
    ToneChartModel::Quantity m_quantity = ToneChartModel::Quantity::Bits;
    std::optional<ToneChartModel> m_best;
};
