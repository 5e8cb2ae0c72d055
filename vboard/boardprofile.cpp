/*
 * Builds board profiles and names from the card-type table, taking line counts from cardTypeOf and
 * falling back to the numeric code when the name is empty.
 */
#include "boardprofile.h"

#include "cardtype.h"

BoardProfile boardProfile(int cardType, int firmware, int maxPulsers, bool pulsersNeedFirmware, bool loopback)
{
    const CardType type = cardTypeOf(cardType);
    return {cardType, firmware, type.inputCount, type.outputCount, maxPulsers, pulsersNeedFirmware, loopback};
}

QString cardTypeName(int cardType)
{
    const QString name = cardTypeOf(cardType).name;
    return name.isEmpty() ? QString::number(cardType) : name;
}
