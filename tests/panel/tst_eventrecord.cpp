// The change-of-state record: the rows a sequence of board events gives, the
// bound that drops the oldest rows, writes and the connection, the CSV it is
// saved as, and the line filter of its window.
#include "eventlogcsv.h"
#include "eventrecord.h"
#include "linefilter.h"

#include <QDateTime>
#include <QRegularExpression>
#include <QtTest>

namespace {

// One board event in the order recordEvent takes its arguments: group, the new input and output
// words, the words before the event, and the frame counter, which record narrows to a byte, so the
// tables keep it within 0 to 255.
struct Event {
    int group;
    quint32 inputs, outputs, inputsLast, outputsLast;
    int frame;
};

// Passes an Event on to recordEvent, narrowing the group to 16 bits and the frame to 8, so a frame
// of 256 would arrive as 0.
void record(EventRecord &log, const Event &e)
{
    log.recordEvent(static_cast<quint16>(e.group), e.inputs, e.outputs, e.inputsLast, e.outputsLast,
                    static_cast<quint8>(e.frame));
}

// A row as the tables below write it.
QString describe(const LogRow &row)
{
    // Writes a row in the short form the tables use: a line row gives direction, line, old>new
    // level, frame and group, so a rising input 3 in frame 1 of group 0 reads "in 3 0>1 f1 g0"; a
    // write row shows its source as its enum number.
    switch (row.kind) {
    case LogKind::Input:
    case LogKind::Output:
        return QStringLiteral("%1 %2 %3>%4 f%5 g%6")
            .arg(row.kind == LogKind::Input ? "in" : "out")
            .arg(row.line)
            .arg(row.oldLevel)
            .arg(row.newLevel)
            .arg(row.frame)
            .arg(row.group);
    case LogKind::Gap: return QStringLiteral("gap %1 f%2 g%3").arg(row.missed).arg(row.frame).arg(row.group);
    case LogKind::Write:
        return QStringLiteral("write %1=%2 by %3 result %4")
            .arg(row.line)
            .arg(row.newLevel)
            .arg(static_cast<int>(row.source))
            .arg(row.result);
    case LogKind::Connection: return QStringLiteral("connection %1").arg(row.newLevel);
    }
    // Reached only by a kind outside the five cases, which then shows as an empty entry in the
    // list.
    return {};
}

QStringList rowsOf(const EventRecord &log)
{
    QStringList rows;
    // Row numbers run from firstRow up to but not including endRow; a number in that span with no
    // row gives a "<missing n>" entry, so a hole in the record fails the comparison instead of
    // shortening the list.
    for (quint64 number = log.firstRow(); number < log.endRow(); ++number) {
        const std::optional<LogRow> row = log.row(number);
        rows << (row ? describe(*row) : QStringLiteral("<missing %1>").arg(number));
    }
    return rows;
}

// RFC 4180 as far as the files need it: no field holds a quote or separator.
QList<QStringList> parseCsv(const QByteArray &text)
{
    QList<QStringList> rows;
    // Every record ends in CRLF, so splitting on LF leaves an empty last piece, which ends the
    // loop; any other line without its CR empties the whole result, and the size check against it
    // then fails.
    const QList<QByteArray> lines = text.split('\n');
    for (int i = 0; i < lines.size(); ++i) {
        if (i == lines.size() - 1 && lines[i].isEmpty())
            break;
        if (!lines[i].endsWith('\r'))
            return {};
        rows << QString::fromLatin1(lines[i].chopped(1)).split(QLatin1Char(','));
    }
    return rows;
}

} // namespace

// Lets QTest::addColumn and QFETCH carry a vector of Event.
Q_DECLARE_METATYPE(QVector<Event>)

class TestEventRecord : public QObject
{
    Q_OBJECT

private slots:
    void rowsOfEventSequences_data();
    void rowsOfEventSequences();
    void boundDropsTheOldestRows_data();
    void boundDropsTheOldestRows();
    void clearKeepsFollowingTheFrames();
    void writesAndConnectionAreRows();
    void timesAreWallClockAndSinceOpen();
    void nothingIsKeptWhileRecordingIsOff();
    void csvParsesBack();
    void lineSelection_data();
    void lineSelection();
};

