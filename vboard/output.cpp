/*
 * Small helpers for the program's output: stdout and stderr lines, a process clock started during
 * static initialisation, and word wrapping for the help text.
 */
#include "output.h"

#include <QElapsedTimer>
#include <QTextStream>

namespace {

QElapsedTimer startClock()
{
    QElapsedTimer clock;
    clock.start();
    return clock;
}

// Started before main runs, so secondsSinceStart counts from process start-up rather than from the
// first log call.
const QElapsedTimer processClock = startClock();

} // namespace

void printLine(const QString &line)
{
    QTextStream out(stdout);
    out << line << '\n';
    out.flush();
}

void printError(const QString &message) { QTextStream(stderr) << "zirvo-vboard: " << message << '\n'; }

double secondsSinceStart() { return processClock.nsecsElapsed() * 1e-9; }

QStringList wrapText(const QString &text, int indent, int width)
{
    QStringList lines;
    QString line;
    for (const QString &word : text.split(' ', Qt::SkipEmptyParts)) {
        // Breaks before a word that would pass width; with indent 2 and width 10, "aa bbb cccc"
        // gives "  aa bbb" and "  cccc". A word longer than width still gets its own line,
        // unbroken.
        if (!line.isEmpty() && indent + line.size() + 1 + word.size() > width) {
            lines << QString(indent, ' ') + line;
            line.clear();
        }
        line += (line.isEmpty() ? "" : " ") + word;
    }
    if (!line.isEmpty())
        lines << QString(indent, ' ') + line;
    return lines;
}
