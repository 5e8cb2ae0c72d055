/*
 * Gathers one run of the loop test: a ring of the newest steps up to a limit, and counts, a sum
 * and a duration histogram over every step. begin clears everything for a new run, add feeds ring
 * and figures together, and step maps a run-wide step number to its slot in the ring.
 */
#include "loopresults.h"

#include <algorithm>

// A limit below 1 becomes 1, so the ring's modulo in add never divides by zero.
LoopResults::LoopResults(int stepLimit) : limit(std::max(stepLimit, 1)) {}

void LoopResults::begin(qint64 wallMs)
{
    kept.clear();
    kept.shrink_to_fit(); // a long earlier run gives its memory back
    head = 0;
    started = wallMs;
    ++runs;
    steps = 0;
    failed = 0;
    sumUs = 0;
    elapsedAtLastMs = 0;
    durations.clear();
}

void LoopResults::add(const LoopStep &step, qint64 elapsedMs)
{
    if (kept.size() < static_cast<size_t>(limit)) {
        kept.push_back(step);
    } else {
        kept[head] = step;
        // The overwritten slot now holds the newest step, so head moves past it to the oldest;
        // with limit 3, the fourth step overwrites slot 0 and head becomes 1.
        head = (head + 1) % kept.size();
    }
    ++steps;
    if (step.result != 0)
        ++failed;
    sumUs += step.durationUs;
    elapsedAtLastMs = elapsedMs;
    // A negative duration is counted as 0 in the histogram, though the sum takes it as it is.
    ++durations[std::max<qint64>(step.durationUs, 0)];
}

qint64 LoopResults::minimumUs() const { return durations.empty() ? 0 : durations.begin()->first; }

qint64 LoopResults::maximumUs() const { return durations.empty() ? 0 : durations.rbegin()->first; }

qint64 LoopResults::p99Us() const
{
    if (durations.empty())
        return 0;
    // Nearest rank: the ceil(0.99 n)-th smallest duration.
    const quint64 rank = (steps * 99 + 99) / 100;
    quint64 seen = 0;
    for (const auto &[us, howMany] : durations) {
        seen += howMany;
        if (seen >= rank)
            return us;
    }
    return durations.rbegin()->first;
}

std::optional<LoopStep> LoopResults::step(quint64 number) const
{
    if (number < firstStep() || number >= endStep())
        return std::nullopt;
    const size_t index = static_cast<size_t>(number - firstStep());
    // With limit 3 after 5 steps, head is 2 and firstStep 2; step 3 gives index 1 and slot (2 + 1)
    // % 3 = 0, the slot step 3 overwrote.
    return kept[(head + index) % kept.size()];
}
