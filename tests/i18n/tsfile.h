#pragma once

#include "catalogueentry.h"

// The messages of a Qt Linguist .ts file, in file order. An entry marked
// unfinished or with an empty translation counts as untranslated, as lrelease
// leaves it out of the compiled catalogue. Sets *error on malformed XML.
QVector<CatalogueEntry> readTsFile(const QString &path, QString *error);
