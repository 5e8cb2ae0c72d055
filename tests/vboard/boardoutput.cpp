/*
 * Collects the virtual board's standard output into lines_, one trimmed line per entry. take polls
 * read() inside QTest::qWaitFor until at least count lines with the prefix have arrived or the
 * time runs out. It then removes and returns every matching line, which may be more than count,
 * and keeps the rest for later calls. fields splits a line into its KEY=VALUE pairs.
 */
#include "boardoutput.h"

#include "vboardprocess.h"

#include <QtTest>

#include <algorithm>

QStringList BoardOutput::take(const QString &prefix, int count, int timeoutMs)
{
    // The outcome shows in how many lines came.
    [[maybe_unused]] const bool came = QTest::qWaitFor(
        [&] {
            read();
            return countOf(prefix) >= count;
        },
        timeoutMs);
    read();
    QStringList found;
    // The iterator advances only past lines that are kept, because erase already returns the next
    // line after a removed one.
    for (auto line = lines_.begin(); line != lines_.end();) {
        if (line->startsWith(prefix)) {
            found.append(*line);
            line = lines_.erase(line);
        } else {
            ++line;
        }
    }
    return found;
}

QMap<QString, QString> BoardOutput::fields(const QString &line)
{
    QMap<QString, QString> fields;
    for (const QString &field : line.split(' ', Qt::SkipEmptyParts)) {
        const int equals = field.indexOf('=');
        // A field with no '=' or one that starts with '=' is skipped. "a=b=c" gives key "a" and
        // value "b=c".
        if (equals > 0)
            fields.insert(field.left(equals), field.mid(equals + 1));
    }
    return fields;
}

void BoardOutput::read()
{
    // Only complete lines are taken, so a partial line stays in the process buffer until a later
    // call finds its newline.
    while (board_.process().canReadLine())
        lines_.append(QString::fromUtf8(board_.process().readLine()).trimmed());
}

int BoardOutput::countOf(const QString &prefix) const
{
    return static_cast<int>(std::count_if(lines_.begin(), lines_.end(),
                                          [&prefix](const QString &line) { return line.startsWith(prefix); }));
}
