/*
 * Builds a copy of an icon with a coloured disc painted on the pixmap of each size.
 */
#include "HealthMark.h"

#include <QPainter>
#include <QPixmap>

namespace {

QPixmap marked(QPixmap pixmap, const QColor &mark)
{
    // Logical pixels, as the painter uses, so the disc also fits on high-density pixmaps.
    const QSizeF size = pixmap.deviceIndependentSize();
    // A 16-pixel icon gets a disc of 7.2 pixels; very small ones get 6.
    const qreal diameter = std::max<qreal>(6, size.width() * 0.45);
    const QRectF disc(size.width() - diameter, size.height() - diameter, diameter, diameter);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(Qt::white, std::max<qreal>(1, diameter / 6)));
    painter.setBrush(mark);
    painter.drawEllipse(disc.adjusted(0.5, 0.5, -0.5, -0.5));
    return pixmap;
}

} // namespace

QIcon WithHealthMark(const QIcon &icon, const QColor &mark)
{
    if (!mark.isValid() || icon.isNull())
        return icon;
    QList<QSize> sizes = icon.availableSizes();
    // Scalable icons may list no sizes, which would leave the result empty.
    if (sizes.isEmpty())
        sizes = {QSize(16, 16), QSize(22, 22), QSize(32, 32), QSize(48, 48)};
    QIcon result;
    for (const QSize &size : sizes)
        result.addPixmap(marked(icon.pixmap(size), mark));
    return result;
}
