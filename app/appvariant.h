#pragma once

#include <QString>

// Which of the three programs this is. Each program links its own definitions
// (appvariant_<variant>.cpp).

// "ZIRVOApp_Net", "ZIRVOApp_COM" or "ZIRVOApp_PCIE": names the catalogue files.
QString appProgramName();
// File name of the board library this program links, as the loader sees it.
QString boardLibraryFileName();