void TestEventRecord::rowsOfEventSequences_data()
{
    QTest::addColumn<QVector<Event>>("events");
    QTest::addColumn<QStringList>("rows");
    // Going by these tables, rows come only from bits that differ between a word and its previous
    // word in the same event, a line is group times 32 plus bit, and inputs come before outputs,
    // each in bit order: here 0x8 against 0 raises bit 3.
    QTest::newRow("an input rises") << QVector<Event>{{0, 0x8, 0, 0, 0, 1}} << QStringList{"in 3 0>1 f1 g0"};
    // Input 0x5 against 0x1 raises bit 2; output 0x1 against 0x80000001 drops bit 31 only, as bit
    // 0 is unchanged.
    QTest::newRow("inputs before outputs, each by line")
        << QVector<Event>{{0, 0x5, 0x1, 0x1, 0x80000001, 4}} << QStringList{"in 2 0>1 f4 g0", "out 31 1>0 f4 g0"};
    // 0x6 against 0x3: bit 0 falls, bit 1 stays, bit 2 rises.
    QTest::newRow("lines fall and rise in one event")
        << QVector<Event>{{0, 0x6, 0, 0x3, 0, 1}} << QStringList{"in 0 1>0 f1 g0", "in 2 0>1 f1 g0"};
    QTest::newRow("no change gives no row")
        << QVector<Event>{{0, 0x1, 0, 0, 0, 1}, {0, 0x1, 0, 0x1, 0, 2}, {0, 0x3, 0, 0x1, 0, 3}}
        << QStringList{"in 0 0>1 f1 g0", "in 1 0>1 f3 g0"};
    // Frames 1 then 4 miss 2 and 3, so a gap of 2, with the later frame and group, comes before
    // that event's line rows.
    QTest::newRow("frame gap") << QVector<Event>{{0, 0x1, 0, 0, 0, 1}, {0, 0x0, 0, 0x1, 0, 4}}
                               << QStringList{"in 0 0>1 f1 g0", "gap 2 f4 g0", "in 0 1>0 f4 g0"};
    // A gap row stands even when the event changes no line: frames 1 then 9 miss seven.
    QTest::newRow("gap without a change")
        << QVector<Event>{{0, 0x1, 0, 0, 0, 1}, {0, 0x1, 0, 0x1, 0, 9}} << QStringList{"in 0 0>1 f1 g0", "gap 7 f9 g0"};
    QTest::newRow("another group") << QVector<Event>{{2, 0x20, 0, 0, 0, 1}, {4, 0, 0x1, 0, 0, 2}}
                                   << QStringList{"in 69 0>1 f1 g2", "out 128 0>1 f2 g4"};
    // From 255 to 0 counts as the next frame, not as a gap.
    QTest::newRow("frame counter wraps")
        << QVector<Event>{{0, 0x1, 0, 0, 0, 254}, {0, 0x0, 0, 0x1, 0, 255}, {0, 0x1, 0, 0, 0, 0}, {0, 0, 0, 0x1, 0, 1}}
        << QStringList{"in 0 0>1 f254 g0", "in 0 1>0 f255 g0", "in 0 0>1 f0 g0", "in 0 1>0 f1 g0"};
    // From 253 to 2 the frames 254, 255, 0 and 1 are missed: a gap of 4.
    QTest::newRow("gap across the wrap") << QVector<Event>{{0, 0x1, 0, 0, 0, 253}, {0, 0x0, 0, 0x1, 0, 2}}
                                         << QStringList{"in 0 0>1 f253 g0", "gap 4 f2 g0", "in 0 1>0 f2 g0"};
    // A repeated frame number is neither a gap nor a wrap of 255 frames.
    QTest::newRow("the same frame again is no gap") << QVector<Event>{{0, 0x1, 0, 0, 0, 7}, {0, 0x0, 0, 0x1, 0, 7}}
                                                    << QStringList{"in 0 0>1 f7 g0", "in 0 1>0 f7 g0"};
    // With nothing before it, frame 200 gives no gap.
    QTest::newRow("the first event starts the count")
        << QVector<Event>{{0, 0x1, 0, 0, 0, 200}} << QStringList{"in 0 0>1 f200 g0"};
    QTest::newRow("every line of both words") << QVector<Event>{{1, 0xFFFFFFFF, 0xFFFFFFFF, 0, 0, 1}} << [] {
        QStringList rows;
        for (const char *kind : {"in", "out"})
            for (int bit = 0; bit < 32; ++bit)
                rows << QStringLiteral("%1 %2 0>1 f1 g1").arg(kind).arg(32 + bit);
        return rows;
    }();
}

