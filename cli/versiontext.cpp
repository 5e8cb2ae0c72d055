/*
 * Builds the --version report as text and as JSON together. For each transport in table order, or
 * only the one asked for, it loads the board library. It records the library's path and version,
 * or the load failure's message, in both forms.
 */
#include "versiontext.h"

#include "boardlibrary.h"
#include "failure.h"

#include <QJsonArray>

VersionReport versionReport(const QString &programDir, const QString &libraryFile, std::optional<Transport> only)
{
    VersionReport report;
    report.text = QStringLiteral("zirvo-cli %1\n").arg(QStringLiteral(ZIRVO_VERSION));
    QJsonArray libraries;
    for (const QString &name : transportNames()) {
        // transportNamed finds each name transportNames returns, since both read the same table.
        const Transport transport = *transportNamed(name);
        if (only && *only != transport)
            continue;
        QJsonObject entry{{"transport", name}};
        try {
            const BoardLibrary library = loadBoardLibrary(transport, programDir, libraryFile);
            // An empty version shows as "unknown" in the text, while the JSON keeps the empty
            // string.
            const QString version = library.version.isEmpty() ? QStringLiteral("unknown") : library.version;
            report.text += QStringLiteral("%1 board library %2 (%3)\n").arg(name, version, library.path);
            entry.insert(QStringLiteral("file"), library.path);
            entry.insert(QStringLiteral("version"), library.version);
        } catch (const Failure &failure) {
            report.text += QStringLiteral("%1 board library not found: %2\n").arg(name, failure.message());
            entry.insert(QStringLiteral("error"), failure.message());
        }
        libraries.append(entry);
    }
    report.json = {{"program", "zirvo-cli"}, {"version", ZIRVO_VERSION}, {"libraries", libraries}};
    return report;
}
