/*
 * The network program's name and its board library's file name, as constants.
 */
#include "appvariant.h"

QString appProgramName() { return QStringLiteral("ZIRVOApp_Net"); }

QString boardLibraryFileName() { return QStringLiteral("libZIRVO_Net.so"); }
