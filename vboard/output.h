// What zirvo-vboard prints: ready, status and log lines on standard output,
// each flushed at once for the program reading them; errors on standard error.
#pragma once

#include <QString>
#include <QStringList>

void printLine(const QString &line);
void printError(const QString &message); // prefixed "zirvo-vboard: "

// Seconds since the process started, for the log.
double secondsSinceStart();

// text broken into lines of at most width characters at spaces, each after indent spaces.
QStringList wrapText(const QString &text, int indent, int width);
