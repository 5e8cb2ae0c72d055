/*
 * Parses the command line into board specifications. Global options set the defaults every board
 * starts from, and each --net, --serial and --pcie value yields one board whose own
 * comma-separated settings override them. The help text is the description template with the
 * board-setting help, the command help and the send queue capacity filled in. parseOptions stops
 * at the first error and reports help, a run with options, or a message. Boards are appended
 * network first, then serial, then PCIe, each group in command-line order.
 */
#include "options.h"

#include "command.h"
#include "discoveryprotocol.h"
#include "sendqueue.h"

#include <QCommandLineParser>

namespace {

// The placeholders %1, %2 and %3 are filled in parseOptions with the board-setting help, the
// command help and the default event capacity of a send queue.
const char *const kDescription =
    "A virtual ZIRVO board for testing without hardware: one process serves any number of\n"
    "network, serial and PCIe boards, each with its own settings, and takes commands that\n"
    "make a board misbehave on purpose.\n"
    "\n"
    "Each board's settings default to the options below; settings of its own follow its\n"
    "endpoint after commas, e.g.\n"
    "  --net 127.0.0.1:6001,card-type=8,inputs=walk,rate=100,latency=5,jitter=2\n"
    "  --serial /tmp/zirvo-com0,baud=9600,firmware=10\n"
    "  --pcie 3,exclusive\n"
    "Board settings:\n"
    "%1\n"
    "\n"
    "A serial board is announced in $XDG_RUNTIME_DIR, so ZIRVOApp_COM lists and finds it.\n"
    "\n"
    "Commands, one per line on standard input or in a --script file, apply to every board,\n"
    "or to one when the line starts with @BOARD: @PORT or @ADDR:PORT (network), @PATH\n"
    "(serial), @pcie:N, or a board as `status` names it (@net:ADDR:PORT, @serial:PATH).\n"
    "%2\n"
    "\n"
    "A refused open and a second client of an exclusive board get result 2 (ZIRVO_ERR_OPEN,\n"
    "the library's \"Failed to open board: The port does not exist or is already in use\")\n"
    "to their first request and are then disconnected.\n"
    "Each client has a send queue of %3 events (a paced serial board's holds what its line\n"
    "carries in a quarter second): answers are never dropped; when events come faster than\n"
    "the client reads, only the latest state of each group is kept, and the frame counter\n"
    "shows the gap. A client that sends requests without reading the answers is no longer\n"
    "read until they have gone out.\n"
    "\n"
    "Output, one line each: \"ready net ADDR:PORT\", \"ready serial PATH TERMINAL\",\n"
    "\"ready pcie N SOCKET\", \"ready discovery PORT\" once serving; then\n"
    "  status board=net:127.0.0.1:6000 card=7 firmware=12 in=0x00000004 out=0x00000000 frame=3\n"
    "    pulsers=2,5 delayed=off clients=1 muted=no latency=0 jitter=0 queued=0 folded=0\n"
    "    (in and out per group, group 0 first; pulsers: lines with running generators or -;\n"
    "    delayed: off or the milliseconds left; queued: events waiting in the clients' send\n"
    "    queues; folded: events merged into a later one by full send queues; a serial board\n"
    "    adds baud=RATE)\n"
    "  log t=1.250031 board=net:127.0.0.1:6000 client=1 op=write line=3 level=1 result=0\n"
    "    (t: seconds since start; result: the code answered, or none)\n"
    "\n"
    "Script files hold the same commands, each after \"at SECONDS\"; a line without it runs\n"
    "with the line before. \"repeat\" (or \"at SECONDS repeat\") starts the script over; blank\n"
    "lines and lines starting with # are skipped. Example:\n"
    "  at 0.5 @6001 input 3 1\n"
    "  at 2 mute\n"
    "  at 4 unmute\n"
    "  at 6 repeat\n"
    "A script that ends leaves the boards running; end it with quit to stop the process.\n"
    "End of standard input stops the process unless --keep-running is given.\n"
    "\n"
    "Examples:\n"
    "  zirvo-vboard --net 127.0.0.1:6000 --discovery --inputs walk --rate 4 --loopback --keep-running\n"
    "  zirvo-vboard --serial /tmp/zirvo-com0 --baud 9600 --firmware 10\n"
    "  zirvo-vboard --pcie 0 --pcie 3 --exclusive --latency 2 --jitter 1\n"
    "  zirvo-vboard --net 127.0.0.1:0 --card-type 255 --script scenario.txt --keep-running";

// Holds each option once, so parseOptions registers them and the readers query the same objects.
// Options with a value carry their default as a string, which parser.value returns when the option
// is not given.
struct OptionSet {
    QCommandLineOption net{"net",
                           "Serve a network board over TCP at ADDR[:PORT][,SETTING...] (port 6000 by default, "
                           "0 lets the system pick). Repeatable.",
                           "ADDR[:PORT]"};
    QCommandLineOption discovery{
        "discovery", QString("Answer UDP discovery requests on port %1 for every network board.").arg(discovery::port)};
    QCommandLineOption serial{
        "serial", "Serve a serial board on a pseudo-terminal linked at PATH[,SETTING...]. Repeatable.", "PATH"};
    QCommandLineOption pcie{"pcie", "Serve PCIe board N[,SETTING...] on its Unix-domain socket. Repeatable.", "N"};
    QCommandLineOption cardType{"card-type", "Card type code of every board (default 7).", "CODE", "7"};
    QCommandLineOption firmware{"firmware", "Firmware version of every board (default 12).", "N", "12"};
    QCommandLineOption inputs{"inputs", "Input generator: none, walk, count or random (default none).", "PATTERN",
                              "none"};
    QCommandLineOption rate{"rate", "Input changes per second (default 1).", "HZ", "1"};
    QCommandLineOption loopback{"loopback", "Each output line drives the input line of the same number."};
    QCommandLineOption latency{"latency", "Every frame a board sends leaves MS milliseconds late (default 0).", "MS",
                               "0"};
    QCommandLineOption jitter{"jitter", "The latency varies by up to MS either way, in order (default 0).", "MS", "0"};
    QCommandLineOption baud{"baud", "Serial boards run at RATE bits per second (default 115200; 0: unpaced).", "RATE",
                            "115200"};
    QCommandLineOption exclusive{"exclusive", "Network and PCIe boards refuse a second client as in use (result 2)."};
    QCommandLineOption script{"script", "Run the timed commands of FILE (see below).", "FILE"};
    QCommandLineOption keepRunning{"keep-running", "Keep serving after standard input ends."};
};

bool parseNetAddress(const QString &text, NetAddress *net)
{
    const int colon = text.lastIndexOf(':');
    net->text = colon < 0 ? text : text.left(colon);
    if (colon >= 0) {
        bool ok = false;
        const uint port = text.mid(colon + 1).toUInt(&ok);
        if (!ok || port > 65535)
            return false;
        net->port = static_cast<quint16>(port);
    }
    // Only IPv4 literals pass; a host name fails setAddress and an IPv6 address fails the protocol
    // check.
    return net->address.setAddress(net->text) && net->address.protocol() == QAbstractSocket::IPv4Protocol;
}

// The settings every board starts from.
QString readDefaults(const QCommandLineParser &parser, const OptionSet &set, BoardSettings *defaults)
{
    // Each option with a value goes through applySetting under its board-setting name, so a
    // default is checked exactly as a per-board setting is; the first error ends the loop.
    const QPair<QString, const QCommandLineOption *> valued[] = {
        {"card-type", &set.cardType}, {"firmware", &set.firmware}, {"inputs", &set.inputs}, {"rate", &set.rate},
        {"latency", &set.latency},    {"jitter", &set.jitter},     {"baud", &set.baud}};
    for (const auto &option : valued) {
        const QString error = applySetting(option.first, parser.value(*option.second), defaults);
        if (!error.isEmpty())
            return error;
    }
    // These flags carry no value and are set from their presence alone.
    defaults->loopback = parser.isSet(set.loopback);
    defaults->exclusive = parser.isSet(set.exclusive);
    return {};
}

// One board of each value of option, in the order given.
QString readBoards(const QStringList &values, Transport transport, const BoardSettings &defaults,
                   QVector<BoardSpec> *boards)
{
    for (const QString &value : values) {
        BoardSpec board;
        board.transport = transport;
        // Each board starts from a copy of the defaults; applyBoardSettings separates the endpoint
        // text and applies the settings after it on top of that copy.
        board.settings = defaults;
        QString endpoint;
        const QString error = applyBoardSettings(value, transport, &endpoint, &board.settings);
        if (!error.isEmpty())
            return error;
        // Only the PCIe branch changes ok; the other transports leave it true.
        bool ok = true;
        switch (transport) {
        case Transport::Net:
            if (!parseNetAddress(endpoint, &board.net))
                return QString("invalid network address '%1' (expected IPv4 ADDR[:PORT])").arg(endpoint);
            break;
        case Transport::Serial:
            if (endpoint.isEmpty())
                return "a serial board needs a path";
            board.serialPath = endpoint;
            break;
        case Transport::Pcie:
            // toInt fails on non-numbers and negatives are rejected explicitly, so "3" gives board
            // 3 and "-1" an error.
            board.pcie = endpoint.toInt(&ok);
            if (!ok || board.pcie < 0)
                return QString("invalid PCIe board number '%1'").arg(endpoint);
            break;
        }
        // A board is appended only after its endpoint parsed; an error returns at once, leaving
        // the boards already appended.
        boards->append(board);
    }
    return {};
}

// Fills options from a parser that has accepted the command line; returns what is wrong, if anything.
QString readValues(const QCommandLineParser &parser, const OptionSet &set, VboardOptions *options)
{
    BoardSettings defaults;
    // Defaults are read first because every board copies them, and each later reader runs only
    // while no error has been found.
    QString error = readDefaults(parser, set, &defaults);
    if (error.isEmpty())
        error = readBoards(parser.values(set.net), Transport::Net, defaults, &options->boards);
    if (error.isEmpty())
        error = readBoards(parser.values(set.serial), Transport::Serial, defaults, &options->boards);
    if (error.isEmpty())
        error = readBoards(parser.values(set.pcie), Transport::Pcie, defaults, &options->boards);
    if (!error.isEmpty())
        return error;
    options->discovery = parser.isSet(set.discovery);
    options->keepRunning = parser.isSet(set.keepRunning);
    options->scriptPath = parser.value(set.script);
    // Checked after every reader, so a bad value is reported before a missing board.
    if (options->boards.isEmpty())
        return "nothing to serve: give --net, --serial or --pcie";
    return {};
}

} // namespace

