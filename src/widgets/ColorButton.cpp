/*
 * Paints the chosen colour on a push button and converts colours to and from the settings'
 * integers.
 */
#include "ColorButton.h"

#include <QColorDialog>
#include <QPainter>

TColorButton::TColorButton(QWidget *parent) : QPushButton(parent)
{
    setFixedSize(40, 24);
    connect(this, &QPushButton::clicked, this, [this] {
        const QColor picked = QColorDialog::getColor(m_color, this);
        // A cancelled dialog returns an invalid colour; the old one stays.
        if (picked.isValid())
            SetColor(picked);
    });
}

void TColorButton::SetColor(const QColor &color)
{
    m_color = color;
    update();
}

void TColorButton::paintEvent(QPaintEvent *event)
{
    QPushButton::paintEvent(event);
    QPainter painter(this);
    painter.setPen(Qt::black);
    painter.setBrush(m_color);
    // In the 40 by 24 button this leaves 6 pixels at the sides and 5 above and below.
    painter.drawRect(rect().adjusted(6, 5, -7, -6));
}

QColor ColorFromSetting(int value)
{
    return QColor(value & 0xFF, (value >> 8) & 0xFF, (value >> 16) & 0xFF);
}

int ColorToSetting(const QColor &color)
{
    // Alpha is not stored.
    return color.red() | (color.green() << 8) | (color.blue() << 16);
}
