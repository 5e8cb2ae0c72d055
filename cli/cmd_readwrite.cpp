// read and write: the words of a group, or single lines.
#include "commandrun.h"
#include "commands.h"
#include "failure.h"
#include "values.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QMap>

#include <algorithm>

namespace {

// read and write share this one --group option and give it different help texts through
// groupOptions.
const QString groupOption = QStringLiteral("group");

QList<QCommandLineOption> groupOptions(const char *description)
{
    return {QCommandLineOption(groupOption, QLatin1String(description), QStringLiteral("G"))};
}

// The word is zero-padded to 8 hex digits, so 255 is shown as 0x000000ff.
QString hexWord(uint32_t word) { return QStringLiteral("0x%1").arg(word, 8, 16, QLatin1Char('0')); }

bool bitOf(uint32_t word, int line) { return (word >> (line % ZIRVO_GROUP_SIZE)) & 1u; }

int groupValue(const CommandRun &run)
{
    // This only bounds the group to 0..0xFFFF; whether the board has that group is checked by
    // requireGroup.
    return wholeNumber(run.value(groupOption), 0, 0xFFFF, QStringLiteral("group"));
}

// --- read ---------------------------------------------------------------------------------------

struct GroupWords {
    // These words stay 0 for any group that was not read, which is what QMap::value returns for a
    // missing key.
    uint32_t inputs = 0;
    uint32_t outputs = 0;
};

GroupWords readGroup(const Board &board, int group)
{
    const auto number = static_cast<uint16_t>(group);
    // The two reads return bare words with no status. runRead checks the connection once, with
    // confirmAnswering, after all of them.
    return {board.api().readInputs(board.comno(), number), board.api().readOutputs(board.comno(), number)};
}

void printGroups(CommandRun &run, const QMap<int, GroupWords> &groups)
{
    QJsonArray json;
    // QMap iterates by ascending group number, whatever the order in which the groups were read.
    for (auto it = groups.cbegin(); it != groups.cend(); ++it) {
        if (run.json())
            json.append(
                QJsonObject{{"group", it.key()}, {"inputs", qint64(it->inputs)}, {"outputs", qint64(it->outputs)}});
        else
            run.console().printLine(QStringLiteral("group %1: inputs %2 outputs %3")
                                        .arg(it.key())
                                        .arg(hexWord(it->inputs), hexWord(it->outputs)));
    }
    // JSON is printed as one object after the loop, while text is printed one line per group.
    if (run.json())
        run.console().printJson({{"groups", json}});
}

void printLines(CommandRun &run, const QVector<int> &lines, const QMap<int, GroupWords> &groups)
{
    const BoardInfo &info = run.board().info();
    QJsonArray json;
    for (int line : lines) {
        // Every group that a named line needs was read by runRead, so the lookup finds that
        // group's words.
        const GroupWords words = groups.value(line / ZIRVO_GROUP_SIZE);
        // A line beyond the board's inputs, or beyond its outputs, gets a null value. That shows
        // as "-" in text and as null in JSON.
        const QJsonValue input = line < info.inputs ? QJsonValue(int(bitOf(words.inputs, line))) : QJsonValue();
        const QJsonValue output = line < info.outputs ? QJsonValue(int(bitOf(words.outputs, line))) : QJsonValue();
        if (run.json()) {
            json.append(QJsonObject{{"line", line}, {"input", input}, {"output", output}});
            continue;
        }
        // A null value shows as "-", any nonzero level as "on", and 0 as "off".
        const auto shown = [](const QJsonValue &level) {
            return level.isNull() ? QStringLiteral("-") : level.toInt() ? QStringLiteral("on") : QStringLiteral("off");
        };
        run.console().printLine(
            QStringLiteral("line %1: input %2, output %3").arg(line).arg(shown(input), shown(output)));
    }
    if (run.json())
        run.console().printJson({{"lines", json}});
}

// There are three modes: --group reads one group, LINES reads the groups of the named lines, and
// no argument reads every group.
int runRead(CommandRun &run)
{
    const QStringList arguments = run.arguments();
    if (run.isSet(groupOption) && !arguments.isEmpty())
        throw Failure::usage(QStringLiteral("read takes --group or lines, not both"));
    const std::optional<int> group = run.isSet(groupOption) ? std::optional<int>(groupValue(run)) : std::nullopt;
    // The arguments are joined with commas, so "read 1 3-5" and "read 1,3-5" give the same list.
    const QVector<int> lines = arguments.isEmpty() ? QVector<int>() : lineList(arguments.join(QLatin1Char(',')));

    Board &board = run.board();
    QVector<int> groupsToRead;
    if (group) {
        board.requireGroup(*group);
        groupsToRead << *group;
    } else if (!lines.isEmpty()) {
        // Each line must exist on the board. Each group is read once, even when several lines
        // share it, in the order its first line was named.
        for (int line : lines) {
            board.requireLine(line);
            if (!groupsToRead.contains(line / ZIRVO_GROUP_SIZE))
                groupsToRead << line / ZIRVO_GROUP_SIZE;
        }
    } else {
        for (int g = 0; g < board.info().groups(); ++g)
            groupsToRead << g;
    }
    QMap<int, GroupWords> words;
    for (int g : groupsToRead)
        words.insert(g, readGroup(board, g));
    // This is the one connection check for all the reads above, made before anything is printed.
    board.confirmAnswering(QStringLiteral("cannot read the lines"));

    // The per-line view is used only when lines were named; --group and no argument both print
    // whole groups.
    if (lines.isEmpty())
        printGroups(run, words);
    else
        printLines(run, lines, words);
    return 0;
}

// --- write --------------------------------------------------------------------------------------

struct LineLevel {
    int line;
    bool on;
};

// LINES LEVEL pairs, each line once.
QVector<LineLevel> linePairs(const QStringList &arguments)
{
    // An empty or odd argument count cannot form LINES LEVEL pairs.
    if (arguments.isEmpty() || arguments.size() % 2 != 0)
        throw Failure::usage(QStringLiteral("write takes LINES LEVEL pairs, such as 5 on or 0-3 off 7 on"));
    QVector<LineLevel> writes;
    for (int i = 0; i < arguments.size(); i += 2) {
        // The level is parsed once per pair and then applied to every line of its LINES.
        const bool on = level(arguments[i + 1]);
        for (int line : lineList(arguments[i])) {
            const bool named =
                std::any_of(writes.cbegin(), writes.cend(), [&](const LineLevel &w) { return w.line == line; });
            if (named)
                throw Failure::usage(QStringLiteral("line %1 is named twice").arg(line));
            writes.append({line, on});
        }
    }
    return writes;
}

// Every output of the group set to the word's bit; bits beyond the board's outputs must be 0.
QVector<LineLevel> groupWrites(const Board &board, int group, uint32_t word)
{
    board.requireGroup(group);
    QVector<LineLevel> writes;
    // The loop walks every bit of the word. Its line is the group's first line plus the bit
    // number.
    for (int bit = 0; bit < ZIRVO_GROUP_SIZE; ++bit) {
        const int line = group * ZIRVO_GROUP_SIZE + bit;
        const bool on = (word >> bit) & 1u;
        if (line < board.info().outputs)
            writes.append({line, on});
        else if (on)
            throw Failure::usage(QStringLiteral("word %1 sets output %2, beyond the board's %3 outputs")
                                     .arg(hexWord(word))
                                     .arg(line)
                                     .arg(board.info().outputs));
    }
    return writes;
}

int runWrite(CommandRun &run)
{
    const QStringList arguments = run.arguments();
    QVector<LineLevel> writes;
    std::optional<std::pair<int, uint32_t>> groupWord;
    if (run.isSet(groupOption)) {
        // --group takes exactly one WORD, and the line pairs are not parsed at all in this case.
        if (arguments.size() != 1)
            throw Failure::usage(QStringLiteral("write --group G takes one WORD"));
        groupWord = std::make_pair(groupValue(run), word(arguments.constFirst()));
    } else {
        writes = linePairs(arguments);
    }

    Board &board = run.board();
    if (groupWord)
        writes = groupWrites(board, groupWord->first, groupWord->second);
    // Every line is checked in a pass of its own before the first write, so a line the board does
    // not have leaves all outputs untouched.
    for (const LineLevel &write : writes)
        board.requireOutput(write.line);
    QJsonArray written;
    for (const LineLevel &write : writes) {
        board.check(board.api().writeOutput(board.comno(), static_cast<uint16_t>(write.line), write.on ? 1 : 0),
                    QStringLiteral("cannot write output %1").arg(write.line));
        // A line is listed as written only after its board.check has returned.
        written.append(QJsonObject{{"line", write.line}, {"level", write.on ? 1 : 0}});
    }
    if (run.json())
        run.console().printJson({{"written", written}});
    return 0;
}

QList<QCommandLineOption> readOptions() { return groupOptions("Read the input and output words of group G."); }
QList<QCommandLineOption> writeOptions() { return groupOptions("Write every output of group G from one WORD."); }

} // namespace

const Command readCommand{
    "read",
    "the input and output words of a group, or the levels of lines",
    "Without arguments every group is read. LINES are line numbers such as 5, 0-7 or 1,3,8-9;\n"
    "each shows its input and output level (- for a line the board does not have).\n"
    "Group g holds lines g*32 to g*32+31; bit i of a word is line g*32+i.",
    "[LINES...]",
    true,
    "text json",
    readOptions,
    runRead,
};

const Command writeCommand{
    "write",
    "switch output lines on or off, several at once",
    "LEVEL is on or off (1, 0, high, low). Example: write 0-3 on 7 off.\n"
    "With --group G the one argument is a WORD (decimal or 0x hexadecimal) whose bit i\n"
    "is written to output G*32+i. The lines are written in the order given; every line\n"
    "is checked against the board first, so a bad one leaves all outputs as they were.\n"
    "Prints nothing as text; --format json lists what was written.",
    "LINES LEVEL [LINES LEVEL...] | --group G WORD",
    true,
    "text json",
    writeOptions,
    runWrite,
};
