#pragma once
// A board of the tests' own on TCP loopback: it answers like a well-behaved
// board (card type 7, firmware 12, one group of lines) unless told otherwise,
// on a thread of its own, so that the library's calls may block the test.
// Requests of one operation can be answered by a script instead: any frames,
// of any operation and sequence number, as many as the script says.

#include "protocol.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

class ScriptedBoard
{
public:
    using Payload = std::vector<uint8_t>;
    // Given a request (op, seq, arguments), the payloads to send back.
    using Script = std::function<std::vector<Payload>(const Payload &request)>;

    ScriptedBoard();
    ~ScriptedBoard();
    ScriptedBoard(const ScriptedBoard &) = delete;
    ScriptedBoard &operator=(const ScriptedBoard &) = delete;

    // "127.0.0.1:PORT", as iolb_board_open takes it.
    std::string address() const;

    // Requests of op are answered by script from now on; an empty script restores the board's own answers.
    void answer(uint8_t op, Script script);
    // Sends payload on the connection now, unasked.
    void send(const Payload &payload);
    // Closes the connection and refuses none: the library reconnects.
    void dropConnection();

    int connections() const { return connections_; }

    // The answer a well-behaved board gives.
    static std::vector<Payload> boardAnswer(const Payload &request);
    static Payload answerOf(uint8_t op, uint8_t seq, uint8_t result, const Payload &values = {});
    static Payload word(uint32_t value);

private:
    void run();
    void serve(int client);
    void handle(int client, const Payload &request);
    void write(int client, const Payload &payload);

    int listener_ = -1;
    int wake_ = -1;
    uint16_t port_ = 0;
    std::atomic<int> connections_{0};
    std::atomic<bool> stopping_{false};
    std::atomic<bool> dropping_{false};
    std::mutex mutex_; // the scripts and the client descriptor
    std::vector<std::pair<uint8_t, Script>> scripts_;
    int client_ = -1;
    std::thread thread_;
};
