/*
 * Looks card type codes up by a linear scan of a fixed table of names and line counts, falling
 * back to an empty name with 32 lines each way.
 */
#include "cardtype.h"

#include <QLatin1String>

namespace {

struct CardTypeRow {
    int code;
    const char *name; // product names, never translated
    int inputCount;
    int outputCount;
};

// Codes 2 and 248 share a name and counts, as do 7 and 254.
constexpr CardTypeRow cardTypes[] = {
    {1, "4In4Out", 4, 4},          {2, "5In4Out", 5, 4},       {3, "5In5Out", 5, 5},     {4, "5In6Out", 5, 6},
    {5, "8In8Out", 8, 8},          {6, "31In28Out", 31, 28},   {7, "32In32Out", 32, 32}, {8, "16In16Out", 16, 16},
    {164, "ADC4In6Out", 4, 6},     {241, "32In28Out", 32, 28}, {248, "5In4Out", 5, 4},   {254, "32In32Out", 32, 32},
    {255, "I/O_MAXADC", 160, 160},
};

} // namespace

CardType cardTypeOf(int code)
{
    for (const CardTypeRow &row : cardTypes) {
        if (row.code == code)
            return {QLatin1String(row.name), row.inputCount, row.outputCount};
    }
    return {QString(), 32, 32};
}
