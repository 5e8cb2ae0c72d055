/*
 * Writes the event's fields into an event-op payload, new words before previous ones, and wraps
 * the payload in a wire frame.
 */
#include "lineevent.h"

#include "framebytes.h"
#include "protocol.h"

QByteArray eventFrameBytes(const LineEvent &event)
{
    using namespace zirvo::wire;
    PayloadWriter payload(kOpEvent, 0);
    payload.u16(event.group)
        .u32(event.inputs)
        .u32(event.outputs)
        .u32(event.lastInputs)
        .u32(event.lastOutputs)
        .u8(event.frame);
    return frameBytes(payload.bytes());
}
