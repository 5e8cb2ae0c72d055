// zirvo-cli: the boards from scripts, production lines and CI. See --help.
#include "interruption.h"
#include "runner.h"

#include <QCoreApplication>
#include <QFile>

#include <unistd.h>

int main(int argc, char *argv[])
{
    // Before any thread exists, so that the board library's threads inherit the blocked signals.
    Interruption::takeSignals();
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("zirvo-cli"));
    QCoreApplication::setApplicationVersion(QStringLiteral(ZIRVO_VERSION));

    QFile out;
    QFile err;
    out.open(stdout, QIODevice::WriteOnly | QIODevice::Unbuffered);
    err.open(stderr, QIODevice::WriteOnly | QIODevice::Unbuffered);
    CliEnvironment environment;
    environment.out = &out;
    environment.err = &err;
    environment.errIsTerminal = ::isatty(STDERR_FILENO) == 1;
    // The file the program runs from, links resolved: an installed package links it into bin/.
    environment.programDir = QCoreApplication::applicationDirPath();
    return runCli(QCoreApplication::arguments(), environment);
}
