/*
 * The PCIe program's pulse rules: a title naming 32 units, and no firmware requirement.
 */
#include "pulserrules.h"

#include <QCoreApplication>

QString pulserBoxTitle() { return QCoreApplication::translate("ZIRVOWidget", "Pulse Generator (up to 32 units)"); }

bool pulsersNeedFirmware() { return false; }
