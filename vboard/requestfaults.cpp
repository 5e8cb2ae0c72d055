/*
 * Holds faults in insertion order. take() prefers the oldest fault aimed at the exact op, then the
 * oldest aimed at any operation, and counts that fault down.
 */
#include "requestfaults.h"

#include <algorithm>

void RequestFaults::add(int op, int result, int count) { faults_.append({op, result, count}); }

std::optional<int> RequestFaults::take(uint8_t op)
{
    if (faults_.isEmpty())
        return std::nullopt;
    // A uint8_t op never equals kAnyOperation (-1), so the first lookup finds only aimed faults.
    if (const std::optional<int> aimed = takeFirst(op))
        return aimed;
    return takeFirst(kAnyOperation);
}

std::optional<int> RequestFaults::takeFirst(int op)
{
    for (int i = 0; i < faults_.size(); ++i) {
        Fault &fault = faults_[i];
        if (fault.op != op)
            continue;
        const int result = fault.result;
        // The fault is removed once its count is used up, so later requests are carried out.
        if (--fault.remaining <= 0)
            faults_.removeAt(i);
        return result;
    }
    return std::nullopt;
}

void RequestFaults::remove(int op)
{
    faults_.erase(std::remove_if(faults_.begin(), faults_.end(), [op](const Fault &fault) { return fault.op == op; }),
                  faults_.end());
}
