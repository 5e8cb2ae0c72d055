// Requests a board is told to fail: the next N requests of an operation (or
// of any) get a chosen result code instead of being carried out, or no
// answer at all.
#pragma once

#include <QVector>

#include <cstdint>
#include <optional>

class RequestFaults
{
public:
    static constexpr int kAnyOperation = -1;
    static constexpr int kNoAnswer = -1;

    // op is a request op code or kAnyOperation; result a code or kNoAnswer.
    void add(int op, int result, int count);
    void clear() { faults_.clear(); }
    // Forgets the faults aimed at op.
    void remove(int op);
    bool isEmpty() const { return faults_.isEmpty(); }

    // Counts one request of op down: its result code or kNoAnswer when a fault
    // is aimed at it, nothing when it is to be carried out. Faults aimed at
    // the op itself come before those aimed at any operation.
    std::optional<int> take(uint8_t op);

private:
    struct Fault {
        int op;
        int result;
        int remaining;
    };
    std::optional<int> takeFirst(int op);

    QVector<Fault> faults_;
};
