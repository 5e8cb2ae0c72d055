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
constexpr int kConnectMs = 500;        // opening the channel of iolb_board_open
constexpr int kRequestMs = 300;        // one request until its answer; also what counts as served in time
constexpr int kReconnectMs = 200;      // each attempt to reopen a lost channel
constexpr int kReconnectEveryMs = 300; // pause between those attempts
constexpr int kPingAfterMs = 400;      // time without an answer after which the board is asked
constexpr int kSilenceLostMs = 1200;   // silence after which it counts as lost and is reopened
constexpr int kPollSliceMs = 100;      // longest wait of the reader between its checks
// No answer for this long although the reader pings when none came for
// kPingAfterMs: the board's requests are not being served. One slice more
// than a ping answered in time can take, for a busy machine.
constexpr int kUnansweredMs = kPingAfterMs + 2 * kPollSliceMs + kRequestMs;
} // namespace timeouts

// Events of one board waiting for the library's thread to call the callback.
struct BoardEvent {
    uint16_t group;
    GroupWords now;
    GroupWords before;
    uint8_t frame;
};

namespace bounds {
// Events queued per board. While the queue is full the channel is not read,
// so a board faster than its callback is slowed by the transport's own flow
// control. The batch being delivered is out of the queue.
constexpr std::size_t kEventQueueLimit = 4096;
// Events a caller reading its own answer may queue: the answer comes behind
// what the board sent before it, and the caller must not wait for the loop to
// make room, since the loop may be waiting for the caller's thread (a window
// that holds back callbacks while it is behind with their events). At most
// this and a batch being delivered are held per board.
constexpr std::size_t kCallerQueueLimit = 8 * kEventQueueLimit;
// Bytes read from a channel at a time, and the most held undecoded.
constexpr std::size_t kReadChunkBytes = 16 * 1024;
} // namespace bounds

// The board counts as connected while all of these hold: its channel is open
// and it answered as a board on it (identity, frame and group words: see
// boardsnapshot.h), it was heard within kSilenceLostMs (time spent in its
// callback, with the channel unread, is not silence), it answered within
// kUnansweredMs, and its latest answer came within kRequestMs with no request
// overdue, so that a board whose answers queue behind a flood of events (or a
// callback too slow for them) is not shown as fine. A lost board's
// channel is closed and reopened; when it answers as a board again, its identity
// is taken afresh and one event per group reports its current words.
//
// Threads: the library's loop (ioloop.h) reads the channel, keeps the board
// alive and calls the callback. A caller waiting for an answer reads the
// channel itself while no other caller does, so an answer costs it no switch
// of threads and waits for no burst of events; whoever reads holds readMutex_.
class BoardConnection : public std::enable_shared_from_this<BoardConnection>
{
public:
    BoardConnection(std::unique_ptr<BoardPort> port, uint16_t comno);
    ~BoardConnection();
    BoardConnection(const BoardConnection &) = delete;
    BoardConnection &operator=(const BoardConnection &) = delete;

    // Opens the channel, takes the board's snapshot and hands the board to the library's loop.
    // False when no board answers.
    bool open();
    // Leaves the loop and closes the channel; requests still waiting fail.
    // No callback runs once it has returned.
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
    // The most events the board's queue has held at once (for tests of the bound).
    std::size_t queuePeak() const;

    // True on a thread that is running an event callback of any board: it
    // cannot wait for an answer, since it may be the thread that reads it.
    static bool insideCallback();

    // The library's loop only.
    uint64_t key() const { return key_; }
    void readFromLoop();
    void resumeReading();
    bool hasEvents() const;
    bool queueFull() const;
    void deliverQueued();
    void keepAlive();

private:
    using Clock = std::chrono::steady_clock;
    enum class Pumped { Drained, Full, Failed };

    Pumped pump(std::size_t queueLimit);
    bool decodeReceived(std::size_t queueLimit);
    void handlePayload(const std::vector<uint8_t> &payload);
    void takeEvent(const std::vector<uint8_t> &payload);
    bool queueDecoded();
    void setReading(bool reading);
    bool readForAnswer(const AnswerTable::Slot &slot, Clock::time_point deadline);
    bool slotDone(const AnswerTable::Slot &slot) const;
    void waitForRoom(Clock::time_point deadline);
    void checkPing();
    void startReconnect();
    void reconnect();
    void useChannel(int fd, bool socket, const BoardSnapshot &snapshot);
    void queueSnapshot(const BoardSnapshot &snapshot);
    void dropChannel();
    void closeChannel();
    bool sendFrame(const std::vector<uint8_t> &payload, int timeoutMs = timeouts::kRequestMs);
    bool lost() const;

    std::unique_ptr<BoardPort> port_;
    const uint16_t comno_;
    const uint64_t key_;
    std::atomic<uint8_t> firmware_{0};
    std::atomic<uint8_t> cardType_{0};

    // The channel: written by callers under channelMutex_; read, and replaced,
    // under readMutex_ as well.
    std::mutex channelMutex_;
    int fd_ = -1;
    bool isSocket_ = false;
    std::atomic<bool> channelUp_{false};
    int wakeFd_ = -1; // readable once stopping: ends waits on the channel

    // What the reader holds (readMutex_).
    std::mutex readMutex_;
    std::vector<uint8_t> received_;
    std::vector<BoardEvent> decoded_; // decoded in this pass, not yet queued
    bool reading_ = false;            // the loop's epoll reads the channel
    bool paused_ = false;             // stopped reading with the queue full
    // The words last reported per group: the "before" of the events that
    // report a reconnected board's lines.
    std::vector<GroupWords> reported_;

    // Events waiting for the loop's thread.
    mutable std::mutex queueMutex_;
    std::condition_variable roomFreed_;
    std::vector<BoardEvent> queue_;
    // The burst being delivered (loop thread only): swapped with queue_, so
    // that the two buffers keep their room and a burst allocates nothing.
    std::vector<BoardEvent> delivering_;
    std::size_t queuePeak_ = 0;

    std::atomic<int64_t> lastHeardNs_{0};  // any frame
    std::atomic<bool> inDelivery_{false};  // the loop runs the callback: silence is not counted
    std::atomic<int64_t> lastAnswerNs_{0}; // an answer to a request or ping
    std::atomic<bool> servedInTime_{false};
    std::atomic<int64_t> nextReconnectNs_{0};

    // Requests waiting, the reader's ping among them.
    mutable std::mutex pendingMutex_;
    std::condition_variable answered_;
    AnswerTable answers_;
    bool callerReading_ = false;
    AnswerTable::Slot ping_;
    uint8_t pingSeq_ = 0; // 0: no ping waiting
    int64_t pingSentNs_ = 0;
    int64_t pingAnsweredNs_ = 0;

    // Reopening a lost channel waits for the board, so it runs beside the loop.
    std::mutex reconnectMutex_;
    std::thread reconnector_;
    std::atomic<bool> reconnecting_{false};

    // Held while the callback runs, so that removing it waits for a running call.
    std::recursive_mutex callbackMutex_;
    ZIR_VO_CALLBACK callback_ = nullptr;
    void *user_ = nullptr;
    std::atomic<bool> hasCallback_{false}; // read by the reader without the lock

    std::atomic<bool> stopping_{false};
};

} // namespace zirvo