ParsedOptions parseOptions(const QStringList &arguments)
{
    QCommandLineParser parser;
    // The first arg call fills %1 and %2 with the joined help lists, and the second fills the
    // remaining %3 with the capacity.
    parser.setApplicationDescription(QString(kDescription)
                                         .arg(boardSettingsHelp().join('\n'), commandHelp().join('\n'))
                                         .arg(SendQueue::kDefaultEventCapacity));
    // The returned option is kept so that help can be told apart after parsing.
    const QCommandLineOption help = parser.addHelpOption();
    const OptionSet set;
    parser.addOptions({set.net, set.discovery, set.serial, set.pcie, set.cardType, set.firmware, set.inputs, set.rate,
                       set.loopback, set.latency, set.jitter, set.baud, set.exclusive, set.script, set.keepRunning});

    ParsedOptions parsed;
    // A parse error or a stray argument sets only text; outcome is assigned only for help and for
    // a successful read.
    if (!parser.parse(arguments)) {
        parsed.text = parser.errorText();
    } else if (parser.isSet(help)) {
        parsed.outcome = ParsedOptions::ShowHelp;
        parsed.text = parser.helpText();
    } else if (!parser.positionalArguments().isEmpty()) {
        // Positional arguments are not accepted, and only the first one is named in the message.
        parsed.text = QString("unexpected argument '%1'").arg(parser.positionalArguments().first());
    } else {
        parsed.text = readValues(parser, set, &parsed.options);
        // readValues returns an empty text only when every option was read and at least one board
        // was given.
        if (parsed.text.isEmpty())
            parsed.outcome = ParsedOptions::Run;
    }
    return parsed;
}
