/*
 * The network and serial programs' pulse rules: a title naming eight generators, and a firmware
 * requirement.
 */
#include "pulserrules.h"

#include <QCoreApplication>

QString pulserBoxTitle() { return QCoreApplication::translate("ZIRVOWidget", "Pulse Generator (up to 8)"); }

bool pulsersNeedFirmware() { return true; }
