// Fuzzes the settings values the programs read at start-up and when a panel
// opens: an arbitrary ZIRVO.cfg is parsed and every stored value is read the
// way the programs read it.
#include "settingsfile.h"
#include "storedsettings.h"

#include <QCoreApplication>
#include <QFile>
#include <QSettings>
#include <QTemporaryDir>

#include <cstddef>
#include <cstdint>

namespace {

QString nextFileName(const QTemporaryDir &dir)
{
    static quint64 counter = 0; // a new name each time: the settings cache keys on the path
    return dir.filePath(QStringLiteral("ZIRVO-%1.cfg").arg(counter++));
}

void readEverything(QSettings &settings)
{
    storedLanguage(settings);
    settings.beginGroup(QStringLiteral("CardLast"));
    settings.value(QStringLiteral("IP")).toString();
    settings.value(QStringLiteral("Port")).toString();
    settings.endGroup();
    for (int board = 0; board < 16; board += 15) {
        settings.beginGroup(cardGroupName(board));
        for (const QString &key : settings.childKeys()) {
            const QVariant value = settings.value(key);
            settingsInt(value);
            value.toBool();
            value.toString();
        }
        settings.endGroup();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static int argc = 1;
    static char name[] = "fuzz_settings";
    static char *argv[] = {name, nullptr};
    static QCoreApplication app(argc, argv);
    static QTemporaryDir dir;

    const QString path = nextFileName(dir);
    {
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly))
            return 0;
        file.write(reinterpret_cast<const char *>(data), static_cast<qint64>(size));
    }
    // The programs set aside a file whose values do not decode before reading it.
    if (settingsFileDecodes(path)) {
        QSettings settings(path, QSettings::IniFormat);
        readEverything(settings);
    }
    QFile::remove(path);
    return 0;
}
