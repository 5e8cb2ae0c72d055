/*
 * Replaces each character that QChar::isPrint rejects, a newline or an escape among them, with
 * '?'.
 */
#include "printable.h"

QString printable(const QString &text)
{
    QString shown = text;
    for (QChar &character : shown) {
        if (!character.isPrint())
            character = QLatin1Char('?');
    }
    return shown;
}
