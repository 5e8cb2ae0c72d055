#pragma once

#include <QMetaType>
#include <QString>
#include <QVector>

#include <tuple>

// One message of a catalogue. A message without a translation shows its source.
struct CatalogueEntry {
    QString context;
    QString source;
    QString chinese;
    bool translated = false;

    bool operator==(const CatalogueEntry &other) const
    {
        return context == other.context && source == other.source && chinese == other.chinese
            && translated == other.translated;
    }
    bool operator<(const CatalogueEntry &other) const
    {
        return std::tie(context, source) < std::tie(other.context, other.source);
    }
};
Q_DECLARE_METATYPE(CatalogueEntry)

// Readable form for failure messages: control characters spelled out.
QString describe(const CatalogueEntry &entry);
