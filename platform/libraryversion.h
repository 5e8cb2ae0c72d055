#pragma once

#include <QString>

// Version of the first loaded module whose path contains libraryFileName
// (compared without regard to case), read from the file behind that path:
// the four numbers after ".so." of the resolved name, such as "1.0.0.1".
// Empty when no module matches or its file carries no such version.
QString loadedLibraryVersion(const QString &libraryFileName);

// The four-part version in the name of the file that path resolves to; empty if none.
QString moduleFileVersion(const QString &path);