void TestEventRecord::rowsOfEventSequences()
{
    QFETCH(QVector<Event>, events);
    EventRecord log;
    for (const Event &event : events)
        record(log, event);
    QTEST(rowsOf(log), "rows");
    // Under the default limit nothing is dropped, so numbering still starts at 0.
    QCOMPARE(log.firstRow(), 0u);
}

// The record keeps at most its limit of rows, dropping whole events from the
// oldest end; row numbers do not move.
void TestEventRecord::boundDropsTheOldestRows_data()
{
    QTest::addColumn<int>("limit");
    QTest::addColumn<int>("linesPerEvent");
    QTest::addColumn<int>("events");
    QTest::addColumn<int>("keptRows");
    QTest::addColumn<int>("firstKept");
    // 25 rows against a limit of 10: rows 0 to 14 go.
    QTest::newRow("one row an event") << 10 << 1 << 25 << 10 << 15;
    // Twelve rows are two over the limit, and dropping event 0 whole removes rows 0 to 2, leaving
    // 9 from row 3.
    QTest::newRow("three rows an event, whole events go") << 10 << 3 << 4 << 9 << 3;
    // Ten rows fill the limit exactly, and none go.
    QTest::newRow("under the limit") << 10 << 2 << 5 << 10 << 0;
    QTest::newRow("the default limit") << EventRecord::defaultRowLimit << 1 << EventRecord::defaultRowLimit + 7
                                       << EventRecord::defaultRowLimit << 7;
}

void TestEventRecord::boundDropsTheOldestRows()
{
    QFETCH(int, limit);
    QFETCH(int, linesPerEvent);
    QFETCH(int, events);
    QFETCH(int, keptRows);
    QFETCH(int, firstKept);
    EventRecord log(limit);
    // The lowest linesPerEvent bits set, 3 giving 0x7; since every event switches all of them,
    // each event gives exactly linesPerEvent rows, and the frames, i cast to a byte, run on
    // without a gap even past 255.
    const quint32 lines = (1u << linesPerEvent) - 1;
    for (int i = 0; i < events; ++i) {
        // Event i switches its lines on (even i) or off (odd i), in group i % 5.
        const bool on = i % 2 == 0;
        log.recordEvent(static_cast<quint16>(i % 5), on ? lines : 0, 0, on ? 0 : lines, 0, static_cast<quint8>(i));
    }
    QCOMPARE(log.rowLimit(), limit);
    QCOMPARE(log.rowCount(), quint64(keptRows));
    QCOMPARE(log.firstRow(), quint64(firstKept));
    // endRow counts every row ever recorded, dropped ones too: four events of three rows end at 12
    // while only 9 are kept.
    QCOMPARE(log.endRow(), quint64(events * linesPerEvent));
    // Numbers outside firstRow to endRow give no row.
    if (firstKept > 0)
        QVERIFY(!log.row(quint64(firstKept - 1)));
    QVERIFY(!log.row(log.endRow()));
    // The oldest row kept is the first line of its event.
    const std::optional<LogRow> oldest = log.row(log.firstRow());
    QVERIFY(oldest);
    const int event = firstKept / linesPerEvent;
    QCOMPARE(oldest->group, event % 5);
    QCOMPARE(oldest->line, (event % 5) * 32);
    QCOMPARE(oldest->newLevel, event % 2 == 0 ? 1 : 0);
    const std::optional<LogRow> newest = log.row(log.endRow() - 1);
    QVERIFY(newest);
    QCOMPARE(newest->frame, (events - 1) % 256);
}

void TestEventRecord::clearKeepsFollowingTheFrames()
{
    EventRecord log;
    record(log, {0, 0x1, 0, 0, 0, 10});
    record(log, {0, 0x0, 0, 0x1, 0, 11});
    // clear empties the rows but keeps the numbering, so the next row is number 2.
    log.clear();
    QCOMPARE(log.rowCount(), 0u);
    QCOMPARE(log.firstRow(), 2u);
    QVERIFY(!log.row(1));
    // Frame 12 follows the 11 seen before the clear, so no gap row appears.
    record(log, {0, 0x1, 0, 0, 0, 12});
    QCOMPARE(rowsOf(log), QStringList{"in 0 0>1 f12 g0"});
    QCOMPARE(log.firstRow(), 2u);
}

