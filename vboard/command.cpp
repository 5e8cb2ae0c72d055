/*
 * Parses one command line against a single table of syntaxes into a Command holding its kind,
 * target board and checked argument values. An optional leading @BOARD picks the target, and @all
 * or no @ means every board. The longest table name matching the first words picks the syntax.
 * Each Arg then checks one word against its type and range, and left-out optional arguments take
 * their default. The same table yields the --help text, so a command's usage, help and example
 * live in one entry.
 */
#include "command.h"

#include "output.h"
#include "requestfaults.h"
#include "requesthandler.h"

namespace {

// None ends an entry's argument list. Text takes the rest of the line as typed and is always
// handled last, since parsing returns on it.
enum class ArgType { None, Number, OnOff, Code, CodeOrNone, Operation, Baud, Text };

struct Arg {
    ArgType type = ArgType::None;
    int minimum = 0;
    int maximum = 0;
    int fallback = -2; // the value when an optional argument is left out; -2: required
};

constexpr int kHelpIndent = 6;
constexpr int kHelpWidth = 92;
constexpr int kMaxCount = 1000 * 1000;
constexpr int kMaxMs = 3600 * 1000;
// Baud takes 0 (unpaced) or 300 up to this: 150 fails, 9600 passes.
constexpr int kMaxBaud = 10 * 1000 * 1000;
constexpr int kMinBaud = 300;
// Shared argument shapes; minimum and maximum are inclusive, and fallback stays -2, so each of
// these is required.
constexpr Arg kLine{ArgType::Number, 0, 0xFFFF};
constexpr Arg kLevel{ArgType::Number, 0, 1};
constexpr Arg kCount{ArgType::Number, 1, kMaxCount};
constexpr Arg kMs{ArgType::Number, 0, kMaxMs};
constexpr Arg kByte{ArgType::Number, 0, 255};
constexpr Arg kOnOff{ArgType::OnOff};

struct Syntax {
    const char *name; // one word, or two for a sub-command
    Command::Kind kind;
    // Entries with fewer than three arguments leave the rest default-constructed as None, which
    // stops parsing.
    Arg args[3];
    const char *usage;
    const char *help;
    const char *example;
};

// One entry a command, wrapped by hand so that an entry reads as a unit.
// clang-format off
const Syntax kSyntax[] = {
    {"input", Command::Input, {kLine, kLevel}, "input LINE 0|1", "set an input line", "input 3 1"},
    {"drop", Command::Drop, {{ArgType::Number, 0, 24 * 3600}}, "drop SECONDS",
     "close connections and refuse new ones (serial: go deaf and mute)", "drop 3"},
    {"slow", Command::Slow, {kMs}, "slow MS", "answer each request MS milliseconds late (0 ends it)", "slow 500"},
    {"garbage", Command::Garbage, {{ArgType::Number, 0, 1 << 20}}, "garbage N", "send N random bytes to every client",
     "garbage 100"},
    {"cut", Command::Cut, {}, "cut", "send the first half of an event frame", "cut"},
    {"mute", Command::Mute, {}, "mute",
     "keep the connection but answer nothing and send no events (requests are dropped)", "mute"},
    {"unmute", Command::Unmute, {}, "unmute", "answer and send events again", "unmute"},
    {"reset", Command::Reset, {}, "reset",
     "restart: every line off, generators and delayed output stopped, frame counter 0, no events", "reset"},
    {"identity", Command::Identity, {kByte, kByte}, "identity CARD FIRMWARE",
     "become a board of another card type and firmware (reset)", "identity 8 10"},
    {"fail off", Command::FailOff, {}, "fail off", "forget every request fault", "fail off"},
    {"fail", Command::Fail, {{ArgType::Operation}, {ArgType::CodeOrNone}, {ArgType::Number, 1, kMaxCount, 1}},
     "fail OP CODE|none [N]",
     "answer the next N (default 1) requests OP ({operations} or any) with result CODE instead of "
     "carrying them out, or not at all",
     "fail write 22 3"},
    {"refuse-open off", Command::RefuseOpenOff, {}, "refuse-open off", "accept opens again", "refuse-open off"},
    {"refuse-open", Command::RefuseOpen, {{ArgType::Code}, {ArgType::Number, 1, kMaxCount, 1}},
     "refuse-open CODE [N]",
     "refuse the next N (default 1) opens: a new client's first request gets CODE, then it is disconnected "
     "(serial: the next N info requests get CODE)",
     "refuse-open 2"},
    {"exclusive", Command::Exclusive, {kOnOff}, "exclusive on|off",
     "network and PCIe: refuse a second client as in use (result 2) while one is connected", "exclusive on"},
    {"lose", Command::Lose, {kCount}, "lose N", "lose the next N events (the frame counter shows the gap)",
     "lose 3"},
    {"duplicate", Command::Duplicate, {kCount}, "duplicate N", "send the next N events twice", "duplicate 2"},
    {"swap", Command::Swap, {}, "swap", "send the next two events in reverse order", "swap"},
    {"frame-jump", Command::FrameJump, {{ArgType::Number, 1, 255}}, "frame-jump N",
     "count N frames that no event carries: the next event's frame number jumps", "frame-jump 10"},
    {"latency", Command::Latency, {kMs, {ArgType::Number, 0, kMaxMs, 0}}, "latency MS [JITTER]",
     "send every frame MS milliseconds late, give or take JITTER, in order", "latency 20 5"},
    {"baud", Command::Baud, {{ArgType::Baud}}, "baud RATE",
     "serial: send and receive at RATE bits per second, 10 bits a byte (0: unpaced)", "baud 9600"},
    {"discovery reply", Command::DiscoveryReply, {{ArgType::Text}}, "discovery reply TEXT",
     "network: answer discovery requests with TEXT instead of the board's reply", "discovery reply RESP:INFO;x"},
    {"discovery malformed", Command::DiscoveryMalformed, {}, "discovery malformed",
     "network: answer discovery requests with the reply cut short after the address", "discovery malformed"},
    {"discovery duplicate", Command::DiscoveryDuplicate, {{ArgType::Number, 1, 100}}, "discovery duplicate N",
     "network: send each discovery reply N times", "discovery duplicate 3"},
    {"discovery delay", Command::DiscoveryDelay, {kMs}, "discovery delay MS",
     "network: send discovery replies MS milliseconds late", "discovery delay 800"},
    {"discovery off", Command::DiscoveryOff, {}, "discovery off", "network: do not answer discovery requests",
     "discovery off"},
    {"discovery on", Command::DiscoveryOn, {}, "discovery on",
     "network: answer discovery requests normally again (own reply, once, at once)", "discovery on"},
    {"status", Command::Status, {}, "status", "print one status line per board (format below)", "@6001 status"},
    {"log", Command::Log, {kOnOff}, "log on|off", "print every request and its answer as it happens", "log on"},
    {"quit", Command::Quit, {}, "quit", "stop serving and end the process", "quit"},
};
// clang-format on

Command invalid(const QString &error)
{
    // kind keeps its default, Invalid, which the command reader reports on stderr with this error.
    Command command;
    command.error = error;
    return command;
}

bool toNumber(const QString &text, int minimum, int maximum, int *value)
{
    bool ok = false;
    *value = text.toInt(&ok);
    return ok && *value >= minimum && *value <= maximum;
}

bool parseArgument(const Arg &arg, const QString &word, int *value)
{
    switch (arg.type) {
    case ArgType::Number: return toNumber(word, arg.minimum, arg.maximum, value);
    // 'on' gives 1, 'off' gives 0, and any other word fails.
    case ArgType::OnOff: *value = word == "on" ? 1 : 0; return word == "on" || word == "off";
    case ArgType::Code: return toNumber(word, 1, 255, value);
    case ArgType::CodeOrNone:
        if (word == "none") {
            *value = RequestFaults::kNoAnswer;
            return true;
        }
        return toNumber(word, 1, 255, value);
    case ArgType::Operation:
        *value = word == "any" ? RequestFaults::kAnyOperation : operationNamed(word);
        return word == "any" || *value >= 0;
    case ArgType::Baud: return toNumber(word, 0, kMaxBaud, value) && (*value == 0 || *value >= kMinBaud);
    case ArgType::None:
    case ArgType::Text: break;
    }
    return false;
}

// Counts words by spaces: 'fail off' is 2, 'fail' is 1.
int nameLength(const Syntax &syntax) { return QString(syntax.name).count(' ') + 1; }

// The syntax whose name the words start with; the longest name wins, so that
// "fail off" is not read as "fail" with the operation "off".
const Syntax *syntaxOf(const QStringList &words)
{
    const Syntax *best = nullptr;
    for (const Syntax &syntax : kSyntax) {
        const QStringList name = QString(syntax.name).split(' ');
        // words.mid returns fewer words than the name when the line is shorter, so 'discovery'
        // alone matches nothing. 'fail off 3' matches both 'fail' and 'fail off', and the two-word
        // name wins.
        if (words.mid(0, name.size()) == name && (!best || nameLength(syntax) > nameLength(*best)))
            best = &syntax;
    }
    return best;
}

// words hold the arguments only; rest is the text after the name, for a text argument.
Command parseArguments(const Syntax &syntax, const QStringList &words, const QString &rest)
{
    Command command;
    command.kind = syntax.kind;
    // values gets one entry per declared argument, defaults included, so value(i) lines up with
    // the usage.
    int index = 0;
    for (const Arg &arg : syntax.args) {
        if (arg.type == ArgType::None)
            break;
        if (arg.type == ArgType::Text) {
            // A text argument needs at least one word; rest keeps inner spacing, so 'discovery
            // reply A  B' stores 'A  B'.
            if (rest.isEmpty())
                return invalid(QString("usage: %1").arg(syntax.usage));
            command.text = rest;
            return command;
        }
        int value = arg.fallback;
        // A missing word takes the fallback unless -2 marks the argument required: 'fail write 22'
        // gets N = 1, while 'fail write' is a usage error.
        if (index < words.size()) {
            if (!parseArgument(arg, words[index], &value))
                return invalid(QString("usage: %1 ('%2' is not valid)").arg(syntax.usage, words[index]));
        } else if (arg.fallback == -2) {
            return invalid(QString("usage: %1").arg(syntax.usage));
        }
        command.values.append(value);
        ++index;
    }
    // Words left after the last argument make the line invalid, so 'quit now' fails.
    if (index < words.size())
        return invalid(QString("usage: %1").arg(syntax.usage));
    return command;
}

// The text after the first count words of line, spacing inside kept.
QString textAfterWords(const QString &line, int count)
{
    // Each step drops one whitespace-separated word. count covers the @target plus the name's
    // words, so '@6001 discovery reply RESP:INFO;x' drops three and keeps 'RESP:INFO;x'.
    QString rest = line.trimmed();
    for (int i = 0; i < count; ++i)
        rest = rest.section(QRegExp("\\s+"), 1).trimmed();
    return rest;
}

} // namespace

