/*
 * Frames outgoing payloads with encodeFrame and hands the bytes to the writer callback. Incoming
 * bytes pile up in buffer_, and feed decodes as many whole frames from it as it can. A frame whose
 * op is not kOpEvent goes to replies_, with its seq also recorded in replySequence_; request later
 * picks its answer out of that list by op and seq. Event frames of exactly the event size become
 * BoardEvent entries for waitForEvents and takeEvents. Both waits spin the event loop through
 * QTest::qWaitFor, which is what lets readyRead deliver bytes to feed while the test is waiting.
 */
#include "framepeer.h"

#include "wireformat.h"

#include <QIODevice>
#include <QtTest>

using namespace zirvo::wire;

FramePeer *FramePeer::onDevice(QIODevice *device)
{
    auto *peer = new FramePeer([device](const QByteArray &bytes) { device->write(bytes); });
    // The device is the connection's context, so this slot stops firing once the device is gone.
    QObject::connect(device, &QIODevice::readyRead, device, [device, peer] { peer->feed(device->readAll()); });
    // The peer has no parent and is deleted only when its device is destroyed.
    QObject::connect(device, &QObject::destroyed, [peer] { delete peer; });
    return peer;
}

QByteArray FramePeer::frame(const std::vector<uint8_t> &payload)
{
    const std::vector<uint8_t> bytes = encodeFrame(payload);
    return QByteArray(reinterpret_cast<const char *>(bytes.data()), static_cast<int>(bytes.size()));
}

void FramePeer::send(const std::vector<uint8_t> &payload) { write_(frame(payload)); }

void FramePeer::feed(const QByteArray &bytes)
{
    buffer_.insert(buffer_.end(), bytes.begin(), bytes.end());
    for (;;) {
        DecodeResult result = decodeFrame(buffer_.data(), buffer_.size());
        // Bytes the decoder reports as consumed are dropped whether or not a frame completed. The
        // loop ends at the first call that finds no complete frame.
        buffer_.erase(buffer_.begin(), buffer_.begin() + static_cast<std::ptrdiff_t>(result.consumed));
        if (!result.complete)
            return;
        if (result.payload[0] != kOpEvent) {
            if (result.payload.size() >= 2)
                replySequence_.append(result.payload[1]);
            replies_.append(result.payload);
            continue;
        }
        PayloadReader reader(result.payload);
        // This first u16 read passes over the op and seq bytes.
        reader.u16();
        BoardEvent event;
        event.group = reader.u16();
        event.inputs = reader.u32();
        event.outputs = reader.u32();
        event.lastInputs = reader.u32();
        event.lastOutputs = reader.u32();
        event.frame = reader.u8();
        // An event is kept only if every field read succeeded and the payload is exactly
        // kEventPayloadSize bytes long.
        if (reader.ok() && result.payload.size() == kEventPayloadSize)
            events_.append(event);
    }
}

std::vector<uint8_t> FramePeer::request(const PayloadWriter &request, int timeoutMs)
{
    const std::vector<uint8_t> &payload = request.bytes();
    // A reply carries the request's op with kReplyBit set and the same seq.
    const uint8_t op = payload[0] | kReplyBit;
    const uint8_t seq = payload[1];
    send(payload);
    std::vector<uint8_t> reply;
    // The outcome is in reply: empty when none came in time.
    [[maybe_unused]] const bool answered = QTest::qWaitFor(
        [&] {
            for (int i = 0; i < replies_.size(); ++i) {
                if (replies_[i].size() >= 2 && replies_[i][0] == op && replies_[i][1] == seq) {
                    // The op and seq are stripped, so the returned bytes start with the result
                    // code.
                    reply.assign(replies_[i].begin() + 2, replies_[i].end());
                    replies_.removeAt(i);
                    return true;
                }
            }
            return false;
        },
        timeoutMs);
    return reply;
}

bool FramePeer::waitForEvents(int count, int timeoutMs)
{
    return QTest::qWaitFor([&] { return events_.size() >= count; }, timeoutMs);
}

// Hands over every collected event and leaves the list empty.
QList<BoardEvent> FramePeer::takeEvents() { return std::exchange(events_, {}); }
