/*
 * Turns a label's caption into a field name for messages, and reads typed text as a whole number
 * within bounds.
 */
#include "fieldinput.h"

#include <QLabel>

QString fieldName(const QLabel *label)
{
    const QChar fullWidthColon(0xFF1A); // as the Chinese captions end
    QString name = label->text().trimmed();
    while (name.endsWith(QLatin1Char(':')) || name.endsWith(fullWidthColon))
        name.chop(1);
    return name.trimmed();
}

std::optional<int> wholeNumberIn(const QString &text, int minimum, int maximum)
{
    bool isNumber = false;
    const int value = text.toInt(&isNumber);
    // Non-numeric and out-of-range text both give nothing; "-5" with a minimum of 0 gives nothing.
    if (!isNumber || value < minimum || value > maximum)
        return std::nullopt;
    return value;
}
