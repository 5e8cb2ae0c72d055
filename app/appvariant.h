#pragma once

#include <QString>

// Which of the three programs this build is. Each program links the matching
// definition (appvariant.cpp compiled once per program).
enum class AppVariant { Net, Com, Pcie };

AppVariant appVariant();
// "ZIRVOApp_Net", "ZIRVOApp_COM" or "ZIRVOApp_PCIE": names the catalogue files.
QString appProgramName();
// File name of the board library this program links, as the loader sees it.
QString boardLibraryFileName();
