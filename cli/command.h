// One command of zirvo-cli: its syntax for the help texts and the parser, and
// the function that runs it. Each command's file defines its entry; the table
// (commandtable.cpp) lists them in the order the help shows them.
#pragma once

#include <QCommandLineOption>
#include <QList>

class CommandRun;

struct Command {
    const char *name;
    const char *summary;     // one line in the program's help
    const char *description; // the command's help, after the summary; may be empty
    const char *arguments;   // the arguments' syntax, after the options, e.g. "LINES LEVEL..."
    bool needsBoard;         // takes --net, --serial or --pcie
    const char *formats;     // the --format values it prints, text first: "text json"
    QList<QCommandLineOption> (*options)();
    int (*run)(CommandRun &run);
};

// Every command, in the order of the help.
const QList<const Command *> &commandTable();
const Command *commandNamed(const QString &name);
