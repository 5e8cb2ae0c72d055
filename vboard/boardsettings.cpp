/*
 * Parses the per-board settings that follow an endpoint argument as comma-separated key=value
 * parts, and produces their help text. kSettings is the one table of keys: each row holds its
 * help, its error text, a parser that writes into BoardSettings, and transport limits.
 * applyBoardSettings splits the argument, keeps the first part as the endpoint and sends every
 * other part through applySetting, stopping at the first error. boardSettingsHelp walks the same
 * table, so help and parsing list the same keys in the same order.
 */
#include "boardsettings.h"

#include "output.h"

#include <QVector>

#include <functional>

namespace {

constexpr int kHelpIndent = 6;
constexpr int kHelpWidth = 92;
constexpr int kMaxLatencyMs = 60 * 1000;
constexpr int kMinBaud = 300;
constexpr int kMaxBaud = 10 * 1000 * 1000;
constexpr double kMaxRateHz = 1e6;

using Parse = std::function<bool(const QString &value, BoardSettings *settings)>;

struct Setting {
    const char *key;
    const char *value; // what the value is, for help; empty for a flag
    const char *help;
    const char *error; // what a valid value is
    Parse parse;
    // Both transport limits are checked only when applySetting is given a transport.
    bool serialOnly = false;
    bool listeningOnly = false; // network and PCIe boards
};

// Rejects non-numbers and anything outside the inclusive range, leaving *value untouched on
// failure.
bool toInt(const QString &text, int minimum, int maximum, int *value)
{
    bool ok = false;
    const int number = text.toInt(&ok);
    if (!ok || number < minimum || number > maximum)
        return false;
    *value = number;
    return true;
}

bool toFlag(const QString &text, bool *flag)
{
    // A bare key with no value means on, e.g. "loopback" alone.
    if (text.isEmpty() || text == "on") {
        *flag = true;
        return true;
    }
    if (text == "off") {
        *flag = false;
        return true;
    }
    return false;
}

bool toPattern(const QString &text, InputPattern *pattern)
{
    static const QVector<QPair<QString, InputPattern>> names{{"none", InputPattern::None},
                                                             {"walk", InputPattern::Walk},
                                                             {"count", InputPattern::Count},
                                                             {"random", InputPattern::Random}};
    for (const auto &name : names) {
        if (name.first == text) {
            *pattern = name.second;
            return true;
        }
    }
    return false;
}

// 0 stays allowed as unpaced while 1 to 299 are refused, e.g. 150 fails and 300 passes.
bool toBaud(const QString &text, int *baud)
{
    int value = 0;
    if (!toInt(text, 0, kMaxBaud, &value) || (value != 0 && value < kMinBaud))
        return false;
    *baud = value;
    return true;
}

// Each parser writes only its own field, so settings that are not given keep whatever the
// BoardSettings already held; rows without the last two fields apply to every transport.
const Setting kSettings[] = {
    {"card-type", "CODE", "card type code (default 7)", "card type must be 0 to 255",
     [](const QString &v, BoardSettings *s) { return toInt(v, 0, 255, &s->cardType); }},
    {"firmware", "N", "firmware version (default 12)", "firmware version must be 0 to 255",
     [](const QString &v, BoardSettings *s) { return toInt(v, 0, 255, &s->firmware); }},
    {"inputs", "PATTERN", "input generator: none, walk, count or random (default none)",
     "inputs must be none, walk, count or random",
     [](const QString &v, BoardSettings *s) { return toPattern(v, &s->inputs); }},
    {"rate", "HZ", "input changes per second (default 1)", "rate must be above 0 and at most 1000000",
     [](const QString &v, BoardSettings *s) {
         bool ok = false;
         const double rate = v.toDouble(&ok);
         // !(rate > 0) also rejects NaN, which fails every comparison.
         if (!ok || !(rate > 0) || rate > kMaxRateHz)
             return false;
         s->rateHz = rate;
         return true;
     }},
    {"loopback", "", "each output line drives the input line of the same number", "loopback takes on or off",
     [](const QString &v, BoardSettings *s) { return toFlag(v, &s->loopback); }},
    {"latency", "MS", "every frame the board sends leaves MS milliseconds late (default 0)",
     "latency must be 0 to 60000 ms",
     [](const QString &v, BoardSettings *s) { return toInt(v, 0, kMaxLatencyMs, &s->latencyMs); }},
    {"jitter", "MS", "the latency varies by up to MS milliseconds either way, never reordering frames (default 0)",
     "jitter must be 0 to 60000 ms",
     [](const QString &v, BoardSettings *s) { return toInt(v, 0, kMaxLatencyMs, &s->jitterMs); }},
    {"baud", "RATE", "serial line rate in bits per second, 10 bits a byte (default 115200; 0: unpaced)",
     "baud must be 0 or 300 to 10000000", [](const QString &v, BoardSettings *s) { return toBaud(v, &s->baud); }, true},
    {"exclusive", "", "a second client is refused as in use while one is connected", "exclusive takes on or off",
     [](const QString &v, BoardSettings *s) { return toFlag(v, &s->exclusive); }, false, true},
};

} // namespace

QString applySetting(const QString &key, const QString &value, BoardSettings *settings, const Transport *transport)
{
    for (const Setting &setting : kSettings) {
        // Keys match exactly and case-sensitively; a key given twice is parsed twice and the last
        // value stays.
        if (key != QLatin1String(setting.key))
            continue;
        // With a null transport the limits are skipped and only the value is parsed.
        if (transport && setting.serialOnly && *transport != Transport::Serial)
            return QString("%1 applies to serial boards only").arg(key);
        if (transport && setting.listeningOnly && *transport == Transport::Serial)
            return QString("%1 applies to network and PCIe boards only").arg(key);
        if (!setting.parse(value, settings))
            return setting.error;
        return {};
    }
    return QString("unknown board setting '%1'").arg(key);
}

QString applyBoardSettings(const QString &argument, Transport transport, QString *endpoint, BoardSettings *settings)
{
    // An argument without commas yields only the endpoint; an empty part gives an empty key and
    // the unknown-setting error.
    const QStringList parts = argument.split(',');
    *endpoint = parts.first();
    for (const QString &part : parts.mid(1)) {
        // Splits at the first '=', so the value may itself contain '='; e.g. "rate=2.5" gives key
        // rate and value 2.5.
        const int equals = part.indexOf('=');
        const QString key = equals < 0 ? part : part.left(equals);
        const QString value = equals < 0 ? QString() : part.mid(equals + 1);
        const QString error = applySetting(key, value, settings, &transport);
        if (!error.isEmpty())
            return QString("%1 (in '%2')").arg(error, argument);
    }
    return {};
}

QStringList boardSettingsHelp()
{
    QStringList lines;
    for (const Setting &setting : kSettings) {
        // An empty value description marks a flag, shown as key[=on|off]; any other row shows as
        // key=VALUE, e.g. "rate=HZ".
        const QString key =
            *setting.value ? QString("%1=%2").arg(setting.key, setting.value) : QString("%1[=on|off]").arg(setting.key);
        lines << QString("  %1").arg(key);
        // The help text goes under its key line, wrapped to the width at the indent.
        lines << wrapText(setting.help, kHelpIndent, kHelpWidth);
    }
    return lines;
}
