/*
 * Writes the self-test verdicts as JUnit XML through a QSaveFile. The file at the path is replaced
 * only when commit succeeds, so a failed write leaves any earlier file as it was. The constructor
 * opens the file, and write fills it and commits once.
 */
#include "junitreport.h"

#include "failure.h"

#include <QDateTime>
#include <QXmlStreamWriter>

#include <algorithm>
#include <numeric>

JUnitReport::JUnitReport(const QString &path) : file_(path)
{
    if (!file_.open(QIODevice::WriteOnly))
        throw Failure::system(QStringLiteral("cannot write %1: %2").arg(path, file_.errorString()));
}

void JUnitReport::write(const QString &suite, const SelfTestOutcome &outcome, int settleMs)
{
    const QVector<LineVerdict> &verdicts = outcome.verdicts;
    // failures counts the verdicts that did not pass. The suite time is the sum of the per-line
    // times, not the wall time of the whole test.
    const auto failures =
        std::count_if(verdicts.cbegin(), verdicts.cend(), [](const LineVerdict &v) { return !v.passed; });
    const double seconds = std::accumulate(verdicts.cbegin(), verdicts.cend(), 0.0,
                                           [](double sum, const LineVerdict &v) { return sum + v.seconds; });
    // Three decimals: 0.25 s shows as 0.250.
    const auto time = [](double value) { return QString::number(value, 'f', 3); };

    QXmlStreamWriter xml(&file_);
    xml.setAutoFormatting(true);
    xml.writeStartDocument();
    xml.writeStartElement(QStringLiteral("testsuites"));
    xml.writeStartElement(QStringLiteral("testsuite"));
    xml.writeAttribute(QStringLiteral("name"), suite);
    xml.writeAttribute(QStringLiteral("tests"), QString::number(verdicts.size()));
    xml.writeAttribute(QStringLiteral("failures"), QString::number(failures));
    // Errors are always 0, because every faulty line is reported as a failure of type loopback.
    xml.writeAttribute(QStringLiteral("errors"), QStringLiteral("0"));
    xml.writeAttribute(QStringLiteral("time"), time(seconds));
    xml.writeAttribute(QStringLiteral("timestamp"), QDateTime::currentDateTimeUtc().toString(Qt::ISODate));
    xml.writeStartElement(QStringLiteral("properties"));
    // writeEmptyElement leaves property open for the two attributes that follow. The next
    // writeEndElement then closes properties, not property.
    xml.writeEmptyElement(QStringLiteral("property"));
    xml.writeAttribute(QStringLiteral("name"), QStringLiteral("settle_ms"));
    xml.writeAttribute(QStringLiteral("value"), QString::number(settleMs));
    xml.writeEndElement();
    for (const LineVerdict &verdict : verdicts) {
        xml.writeStartElement(QStringLiteral("testcase"));
        xml.writeAttribute(QStringLiteral("classname"), suite);
        xml.writeAttribute(QStringLiteral("name"), QStringLiteral("line %1").arg(verdict.line));
        xml.writeAttribute(QStringLiteral("time"), time(verdict.seconds));
        if (!verdict.passed) {
            xml.writeStartElement(QStringLiteral("failure"));
            xml.writeAttribute(QStringLiteral("message"), verdict.failure);
            xml.writeAttribute(QStringLiteral("type"), QStringLiteral("loopback"));
            xml.writeCharacters(verdict.failure);
            xml.writeEndElement();
        }
        xml.writeEndElement();
    }
    xml.writeEndElement();
    xml.writeEndElement();
    xml.writeEndDocument();
    // hasError covers a failed write to the device. commit flushes and puts the file in place, and
    // when it returns false the target path is left as it was.
    if (xml.hasError() || !file_.commit())
        throw Failure::system(QStringLiteral("cannot write %1: %2").arg(file_.fileName(), file_.errorString()));
}
