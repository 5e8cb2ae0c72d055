#include "answertable.h"

namespace zirvo {

uint8_t AnswerTable::add(Slot *slot)
{
    // Numbers go round, so a late answer meets its number again only after 255
    // further requests; at most a few callers wait at once.
    do {
        lastSeq_ = static_cast<uint8_t>(lastSeq_ + 1);
    } while (lastSeq_ == 0 || slots_.count(lastSeq_));
    slots_[lastSeq_] = slot;
    return lastSeq_;
}

void AnswerTable::remove(uint8_t seq) { slots_.erase(seq); }

bool AnswerTable::complete(uint8_t op, uint8_t seq, Reply reply)
{
    const auto found = slots_.find(seq);
    if (found == slots_.end() || found->second->op != op || found->second->done) {
        ++unmatched_;
        return false;
    }
    Slot &slot = *found->second;
    slot.reply = std::move(reply);
    slot.done = true;
    slot.answered = true;
    return true;
}

void AnswerTable::failAll(int32_t result)
{
    for (auto &entry : slots_) {
        if (!entry.second->done) {
            entry.second->reply = {result, {}};
            entry.second->done = true;
        }
    }
}

} // namespace zirvo
