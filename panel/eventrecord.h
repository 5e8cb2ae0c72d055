#pragma once

#include <QtGlobal>

#include <chrono>
#include <optional>
#include <vector>

// What a row of the event record tells.
enum class LogKind : quint8 { Input, Output, Gap, Write, Connection };

// Where an output write made from the panel came from.
enum class WriteSource : quint8 { Click, LoopTest, DelayedOutput };

// One row of the record, expanded from its compact entry.
struct LogRow {
    qint64 wallMs = 0;      // wall clock, milliseconds since the epoch (UTC)
    qint64 sinceOpenUs = 0; // since the record began
    LogKind kind = LogKind::Input;
    int frame = -1; // -1: a row without a frame (write, connection)
    int group = -1;
    int line = -1;     // -1: a row without a line (gap, connection)
    int oldLevel = -1; // -1: not known (writes, gaps)
    int newLevel = -1; // the level now: line changed, level written, 1 connected
    WriteSource source = WriteSource::Click;
    qint32 result = 0; // result code of a write
    int missed = 0;    // events a gap stands for (modulo the 8-bit frame counter)
};

// The change-of-state record of one board: every board event as the rows of
// the lines it changed, gaps that the frame counter shows, output writes and
// their results, and changes of the connection. Bounded: it keeps the newest
// rows up to its limit and drops whole entries from the oldest end.
//
// Recording is O(1) and allocates nothing: an entry is a fixed-size slot of a
// ring reserved up front, and rows are expanded only when asked for. Rows are
// numbered from the first ever recorded, so a view keeps its numbers while old
// rows are dropped or the record is cleared.
class EventRecord
{
public:
    static constexpr int defaultRowLimit = 100000;

    explicit EventRecord(int rowLimit = defaultRowLimit);

    // An event as the board library reports it; nothing is kept of an event
    // that changed no line and follows its predecessor's frame.
    void recordEvent(quint16 group, quint32 inputs, quint32 outputs, quint32 inputsLast, quint32 outputsLast,
                     quint8 frame);
    void recordWrite(int line, int level, WriteSource source, qint32 result);
    void recordConnection(bool connected);

    // Off, nothing is recorded (a baseline for measuring what recording costs).
    void setRecording(bool on) { recording = on; }
    bool isRecording() const { return recording; }

    // Forgets the rows; the frame counter keeps being followed.
    void clear();

    int rowLimit() const { return limit; }
    // The rows kept are numbered firstRow() to endRow() - 1.
    quint64 firstRow() const { return count ? at(0).firstRow : nextRow; }
    quint64 endRow() const { return nextRow; }
    quint64 rowCount() const { return endRow() - firstRow(); }
    // Nothing when the row is not kept (dropped, cleared or not yet recorded).
    std::optional<LogRow> row(quint64 number) const;

private:
    enum class EntryKind : quint8 { Event, Write, Connection };
    struct Entry {
        qint64 wallMs;
        qint64 sinceOpenUs;
        quint64 firstRow;
        // Event: inputs, outputs, last inputs, last outputs.
        // Write: line, level, result, source. Connection: state.
        quint32 words[4];
        quint16 group;
        quint8 frame;
        EntryKind kind;
        quint8 missed;
        quint8 rows;
    };

    Entry &append(EntryKind kind, int rows);
    void dropOldest();
    const Entry &at(size_t index) const { return entries[(head + index) % capacity]; }
    size_t entryOf(quint64 row) const;
    LogRow expand(const Entry &entry, int index) const;

    int limit;
    size_t capacity;
    std::vector<Entry> entries;
    size_t head = 0;  // slot of the oldest entry
    size_t count = 0; // entries kept
    quint64 nextRow = 0;
    std::optional<quint8> lastFrame;
    bool recording = true;
    std::chrono::steady_clock::time_point opened = std::chrono::steady_clock::now();
};
