#pragma once

#include <QColor>
#include <QWidget>

// A filled circle, as the status lights of the status page.
class TShape final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TShape)
public:
    explicit TShape(QWidget *parent = nullptr);
    QColor BrushColor() const { return m_color; }
    void SetBrushColor(const QColor &color);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QColor m_color = Qt::white;
};
