// The test's side of a board connection: sends framed requests, decodes what
// comes back into replies and events.
#pragma once

#include "protocol.h"

#include <QByteArray>
#include <QList>

#include <cstdint>
#include <functional>
#include <vector>

class QIODevice;

struct BoardEvent {
    uint16_t group = 0;
    uint32_t inputs = 0;
    uint32_t outputs = 0;
    uint32_t lastInputs = 0;
    uint32_t lastOutputs = 0;
    uint8_t frame = 0;
};

class FramePeer
{
public:
    using Writer = std::function<void(const QByteArray &)>;

    explicit FramePeer(Writer write) : write_(std::move(write)) {}
    // A peer on a connected socket or other device; reads as bytes arrive.
    static FramePeer *onDevice(QIODevice *device);

    void feed(const QByteArray &bytes);
    void sendRaw(const QByteArray &bytes) { write_(bytes); }
    void send(const std::vector<uint8_t> &payload);

    // Sends the request and waits for the reply to its seq: the reply's bytes
    // after op and seq (result, then values), or empty on timeout.
    std::vector<uint8_t> request(const zirvo::wire::PayloadWriter &request, int timeoutMs = 3000);
    // Waits until at least count events have come.
    bool waitForEvents(int count, int timeoutMs = 3000);
    QList<BoardEvent> takeEvents();
    int eventCount() const { return events_.size(); }
    // The seq of every reply in the order they came.
    const QList<uint8_t> &replySequence() const { return replySequence_; }

    static QByteArray frame(const std::vector<uint8_t> &payload);

private:
    Writer write_;
    std::vector<uint8_t> buffer_;
    QList<std::vector<uint8_t>> replies_;
    QList<BoardEvent> events_;
    QList<uint8_t> replySequence_;
};
