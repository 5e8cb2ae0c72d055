// One open board: its channel, the thread that reads it, and requests that
// wait for their answers.
#pragma once

#include "zirvo_board.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace zirvo {

// How long the library waits, so that no call holds up its caller for long.
namespace timeouts {
constexpr int kConnectMs = 500;         // opening the channel of iolb_board_open
constexpr int kRequestMs = 300;         // one request until its answer
constexpr int kReconnectMs = 200;       // each attempt to reopen a lost channel
constexpr int kReconnectEveryMs = 300;  // pause between those attempts
constexpr int kPingAfterMs = 400;       // silence after which the board is asked
constexpr int kSilenceLostMs = 1200;    // silence after which it counts as lost
} // namespace timeouts

// The answer to one request: the result code and, when it is 0, the values.
struct Reply {
    int32_t result = ZIRVO_OK;
    std::vector<uint8_t> values;
};

class BoardConnection : public std::enable_shared_from_this<BoardConnection>
{
public:
    BoardConnection(std::string port, uint16_t comno);
    ~BoardConnection();
    BoardConnection(const BoardConnection &) = delete;
    BoardConnection &operator=(const BoardConnection &) = delete;

    // Opens the channel, starts the reader and reads the board's identity.
    // False when no board answers.
    bool open();
    // Stops the reader and closes the channel; requests still waiting fail.
    void stop();

    // Sends payload (op, seq placeholder, arguments) and waits for the answer.
    // Fails at once while the board is not answering; timeoutResult is the code
    // when the answer does not come in time.
    Reply request(std::vector<uint8_t> payload, int32_t timeoutResult);

    void setCallback(ZIR_VO_CALLBACK callback, void *user);
    bool connected() const;
    uint8_t firmware() const { return firmware_; }
    uint8_t cardType() const { return cardType_; }

private:
    using Clock = std::chrono::steady_clock;
    struct Pending {
        bool done = false;
        Reply reply;
    };

    void readLoop();
    void readAvailable();
    void handlePayload(const std::vector<uint8_t> &payload);
    void deliverEvent(const std::vector<uint8_t> &payload);
    void completePending(uint8_t seq, Reply reply);
    void failAllPending(int32_t result);
    void keepAlive();
    void reconnect();
    void dropChannel();
    bool sendFrame(const std::vector<uint8_t> &payload);
    uint8_t reserveSeq();
    void markHeard();

    const std::string port_;
    const uint16_t comno_;
    uint8_t firmware_ = 0;
    uint8_t cardType_ = 0;

    // The channel: written by callers under channelMutex_, read and replaced
    // only by the reader thread (which takes the mutex to replace it).
    std::mutex channelMutex_;
    int fd_ = -1;
    bool isSocket_ = false;
    std::atomic<bool> channelUp_{false};
    int wakeFd_ = -1;
    std::vector<uint8_t> received_;

    std::atomic<int64_t> lastHeardNs_{0};
    std::atomic<int64_t> lastPingNs_{0};
    Clock::time_point nextReconnect_;

    std::mutex pendingMutex_;
    std::condition_variable answered_;
    std::map<uint8_t, Pending *> pending_;
    uint8_t nextSeq_ = 1;

    // Held while the callback runs, so that removing it waits for a running call.
    std::recursive_mutex callbackMutex_;
    ZIR_VO_CALLBACK callback_ = nullptr;
    void *user_ = nullptr;

    std::atomic<bool> stopping_{false};
    std::thread reader_;
};

} // namespace zirvo
