/*
 * Formats one board event three ways for watch. Each form shows the input and output words and
 * derives the changed lines by comparing each word with its last value. The time comes from the
 * arrival stamp the queue put on the event. The missed count comes from the caller, which works it
 * out with missedFrames.
 */
#include "eventformat.h"

#include "zirvo_board.h"

#include <QDateTime>
#include <QJsonArray>
#include <QStringList>

namespace {

struct LineChange {
    int line;
    bool on;
};

// The lines whose bit differs between the words, with their new level.
QVector<LineChange> changes(uint16_t group, uint32_t now, uint32_t last)
{
    QVector<LineChange> changed;
    // XOR keeps only the bits that changed, and only the low ZIRVO_GROUP_SIZE bits are looked at.
    // For example, now 0b0101 against last 0b0100 differs in bit 0 alone, so line group *
    // ZIRVO_GROUP_SIZE + 0 is reported with level 1.
    const uint32_t differing = now ^ last;
    for (int bit = 0; bit < ZIRVO_GROUP_SIZE; ++bit) {
        if ((differing >> bit) & 1u)
            changed.append({group * ZIRVO_GROUP_SIZE + bit, bool((now >> bit) & 1u)});
    }
    return changed;
}

QDateTime arrival(const BoardEvent &event)
{
    // duration_cast truncates the system_clock stamp to whole milliseconds since the epoch, read
    // as UTC.
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(event.arrived.time_since_epoch());
    return QDateTime::fromMSecsSinceEpoch(ms.count(), Qt::UTC);
}

// Always eight zero-padded lowercase hex digits: 0x1F shows as 0x0000001f.
QString hexWord(uint32_t word) { return QStringLiteral("0x%1").arg(word, 8, 16, QLatin1Char('0')); }

QStringList changeWords(const QVector<LineChange> &changed, const QString &prefix, bool named)
{
    QStringList words;
    for (const LineChange &change : changed)
        words << (named ? QStringLiteral("%1%2:%3").arg(prefix).arg(change.line).arg(change.on ? "on" : "off")
                        : QStringLiteral("%1:%2").arg(change.line).arg(change.on ? 1 : 0));
    return words;
}

QJsonArray changeArray(const QVector<LineChange> &changed)
{
    QJsonArray array;
    for (const LineChange &change : changed)
        array.append(QJsonObject{{"line", change.line}, {"level", change.on ? 1 : 0}});
    return array;
}

} // namespace

int missedFrames(std::optional<uint8_t> lastFrame, uint8_t frame)
{
    // With no earlier frame, or the same number again, nothing counts as missed.
    if (!lastFrame || frame == *lastFrame)
        return 0;
    // The uint8_t cast makes the count wrap. With last 254 and frame 1, the sum 1 - 254 - 1 is
    // -254, which as 8 bits is 2: frames 255 and 0.
    return static_cast<uint8_t>(frame - *lastFrame - 1);
}

QString eventText(const BoardEvent &event, int missed)
{
    QStringList words{arrival(event).toLocalTime().toString(QStringLiteral("HH:mm:ss.zzz")),
                      QStringLiteral("frame %1").arg(event.frame), QStringLiteral("group %1").arg(event.group),
                      QStringLiteral("inputs %1").arg(hexWord(event.inputs)),
                      QStringLiteral("outputs %1").arg(hexWord(event.outputs))};
    words << changeWords(changes(event.group, event.inputs, event.inputsLast), QStringLiteral("in"), true);
    words << changeWords(changes(event.group, event.outputs, event.outputsLast), QStringLiteral("out"), true);
    if (missed > 0)
        words << QStringLiteral("(missed %1)").arg(missed);
    return words.join(QLatin1Char(' '));
}

QString eventCsvHeader()
{
    return QStringLiteral("time,frame,group,inputs,outputs,changed_inputs,changed_outputs,missed");
}

QString eventCsv(const BoardEvent &event, int missed)
{
    const QChar space(QLatin1Char(' '));
    // The change lists are space-joined inside one field, so a row always keeps the header's eight
    // comma-separated columns.
    return QStringList{
        arrival(event).toString(Qt::ISODateWithMs),
        QString::number(event.frame),
        QString::number(event.group),
        hexWord(event.inputs),
        hexWord(event.outputs),
        changeWords(changes(event.group, event.inputs, event.inputsLast), QString(), false).join(space),
        changeWords(changes(event.group, event.outputs, event.outputsLast), QString(), false).join(space),
        QString::number(missed)}
        .join(QLatin1Char(','));
}

QJsonObject eventJson(const BoardEvent &event, int missed)
{
    return {{"time", arrival(event).toString(Qt::ISODateWithMs)},
            {"frame", event.frame},
            {"group", event.group},
            {"inputs", qint64(event.inputs)},
            {"outputs", qint64(event.outputs)},
            {"changed_inputs", changeArray(changes(event.group, event.inputs, event.inputsLast))},
            {"changed_outputs", changeArray(changes(event.group, event.outputs, event.outputsLast))},
            {"missed", missed}};
}
