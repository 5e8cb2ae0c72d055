/*
 * The PCIe program's name and its board library's file name, as constants.
 */
#include "appvariant.h"

QString appProgramName() { return QStringLiteral("ZIRVOApp_PCIE"); }

QString boardLibraryFileName() { return QStringLiteral("libZIRVO_PCIE.so"); }
