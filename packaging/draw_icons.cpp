// Draws a program's icon in the sizes of the hicolor theme:
// OUTPUT_DIR/hicolor/<size>x<size>/apps/NAME.png. The icon is the application
// icon with the image of the program's board tabs as a badge in its lower right
// corner, so that the three programs tell apart in a menu.
#include "artwork.h"

#include <QDir>
#include <QGuiApplication>
#include <QPainter>

#include <cstdio>
#include <functional>
#include <map>

namespace {

using Drawing = std::function<QImage(int)>;

const std::map<QString, Drawing> &badges()
{
    static const std::map<QString, Drawing> table{
        {QStringLiteral("globe"), globeImage},
        {QStringLiteral("serial"), serialImage},
        {QStringLiteral("pcie"), pcieImage},
    };
    return table;
}

QImage programIcon(int size, const Drawing &badge)
{
    QImage icon = appIconImage(size);
    const int badgeSize = (size + 1) / 2;
    QPainter p(&icon);
    p.drawImage(size - badgeSize, size - badgeSize, badge(badgeSize));
    return icon;
}

bool writeIcon(const QString &outputDir, const QString &name, int size, const Drawing &badge)
{
    const QString dir = QStringLiteral("%1/hicolor/%2x%2/apps").arg(outputDir).arg(size);
    const QString path = dir + QLatin1Char('/') + name + QStringLiteral(".png");
    if (QDir().mkpath(dir) && programIcon(size, badge).save(path, "png"))
        return true;
    std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
    return false;
}

} // namespace

int main(int argc, char *argv[])
{
    QGuiApplication app(argc, argv);
    const QStringList args = app.arguments();
    const auto badge = args.size() > 4 ? badges().find(args.at(3)) : badges().end();
    if (badge == badges().end()) {
        std::fprintf(stderr, "usage: %s OUTPUT_DIR NAME globe|serial|pcie SIZE...\n", argv[0]);
        return 2;
    }
    for (int i = 4; i < args.size(); ++i) {
        bool ok = false;
        const int size = args.at(i).toInt(&ok);
        if (!ok || size < 1 || size > 1024) {
            std::fprintf(stderr, "invalid size '%s'\n", qPrintable(args.at(i)));
            return 2;
        }
        if (!writeIcon(args.at(1), args.at(2), size, badge->second))
            return 1;
    }
    return 0;
}
