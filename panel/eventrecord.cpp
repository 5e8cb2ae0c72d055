#include "eventrecord.h"

#include "zirvo_board.h"

#include <QtAlgorithms>

#include <algorithm>

namespace {

qint64 wallClockMs()
{
    using namespace std::chrono;
    return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
}

// Events the frame counter skipped between two events; a repeated frame is the
// same event again, not 255 missed ones.
quint8 missedBetween(std::optional<quint8> last, quint8 frame)
{
    if (!last || frame == *last)
        return 0;
    return static_cast<quint8>(frame - *last - 1);
}

// The bit of the index-th set bit of word (index below the word's popcount).
int nthSetBit(quint32 word, int index)
{
    for (int i = 0; i < index; ++i)
        word &= word - 1;
    return qCountTrailingZeroBits(word);
}

} // namespace

EventRecord::EventRecord(int rowLimit) : limit(std::max(rowLimit, 1)), capacity(static_cast<size_t>(limit))
{
    // Reserved, not touched: memory is only used as rows come in.
    entries.reserve(capacity);
}

void EventRecord::recordEvent(quint16 group, quint32 inputs, quint32 outputs, quint32 inputsLast, quint32 outputsLast,
                              quint8 frame)
{
    if (!recording)
        return;
    const quint8 missed = missedBetween(lastFrame, frame);
    lastFrame = frame;
    const int rows = (missed ? 1 : 0) + qPopulationCount(inputs ^ inputsLast) + qPopulationCount(outputs ^ outputsLast);
    if (rows == 0)
        return;
    Entry &entry = append(EntryKind::Event, rows);
    entry.words[0] = inputs;
    entry.words[1] = outputs;
    entry.words[2] = inputsLast;
    entry.words[3] = outputsLast;
    entry.group = group;
    entry.frame = frame;
    entry.missed = missed;
}

void EventRecord::recordWrite(int line, int level, WriteSource source, qint32 result)
{
    if (!recording)
        return;
    Entry &entry = append(EntryKind::Write, 1);
    entry.words[0] = static_cast<quint32>(line);
    entry.words[1] = static_cast<quint32>(level);
    entry.words[2] = static_cast<quint32>(result);
    entry.words[3] = static_cast<quint32>(source);
}

void EventRecord::recordConnection(bool connected)
{
    if (!recording)
        return;
    Entry &entry = append(EntryKind::Connection, 1);
    entry.words[0] = connected ? 1 : 0;
}

void EventRecord::clear()
{
    head = 0;
    count = 0;
    entries.clear(); // keeps the reservation
}

// Makes room first: the ring holds at most `limit` rows and as many entries.
EventRecord::Entry &EventRecord::append(EntryKind kind, int rows)
{
    while (count == capacity || (count && rowCount() + static_cast<quint64>(rows) > static_cast<quint64>(limit)))
        dropOldest();
    const size_t slot = (head + count) % capacity;
    if (slot == entries.size())
        entries.push_back(Entry{}); // within the reservation: no allocation
    ++count;
    Entry &entry = entries[slot];
    using namespace std::chrono;
    entry = Entry{};
    entry.wallMs = wallClockMs();
    entry.sinceOpenUs = duration_cast<microseconds>(steady_clock::now() - opened).count();
    entry.firstRow = nextRow;
    entry.kind = kind;
    entry.rows = static_cast<quint8>(rows);
    nextRow += static_cast<quint64>(rows);
    return entry;
}

void EventRecord::dropOldest()
{
    head = (head + 1) % capacity;
    --count;
}

// The entry holding a kept row: entries are in row order, so a binary search.
size_t EventRecord::entryOf(quint64 row) const
{
    size_t low = 0;
    size_t high = count; // the entry is in [low, high)
    while (high - low > 1) {
        const size_t middle = low + (high - low) / 2;
        if (at(middle).firstRow <= row)
            low = middle;
        else
            high = middle;
    }
    return low;
}

std::optional<LogRow> EventRecord::row(quint64 number) const
{
    if (number < firstRow() || number >= endRow())
        return std::nullopt;
    const Entry &entry = at(entryOf(number));
    return expand(entry, static_cast<int>(number - entry.firstRow));
}

// Rows of an event: its gap first, then the inputs and the outputs that
// changed, each in line order.
LogRow EventRecord::expand(const Entry &entry, int index) const
{
    LogRow row;
    row.wallMs = entry.wallMs;
    row.sinceOpenUs = entry.sinceOpenUs;
    switch (entry.kind) {
    case EntryKind::Write:
        row.kind = LogKind::Write;
        row.line = static_cast<int>(entry.words[0]);
        row.newLevel = static_cast<int>(entry.words[1]);
        row.result = static_cast<qint32>(entry.words[2]);
        row.source = static_cast<WriteSource>(entry.words[3]);
        return row;
    case EntryKind::Connection:
        row.kind = LogKind::Connection;
        row.newLevel = static_cast<int>(entry.words[0]);
        return row;
    case EntryKind::Event: break;
    }
    row.frame = entry.frame;
    row.group = entry.group;
    if (entry.missed) {
        if (index == 0) {
            row.kind = LogKind::Gap;
            row.missed = entry.missed;
            return row;
        }
        --index;
    }
    const quint32 inputChanges = entry.words[0] ^ entry.words[2];
    const int inputRows = qPopulationCount(inputChanges);
    const bool input = index < inputRows;
    const quint32 changes = input ? inputChanges : entry.words[1] ^ entry.words[3];
    const int bit = nthSetBit(changes, input ? index : index - inputRows);
    const quint32 now = input ? entry.words[0] : entry.words[1];
    const quint32 before = input ? entry.words[2] : entry.words[3];
    row.kind = input ? LogKind::Input : LogKind::Output;
    row.line = entry.group * ZIRVO_GROUP_SIZE + bit;
    row.oldLevel = static_cast<int>((before >> bit) & 1u);
    row.newLevel = static_cast<int>((now >> bit) & 1u);
    return row;
}
