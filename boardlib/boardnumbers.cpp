/*
 * Hands out board numbers per key from one map. take scans upward from 0 for the first number no
 * key holds, so freed numbers are reused first. Releasing by key or by number just drops the map
 * entry.
 */
#include "boardnumbers.h"

#include "zirvo_board.h"

int BoardNumbers::numberOf(const QString &key) const { return numbers.value(key, -1); }

int BoardNumbers::take(const QString &key)
{
    const auto found = numbers.constFind(key);
    if (found != numbers.constEnd())
        return found.value();
    const QList<int> held = numbers.values();
    for (int n = 0; n < ZIRVO_MAX_BOARDS; ++n) {
        if (!held.contains(n)) {
            numbers.insert(key, n);
            return n;
        }
    }
    return -1;
}

void BoardNumbers::release(const QString &key) { numbers.remove(key); }

void BoardNumbers::releaseNumber(int n)
{
    for (auto it = numbers.begin(); it != numbers.end(); ++it) {
        if (it.value() == n) {
            numbers.erase(it);
            return;
        }
    }
}
