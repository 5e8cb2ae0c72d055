// What --version prints: the program's version and each board library's file and version.
#pragma once

#include "target.h"

#include <QJsonObject>
#include <QString>

#include <optional>

struct VersionReport {
    QString text;
    QJsonObject json;
};

// The libraries of every transport, or only of the one given; libraryFile
// (--library) stands in for the transport's own when it is not empty.
VersionReport versionReport(const QString &programDir, const QString &libraryFile, std::optional<Transport> only);
