/*
 * Draws each lamp look once per state and pixel ratio by styling a throwaway QLabel and painting
 * it into a transparent pixmap. The result is kept in QPixmapCache under a key that names both the
 * state and the ratio.
 */
#include "lampimage.h"

#include "lampstyle.h"

#include <QGuiApplication>
#include <QLabel>
#include <QPixmapCache>

namespace {

QPixmap drawLamp(bool lit, qreal pixelRatio)
{
    QLabel look;
    look.setStyleSheet(QLatin1String(lit ? LampStyle::lit : LampStyle::unlit));
    look.ensurePolished();
    look.resize(look.minimumSize()); // the style sheet fixes the size
    // At ratio 2, a label of logical size s paints into 2s device pixels and is still shown at
    // size s.
    QPixmap image(look.size() * pixelRatio);
    image.setDevicePixelRatio(pixelRatio);
    image.fill(Qt::transparent);
    look.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    return image;
}

} // namespace

QPixmap lampImage(bool lit)
{
    const qreal pixelRatio = qApp->devicePixelRatio();
    const QString key = QStringLiteral("zirvo-lamp-%1@%2").arg(QLatin1String(lit ? "lit" : "unlit")).arg(pixelRatio);
    QPixmap image;
    // If the cache has evicted the entry, the lamp is simply drawn again.
    if (!QPixmapCache::find(key, &image)) {
        image = drawLamp(lit, pixelRatio);
        QPixmapCache::insert(key, image);
    }
    return image;
}
