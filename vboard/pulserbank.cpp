#include "pulserbank.h"

#include "boardlines.h"

namespace {

constexpr int kAlreadyRunning = 13;
constexpr int kNotRunning = 14;
constexpr int kTooMany = 17;

} // namespace

PulserBank::PulserBank(BoardLines *lines, int maximum, QObject *parent)
    : QObject(parent), lines_(lines), maximum_(maximum)
{
}

int PulserBank::start(int line, const PulseTrain &train)
{
    if (busy(line))
        return kAlreadyRunning;
    if (running_.size() >= maximum_)
        return kTooMany;
    BoardLines *lines = lines_;
    auto *generator = new PulseGenerator(train, [lines, line](bool level) { lines->setOutput(line, level); }, this);
    connect(generator, &PulseGenerator::finished, this, [this, line] { remove(line); });
    running_.insert(line, generator);
    generator->start();
    return 0;
}

int PulserBank::stop(int line)
{
    PulseGenerator *generator = running_.value(line);
    if (!generator)
        return kNotRunning;
    generator->stop();
    remove(line);
    return 0;
}

void PulserBank::stopAll()
{
    const QList<int> lines = running_.keys();
    for (int line : lines)
        stop(line);
}

void PulserBank::remove(int line)
{
    if (PulseGenerator *generator = running_.take(line))
        generator->deleteLater();
}
