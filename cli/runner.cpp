/*
 * Runs one command line with two parsers. The program parser reads the board, library, format,
 * help and version options before the command word. A second parser, built from the command's own
 * options, reads everything after it. Every Failure thrown on the way is caught in run() and
 * turned into a message, a help hint or a JSON error, and an exit code.
 */
#include "runner.h"

#include "command.h"
#include "commandrun.h"
#include "console.h"
#include "exitcode.h"
#include "failure.h"
#include "helptext.h"
#include "interruption.h"
#include "versiontext.h"

#include <QCommandLineParser>
#include <QJsonObject>

namespace {

struct ProgramOptions {
    QCommandLineOption net{"net", "The network board at ADDR[:PORT]: a numeric IPv4 address or localhost.",
                           "ADDR[:PORT]"};
    QCommandLineOption serial{"serial", "The serial board on PORT: a name such as ttyUSB0, or a path.", "PORT"};
    QCommandLineOption pcie{"pcie", "The PCIe board number N, 0 to 15.", "N"};
    QCommandLineOption library{"library", "Load this board library file instead of the transport's own.", "FILE"};
    QCommandLineOption format{"format", "Output for people (text, the default) or machines (json; watch also csv).",
                              "FORMAT"};
    QCommandLineOption help{{"h", "help"}, "Show this help; COMMAND --help shows a command's."};
    QCommandLineOption version{{"V", "version"}, "Show the program's version and its board libraries'."};
};

// The one board option given, if any; two are a usage error.
std::optional<Target> boardTarget(const QCommandLineParser &parser, const ProgramOptions &options)
{
    // The options are checked in the order net, serial, pcie. A second board option, or one given
    // twice such as --net a --net b, throws.
    const QList<QPair<const QCommandLineOption *, Transport>> boardOptions{
        {&options.net, Transport::Net}, {&options.serial, Transport::Serial}, {&options.pcie, Transport::Pcie}};
    std::optional<Target> target;
    for (const auto &option : boardOptions) {
        const QStringList values = parser.values(*option.first);
        if (values.isEmpty())
            continue;
        if (target || values.size() > 1)
            throw Failure::usage(QStringLiteral("name one board: --net, --serial or --pcie, once"));
        target = targetFor(option.second, values.constFirst());
    }
    return target;
}

Format formatNamed(const QString &name, const Command &command)
{
    // command.formats is a space-separated list. A name not in it is rejected, with the list
    // joined by "or" in the message, as in "watch prints text or csv, not 'xml'".
    const QStringList allowed = QString::fromLatin1(command.formats).split(QLatin1Char(' '));
    if (!allowed.contains(name))
        throw Failure::usage(QStringLiteral("%1 prints %2, not '%3'")
                                 .arg(QLatin1String(command.name), allowed.join(QStringLiteral(" or ")), name));
    if (name == QLatin1String("json"))
        return Format::Json;
    // Past the check, any name other than json and csv means text; text reaches here only if
    // formats lists it.
    return name == QLatin1String("csv") ? Format::Csv : Format::Text;
}

class Runner
{
public:
    Runner(const QStringList &arguments, const CliEnvironment &environment)
        : arguments_(arguments), environment_(environment),
          console_(environment.out, environment.err, environment.errIsTerminal)
    {
        // Everything from the command word on is positional, which leaves the command's options to
        // the command's parser. A program option therefore counts only when it comes before the
        // command word.
        program_.setOptionsAfterPositionalArgumentsMode(QCommandLineParser::ParseAsPositionalArguments);
        program_.addOptions({options_.net, options_.serial, options_.pcie, options_.library, options_.format,
                             options_.help, options_.version});
    }

    int run()
    {
        try {
            return dispatch();
        } catch (const Failure &failure) {
            return report(failure);
        }
    }

private:
    int dispatch()
    {
        // parse fails on an unknown option or a missing option value.
        if (!program_.parse(arguments_))
            throw Failure::usage(program_.errorText());
        const QStringList rest = program_.positionalArguments();
        // Help is checked before --version, so help wins when both are given; in "help watch", the
        // word after help is the topic.
        if (program_.isSet(options_.help) || (!rest.isEmpty() && rest.constFirst() == QLatin1String("help")))
            return helpFor(rest.mid(1));
        if (program_.isSet(options_.version))
            return showVersion();
        if (rest.isEmpty())
            throw Failure::usage(QStringLiteral("no command given"));
        // Kept in the member so that the hint after a later usage failure names this command.
        command_ = commandNamed(rest.constFirst());
        if (!command_)
            throw Failure::usage(QStringLiteral("unknown command '%1'").arg(rest.constFirst()));
        return runCommand(rest);
    }

