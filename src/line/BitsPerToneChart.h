#pragma once

#include <QWidget>
#include <array>
#include <span>

// Bar graph of the bits per tone: black background, white axes and labels, blue bars; one
// pixel column per tone for 512 tones, two for 256.
class TGraphBitsBinWindow final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TGraphBitsBinWindow)
public:
    static constexpr int GraphWidth = 563, GraphHeight = 231;

    explicit TGraphBitsBinWindow(QWidget *parent = nullptr);

    // count: 256 or 512 tones (anything up to 256 counts as 256, more as 512).
    void SetBins(int count, std::span<const quint8> bins);
    int BinCount() const { return m_binCount; }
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
    std::array<quint8, 512> m_bins{};
    int m_binCount = 512;
};
