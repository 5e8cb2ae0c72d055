#include "settingsfile.h"

#include <QDir>
#include <QSettings>
#include <QStandardPaths>
#include <QVariant>

QString settingsFilePath()
{
    return QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation) + QDir::separator()
        + QStringLiteral("ZIRVO.cfg");
}

QString cardGroupName(int comno)
{
    return QStringLiteral("Card") + QString::number(comno);
}

int settingsInt(const QVariant &value)
{
    return value.toString().toInt();
}

int storedLanguage(QSettings &settings)
{
    settings.beginGroup(QStringLiteral("Language"));
    const int language = settingsInt(settings.value(QStringLiteral("CurLan"), QStringLiteral("0")));
    settings.endGroup();
    return language;
}
