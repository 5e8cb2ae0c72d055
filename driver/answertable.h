// Requests waiting for their answers. An answer belongs to the request with its
// sequence number and operation that has no answer yet: the first such answer
// wins, and every other one (another operation, a second answer, one that comes
// after its request gave up) is dropped and counted.
#pragma once

#include "zirvo_board.h"

#include <cstdint>
#include <map>
#include <vector>

namespace zirvo {

// The answer to one request: the result code and, when it is 0, the values.
struct Reply {
    int32_t result = ZIRVO_OK;
    std::vector<uint8_t> values;
};

// Not locked: the owner guards it.
class AnswerTable
{
public:
    struct Slot {
        uint8_t op = 0;
        bool done = false;
        bool answered = false; // done by the board's answer, not by failAll
        Reply reply;
    };

    // Files slot under a sequence number no waiting request holds and returns
    // it. 0 is never used: events carry it.
    uint8_t add(Slot *slot);
    void remove(uint8_t seq);

    // Hands an answer to its request; false when it belongs to none.
    bool complete(uint8_t op, uint8_t seq, Reply reply);
    // Ends every waiting request with result.
    void failAll(int32_t result);

    uint64_t unmatched() const { return unmatched_; }

private:
    std::map<uint8_t, Slot *> slots_;
    uint8_t lastSeq_ = 0;
    uint64_t unmatched_ = 0;
};

} // namespace zirvo
