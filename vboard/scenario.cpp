/*
 * Parses --script text into timed steps and plays them back. Each line may begin with "at
 * SECONDS"; that time holds until the next "at". An optional final "repeat" sets the length of one
 * pass. ScenarioRunner emits each step's command when its time comes. It restarts from the first
 * step at every repeat boundary, timing from the pass start.
 */
#include "scenario.h"

#include <QFile>

#include <algorithm>
#include <cmath>

namespace {

constexpr double kMaxSeconds = 7 * 24 * 3600;

// "at SECONDS REST": the time in ms and the rest; false when the time is bad.
bool takeTime(const QString &line, qint64 *atMs, QString *rest)
{
    const QString seconds = line.section(' ', 1, 1, QString::SectionSkipEmpty);
    bool ok = false;
    const double value = seconds.toDouble(&ok);
    // Times run from 0 to one week in seconds; NaN and infinities are rejected.
    if (!ok || !std::isfinite(value) || value < 0 || value > kMaxSeconds)
        return false;
    *atMs = std::llround(value * 1000);
    *rest = line.section(' ', 2, -1, QString::SectionSkipEmpty);
    return true;
}

} // namespace

QString readScenario(const QString &path, Scenario *scenario)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return QString("cannot read the script %1: %2").arg(path, file.errorString());
    return parseScenario(QString::fromUtf8(file.readAll()), path, scenario);
}

QString parseScenario(const QString &text, const QString &source, Scenario *scenario)
{
    const QStringList lines = text.split('\n');
    qint64 atMs = 0;
    // Numbers count from 1 so error messages match the line numbers a text editor shows.
    for (int number = 1; number <= lines.size(); ++number) {
        QString line = lines[number - 1].trimmed();
        if (line.isEmpty() || line.startsWith('#'))
            continue;
        const auto error = [&](const QString &what) { return QString("%1:%2: %3").arg(source).arg(number).arg(what); };
        // Once repeat is set, any further non-comment line is an error, so repeat must be the last
        // command.
        if (scenario->repeatAtMs >= 0)
            return error("nothing may follow repeat");
        // Only lines starting with "at" change the time. Other lines run at the last time given,
        // or at 0 before any.
        if (line.section(' ', 0, 0) == "at" && !takeTime(line, &atMs, &line))
            return error("expected 'at SECONDS COMMAND' with SECONDS from 0");
        if (line == "repeat") {
            // A repeat at 0 would leave the runner restarting passes without time ever moving
            // forward.
            if (atMs <= 0)
                return error("repeat needs a time above 0: the scenario would never advance");
            scenario->repeatAtMs = atMs;
            continue;
        }
        const Command command = parseCommand(line);
        if (command.kind == Command::Invalid)
            return error(command.error);
        if (command.kind == Command::Empty)
            return error("a time, but no command");
        scenario->steps.append({atMs, command});
    }
    // The sort is stable, so steps with equal times keep their file order; times may appear out of
    // order in the file.
    std::stable_sort(scenario->steps.begin(), scenario->steps.end(),
                     [](const Scenario::Step &a, const Scenario::Step &b) { return a.atMs < b.atMs; });
    // A step later than the repeat time would never run, because the pass restarts first.
    if (scenario->repeatAtMs >= 0 && !scenario->steps.isEmpty() && scenario->steps.last().atMs > scenario->repeatAtMs)
        return QString("%1: repeat comes before the last command").arg(source);
    return {};
}

ScenarioRunner::ScenarioRunner(const Scenario &scenario, QObject *parent) : QObject(parent), scenario_(scenario)
{
    timer_.setSingleShot(true);
    timer_.setTimerType(Qt::PreciseTimer);
    connect(&timer_, &QTimer::timeout, this, &ScenarioRunner::runDue);
}

void ScenarioRunner::start()
{
    clock_.start();
    runDue();
}

// Times count from the start of each pass, so a repeating scenario does not drift.
void ScenarioRunner::runDue()
{
    // With repeat at 1000 and steps at 0 and 400: at 0 the first step runs and the timer is set
    // for 400. At 400 the second step runs and the wait goes to 1000. At 1000 the pass start moves
    // to 1000 and the first step runs again.
    const qint64 now = clock_.elapsed();
    for (;;) {
        while (next_ < scenario_.steps.size() && passStartMs_ + scenario_.steps[next_].atMs <= now)
            emit command(scenario_.steps[next_++].command);
        if (next_ < scenario_.steps.size()) {
            timer_.start(static_cast<int>(passStartMs_ + scenario_.steps[next_].atMs - now));
            return;
        }
        if (scenario_.repeatAtMs < 0)
            return;
        // The loop ends because repeatAtMs is above 0, so each restart moves passStartMs_ forward
        // until it passes now.
        if (passStartMs_ + scenario_.repeatAtMs > now) {
            timer_.start(static_cast<int>(passStartMs_ + scenario_.repeatAtMs - now));
            return;
        }
        // Moving by a whole pass instead of resetting to now keeps later passes on the original
        // grid.
        passStartMs_ += scenario_.repeatAtMs;
        next_ = 0;
    }
}
