// discover and probe: the boards that answer, as the windows' Search finds them.
#include "cardtype.h"
#include "commandrun.h"
#include "commands.h"
#include "devicemanager.h"
#include "exitcode.h"
#include "failure.h"
#include "interruption.h"
#include "printable.h"
#include "serialports.h"
#include "values.h"

#include <QJsonArray>
#include <QJsonObject>

namespace {

const QString timeoutOption = QStringLiteral("timeout");
constexpr int defaultDiscoveryMs = 1000; // the network window's search
constexpr int maxDiscoveryMs = 30 * 1000;

// --- discover -----------------------------------------------------------------------------------

QList<QCommandLineOption> discoverOptions()
{
    return {QCommandLineOption(timeoutOption,
                               QStringLiteral("Listen for replies for MS milliseconds (default %1, at most %2).")
                                   .arg(defaultDiscoveryMs)
                                   .arg(maxDiscoveryMs),
                               QStringLiteral("MS"))};
}

int runDiscover(CommandRun &run)
{
    // --timeout accepts 1 to 30000 ms; without it the search listens for 1000 ms.
    const int timeoutMs = run.isSet(timeoutOption)
        ? wholeNumber(run.value(timeoutOption), 1, maxDiscoveryMs, QStringLiteral("--timeout"))
        : defaultDiscoveryMs;
    QVector<DeviceInfo> devices;
    try {
        DeviceManager manager;
        devices = manager.discoverDevices(timeoutMs);
    } catch (const DiscoveryBindError &error) {
        throw Failure::system(QStringLiteral("cannot open the discovery socket: %1").arg(error.socketError()));
    }
    QJsonArray boards;
    for (const DeviceInfo &device : qAsConst(devices)) {
        // Only devices marked online are listed, in JSON and in text alike.
        if (!device.online)
            continue;
        if (run.json())
            boards.append(QJsonObject{{"id", device.deviceId},
                                      {"address", device.ipAddress},
                                      {"extra", QJsonArray{device.extraInfo1, device.extraInfo2}}});
        else
            run.console().printLine(
                printable(QStringList{device.deviceId, device.ipAddress, device.extraInfo1, device.extraInfo2}.join(
                    QStringLiteral("  "))));
    }
    // JSON always prints the array, empty or not. The text message appears only when the discovery
    // returned no device at all.
    if (run.json())
        run.console().printJson({{"boards", boards}, {"timeout_ms", timeoutMs}});
    else if (devices.isEmpty())
        run.console().message(QStringLiteral("no board answered within %1 ms").arg(timeoutMs));
    return exitcode::success;
}

// --- probe --------------------------------------------------------------------------------------

QList<QCommandLineOption> noOptionsForProbe() { return {}; }

struct ProbeTarget {
    Target target;
    bool busy = false; // held by another program: not opened
};

// Names given on the command line are probed as given and never marked busy, so a port another
// program holds is still opened.
QVector<ProbeTarget> probeTargets(Transport transport, const QStringList &names)
{
    QVector<ProbeTarget> targets;
    for (const QString &name : names)
        targets.append({targetFor(transport, name), false});
    if (!names.isEmpty())
        return targets;
    // Without names, each transport has its own default list. Net has none and fails as a usage
    // error.
    switch (transport) {
    case Transport::Net:
        throw Failure::usage(QStringLiteral("probe net needs addresses; discover finds network boards"));
    case Transport::Serial:
        for (const SerialPortEntry &port : availableSerialPorts())
            targets.append({targetFor(transport, port.name), port.busy});
        break;
    case Transport::Pcie:
        // Every board number from 0 up to ZIRVO_MAX_BOARDS minus one is tried.
        for (int number = 0; number < ZIRVO_MAX_BOARDS; ++number)
            targets.append({targetFor(transport, QString::number(number)), false});
        break;
    }
    return targets;
}

// Opens and closes the board right away, as the windows' Search does; the card type on the way.
QJsonObject probeOne(const BoardApi &api, const ProbeTarget &probe)
{
    QJsonObject result{{"port", probe.target.shown}, {"answered", false}};
    // A busy port is reported unopened, with answered false and no code.
    if (probe.busy) {
        result.insert(QStringLiteral("busy"), true);
        return result;
    }
    const Target &target = probe.target;
    const int32_t opened = api.open(target.port.constData(), target.comno);
    // The open result is kept whether or not it succeeded, so JSON shows the code of a board that
    // did not answer.
    result.insert(QStringLiteral("code"), opened);
    if (opened != ZIRVO_OK)
        return result;
    uint8_t firmware = 0;
    uint8_t cardType = 0;
    const int32_t read = api.boardInfo(target.comno, &firmware, &cardType);
    // The board is closed straight after the information read, before that read's result is
    // checked, so a failed read leaves nothing open.
    api.close(target.comno);
    // A successful open counts as answered even when the information read failed. In that case the
    // card fields are left out, which probeLine relies on.
    result.insert(QStringLiteral("answered"), true);
    if (read == ZIRVO_OK) {
        result.insert(QStringLiteral("card_type"), cardType);
        result.insert(QStringLiteral("card_type_name"), cardTypeOf(cardType).name);
        result.insert(QStringLiteral("firmware"), firmware);
    }
    return result;
}

QString probeLine(Transport transport, const QJsonObject &result)
{
    QString line = QStringLiteral("%1 %2").arg(transportName(transport), result.value("port").toString());
    // Without card fields the line is only the transport and port. With them, an empty card name
    // shows as unknown, so card type 7 with firmware 3 ends in ": unknown (7), firmware 3".
    if (result.contains(QStringLiteral("card_type"))) {
        const QString name = result.value("card_type_name").toString();
        line += QStringLiteral(": %1 (%2), firmware %3")
                    .arg(name.isEmpty() ? QStringLiteral("unknown") : name)
                    .arg(result.value("card_type").toInt())
                    .arg(result.value("firmware").toInt());
    }
    return line;
}

int runProbe(CommandRun &run)
{
    // The first argument names the transport, and the rest are ports.
    const QStringList arguments = run.arguments();
    if (arguments.isEmpty())
        throw Failure::usage(
            QStringLiteral("probe needs a transport: %1").arg(transportNames().join(QStringLiteral(", "))));
    const std::optional<Transport> transport = transportNamed(arguments.constFirst());
    if (!transport)
        throw Failure::usage(QStringLiteral("unknown transport '%1' (%2)")
                                 .arg(arguments.constFirst(), transportNames().join(QStringLiteral(", "))));
    // Targets are built before the library loads, so usage failures such as probe net without
    // addresses cost no library load.
    const QVector<ProbeTarget> targets = probeTargets(*transport, arguments.mid(1));
    const BoardLibrary library = run.library(*transport);

    QJsonArray results;
    int answered = 0;
    for (int i = 0; i < targets.size(); ++i) {
        // An interruption is checked between boards and ends the command at once with the
        // interrupted code, printing no summary.
        if (run.interruption().requested())
            return exitcode::interrupted;
        run.console().progress(QStringLiteral("probe: %1 of %2").arg(i + 1).arg(targets.size()));
        const QJsonObject result = probeOne(library.api, targets[i]);
        results.append(result);
        if (!result.value("answered").toBool())
            continue;
        ++answered;
        // Text lists only boards that answered, as each answers. JSON holds every probed target,
        // answered or not, in one object at the end.
        if (!run.json())
            run.console().printLine(probeLine(*transport, result));
    }
    run.console().clearProgress();
    if (run.json())
        run.console().printJson(
            {{"transport", transportName(*transport)}, {"probed", results}, {"answered", answered}});
    else if (answered == 0)
        run.console().message(QStringLiteral("no board answered (%1 probed)").arg(targets.size()));
    return exitcode::success;
}

} // namespace

const Command discoverCommand{
    "discover",
    "network boards that answer a UDP discovery broadcast",
    "Broadcasts one request and lists every board that replies within the time:\n"
    "its identifier, its address and the two further fields of its reply.",
    "",
    false,
    "text json",
    discoverOptions,
    runDiscover,
};

const Command probeCommand{
    "probe",
    "serial ports or PCIe board numbers with a board that answers",
    "TRANSPORT is serial, pcie or net. Without PORTs, serial probes every serial\n"
    "port of the system that no program holds, and pcie the board numbers 0 to 15;\n"
    "net needs addresses. Each board is opened and closed at once.",
    "TRANSPORT [PORT...]",
    false,
    "text json",
    noOptionsForProbe,
    runProbe,
};