void TestEventRecord::writesAndConnectionAreRows()
{
    EventRecord log;
    log.recordWrite(69, 1, WriteSource::Click, 0);
    log.recordWrite(3, 0, WriteSource::LoopTest, 22);
    log.recordConnection(false);
    log.recordWrite(0, 1, WriteSource::DelayedOutput, 0);
    log.recordConnection(true);
    // Sources show as enum numbers, Click 0, LoopTest 1, DelayedOutput 2; a connection row holds
    // the connected state as its new level.
    QCOMPARE(rowsOf(log),
             (QStringList{"write 69=1 by 0 result 0", "write 3=0 by 1 result 22", "connection 0",
                          "write 0=1 by 2 result 0", "connection 1"}));
    // Write rows carry no frame and no old level, each shown as -1.
    const LogRow write = *log.row(0);
    QCOMPARE(write.frame, -1);
    QCOMPARE(write.oldLevel, -1);
}

void TestEventRecord::timesAreWallClockAndSinceOpen()
{
    // Taken before the record is built, so it bounds both the wall times and the time since open.
    const qint64 before = QDateTime::currentMSecsSinceEpoch();
    EventRecord log;
    QTest::qSleep(20);
    record(log, {0, 0x1, 0, 0, 0, 1});
    QTest::qSleep(5);
    log.recordWrite(1, 1, WriteSource::Click, 0);
    const qint64 after = QDateTime::currentMSecsSinceEpoch();
    const LogRow first = *log.row(0);
    const LogRow second = *log.row(1);
    QVERIFY(first.wallMs >= before && second.wallMs <= after);
    QVERIFY(second.wallMs >= first.wallMs);
    // sinceOpenUs counts from construction: after a 20 ms sleep at least 19000 us, leaving a
    // millisecond of slack.
    QVERIFY2(first.sinceOpenUs >= 19000, qPrintable(QString::number(first.sinceOpenUs)));
    QVERIFY(second.sinceOpenUs - first.sinceOpenUs >= 4000);
    // The span from before to after, plus one millisecond for the whole-millisecond clock, bounds
    // it from above.
    QVERIFY(second.sinceOpenUs <= (after - before + 1) * 1000);
}

void TestEventRecord::nothingIsKeptWhileRecordingIsOff()
{
    EventRecord log;
    // With recording off no row is kept and no number is used, so endRow stays 0.
    log.setRecording(false);
    record(log, {0, 0x1, 0, 0, 0, 1});
    log.recordWrite(1, 1, WriteSource::Click, 0);
    log.recordConnection(false);
    QCOMPARE(log.endRow(), 0u);
    log.setRecording(true);
    // The falling line comes from the last word given with the event; no gap row appears before
    // it.
    record(log, {0, 0x0, 0, 0x1, 0, 2});
    QCOMPARE(rowsOf(log), QStringList{"in 0 1>0 f2 g0"});
}

