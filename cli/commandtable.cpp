/*
 * Lists every command once. commandNamed searches that list in order by exact, case-sensitive name
 * and returns null for a name it does not know.
 */
#include "command.h"

#include "commands.h"

const QList<const Command *> &commandTable()
{
    static const QList<const Command *> table{
        &infoCommand,      &readCommand,    &writeCommand,    &watchCommand,    &loopCommand,  &pulseCommand,
        &pulseStopCommand, &delayedCommand, &selftestCommand, &discoverCommand, &probeCommand,
    };
    return table;
}

const Command *commandNamed(const QString &name)
{
    for (const Command *command : commandTable()) {
        if (name == QLatin1String(command->name))
            return command;
    }
    return nullptr;
}
