#pragma once

#include <QString>

// Title of the pulse generator box in the current language. The PCIe program
// names its larger generator limit; each program links its own definition.
QString pulserBoxTitle();
