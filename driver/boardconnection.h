// One open board: its channel, the thread that reads it, and requests that
// wait for their answers.
#pragma once

#include "answertable.h"
#include "boardsnapshot.h"
#include "transport.h"
#include "zirvo_board.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace zirvo {

// How long the library waits, so that no call holds up its caller for long.
namespace timeouts {
constexpr int kConnectMs = 500;         // opening the channel of iolb_board_open
constexpr int kRequestMs = 300;         // one request until its answer; also what counts as served in time
constexpr int kReconnectMs = 200;       // each attempt to reopen a lost channel
constexpr int kReconnectEveryMs = 300;  // pause between those attempts
constexpr int kPingAfterMs = 400;       // time without an answer after which the board is asked
constexpr int kSilenceLostMs = 1200;    // silence after which it counts as lost and is reopened
constexpr int kPollSliceMs = 100;       // longest wait of the reader between its checks
// No answer for this long although the reader pings when none came for
// kPingAfterMs: the board's requests are not being served. One slice more
// than a ping answered in time can take, for a busy machine.
constexpr int kUnansweredMs = kPingAfterMs + 2 * kPollSliceMs + kRequestMs;
} // namespace timeouts

// The board counts as connected while all of these hold: its channel is open
// and it answered as a board on it (identity, frame and group words: see
// boardsnapshot.h), it was heard within kSilenceLostMs, it answered within
// kUnansweredMs, and its latest answer came within kRequestMs with no request
// overdue, so that a board whose answers queue behind a flood of events (or a
// callback too slow for them) is not shown as fine. A lost board's
// channel is closed and reopened; when it answers as a board again, its identity
// is taken afresh and one event per group reports its current words.
class BoardConnection : public std::enable_shared_from_this<BoardConnection>
{
public:
    BoardConnection(std::unique_ptr<BoardPort> port, uint16_t comno);
    ~BoardConnection();
    BoardConnection(const BoardConnection &) = delete;
    BoardConnection &operator=(const BoardConnection &) = delete;

    // Opens the channel, takes the board's snapshot and starts the reader.
    // False when no board answers.
    bool open();
    // Stops the reader and closes the channel; requests still waiting fail.
    void stop();

    // Sends payload (op, seq placeholder, arguments) and waits for the answer.
    // Fails at once while the board is lost, and from inside an event callback;
    // timeoutResult is the code when the answer does not come in time.
    Reply request(std::vector<uint8_t> payload, int32_t timeoutResult);

    void setCallback(ZIR_VO_CALLBACK callback, void *user);
    bool connected() const;
    uint8_t firmware() const { return firmware_; }
    uint8_t cardType() const { return cardType_; }
    // Answers that belonged to no waiting request.
    uint64_t unmatchedAnswers() const;

    // True on a thread that is running an event callback of any board: it
    // cannot wait for an answer, since it may be the thread that reads it.
    static bool insideCallback();

private:
    using Clock = std::chrono::steady_clock;

    void readLoop();
    void readChannel();
    void handlePayload(const std::vector<uint8_t> &payload);
    void takeEvent(const std::vector<uint8_t> &payload);
    void deliver(uint16_t group, GroupWords now, GroupWords before, uint8_t frame);
    void keepAlive();
    void checkPing();
    void reconnect();
    void useChannel(int fd, bool socket, const BoardSnapshot &snapshot);
    void deliverSnapshot(const BoardSnapshot &snapshot);
    void dropChannel();
    void closeChannel();
    bool sendFrame(const std::vector<uint8_t> &payload);
    bool lost() const;

    std::unique_ptr<BoardPort> port_;
    const uint16_t comno_;
    std::atomic<uint8_t> firmware_{0};
    std::atomic<uint8_t> cardType_{0};

    // The channel: written by callers under channelMutex_, read and replaced
    // only by the reader thread (which takes the mutex to replace it).
    std::mutex channelMutex_;
    int fd_ = -1;
    bool isSocket_ = false;
    std::atomic<bool> channelUp_{false};
    int wakeFd_ = -1;
    std::vector<uint8_t> received_;

    std::atomic<int64_t> lastHeardNs_{0};    // any frame
    std::atomic<int64_t> lastAnswerNs_{0};   // an answer to a request or ping
    std::atomic<bool> servedInTime_{false};
    Clock::time_point nextReconnect_;

    // Requests waiting, the reader's ping among them.
    mutable std::mutex pendingMutex_;
    std::condition_variable answered_;
    AnswerTable answers_;
    AnswerTable::Slot ping_;
    uint8_t pingSeq_ = 0;   // 0: no ping waiting
    int64_t pingSentNs_ = 0;

    // The words last reported per group (reader thread only): the "before" of
    // the events that report a reconnected board's lines.
    std::vector<GroupWords> reported_;

    // Held while the callback runs, so that removing it waits for a running call.
    std::recursive_mutex callbackMutex_;
    ZIR_VO_CALLBACK callback_ = nullptr;
    void *user_ = nullptr;

    std::atomic<bool> stopping_{false};
    std::thread reader_;
};

} // namespace zirvo
