/*
 * Draws the label's text twice, first the shadow in the palette's Mid colour, then the text over
 * it, and turns enter, leave and left button release into signals.
 */
#include "ShadowLabel.h"

#include <QMouseEvent>
#include <QPainter>

namespace {
constexpr int ShadowSize = 2;
}

TShadowLabel::TShadowLabel(const QString &text, QWidget *parent) : QLabel(text, parent) {}

QSize TShadowLabel::sizeHint() const
{
    return QLabel::sizeHint() + QSize(ShadowSize, ShadowSize);
}

void TShadowLabel::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    // Leaves room at the right and bottom for the shifted shadow, the same room sizeHint adds.
    const QRect area = contentsRect().adjusted(0, 0, -ShadowSize, -ShadowSize);
    painter.setPen(palette().color(QPalette::Mid));
    painter.drawText(area.translated(ShadowSize, ShadowSize), int(alignment()), text());
    painter.setPen(palette().color(QPalette::WindowText));
    painter.drawText(area, int(alignment()), text());
}

void TShadowLabel::enterEvent(QEnterEvent *event)
{
    QLabel::enterEvent(event);
    emit MouseEnter();
}

void TShadowLabel::leaveEvent(QEvent *event)
{
    QLabel::leaveEvent(event);
    emit MouseLeave();
}

void TShadowLabel::mouseReleaseEvent(QMouseEvent *event)
{
    QLabel::mouseReleaseEvent(event);
    // A press dragged off the label before the release is no click.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        emit Clicked();
}
