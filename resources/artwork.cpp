/*
 * Draws the programs' pictures with QPainter into transparent ARGB images. Each square icon starts
 * its painter on a design grid scaled to the pixel size asked for, lays down a coloured rounded
 * square and draws its mark on top. refreshImage instead paints at a fixed 32 pixels on white and
 * returns an 8-bit indexed copy.
 */
#include "artwork.h"

#include <QPainter>

namespace {

// Each picture is designed on a square grid of its own (128 or 64 units) and
// scaled to the size asked for, so that every size shows the same drawing.
QImage canvas(int size)
{
    QImage image(size, size, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    return image;
}

void beginOnGrid(QPainter &p, QImage &image, qreal grid)
{
    p.begin(&image);
    p.setRenderHint(QPainter::Antialiasing);
    // With size 64 on grid 128, the scale is 0.5, so the grid point (94, 94) lands on pixel (47,
    // 47).
    p.scale(image.width() / grid, image.height() / grid);
}

void roundedSquare(QPainter &p, int grid, const QColor &color)
{
    p.setPen(Qt::NoPen);
    p.setBrush(color);
    // The one-unit inset keeps the antialiased edge inside the canvas. The corner radius is 18% of
    // the grid, so 23.04 units on 128.
    p.drawRoundedRect(QRectF(1, 1, grid - 2, grid - 2), grid * 0.18, grid * 0.18);
}

} // namespace

QImage appIconImage(int size)
{
    QImage image = canvas(size);
    QPainter p;
    beginOnGrid(p, image, 128);
    roundedSquare(p, 128, QColor(255, 117, 93));
    QPen pen(Qt::white, 14, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    p.setPen(pen);
    // The four points trace a Z: the top stroke, the diagonal, then the bottom stroke.
    p.drawPolyline(QPolygonF({QPointF(34, 34), QPointF(94, 34), QPointF(34, 94), QPointF(94, 94)}));
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0, 255, 0));
    p.drawEllipse(QPointF(100, 100), 12, 12);
    return image;
}

QImage refreshImage()
{
    QImage image(32, 32, QImage::Format_ARGB32);
    image.fill(Qt::white);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(0, 120, 215), 3.5, Qt::SolidLine, Qt::RoundCap));
    // Qt takes arc angles in sixteenths of a degree. The 280° arc leaves an 80° gap on the right
    // side, beside the arrowhead drawn next.
    p.drawArc(QRectF(6, 6, 20, 20), 60 * 16, 280 * 16);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0, 120, 215));
    p.drawPolygon(QPolygonF({QPointF(17, 2), QPointF(25, 7), QPointF(17, 12)}));
    // Painting ends before the conversion so that the finished drawing is what gets copied.
    p.end();
    return image.convertToFormat(QImage::Format_Indexed8);
}

QImage globeImage(int size)
{
    QImage image = canvas(size);
    QPainter p;
    beginOnGrid(p, image, 64);
    roundedSquare(p, 64, QColor(46, 160, 67));
    p.setPen(QPen(Qt::white, 3));
    p.setBrush(Qt::NoBrush);
    const QRectF globe(12, 12, 40, 40);
    p.drawEllipse(globe);
    p.drawEllipse(QRectF(24, 12, 16, 40));
    p.drawLine(QPointF(32, 12), QPointF(32, 52));
    p.drawLine(QPointF(12, 32), QPointF(52, 32));
    // At y 22 the circle's half-width is about 17.3 around x 32, so lines from 15 to 49 stay just
    // inside it.
    p.drawLine(QPointF(15, 22), QPointF(49, 22));
    p.drawLine(QPointF(15, 42), QPointF(49, 42));
    return image;
}

QImage serialImage(int size)
{
    QImage image = canvas(size);
    QPainter p;
    beginOnGrid(p, image, 64);
    roundedSquare(p, 64, QColor(0, 128, 128));
    p.setPen(QPen(Qt::white, 3, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(Qt::NoBrush);
    // The shell narrows from 48 units at the top to 32 at the bottom.
    p.drawPolygon(QPolygonF({QPointF(8, 20), QPointF(56, 20), QPointF(48, 46), QPointF(16, 46)}));
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::white);
    // Five pins spaced 8 apart on the upper row and four offset by 4 on the lower row make nine.
    for (int i = 0; i < 5; ++i)
        p.drawEllipse(QPointF(16 + i * 8, 28), 2.6, 2.6);
    for (int i = 0; i < 4; ++i)
        p.drawEllipse(QPointF(20 + i * 8, 38), 2.6, 2.6);
    return image;
}

QImage pcieImage(int size)
{
    QImage image = canvas(size);
    QPainter p;
    beginOnGrid(p, image, 64);
    roundedSquare(p, 64, QColor(64, 64, 64));
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(30, 100, 220));
    p.drawRect(QRectF(10, 16, 44, 26));
    p.setBrush(QColor(210, 170, 40));
    // Nine contacts 4 units apart span x 14 to 48.5, inside the card's 10 to 54.
    for (int i = 0; i < 9; ++i)
        p.drawRect(QRectF(14 + i * 4, 42, 2.5, 7));
    p.setBrush(QColor(20, 20, 20));
    p.drawRect(QRectF(18, 21, 14, 12));
    p.setBrush(QColor(200, 200, 200));
    p.drawRect(QRectF(50, 10, 4, 40));
    return image;
}
