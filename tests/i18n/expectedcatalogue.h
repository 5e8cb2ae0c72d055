#pragma once

#include "catalogueentry.h"

// The Chinese catalogue each program must ship ("ZIRVOApp_Net", "ZIRVOApp_COM",
// "ZIRVOApp_PCIE"), written out independently of the .ts files.
QVector<CatalogueEntry> expectedCatalogue(const QString &program);

const QStringList &programNames();
