// zirvo-vboard: a virtual board that stands in for hardware. See --help.
#include "boardhost.h"
#include "commandreader.h"
#include "options.h"
#include "quitsignals.h"
#include "scenario.h"

#include <QCoreApplication>
#include <QTextStream>

#include <csignal>

namespace {

// Exit status 2 is for a bad command line or script.
constexpr int kUsageError = 2;
// Exit status 1 is for a board that cannot start serving.
constexpr int kServeError = 1;

int usageError(const QString &message)
{
    QTextStream(stderr) << "zirvo-vboard: " << message << "\nTry 'zirvo-vboard --help'.\n";
    return kUsageError;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName("zirvo-vboard");
    std::signal(SIGPIPE, SIG_IGN); // a client that went away is noticed by the socket, not a signal

    // Help text goes to stdout and exits with 0, while invalid options go to stderr through
    // usageError.
    const ParsedOptions parsed = parseOptions(QCoreApplication::arguments());
    if (parsed.outcome == ParsedOptions::ShowHelp) {
        QTextStream(stdout) << parsed.text;
        return 0;
    }
    if (parsed.outcome == ParsedOptions::Invalid)
        return usageError(parsed.text);
    // An empty scenario is used when no script is given; a script that cannot be read counts as a
    // usage error.
    Scenario scenario;
    if (!parsed.options.scriptPath.isEmpty()) {
        const QString error = readScenario(parsed.options.scriptPath, &scenario);
        if (!error.isEmpty())
            return usageError(error);
    }

    quitOnTerminationSignals(app);
    BoardHost host(parsed.options);
    CommandReader commands;
    ScenarioRunner script(scenario);
    // Commands from standard input and from the script both go to BoardHost::apply.
    QObject::connect(&commands, &CommandReader::command, &host, &BoardHost::apply);
    QObject::connect(&script, &ScenarioRunner::command, &host, &BoardHost::apply);
    QObject::connect(&host, &BoardHost::quitRequested, &app, &QCoreApplication::quit);
    if (!parsed.options.keepRunning)
        QObject::connect(&commands, &CommandReader::endOfInput, &app, &QCoreApplication::quit);
    // Boards start before the script does, so its timed commands find them serving; a failed start
    // exits before the event loop runs.
    if (!host.start())
        return kServeError;
    script.start();
    return app.exec();
}