Command parseCommand(const QString &line)
{
    // simplified collapses runs of whitespace, so words never hold empty entries or tabs.
    QStringList words = line.simplified().split(' ', Qt::SkipEmptyParts);
    QString target;
    int skipped = 0;
    if (!words.isEmpty() && words[0].startsWith('@')) {
        target = words.takeFirst().mid(1);
        skipped = 1;
        if (target.isEmpty())
            return invalid("@ must be followed by a board");
        // @all is turned into the same empty target as a line without @, which Command reads as
        // every board.
        if (target == "all")
            target.clear();
    }
    // A blank line is Empty and is skipped by the reader; '@6001' with nothing after it is an
    // error instead.
    if (words.isEmpty()) {
        if (skipped)
            return invalid("a board, but no command");
        Command empty;
        empty.kind = Command::Empty;
        return empty;
    }
    const Syntax *syntax = syntaxOf(words);
    if (!syntax)
        return invalid(QString("unknown command '%1'").arg(words[0]));
    const int length = nameLength(*syntax);
    // The text argument is cut from the original line rather than from words, so its spacing
    // survives simplified.
    Command command = parseArguments(*syntax, words.mid(length), textAfterWords(line, skipped + length));
    command.target = target;
    return command;
}

QStringList commandHelp()
{
    QStringList lines;
    for (const Syntax &syntax : kSyntax) {
        lines << QString("  %1").arg(syntax.usage);
        // {operations} in a help text is replaced by the comma-separated operation names.
        const QString help = QString(syntax.help).replace("{operations}", operationNames().join(", "));
        lines << wrapText(QString("%1. Example: %2").arg(help, syntax.example), kHelpIndent, kHelpWidth);
    }
    return lines;
}
