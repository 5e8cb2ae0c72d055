// The help texts: the program's, with its commands and exit codes, and each command's.
#pragma once

#include <QString>

class QCommandLineParser;
struct Command;

// "Usage: …" line, summary and option list of the program; parser holds its options.
QString programHelp(const QCommandLineParser &parser);
QString commandHelp(const Command &command, const QCommandLineParser &parser);
// The one-line pointer to the help after a usage error.
QString helpHint(const Command *command);
