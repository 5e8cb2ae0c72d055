/*
 * Finds the transport's board library, loads it with dlopen and fills a table of its functions by
 * name. loadBoardLibrary walks the candidates in order, skips path candidates that do not exist,
 * and takes the first file that loads and exports every function. It keeps the last refusal of an
 * existing file to explain a total failure. The chosen handle is never closed, so the returned
 * function pointers stay valid for the life of the process.
 */
#include "boardlibrary.h"

#include "boardlibraryfiles.h"
#include "failure.h"
#include "libraryversion.h"

#include <QDir>
#include <QFileInfo>

#include <dlfcn.h>
#include <link.h>

namespace {

// Looks up one exported name and stores it cast to the member's pointer type. A missing name is
// appended to the list, and the function returns false.
template <typename Function>
bool resolve(void *handle, const char *name, Function *function, QStringList *missing)
{
    *function = reinterpret_cast<Function>(dlsym(handle, name));
    if (!*function)
        missing->append(QLatin1String(name));
    return *function != nullptr;
}

QStringList resolveAll(void *handle, BoardApi *api)
{
    // Every lookup runs even after one fails, so a refusal names all missing functions at once. An
    // empty list means the table is complete.
    QStringList missing;
    resolve(handle, "iolb_board_open", &api->open, &missing);
    resolve(handle, "iolb_board_close", &api->close, &missing);
    resolve(handle, "iolb_board_isconnected", &api->isConnected, &missing);
    resolve(handle, "iolb_board_getboardinfo", &api->boardInfo, &missing);
    resolve(handle, "iolb_board_getcurframeno", &api->frameNumber, &missing);
    resolve(handle, "iolb_board_setcallback", &api->setCallback, &missing);
    resolve(handle, "iolb_read_inport", &api->readInputs, &missing);
    resolve(handle, "iolb_read_outport", &api->readOutputs, &missing);
    resolve(handle, "iolb_read_outbit", &api->readOutput, &missing);
    resolve(handle, "iolb_write_outbit", &api->writeOutput, &missing);
    resolve(handle, "iolb_write_delayOff", &api->delayOff, &missing);
    resolve(handle, "iolb_board_pulser_isbusy", &api->pulserBusy, &missing);
    resolve(handle, "iolb_board_pulser_pulse", &api->pulse, &missing);
    resolve(handle, "iolb_board_pulser_terminate", &api->pulserStop, &missing);
    return missing;
}

QString loadedPath(void *handle, const QString &fallback)
{
    link_map *map = nullptr;
    // The link map names the file the loader actually opened, which matters when a bare name was
    // found through the loader's own search. The candidate is used when that name is unavailable
    // or empty.
    if (dlinfo(handle, RTLD_DI_LINKMAP, &map) == 0 && map && map->l_name && *map->l_name)
        return QString::fromLocal8Bit(map->l_name);
    return fallback;
}

} // namespace

QStringList boardLibraryFileNames(Transport transport)
{
    switch (transport) {
    case Transport::Net: return {QStringLiteral(ZIRVO_LIBRARY_SONAME_NET), QStringLiteral(ZIRVO_LIBRARY_LINKNAME_NET)};
    case Transport::Serial:
        return {QStringLiteral(ZIRVO_LIBRARY_SONAME_SERIAL), QStringLiteral(ZIRVO_LIBRARY_LINKNAME_SERIAL)};
    case Transport::Pcie:
        return {QStringLiteral(ZIRVO_LIBRARY_SONAME_PCIE), QStringLiteral(ZIRVO_LIBRARY_LINKNAME_PCIE)};
    }
    // Reached only for a value outside the enumeration, which yields no names.
    return {};
}

QStringList boardLibraryCandidates(const QString &programDir, const QStringList &fileNames)
{
    QStringList candidates;
    const QDir program(programDir);
    // For a programDir of /opt/p/bin and names A and B, the list is /opt/p/bin/A, /opt/p/bin/B,
    // /opt/p/lib/A, /opt/p/lib/B, then bare A and B.
    for (const QString &dir : {program.path(), QDir::cleanPath(program.filePath(QStringLiteral("../lib")))}) {
        for (const QString &name : fileNames)
            candidates << QDir(dir).filePath(name);
    }
    candidates << fileNames;
    return candidates;
}

BoardLibrary loadBoardLibrary(Transport transport, const QString &programDir, const QString &file)
{
    const QStringList candidates =
        file.isEmpty() ? boardLibraryCandidates(programDir, boardLibraryFileNames(transport)) : QStringList{file};
    QString refusal; // why a file that exists would not load, the likeliest cause to report
    for (const QString &candidate : candidates) {
        // A name without a slash is left to dlopen's search. It is tried with no existence check,
        // and its failure is not kept as the refusal, because not finding it there is expected.
        const bool bareName = !candidate.contains(QLatin1Char('/'));
        if (!bareName && !QFileInfo::exists(candidate))
            continue;
        // RTLD_NOW binds all of the library's symbols at load, so an unresolved dependency fails
        // here instead of at a later board call.
        void *handle = dlopen(QFile::encodeName(candidate).constData(), RTLD_NOW | RTLD_LOCAL);
        if (!handle) {
            if (!bareName)
                refusal = QString::fromLocal8Bit(dlerror());
            continue;
        }
        BoardLibrary library;
        const QStringList missing = resolveAll(handle, &library.api);
        if (!missing.isEmpty()) {
            // The library is closed and the search goes on. If no later candidate loads, this
            // missing list is what the final message reports.
            refusal = QStringLiteral("%1 lacks %2").arg(candidate, missing.join(QStringLiteral(", ")));
            dlclose(handle);
            continue;
        }
        // The version is read from the path the loader took, not from the candidate name.
        library.path = loadedPath(handle, candidate);
        library.version = moduleFileVersion(library.path);
        return library;
    }
    QString message = file.isEmpty()
        ? QStringLiteral("cannot load the %1 board library %2 (looked in %3, %4 and the library path)")
              .arg(transportName(transport), boardLibraryFileNames(transport).constFirst(), QDir::cleanPath(programDir),
                   QDir::cleanPath(programDir + QStringLiteral("/../lib")))
        : QStringLiteral("cannot load the board library %1").arg(file);
    if (!refusal.isEmpty())
        message += QStringLiteral(": ") + refusal;
    throw Failure::system(message);
}
