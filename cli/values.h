// The values of the command line, read strictly: each reader throws a usage
// failure that names what it read and what it takes.
#pragma once

#include <QString>
#include <QVector>

#include <cstdint>

// A decimal whole number from minimum to maximum.
int wholeNumber(const QString &text, int minimum, int maximum, const QString &what);

// Seconds as a decimal fraction, above 0 and at most maximum.
double seconds(const QString &text, double maximum, const QString &what);

// Line numbers: "5", "0-7", "1,3,8-9"; in the order given, each once.
QVector<int> lineList(const QString &text);

// "on", "off", "1", "0", "high" or "low".
bool level(const QString &text);

// A 32-bit word in decimal or, with 0x in front, in hexadecimal.
uint32_t word(const QString &text);
