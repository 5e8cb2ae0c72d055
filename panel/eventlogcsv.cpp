/*
 * Turns event log rows into CSV lines whose keys stay English in every language. eventKey and
 * sourceKey give fixed lowercase names, numberOrNothing leaves negative values empty, and line
 * writes the fields in the column order that header declares.
 */
#include "eventlogcsv.h"

#include "csvexport.h"

#include <QStringList>

namespace {

const char *eventKey(LogKind kind)
{
    switch (kind) {
    case LogKind::Input: return "input";
    case LogKind::Output: return "output";
    case LogKind::Gap: return "gap";
    case LogKind::Write: return "write";
    case LogKind::Connection: return "connection";
    }
    // This is reached only for a value outside the enumeration, and it yields an empty field.
    return "";
}

const char *sourceKey(WriteSource source)
{
    switch (source) {
    case WriteSource::Click: return "click";
    case WriteSource::LoopTest: return "loop_test";
    case WriteSource::DelayedOutput: return "delayed_output";
    }
    return "";
}

QString numberOrNothing(int value) { return value < 0 ? QString() : QString::number(value); }

} // namespace

namespace EventLogCsv {

QByteArray header() { return "time,since_open_s,frame,group,event,line,old,new,source,result,missed\r\n"; }

QByteArray line(const LogRow &row)
{
    const bool write = row.kind == LogKind::Write;
    // since_open divides microseconds by 1e6 with six decimals, so 1500000 µs gives 1.500000.
    // Source and result are filled only for writes, and missed only for gaps.
    const QStringList fields{
        CsvExport::isoTime(row.wallMs),
        QString::number(static_cast<double>(row.sinceOpenUs) / 1e6, 'f', 6),
        numberOrNothing(row.frame),
        numberOrNothing(row.group),
        QString::fromLatin1(eventKey(row.kind)),
        numberOrNothing(row.line),
        numberOrNothing(row.oldLevel),
        numberOrNothing(row.newLevel),
        write ? QString::fromLatin1(sourceKey(row.source)) : QString(),
        write ? QString::number(row.result) : QString(),
        row.kind == LogKind::Gap ? QString::number(row.missed) : QString(),
    };
    // Latin-1 holds every field, since each one is digits, an ISO time or a fixed ASCII key.
    return fields.join(QLatin1Char(',')).toLatin1() + "\r\n";
}

} // namespace EventLogCsv
