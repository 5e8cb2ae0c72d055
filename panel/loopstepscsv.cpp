/*
 * Formats loop test steps as CSV lines ending in CRLF, with fixed English column names so a file
 * reads alike in every language; each line is joined as text, then converted to Latin-1.
 */
#include "loopstepscsv.h"

#include "csvexport.h"

#include <QStringList>

namespace LoopStepsCsv {

QByteArray header() { return "step,time,line,level,result,duration_us\r\n"; }

QByteArray line(quint64 number, const LoopStep &step)
{
    return QStringList{QString::number(number),     CsvExport::isoTime(step.wallMs), QString::number(step.line),
                       QString::number(step.level), QString::number(step.result),    QString::number(step.durationUs)}
               .join(QLatin1Char(','))
               .toLatin1()
        + "\r\n";
}

} // namespace LoopStepsCsv
