#pragma once

#include <QLabel>

// A label drawn with a shadow two pixels to the lower right; reports the pointer and clicks.
class TShadowLabel final : public QLabel {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TShadowLabel)
public:
    explicit TShadowLabel(const QString &text, QWidget *parent = nullptr);
    QSize sizeHint() const override;

signals:
    void MouseEnter();
    void MouseLeave();
    void Clicked();

protected:
    void paintEvent(QPaintEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
};
