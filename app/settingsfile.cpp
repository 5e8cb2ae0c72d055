#include "settingsfile.h"

#include "childtrial.h"

#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSaveFile>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QVariant>

#include <memory>
#include <optional>

namespace {

// A settings file holds a few short groups; anything far larger is not one.
constexpr qint64 maxSettingsFileBytes = 1024 * 1024;
// Reading a settings file of a few groups takes well under this.
constexpr int decodeTrialMs = 3000;

// Only serialized values ("@Variant(…)", "@DateTime(…)") are decoded, trusting
// the sizes they claim. A value is one when its text, once its escapes are
// read, starts with "@"; the "@" can be written as an escape ("\x40", "\100").
bool mayHoldSerializedValue(const QByteArray &text)
{
    static const QRegularExpression escape(QStringLiteral(R"(\\[0-7xX])"));
    return text.contains('@') || QString::fromLatin1(text).contains(escape);
}

// Where the settings live for this run when the file itself must not be used.
struct SessionStore {
    bool active = false;
    std::unique_ptr<QTemporaryDir> dir;
    QString path;
};

SessionStore &sessionStore()
{
    static SessionStore store;
    return store;
}

bool writeText(const QString &path, const QByteArray &contents)
{
    QSaveFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(contents) == contents.size() && file.commit();
}

// Tries INI texts on copies under paths of their own, so that the toolkit never
// parses the real file (and keeps it parsed) before it is known to decode. A
// damaged serialized value can ask for more memory than exists or read past its
// end and crash the reader, so the trial reads in a child process.
class DecodeTrial
{
public:
    // Whether every value of the text decodes; nothing when no trial copy can be made.
    std::optional<bool> decodes(const QByteArray &contents)
    {
        if (!mayHoldSerializedValue(contents))
            return true;
        if (!dir)
            dir = std::make_unique<QTemporaryDir>();
        if (!dir->isValid())
            return std::nullopt;
        const QString path = dir->filePath(QStringLiteral("trial-%1.cfg").arg(trials++));
        if (!writeText(path, contents))
            return std::nullopt;
        const auto readEveryValue = [&path] {
            const QSettings settings(path, QSettings::IniFormat);
            for (const QString &key : settings.allKeys())
                settings.value(key);
        };
        return survivesInChild(readEveryValue, decodeTrialMs);
    }

    // The text without the lines whose values do not decode.
    std::optional<QByteArray> decodableLines(const QByteArray &contents)
    {
        QList<QByteArray> kept;
        for (const QByteArray &line : contents.split('\n')) {
            if (mayHoldSerializedValue(line)) {
                const std::optional<bool> lineDecodes = decodes(line + '\n');
                if (!lineDecodes)
                    return std::nullopt;
                if (!*lineDecodes)
                    continue;
            }
            kept.append(line);
        }
        const QByteArray text = kept.join('\n');
        const std::optional<bool> textDecodes = decodes(text);
        if (!textDecodes)
            return std::nullopt;
        return *textDecodes ? text : QByteArray(); // a value spread over lines: keep nothing
    }

private:
    std::unique_ptr<QTemporaryDir> dir; // made when a text needs trying
    int trials = 0;
};

QString damagedCopyPath(const QString &path, int number)
{
    const QString damaged = path + QStringLiteral(".damaged");
    return number == 0 ? damaged : damaged + QLatin1Char('.') + QString::number(number);
}

// The new path of the file, or an empty text when it cannot be moved.
QString moveAside(const QString &path)
{
    for (int number = 0; number < maxDamagedSettingsCopies; ++number) {
        const QString target = damagedCopyPath(path, number);
        const QFileInfo existing(target);
        if (existing.exists() || existing.isSymLink())
            continue;
        return QFile::rename(path, target) ? target : QString();
    }
    return QString();
}

QString warn(const QString &line)
{
    qWarning().noquote() << line;
    return line;
}

// The settings of this run live in a private copy holding contents; the file
// at the settings path is neither read again nor written.
QString useSessionStore(const QByteArray &contents, const QString &warning)
{
    SessionStore &store = sessionStore();
    store.active = true;
    store.dir = std::make_unique<QTemporaryDir>();
    const QString path = store.dir->filePath(QStringLiteral("ZIRVO.cfg"));
    if (store.dir->isValid() && writeText(path, contents))
        store.path = path;
    return warn(warning);
}

QString leftAlone(const QString &path, const QString &why)
{
    return useSessionStore(
        QByteArray(),
        QStringLiteral("The settings path %1 %2; the defaults apply and it is not written while the program runs.")
            .arg(path, why));
}

} // namespace

QString settingsFilePath()
{
    return QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation) + QDir::separator()
        + QStringLiteral("ZIRVO.cfg");
}

QString settingsStorePath()
{
    const SessionStore &store = sessionStore();
    return store.active ? store.path : settingsFilePath();
}

QString cardGroupName(int comno) { return QStringLiteral("Card") + QString::number(comno); }

int settingsInt(const QVariant &value) { return value.toString().toInt(); }

bool settingsFileDecodes(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return true; // unreadable files read as empty, which is harmless
    // No room for a trial says nothing against the file.
    return DecodeTrial().decodes(file.readAll()).value_or(true);
}

QString prepareSettingsFile()
{
    sessionStore() = SessionStore();
    const QString path = settingsFilePath();
    const QFileInfo info(path); // follows a symbolic link
    if (!info.exists())
        return QString(); // reads as empty; created by the first write
    // Reading a FIFO waits for a writer for ever, a device may never end.
    if (!info.isFile() || info.size() > maxSettingsFileBytes)
        return leftAlone(path, QStringLiteral("is not a regular file of at most %1 bytes").arg(maxSettingsFileBytes));
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return leftAlone(path, QStringLiteral("cannot be read"));
    const QByteArray contents = file.read(maxSettingsFileBytes + 1);
    file.close();
    if (contents.size() > maxSettingsFileBytes)
        return leftAlone(path, QStringLiteral("is not a regular file of at most %1 bytes").arg(maxSettingsFileBytes));

    DecodeTrial trial;
    const std::optional<bool> decodes = trial.decodes(contents);
    if (decodes && *decodes)
        return QString();
    const std::optional<QByteArray> readable = decodes ? trial.decodableLines(contents) : std::nullopt;
    if (!readable)
        return leftAlone(path, QStringLiteral("could not be checked"));

    const QString damaged = moveAside(path);
    if (damaged.isEmpty()) {
        const QString warning = QStringLiteral("The settings file %1 holds values that could not be read and cannot be "
                                               "moved aside; it is left untouched and not written while the program "
                                               "runs, and the values that could be read apply.");
        return useSessionStore(*readable, warning.arg(path));
    }
    if (!writeText(path, *readable)) {
        const QString warning =
            QStringLiteral("The settings file %1 held values that could not be read; it was moved "
                           "to %2, and the values that could be read apply while the program runs.");
        return useSessionStore(*readable, warning.arg(path, damaged));
    }
    const QString warning = QStringLiteral("The settings file %1 held values that could not be read; it was moved to "
                                           "%2 and the values that could be read were kept.");
    return warn(warning.arg(path, damaged));
}