    int helpFor(const QStringList &topic)
    {
        // An unknown topic is a usage error with no command stored, so the hint points to the
        // program help.
        const Command *command = topic.isEmpty() ? nullptr : commandNamed(topic.constFirst());
        if (!topic.isEmpty() && !command)
            throw Failure::usage(QStringLiteral("unknown command '%1'").arg(topic.constFirst()));
        if (!command) {
            console_.print(programHelp(program_));
            return exitcode::success;
        }
        command_ = command;
        QCommandLineParser parser;
        addCommandOptions(parser);
        console_.print(commandHelp(*command, parser));
        return exitcode::success;
    }

    int showVersion()
    {
        // From the board options only the transport is passed on, and two board options are still
        // a usage error.
        const std::optional<Target> target = boardTarget(program_, options_);
        const QString format = program_.value(options_.format);
        if (!format.isEmpty() && format != QLatin1String("text") && format != QLatin1String("json"))
            throw Failure::usage(QStringLiteral("--version prints text or json, not '%1'").arg(format));
        const VersionReport report = versionReport(environment_.programDir, program_.value(options_.library),
                                                   target ? std::optional<Transport>(target->transport) : std::nullopt);
        if (format == QLatin1String("json"))
            console_.printJson(report.json);
        else
            console_.print(report.text);
        return exitcode::success;
    }

    void addCommandOptions(QCommandLineParser &parser) const
    {
        // Every command parser also takes --format and --help, so both may follow the command
        // word.
        parser.addOptions(command_->options());
        parser.addOption(options_.format);
        parser.addOption(options_.help);
    }

    int runCommand(const QStringList &rest)
    {
        QCommandLineParser parser;
        addCommandOptions(parser);
        // parse treats its first element as the program name, so one is prepended; rest.mid(1)
        // drops the command word.
        if (!parser.parse(QStringList{QStringLiteral("zirvo-cli")} + rest.mid(1)))
            throw Failure::usage(parser.errorText());
        if (parser.isSet(options_.help)) {
            console_.print(commandHelp(*command_, parser));
            return exitcode::success;
        }
        // A command with an empty arguments string takes no positional arguments: "info extra"
        // fails, naming "extra".
        if (!*command_->arguments && !parser.positionalArguments().isEmpty())
            throw Failure::usage(QStringLiteral("%1 takes no arguments, only options; '%2' is one")
                                     .arg(QLatin1String(command_->name), parser.positionalArguments().constFirst()));
        // A --format after the command word overrides one before it; with neither, the format is
        // text.
        QString formatName =
            parser.isSet(options_.format) ? parser.value(options_.format) : program_.value(options_.format);
        if (formatName.isEmpty())
            formatName = QStringLiteral("text");
        // If formatNamed throws, format_ stays Text. Once it is set, any later failure's error
        // follows the requested format, JSON included.
        format_ = formatNamed(formatName, *command_);
        std::optional<Target> target = boardTarget(program_, options_);
        if (command_->needsBoard && !target)
            throw Failure::usage(
                QStringLiteral("%1 needs a board: --net, --serial or --pcie").arg(QLatin1String(command_->name)));
        if (!command_->needsBoard && target)
            throw Failure::usage(QStringLiteral("%1 works on no single board: leave out --net, --serial and --pcie")
                                     .arg(QLatin1String(command_->name)));
        // CommandRun keeps references to the local parser and to console_, so it lives only until
        // runCommand returns.
        CommandRun run(*command_, parser, console_, format_, target, program_.value(options_.library),
                       environment_.programDir);
        const int code = command_->run(run);
        // Checked even after a success: results lost to a failed write turn exit 0 into a system
        // error.
        if (!console_.flush())
            throw Failure::system(QStringLiteral("cannot write the results to standard output"));
        // A signal that the command did not take as its end stopped it short.
        if (code == exitcode::success && Interruption::instance().requested() && !run.interruptionIsTheEnd())
            return exitcode::interrupted;
        return code;
    }

    int report(const Failure &failure)
    {
        console_.message(failure.message());
        // Usage failures get a help hint. Other failures in JSON mode also get one {"error": …}
        // line on standard output, with board_code only when the failure carries one.
        if (failure.exitCode() == exitcode::usageError) {
            // command_ is still null when the failure came before the command word was known, so
            // the hint names the program's help.
            console_.hint(helpHint(command_));
        } else if (format_ == Format::Json) {
            QJsonObject error{{"message", failure.message()}, {"exit_code", failure.exitCode()}};
            if (failure.boardCode())
                error.insert(QStringLiteral("board_code"), *failure.boardCode());
            console_.printJson({{"error", error}});
        }
        console_.flush();
        return failure.exitCode();
    }

    const QStringList arguments_;
    const CliEnvironment environment_;
    Console console_;
    ProgramOptions options_;
    QCommandLineParser program_;
    const Command *command_ = nullptr;
    Format format_ = Format::Text;
};

} // namespace

int runCli(const QStringList &arguments, const CliEnvironment &environment)
{
    // A new Runner for each call, so parsers, console and format never carry over; only the
    // process-wide Interruption keeps a request until reset().
    return Runner(arguments, environment).run();
}
