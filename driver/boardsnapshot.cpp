/*
 * Takes a board's snapshot by writing every request at once and then reading the channel until
 * each has been answered, the deadline passes or the wake descriptor fires. The question list
 * holds identity, frame number, then an input and an output read for each group. requestBytes
 * gives each question its own sequence number, so Answers can match each reply to its slot by
 * sequence and op. Events of groups already read, and every frame after the last answer, are kept
 * in order for the reader, together with any partial frame left in the buffer.
 */
#include "boardsnapshot.h"

#include "channelio.h"
#include "protocol.h"
#include "wireformat.h"
#include "zirvo_board.h"

#include <array>
#include <chrono>

namespace zirvo {

namespace {

using Clock = std::chrono::steady_clock;

// The snapshot's requests in the order sent; request i carries sequence number i + 1.
struct Question {
    uint8_t op;
    int group; // -1 for identity and frame
};

// Two fixed questions plus an input and an output read for each group: with kMaxGroups at 8 that
// is 18 requests, with sequences 1 to 18, which fit in the u8 field.
constexpr std::size_t kQuestions = 2 + 2 * kMaxGroups;
// The most bytes taken in one read pass before the frames are parsed and the deadline is checked
// again.
constexpr std::size_t kReadPassBytes = 16 * 1024;

std::array<Question, kQuestions> questions()
{
    std::array<Question, kQuestions> all{};
    all[0] = {wire::kOpInfo, -1};
    all[1] = {wire::kOpFrameNo, -1};
    for (int group = 0; group < kMaxGroups; ++group) {
        // Group g's input read sits at slot 2 + 2g and its output read at 3 + 2g, so group 1 uses
        // slots 4 and 5, with sequences 5 and 6.
        all[2 + 2 * group] = {wire::kOpReadIn, group};
        all[3 + 2 * group] = {wire::kOpReadOut, group};
    }
    return all;
}

std::vector<uint8_t> requestBytes(const std::array<Question, kQuestions> &all)
{
    std::vector<uint8_t> bytes;
    for (std::size_t i = 0; i < all.size(); ++i) {
        // Starting at 1 keeps sequence 0, which events carry, out of the snapshot's range.
        wire::PayloadWriter request(all[i].op, static_cast<uint8_t>(i + 1));
        if (all[i].group >= 0)
            request.u16(static_cast<uint16_t>(all[i].group));
        const std::vector<uint8_t> frame = wire::encodeFrame(request.bytes());
        bytes.insert(bytes.end(), frame.begin(), frame.end());
    }
    return bytes;
}

// Collects the answers; values are empty for a refused or short answer.
class Answers
{
public:
    explicit Answers(const std::array<Question, kQuestions> &all) : questions_(all) {}

    bool complete() const { return count_ == kQuestions; }
    // Only the input read is checked, so a group counts as answered even while its output read is
    // still outstanding.
    bool groupAnswered(int group) const { return group < kMaxGroups && answered_[2 + 2 * group]; }

    void take(const std::vector<uint8_t> &payload)
    {
        // Three bytes is the minimum: op, seq and result code.
        if (payload.size() < 3)
            return;
        // A sequence of 0 wraps to the largest size_t, so the range check below rejects it as
        // well.
        const std::size_t index = static_cast<std::size_t>(payload[1]) - 1;
        // Duplicates, sequences outside the range, and replies whose op does not match the
        // question in that slot are all dropped.
        if (index >= kQuestions || answered_[index] || payload[0] != (questions_[index].op | wire::kReplyBit))
            return; // nothing else is expected on a fresh channel
        // A refused answer still counts toward completion, so the loop does not wait for it; its
        // values stay empty.
        answered_[index] = true;
        ++count_;
        if (payload[2] == ZIRVO_OK)
            values_[index].assign(payload.begin() + 3, payload.end());
    }

    std::optional<BoardSnapshot> snapshot() const
    {
        wire::PayloadReader info(values_[0]);
        wire::PayloadReader frame(values_[1]);
        BoardSnapshot result;
        result.firmware = info.u8();
        result.cardType = info.u8();
        result.frame = frame.u8();
        // Identity and frame number are required; an empty value from a refused answer fails the
        // reader here.
        if (!info.ok() || !frame.ok())
            return std::nullopt;
        for (int group = 0; group < kMaxGroups; ++group) {
            wire::PayloadReader inputs(values_[2 + 2 * group]);
            wire::PayloadReader outputs(values_[3 + 2 * group]);
            const GroupWords words{inputs.u32(), outputs.u32()};
            // Groups are kept up to the first one whose words are missing: if group 5's reads are
            // refused, groups 0 to 4 are kept and every later group is left out.
            if (!inputs.ok() || !outputs.ok())
                break;
            result.groups.push_back(words);
        }
        // At least group 0 must have been read.
        if (result.groups.empty())
            return std::nullopt;
        return result;
    }

private:
    // Refers to takeSnapshot's local array, which outlives this object.
    const std::array<Question, kQuestions> &questions_;
    std::array<bool, kQuestions> answered_{};
    std::array<std::vector<uint8_t>, kQuestions> values_;
    std::size_t count_ = 0;
};

// The group field follows op and seq. A group at or beyond kMaxGroups has no words coming, so its
// event is kept. An event of a group not yet read, or too short to parse, is dropped by the
// caller, because it has no reply bit.
bool isEventOfAnsweredGroup(const std::vector<uint8_t> &payload, const Answers &answers)
{
    wire::PayloadReader event(payload);
    event.u8(); // op
    event.u8(); // seq
    const uint16_t group = event.u16();
    return event.ok() && (group >= kMaxGroups || answers.groupAnswered(group));
}

} // namespace

std::optional<BoardSnapshot> takeSnapshot(int fd, bool socket, int wakeFd, int timeoutMs)
{
    const std::array<Question, kQuestions> all = questions();
    // The deadline for answers starts only after the write completes, so the whole call can take
    // up to twice timeoutMs.
    if (!writeAll(fd, socket, requestBytes(all), timeoutMs))
        return std::nullopt;

    const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
    Answers answers(all);
    std::vector<std::vector<uint8_t>> later;
    std::vector<uint8_t> buffer;
    while (!answers.complete()) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
        // waitReadable also returns false when wakeFd becomes readable, which abandons the
        // snapshot.
        if (left <= 0 || !waitReadable(fd, wakeFd, static_cast<int>(left)))
            return std::nullopt;
        if (!readAvailable(fd, buffer, kReadPassBytes))
            return std::nullopt;
        // Once every answer is in, all further frames, replies included, go to later unchanged.
        wire::takeFrames(buffer, [&](std::vector<uint8_t> payload) {
            if (answers.complete() || (payload[0] == wire::kOpEvent && isEventOfAnsweredGroup(payload, answers)))
                later.push_back(std::move(payload));
            else if (payload[0] & wire::kReplyBit)
                answers.take(payload);
        });
    }
    std::optional<BoardSnapshot> result = answers.snapshot();
    if (result) {
        result->laterFrames = std::move(later);
        // Leftover bytes of an incomplete frame are handed on, so the reader continues the stream
        // where the snapshot stopped.
        result->unread = std::move(buffer);
    }
    return result;
}

} // namespace zirvo
