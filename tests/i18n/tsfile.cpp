/*
 * Reads a Qt Linguist .ts file with a streaming XML reader into CatalogueEntry values, one per
 * message, each tagged with the text of the latest name element met before it. Source and
 * translation text are rebuilt from character data and byte elements alike, and *error is written
 * only when opening or parsing fails.
 */
#include "tsfile.h"

#include <QFile>
#include <QXmlStreamReader>

namespace {

// lconvert writes a carriage return as <byte value="xd"/>; lupdate and hand-written
// files use a character reference. Both read as the same text here.
QString readText(QXmlStreamReader &xml)
{
    QString text;
    while (xml.readNext() != QXmlStreamReader::EndElement && !xml.atEnd()) {
        if (xml.isCharacters()) {
            text += xml.text();
        } else if (xml.isStartElement() && xml.name() == QLatin1String("byte")) {
            // The value attribute is an x followed by hex digits: for "xd" the x is dropped and d
            // parses as 13, a carriage return.
            text += QChar(xml.attributes().value(QLatin1String("value")).mid(1).toUInt(nullptr, 16));
            // Consumes the byte element's end tag, which would otherwise stop the loop before the
            // rest of the text.
            xml.skipCurrentElement();
        }
    }
    return text;
}

CatalogueEntry readMessage(QXmlStreamReader &xml, const QString &context)
{
    CatalogueEntry entry{context, QString(), QString(), false};
    bool unfinished = false;
    while (xml.readNextStartElement()) {
        if (xml.name() == QLatin1String("source")) {
            entry.source = readText(xml);
        } else if (xml.name() == QLatin1String("translation")) {
            unfinished = xml.attributes().value(QLatin1String("type")) == QLatin1String("unfinished");
            entry.chinese = readText(xml);
        } else {
            xml.skipCurrentElement();
        }
    }
    // A translation that is empty or marked unfinished counts as untranslated, though its text is
    // still kept in chinese.
    entry.translated = !unfinished && !entry.chinese.isEmpty();
    return entry;
}

} // namespace

QVector<CatalogueEntry> readTsFile(const QString &path, QString *error)
{
    QVector<CatalogueEntry> entries;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        *error = file.errorString();
        return entries;
    }
    QXmlStreamReader xml(&file);
    QString context;
    while (!xml.atEnd()) {
        xml.readNext();
        if (!xml.isStartElement())
            continue;
        // Any name element sets the context for every message after it, until the next one.
        if (xml.name() == QLatin1String("name"))
            context = xml.readElementText();
        else if (xml.name() == QLatin1String("message"))
            entries.append(readMessage(xml, context));
    }
    // Entries read before a parse error are still returned together with the error.
    if (xml.hasError())
        *error = QStringLiteral("%1 line %2: %3").arg(path).arg(xml.lineNumber()).arg(xml.errorString());
    return entries;
}
