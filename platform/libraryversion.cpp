/*
 * Reports the version of a loaded shared library. dl_iterate_phdr walks the modules mapped into
 * the process and collects their paths, and the first path containing the wanted name is read.
 * moduleFileVersion follows that path to its real file and takes the four numbers after ".so." in
 * the file name.
 */
#include "libraryversion.h"

#include <QFileInfo>
#include <QRegularExpression>
#include <QStringList>

#include <link.h>

namespace {

int collectModulePath(struct dl_phdr_info *info, size_t, void *data)
{
    auto *paths = static_cast<QStringList *>(data);
    // Modules without a name, such as the main program's entry, are skipped.
    if (info->dlpi_name && *info->dlpi_name)
        paths->append(QString::fromLocal8Bit(info->dlpi_name));
    // Returning 0 lets dl_iterate_phdr go on through every module.
    return 0;
}

} // namespace

QString moduleFileVersion(const QString &path)
{
    const QString resolved = QFileInfo(path).canonicalFilePath();
    if (resolved.isEmpty())
        return QString();
    static const QRegularExpression version(QStringLiteral("\\.so\\.(\\d+)\\.(\\d+)\\.(\\d+)\\.(\\d+)$"));
    const QRegularExpressionMatch match = version.match(QFileInfo(resolved).fileName());
    if (!match.hasMatch())
        return QString();
    QStringList parts;
    for (int i = 1; i <= 4; ++i) {
        bool ok = false;
        const uint number = match.captured(i).toUInt(&ok);
        if (!ok || number > 0xFFFF) // each part is a 16-bit field
            return QString();
        parts << QString::number(number);
    }
    return parts.join(QLatin1Char('.'));
}

QString loadedLibraryVersion(const QString &libraryFileName)
{
    QStringList paths;
    dl_iterate_phdr(collectModulePath, &paths);
    for (const QString &path : paths) {
        if (path.contains(libraryFileName, Qt::CaseInsensitive))
            return moduleFileVersion(path);
    }
    return QString();
}
