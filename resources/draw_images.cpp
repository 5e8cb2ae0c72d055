// Draws the images of the programs' resource bundle into a directory:
// ZRVO.ico, update.bmp, globe.png, serial.png and PCIe.png.
#include "artwork.h"

#include <QGuiApplication>
#include <cstdio>

namespace {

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
    const bool ok = save(appIconImage(128), dir + "ZRVO.ico", "ico") && save(refreshImage(), dir + "update.bmp", "bmp")
        && save(globeImage(64), dir + "globe.png", "png") && save(serialImage(64), dir + "serial.png", "png")
        && save(pcieImage(64), dir + "PCIe.png", "png");
    return ok ? 0 : 1;
}
