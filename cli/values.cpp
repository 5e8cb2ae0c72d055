/*
 * Readers for command-line values. Each one checks the whole text against its form and range. It
 * returns the value, or throws a usage Failure whose message names the value read and the form
 * expected.
 */
#include "values.h"

#include "failure.h"

#include <QRegularExpression>
#include <QStringList>

#include <cmath>
#include <limits>

namespace {
// Line numbers reach the library as 16-bit bitno.
constexpr int maxLine = std::numeric_limits<uint16_t>::max();
} // namespace

int wholeNumber(const QString &text, int minimum, int maximum, const QString &what)
{
    // The pattern rejects text that toLongLong alone might take, such as surrounding spaces. A
    // leading "+" or "-" is allowed.
    static const QRegularExpression decimal(QStringLiteral("^[+-]?[0-9]+$"));
    bool ok = false;
    const qlonglong value = text.toLongLong(&ok);
    // The range is checked on the 64-bit value, so the cast to int below cannot overflow.
    if (!decimal.match(text).hasMatch() || !ok || value < minimum || value > maximum)
        throw Failure::usage(QStringLiteral("%1 must be a whole number from %2 to %3, not '%4'")
                                 .arg(what)
                                 .arg(minimum)
                                 .arg(maximum)
                                 .arg(text));
    return static_cast<int>(value);
}

double seconds(const QString &text, double maximum, const QString &what)
{
    bool ok = false;
    const double value = text.toDouble(&ok);
    // Rejects zero, negatives, NaN and infinity, so 0 cannot be used for "no time".
    if (!ok || !std::isfinite(value) || value <= 0 || value > maximum)
        throw Failure::usage(QStringLiteral("%1 must be a number of seconds above 0 and at most %2, not '%3'")
                                 .arg(what)
                                 .arg(maximum)
                                 .arg(text));
    return value;
}

QVector<int> lineList(const QString &text)
{
    // Digits only, so a sign or spaces fail. Splitting on commas makes an empty item, as in "1,,2"
    // or a trailing comma, fail the pattern too.
    static const QRegularExpression item(QStringLiteral("^([0-9]+)(?:-([0-9]+))?$"));
    const QString wrong = QStringLiteral("malformed line list '%1' (lines such as 5, 0-7 or 1,3,8-9, from 0 to %2)")
                              .arg(text)
                              .arg(maxLine);
    QVector<int> lines;
    QVector<bool> seen(maxLine + 1, false);
    for (const QString &part : text.split(QLatin1Char(','))) {
        const QRegularExpressionMatch match = item.match(part);
        if (!match.hasMatch())
            throw Failure::usage(wrong);
        const uint first = match.captured(1).toUInt();
        const uint last = match.captured(2).isEmpty() ? first : match.captured(2).toUInt();
        // A reversed range such as "7-3" is refused, not read as 3-7.
        if (first > maxLine || last > maxLine || last < first)
            throw Failure::usage(wrong);
        for (uint line = first; line <= last; ++line) {
            if (seen[static_cast<int>(line)])
                throw Failure::usage(QStringLiteral("line %1 is named twice").arg(line));
            seen[static_cast<int>(line)] = true;
            // Lines keep the order given: "8-9,1" gives 8, 9, 1.
            lines.append(static_cast<int>(line));
        }
    }
    return lines;
}

bool level(const QString &text)
{
    // Case-insensitive, so "ON" and "High" are accepted.
    const QString lower = text.toLower();
    if (lower == QLatin1String("on") || lower == QLatin1String("1") || lower == QLatin1String("high"))
        return true;
    if (lower == QLatin1String("off") || lower == QLatin1String("0") || lower == QLatin1String("low"))
        return false;
    throw Failure::usage(QStringLiteral("level must be on or off (or 1, 0, high, low), not '%1'").arg(text));
}

uint32_t word(const QString &text)
{
    // The pattern allows up to 8 hexadecimal digits or 10 decimal ones. Ten decimal digits can
    // still exceed 32 bits (9999999999), which the value check catches.
    static const QRegularExpression form(QStringLiteral("^(0[xX][0-9a-fA-F]{1,8}|[0-9]{1,10})$"));
    bool ok = false;
    // The prefix is dropped before parsing in base 16: "0xFF" gives 255.
    const qulonglong value = text.startsWith(QLatin1String("0x"), Qt::CaseInsensitive)
        ? text.mid(2).toULongLong(&ok, 16)
        : text.toULongLong(&ok, 10);
    if (!form.match(text).hasMatch() || !ok || value > std::numeric_limits<uint32_t>::max())
        throw Failure::usage(QStringLiteral("malformed word '%1' (decimal, or hexadecimal with 0x)").arg(text));
    return static_cast<uint32_t>(value);
}
