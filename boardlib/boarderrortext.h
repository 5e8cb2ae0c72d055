#pragma once

#include <QString>
#include <cstdint>

// The one-line message shown to the operator for a board library result code,
// translated in the context "Global".
QString boardErrorText(int32_t code);
