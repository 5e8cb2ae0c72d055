/*
 * The serial program's name and its board library's file name, as constants.
 */
#include "appvariant.h"

QString appProgramName() { return QStringLiteral("ZIRVOApp_COM"); }

QString boardLibraryFileName() { return QStringLiteral("libZIRVO.so"); }
