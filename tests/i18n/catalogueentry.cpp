/*
 * Builds the one-line form of an entry for failure messages: context, quoted source, then the
 * quoted translation or (none), with line breaks shown as \n and \r.
 */
#include "catalogueentry.h"

QString describe(const CatalogueEntry &entry)
{
    auto visible = [](QString text) {
        return text.replace(QLatin1Char('\n'), QLatin1String("\\n")).replace(QLatin1Char('\r'), QLatin1String("\\r"));
    };
    return QStringLiteral("%1 \"%2\" -> %3")
        .arg(entry.context, visible(entry.source),
             entry.translated ? QLatin1Char('"') + visible(entry.chinese) + QLatin1Char('"')
                              : QStringLiteral("(none)"));
}
