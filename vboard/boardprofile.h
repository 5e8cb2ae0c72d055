// What a virtual board is: its identity, line counts and limits.
#pragma once

#include <QString>

struct BoardProfile {
    int cardType = 7;
    int firmware = 12;
    int inputCount = 32;
    int outputCount = 32;
    int maxPulsers = 8;
    bool pulsersNeedFirmware = true; // network and serial boards: from ZIRVO_PULSER_MIN_FIRMWARE on
    bool loopback = false;
};

// The profile of a board of the given card type; line counts come from the
// card-type table.
BoardProfile boardProfile(int cardType, int firmware, int maxPulsers, bool pulsersNeedFirmware, bool loopback);

// The card type's product name, or its code for a type the table does not know.
QString cardTypeName(int cardType);
