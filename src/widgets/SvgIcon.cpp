/*
 * Supplies a QIcon engine that makes its pictures on demand. paint goes through pixmap, which
 * looks in the shared QPixmapCache first; on a miss normal loads or renders the plain picture, the
 * style changes it for the other modes, and the result is stored.
 */
#include "SvgIcon.h"

#include <QApplication>
#include <QIconEngine>
#include <QPainter>
#include <QPixmapCache>
#include <QStyle>
#include <QStyleOption>
#include <QSvgRenderer>
#include <memory>

namespace {

class SvgIconEngine final : public QIconEngine {
public:
    explicit SvgIconEngine(QString file) : m_file(std::move(file)) {}

    // The copy has its own renderer, but finds the same cached pictures through the file name.
    QIconEngine *clone() const override { return new SvgIconEngine(m_file); }
    QString key() const override { return QStringLiteral("SvgIcon"); }
    QSize actualSize(const QSize &size, QIcon::Mode, QIcon::State) override { return size; }

    void paint(QPainter *painter, const QRect &rect, QIcon::Mode mode, QIcon::State state) override
    {
        // Drawn in device pixels: a 16 px rect at a ratio of 2 asks for 32 px, and the ratio set
        // on the result brings it back to 16.
        const qreal scale = painter->device() ? painter->device()->devicePixelRatioF() : 1.0;
        QPixmap drawn = pixmap(rect.size() * scale, mode, state);
        drawn.setDevicePixelRatio(scale);
        painter->drawPixmap(rect, drawn);
    }

    QPixmap pixmap(const QSize &size, QIcon::Mode mode, QIcon::State) override
    {
        if (size.isEmpty())
            return {};
        // Shared by every icon of the file: the tray's icon is made anew with each state.
        const QString cacheKey =
            QStringLiteral("SvgIcon %1 %2x%3 %4").arg(m_file).arg(size.width()).arg(size.height()).arg(int(mode));
        QPixmap drawn;
        if (QPixmapCache::find(cacheKey, &drawn))
            return drawn;
        drawn = normal(size);
        if (mode != QIcon::Normal) { // disabled, active, selected: the style's look
            QStyleOption option;
            option.palette = QApplication::palette();
            drawn = QApplication::style()->generatedIconPixmap(mode, drawn, &option);
        }
        QPixmapCache::insert(cacheKey, drawn);
        return drawn;
    }

private:
    // The picture the build drew at this size, else the SVG drawn now.
    QPixmap normal(const QSize &size)
    {
        QPixmap drawn;
        // For ":/icons/x.svg" at 16 px, chopped and mid leave "/icons/x", which gives
        // ":/drawn/icons/x-16.png". Only square sizes are looked up, as the name holds one number;
        // a failed load falls through to the SVG.
        if (size.width() == size.height() && m_file.startsWith(QLatin1String(":/")) &&
            m_file.endsWith(QLatin1String(".svg")) &&
            drawn.load(QStringLiteral(":/drawn%1-%2.png").arg(m_file.chopped(4).mid(1)).arg(size.width())))
            return drawn;
        if (!m_image)
            m_image = std::make_unique<QSvgRenderer>(m_file);
        drawn = QPixmap(size);
        // A new pixmap's content is undefined; this also leaves a fully transparent picture when
        // the SVG can't be read.
        drawn.fill(Qt::transparent);
        if (m_image->isValid()) {
            QPainter painter(&drawn);
            m_image->render(&painter);
        }
        return drawn;
    }

    const QString m_file;
    std::unique_ptr<QSvgRenderer> m_image; // read on the first draw that the cache lacks
};

} // namespace

QIcon SvgIcon(const QString &file)
{
    return QIcon(new SvgIconEngine(file));
}
