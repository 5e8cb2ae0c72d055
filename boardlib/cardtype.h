#pragma once

#include <QString>

// What a card type code tells about a board: its shown name and line counts.
struct CardType {
    QString name; // empty for a code the table does not know
    int inputCount;
    int outputCount;
};

// The entry of a card type code; unknown codes (0 included) give an empty name
// and 32 inputs and outputs.
CardType cardTypeOf(int code);
