#include "command.h"

#include <QStringList>

namespace {

struct Syntax {
    const char *name;
    Command::Kind kind;
    int argumentCount;
    int maximum;   // of the first argument
    const char *usage;
};

constexpr int kMaxGarbage = 1 << 20;

const Syntax kSyntax[] = {
    {"input", Command::Input, 2, 0xFFFF, "input LINE 0|1"},
    {"drop", Command::Drop, 1, 24 * 3600, "drop SECONDS"},
    {"slow", Command::Slow, 1, 3600 * 1000, "slow MS"},
    {"garbage", Command::Garbage, 1, kMaxGarbage, "garbage N"},
    {"cut", Command::Cut, 0, 0, "cut"},
    {"quit", Command::Quit, 0, 0, "quit"},
};

Command invalid(const QString &error)
{
    Command command;
    command.error = error;
    return command;
}

bool toNumber(const QString &text, int maximum, int *value)
{
    bool ok = false;
    *value = text.toInt(&ok);
    return ok && *value >= 0 && *value <= maximum;
}

Command parseArguments(const Syntax &syntax, const QStringList &words)
{
    if (words.size() != syntax.argumentCount + 1)
        return invalid(QString("usage: %1").arg(syntax.usage));
    Command command;
    command.kind = syntax.kind;
    if (syntax.argumentCount >= 1 && !toNumber(words[1], syntax.maximum, &command.first))
        return invalid(QString("usage: %1 (at most %2)").arg(syntax.usage).arg(syntax.maximum));
    if (syntax.argumentCount >= 2 && !toNumber(words[2], 1, &command.second))
        return invalid(QString("usage: %1").arg(syntax.usage));
    return command;
}

} // namespace

Command parseCommand(const QString &line)
{
    const QStringList words = line.simplified().split(' ', Qt::SkipEmptyParts);
    if (words.isEmpty()) {
        Command empty;
        empty.kind = Command::Empty;
        return empty;
    }
    for (const Syntax &syntax : kSyntax) {
        if (words[0] == QLatin1String(syntax.name))
            return parseArguments(syntax, words);
    }
    return invalid(QString("unknown command '%1'").arg(words[0]));
}
