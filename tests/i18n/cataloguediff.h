#pragma once

#include "catalogueentry.h"

#include <QStringList>

// Lines naming each entry missing from `actual`, present only there, or present
// with another text; empty when both hold the same (context, source) pairs and texts.
QStringList catalogueDifferences(const QVector<CatalogueEntry> &expected, const QVector<CatalogueEntry> &actual);

// Prints each difference on a line of its own: a failure message would be cut short.
void reportDifferences(const QStringList &differences);
