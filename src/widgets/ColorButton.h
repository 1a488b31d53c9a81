#pragma once

#include <QColor>
#include <QPushButton>

// A button that shows its colour; a click picks another one in a colour dialog.
class TColorButton final : public QPushButton {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TColorButton)
public:
    explicit TColorButton(QWidget *parent = nullptr);

    QColor Color() const { return m_color; }
    void SetColor(const QColor &color);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QColor m_color = Qt::black;
};

// Colours as the settings hold them: 0x00BBGGRR.
QColor ColorFromSetting(int value);
int ColorToSetting(const QColor &color);
