/*
 * Assembles the help texts from pieces: usage and summary, the Options part cut from a
 * QCommandLineParser's own help, the command table and the exit code table. commandHelp does the
 * same for one command. It adds BOARD to the usage line only when the command needs a board.
 */
#include "helptext.h"

#include "command.h"
#include "exitcode.h"

#include <QCommandLineParser>
#include <QStringList>

namespace {

const char programSummary[] = "ZIRVO boards from scripts, production lines and CI: read and write lines,\n"
                              "watch events, run the loop test, the pulse generators and a loopback\n"
                              "self-test, and find boards.\n"
                              "\n"
                              "BOARD is one of --net ADDR[:PORT], --serial PORT or --pcie N.";

struct ExitCodeRow {
    int code;
    const char *meaning;
};

// These are the codes from exitcode.h with longer meanings, printed in this order.
constexpr ExitCodeRow exitCodes[] = {
    {exitcode::success, "success"},
    {exitcode::boardError, "board error: a board library call failed (the message gives its code and text)"},
    {exitcode::usageError, "usage error: the command line is wrong; no line was read or written"},
    {exitcode::testFailed, "test failed: a selftest line failed, or a loop step's write failed"},
    {exitcode::systemError, "system error: no board library, a file not writable, no discovery socket"},
    {exitcode::interrupted, "interrupted by SIGINT or SIGTERM (watch and loop end normally instead)"},
};

// The "Options:" part of a parser's own help text.
QString optionSection(const QCommandLineParser &parser)
{
    const QString text = parser.helpText();
    // The slice relies on helpText's layout: an "Options:" line, the options, then perhaps an
    // "Arguments:" part. Without that header the section is empty.
    const int start = text.indexOf(QLatin1String("Options:\n"));
    if (start < 0)
        return QString();
    const int end = text.indexOf(QLatin1String("\nArguments:"), start);
    // With no Arguments part, mid(start, -1) keeps the rest of the text. trimmed drops trailing
    // blank lines, and one newline is put back.
    return text.mid(start, end < 0 ? -1 : end - start).trimmed() + QLatin1Char('\n');
}

QString commandList()
{
    QString text = QStringLiteral("Commands:\n");
    for (const Command *command : commandTable())
        text += QStringLiteral("  %1%2\n").arg(QLatin1String(command->name), -12).arg(QLatin1String(command->summary));
    return text;
}

QString exitCodeList()
{
    QString text = QStringLiteral("Exit codes:\n");
    for (const ExitCodeRow &row : exitCodes)
        text += QStringLiteral("  %1%2\n").arg(row.code, -5).arg(QLatin1String(row.meaning));
    return text;
}

} // namespace

QString programHelp(const QCommandLineParser &parser)
{
    return QStringLiteral("Usage: zirvo-cli [BOARD] COMMAND [options] [arguments]\n"
                          "       zirvo-cli --help | --version\n\n")
        + QLatin1String(programSummary) + QStringLiteral("\n\n") + optionSection(parser) + QLatin1Char('\n')
        + commandList() + QLatin1Char('\n') + exitCodeList()
        + QStringLiteral("\nRun 'zirvo-cli COMMAND --help' for a command's options.\n");
}

QString commandHelp(const Command &command, const QCommandLineParser &parser)
{
    QString usage = QStringLiteral("Usage: zirvo-cli ");
    if (command.needsBoard)
        usage += QStringLiteral("BOARD ");
    usage += QLatin1String(command.name) + QStringLiteral(" [options]");
    // arguments and description are C strings that must not be null; an empty one means the
    // command has none.
    if (*command.arguments)
        usage += QLatin1Char(' ') + QLatin1String(command.arguments);
    QString summary = QLatin1String(command.summary);
    // Raises the summary's first letter and adds a full stop, turning the command list's phrase
    // into a sentence.
    summary[0] = summary[0].toUpper();
    QString text = usage + QStringLiteral("\n\n") + summary + QStringLiteral(".\n");
    if (*command.description)
        text += QLatin1Char('\n') + QLatin1String(command.description) + QLatin1Char('\n');
    if (command.needsBoard)
        text += QStringLiteral("\nBOARD is one of --net ADDR[:PORT], --serial PORT or --pcie N.\n");
    return text + QLatin1Char('\n') + optionSection(parser);
}

QString helpHint(const Command *command)
{
    return command ? QStringLiteral("Try 'zirvo-cli %1 --help'.").arg(QLatin1String(command->name))
                   : QStringLiteral("Try 'zirvo-cli --help'.");
}
