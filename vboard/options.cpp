#include "options.h"

#include "discoveryprotocol.h"

#include <QCommandLineParser>

namespace {

const char *const kDescription =
    "A virtual ZIRVO board for testing without hardware.\n"
    "\n"
    "Commands on standard input, one per line, apply to every board served:\n"
    "  input LINE 0|1   set an input line\n"
    "  drop SECONDS     close connections and refuse new ones (serial: go deaf and mute)\n"
    "  slow MS          answer each request MS milliseconds late (0 ends it)\n"
    "  garbage N        send N random bytes to every client\n"
    "  cut              send the first half of an event frame\n"
    "  quit             stop serving\n"
    "End of standard input also quits unless --keep-running is given.";

struct OptionSet {
    QCommandLineOption net{"net", "Serve a network board over TCP at ADDR[:PORT] (port 6000 by default). Repeatable.",
                           "ADDR[:PORT]"};
    QCommandLineOption discovery{
        "discovery",
        QString("Answer UDP discovery requests on port %1 for every network board.").arg(discovery::port)};
    QCommandLineOption serial{"serial", "Serve a serial board on a pseudo-terminal linked at PATH. Repeatable.",
                              "PATH"};
    QCommandLineOption pcie{"pcie", "Serve PCIe board N on its Unix-domain socket. Repeatable.", "N"};
    QCommandLineOption cardType{"card-type", "Card type code (default 7).", "CODE", "7"};
    QCommandLineOption firmware{"firmware", "Firmware version (default 12).", "N", "12"};
    QCommandLineOption inputs{"inputs", "Input generator: none, walk, count or random (default none).", "PATTERN",
                              "none"};
    QCommandLineOption rate{"rate", "Input changes per second (default 1).", "HZ", "1"};
    QCommandLineOption loopback{"loopback", "Each output line drives the input line of the same number."};
    QCommandLineOption keepRunning{"keep-running", "Keep serving after standard input ends."};
};

bool parseByte(const QString &text, int *value)
{
    bool ok = false;
    *value = text.toInt(&ok);
    return ok && *value >= 0 && *value <= 255;
}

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
    return net->address.setAddress(net->text) && net->address.protocol() == QAbstractSocket::IPv4Protocol;
}

bool parsePattern(const QString &text, InputPattern *pattern)
{
    static const QVector<QPair<QString, InputPattern>> names{
        {"none", InputPattern::None}, {"walk", InputPattern::Walk},
        {"count", InputPattern::Count}, {"random", InputPattern::Random}};
    for (const auto &name : names) {
        if (name.first == text) {
            *pattern = name.second;
            return true;
        }
    }
    return false;
}

// Fills options from a parser that has accepted the command line; returns what is wrong, if anything.
QString readValues(const QCommandLineParser &parser, const OptionSet &set, VboardOptions *options)
{
    for (const QString &text : parser.values(set.net)) {
        NetAddress net;
        if (!parseNetAddress(text, &net))
            return QString("invalid network address '%1' (expected IPv4 ADDR[:PORT])").arg(text);
        options->net.append(net);
    }
    for (const QString &text : parser.values(set.pcie)) {
        bool ok = false;
        const int board = text.toInt(&ok);
        if (!ok || board < 0)
            return QString("invalid PCIe board number '%1'").arg(text);
        options->pcie.append(board);
    }
    options->serial = parser.values(set.serial);
    options->discovery = parser.isSet(set.discovery);
    options->loopback = parser.isSet(set.loopback);
    options->keepRunning = parser.isSet(set.keepRunning);
    if (!parseByte(parser.value(set.cardType), &options->cardType))
        return "card type must be 0 to 255";
    if (!parseByte(parser.value(set.firmware), &options->firmware))
        return "firmware version must be 0 to 255";
    if (!parsePattern(parser.value(set.inputs), &options->inputs))
        return "inputs must be none, walk, count or random";
    bool ok = false;
    options->rateHz = parser.value(set.rate).toDouble(&ok);
    if (!ok || !(options->rateHz > 0) || options->rateHz > 1e6)
        return "rate must be above 0 and at most 1000000";
    if (options->net.isEmpty() && options->serial.isEmpty() && options->pcie.isEmpty())
        return "nothing to serve: give --net, --serial or --pcie";
    return {};
}

} // namespace

ParsedOptions parseOptions(const QStringList &arguments)
{
    QCommandLineParser parser;
    parser.setApplicationDescription(kDescription);
    const QCommandLineOption help = parser.addHelpOption();
    const OptionSet set;
    parser.addOptions({set.net, set.discovery, set.serial, set.pcie, set.cardType, set.firmware, set.inputs,
                       set.rate, set.loopback, set.keepRunning});

    ParsedOptions parsed;
    if (!parser.parse(arguments)) {
        parsed.text = parser.errorText();
    } else if (parser.isSet(help)) {
        parsed.outcome = ParsedOptions::ShowHelp;
        parsed.text = parser.helpText();
    } else if (!parser.positionalArguments().isEmpty()) {
        parsed.text = QString("unexpected argument '%1'").arg(parser.positionalArguments().first());
    } else {
        parsed.text = readValues(parser, set, &parsed.options);
        if (parsed.text.isEmpty())
            parsed.outcome = ParsedOptions::Run;
    }
    return parsed;
}
