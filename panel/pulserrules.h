#pragma once

#include <QString>

// What the programs' pulse generators differ in; each program links its own
// definitions (pulserrules_limited.cpp for the network and serial programs,
// pulserrules_pcie.cpp for the PCIe program).

// Title of the pulse generator box in the current language, naming the limit.
QString pulserBoxTitle();

// Whether the generators need firmware ZIRVO_PULSER_MIN_FIRMWARE or later.
bool pulsersNeedFirmware();
