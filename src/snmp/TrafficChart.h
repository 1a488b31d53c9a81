#pragma once

#include <QColor>
#include <QPen>
#include <QWidget>

class QPainter;
class TProfileData;

// Draws the traffic history: outgoing bars, the incoming line over them, base and grid lines,
// an axis per direction and each direction's scale top rotated along its side; the times of the
// samples under the base line. The history's samples spread over the plot's width as the chart
// grows.
class TGraphWindow final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TGraphWindow)
public:
    explicit TGraphWindow(QWidget *parent = nullptr);

    // The number of samples the history holds at the present size: one a pixel.
    int GetProfileWidth();
    void SetProfile(const TProfileData *profile) { Profile = profile; }
    void SetBitsBytesScale(bool bits, bool common);
    void SetColor(const QColor &inColor, const QColor &outColor);

    // The scale top written in 6 characters, centred with blanks.
    static QString ScaleText(double top);

    int PlotLeft = 15, PlotRight = 245, PlotTop = 10, PlotBottom = 110;

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void placePlot(); // the plot frame from the present size
    int xOf(int sample, int count) const;
    void paintTimes(QPainter &painter) const;

    const TProfileData *Profile = nullptr;
    QPen InPen{QColor(0, 128, 0)}, OutPen{QColor(0, 0, 255)}, AxisPen{Qt::black}, GridPen{Qt::gray};
    bool ShowBits = false;
    bool CommonAxis = false;
    QColor InColor{0, 128, 0}, OutColor{0, 0, 255};
};