void TestEventRecord::csvParsesBack()
{
    EventRecord log;
    // Rows: input 34 rises in frame 5; frame 9 misses 6 to 8 and raises output 33 with input 2
    // unchanged; a loop-test write; a disconnect. With the header that makes six lines.
    record(log, {1, 0x4, 0, 0, 0, 5});
    record(log, {1, 0x4, 0x2, 0x4, 0, 9});
    log.recordWrite(33, 0, WriteSource::LoopTest, 24);
    log.recordConnection(false);
    QByteArray csv = EventLogCsv::header();
    for (quint64 number = log.firstRow(); number < log.endRow(); ++number)
        csv += EventLogCsv::line(*log.row(number));

    const QList<QStringList> rows = parseCsv(csv);
    QCOMPARE(rows.size(), 6);
    QCOMPARE(rows[0],
             (QStringList{"time", "since_open_s", "frame", "group", "event", "line", "old", "new", "source", "result",
                          "missed"}));
    for (int i = 1; i < rows.size(); ++i) {
        QCOMPARE(rows[i].size(), rows[0].size());
        const LogRow row = *log.row(quint64(i - 1));
        // The first column is an ISO 8601 time with milliseconds that must give back the row's
        // wallMs exactly.
        const QDateTime time = QDateTime::fromString(rows[i][0], Qt::ISODateWithMs);
        QVERIFY2(time.isValid(), qPrintable(rows[i][0]));
        QCOMPARE(time.toMSecsSinceEpoch(), row.wallMs);
        // Date, time with milliseconds and the offset from UTC.
        QVERIFY2(QRegularExpression(
                     QStringLiteral("^\\d{4}-\\d\\d-\\d\\dT\\d\\d:\\d\\d:\\d\\d\\.\\d{3}(Z|[+-]\\d\\d:\\d\\d)$"))
                     .match(rows[i][0])
                     .hasMatch(),
                 qPrintable(rows[i][0]));
        bool number = false;
        // The second column is seconds since open; times a million and rounded, it must give
        // sinceOpenUs back.
        QCOMPARE(qRound64(rows[i][1].toDouble(&number) * 1e6), row.sinceOpenUs);
        QVERIFY(number);
    }
    // Columns a kind does not use stay empty; the gap row puts its count in the last column, and
    // the write row names its source loop_test.
    QCOMPARE(rows[1].mid(2), (QStringList{"5", "1", "input", "34", "0", "1", "", "", ""}));
    QCOMPARE(rows[2].mid(2), (QStringList{"9", "1", "gap", "", "", "", "", "", "3"}));
    QCOMPARE(rows[3].mid(2), (QStringList{"9", "1", "output", "33", "0", "1", "", "", ""}));
    QCOMPARE(rows[4].mid(2), (QStringList{"", "", "write", "33", "", "0", "loop_test", "24", ""}));
    QCOMPARE(rows[5].mid(2), (QStringList{"", "", "connection", "", "", "0", "", "", ""}));
}

void TestEventRecord::lineSelection_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("valid");
    QTest::addColumn<QList<int>>("inside");
    QTest::addColumn<QList<int>>("outside");
    // Empty or blank text selects every line; the invalid rows check nothing but that parsing
    // fails.
    QTest::newRow("empty: every line") << "" << true << QList<int>{0, 159} << QList<int>{};
    QTest::newRow("blank: every line") << "  " << true << QList<int>{7} << QList<int>{};
    QTest::newRow("one line") << "5" << true << QList<int>{5} << QList<int>{4, 6, 15, 50};
    // A range includes both its ends.
    QTest::newRow("list and range") << "3, 7-9" << true << QList<int>{3, 7, 8, 9} << QList<int>{4, 6, 10};
    // A full-width comma separates items as a comma does, but a full-width digit is not taken as a
    // number.
    QTest::newRow("full-width comma") << u8"3\uff0c40" << true << QList<int>{3, 40} << QList<int>{4};
    QTest::newRow("spaces around the dash") << "64 - 70" << true << QList<int>{64, 70} << QList<int>{63, 71};
    QTest::newRow("range backwards") << "9-7" << false << QList<int>{} << QList<int>{};
    QTest::newRow("a word") << "all" << false << QList<int>{} << QList<int>{};
    QTest::newRow("empty item") << "3,,4" << false << QList<int>{} << QList<int>{};
    QTest::newRow("negative") << "-3" << false << QList<int>{} << QList<int>{};
    QTest::newRow("full-width digit") << u8"\uff13" << false << QList<int>{} << QList<int>{};
}

void TestEventRecord::lineSelection()
{
    QFETCH(QString, text);
    QFETCH(QList<int>, inside);
    QFETCH(QList<int>, outside);
    const std::optional<LineSelection> lines = LineSelection::parse(text);
    QTEST(lines.has_value(), "valid");
    // An invalid text gives no selection, so only its validity is checked.
    if (!lines)
        return;
    for (int line : inside)
        QVERIFY2(lines->contains(line), qPrintable(QString::number(line)));
    for (int line : outside)
        QVERIFY2(!lines->contains(line), qPrintable(QString::number(line)));
}

QTEST_GUILESS_MAIN(TestEventRecord)
#include "tst_eventrecord.moc"
