// Draws the images of the programs' resource bundle into a directory:
// ZRVO.ico, update.bmp, globe.png, serial.png and PCIe.png.
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <cstdio>

namespace {

QImage canvas(int size)
{
    QImage image(size, size, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    return image;
}

void roundedSquare(QPainter &p, int size, const QColor &color)
{
    p.setPen(Qt::NoPen);
    p.setBrush(color);
    p.drawRoundedRect(QRectF(1, 1, size - 2, size - 2), size * 0.18, size * 0.18);
}

// Application icon: a white "Z" lamp mark on an orange rounded square.
QImage appIcon()
{
    QImage image = canvas(128);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    roundedSquare(p, 128, QColor(255, 117, 93));
    QPen pen(Qt::white, 14, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    p.setPen(pen);
    p.drawPolyline(QPolygonF({QPointF(34, 34), QPointF(94, 34), QPointF(34, 94), QPointF(94, 94)}));
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0, 255, 0));
    p.drawEllipse(QPointF(100, 100), 12, 12);
    return image;
}

// Refresh icon: a circular arrow on white, stored as an 8-bit indexed bitmap.
QImage refreshIcon()
{
    QImage image(32, 32, QImage::Format_ARGB32);
    image.fill(Qt::white);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(0, 120, 215), 3.5, Qt::SolidLine, Qt::RoundCap));
    p.drawArc(QRectF(6, 6, 20, 20), 60 * 16, 280 * 16);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0, 120, 215));
    p.drawPolygon(QPolygonF({QPointF(17, 2), QPointF(25, 7), QPointF(17, 12)}));
    p.end();
    return image.convertToFormat(QImage::Format_Indexed8);
}

QImage globeIcon()
{
    QImage image = canvas(64);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    roundedSquare(p, 64, QColor(46, 160, 67));
    p.setPen(QPen(Qt::white, 3));
    p.setBrush(Qt::NoBrush);
    const QRectF globe(12, 12, 40, 40);
    p.drawEllipse(globe);
    p.drawEllipse(QRectF(24, 12, 16, 40));
    p.drawLine(QPointF(32, 12), QPointF(32, 52));
    p.drawLine(QPointF(12, 32), QPointF(52, 32));
    p.drawLine(QPointF(15, 22), QPointF(49, 22));
    p.drawLine(QPointF(15, 42), QPointF(49, 42));
    return image;
}

// Nine-pin serial connector: a trapezoid shell with five and four pins.
QImage serialIcon()
{
    QImage image = canvas(64);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    roundedSquare(p, 64, QColor(0, 128, 128));
    p.setPen(QPen(Qt::white, 3, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(Qt::NoBrush);
    p.drawPolygon(QPolygonF({QPointF(8, 20), QPointF(56, 20), QPointF(48, 46), QPointF(16, 46)}));
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::white);
    for (int i = 0; i < 5; ++i)
        p.drawEllipse(QPointF(16 + i * 8, 28), 2.6, 2.6);
    for (int i = 0; i < 4; ++i)
        p.drawEllipse(QPointF(20 + i * 8, 38), 2.6, 2.6);
    return image;
}

// A blue expansion card with its gold edge connector on dark grey.
QImage pcieIcon()
{
    QImage image = canvas(64);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    roundedSquare(p, 64, QColor(64, 64, 64));
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(30, 100, 220));
    p.drawRect(QRectF(10, 16, 44, 26));
    p.setBrush(QColor(210, 170, 40));
    for (int i = 0; i < 9; ++i)
        p.drawRect(QRectF(14 + i * 4, 42, 2.5, 7));
    p.setBrush(QColor(20, 20, 20));
    p.drawRect(QRectF(18, 21, 14, 12));
    p.setBrush(QColor(200, 200, 200));
    p.drawRect(QRectF(50, 10, 4, 40));
    return image;
}

bool save(const QImage &image, const QString &path, const char *format)
{
    if (image.save(path, format))
        return true;
    std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
    return false;
}

} // namespace

int main(int argc, char *argv[])
{
    QGuiApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s OUTPUT_DIRECTORY\n", argv[0]);
        return 2;
    }
    const QString dir = QString::fromLocal8Bit(argv[1]) + QLatin1Char('/');
    const bool ok = save(appIcon(), dir + "ZRVO.ico", "ico") && save(refreshIcon(), dir + "update.bmp", "bmp")
        && save(globeIcon(), dir + "globe.png", "png") && save(serialIcon(), dir + "serial.png", "png")
        && save(pcieIcon(), dir + "PCIe.png", "png");
    return ok ? 0 : 1;
}
