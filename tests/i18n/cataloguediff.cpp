/*
 * Compares two message lists keyed on (context, source) and returns one readable line per
 * mismatch: a key repeated in either list, an expected entry missing or differing in text or
 * translated flag, and an actual entry not expected. Lines come in that order: repeats in input
 * order, expected list first, then missing and differing entries in key order, then extras in key
 * order.
 */
#include "cataloguediff.h"

#include <QMap>
#include <QPair>

namespace {

using Key = QPair<QString, QString>; // context, source

QMap<Key, CatalogueEntry> byKey(const QVector<CatalogueEntry> &entries, QStringList *duplicates)
{
    QMap<Key, CatalogueEntry> map;
    for (const CatalogueEntry &entry : entries) {
        const Key key{entry.context, entry.source};
        // Each extra occurrence is reported once, and insert replaces the earlier entry, so only
        // the last entry of a key is compared.
        if (map.contains(key))
            duplicates->append(QStringLiteral("twice: ") + describe(entry));
        map.insert(key, entry);
    }
    return map;
}

} // namespace

QStringList catalogueDifferences(const QVector<CatalogueEntry> &expected, const QVector<CatalogueEntry> &actual)
{
    QStringList differences;
    const auto wanted = byKey(expected, &differences);
    const auto found = byKey(actual, &differences);
    for (const CatalogueEntry &entry : wanted) {
        const auto match = found.constFind({entry.context, entry.source});
        if (match == found.constEnd())
            differences.append(QStringLiteral("missing: ") + describe(entry));
        else if (!(match.value() == entry))
            differences.append(QStringLiteral("differs: ") + describe(match.value()) + QStringLiteral(", wanted ")
                               + describe(entry));
    }
    for (const CatalogueEntry &entry : found) {
        if (!wanted.contains({entry.context, entry.source}))
            differences.append(QStringLiteral("extra: ") + describe(entry));
    }
    return differences;
}

void reportDifferences(const QStringList &differences)
{
    // Passing the text through "%s" keeps messages such as "%1 ms" from being read as a format
    // string.
    for (const QString &line : differences)
        qWarning("%s", qPrintable(line));
}
