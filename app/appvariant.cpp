/*
 * Chooses at compile time the program's variant, its name and its board library's file name from
 * the ZIRVO_VARIANT_* macro the build defines; a build with none of them stops with an error.
 */
#include "appvariant.h"

#if defined(ZIRVO_VARIANT_NET)
AppVariant appVariant() { return AppVariant::Net; }
QString appProgramName() { return QStringLiteral("ZIRVOApp_Net"); }
QString boardLibraryFileName() { return QStringLiteral("libZIRVO_Net.so"); }
#elif defined(ZIRVO_VARIANT_COM)
AppVariant appVariant() { return AppVariant::Com; }
QString appProgramName() { return QStringLiteral("ZIRVOApp_COM"); }
// The serial library's name has no transport suffix, unlike the other two.
QString boardLibraryFileName() { return QStringLiteral("libZIRVO.so"); }
#elif defined(ZIRVO_VARIANT_PCIE)
AppVariant appVariant() { return AppVariant::Pcie; }
QString appProgramName() { return QStringLiteral("ZIRVOApp_PCIE"); }
QString boardLibraryFileName() { return QStringLiteral("libZIRVO_PCIE.so"); }
#else
#error "Build with ZIRVO_VARIANT_NET, ZIRVO_VARIANT_COM or ZIRVO_VARIANT_PCIE"
#endif
