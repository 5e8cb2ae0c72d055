#include "settingsfile.h"

#include <QDebug>
#include <QDir>
#include <QFile>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QVariant>

#include <new>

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

bool settingsFileDecodes(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return true; // unreadable files read as empty, which is harmless
    const QByteArray contents = file.readAll();
    if (!contents.contains("@Variant("))
        return true; // only serialized values are decoded by allocating what they claim
    // The trial runs on a copy under a path of its own, so that no parse of the
    // real file kept by the toolkit is involved when decoding fails half-way.
    QTemporaryDir trialDir;
    const QString trialPath = trialDir.filePath(QStringLiteral("trial.cfg"));
    QFile trial(trialPath);
    if (!trialDir.isValid() || !trial.open(QIODevice::WriteOnly) || trial.write(contents) != contents.size())
        return true; // no room for a trial says nothing against the file: keep the user's settings
    trial.close();
    try {
        const QSettings settings(trialPath, QSettings::IniFormat);
        for (const QString &key : settings.allKeys())
            settings.value(key);
        return true;
    } catch (const std::bad_alloc &) {
        return false;
    }
}

QString setAsideUndecodableSettings()
{
    const QString path = settingsFilePath();
    if (!QFile::exists(path) || settingsFileDecodes(path))
        return QString();
    const QString damaged = path + QStringLiteral(".damaged");
    QFile::remove(damaged);
    if (!QFile::rename(path, damaged))
        return QString();
    qWarning().noquote() << "The settings file" << path << "could not be read; it was moved to" << damaged
                         << "and the defaults apply.";
    return damaged;
}
