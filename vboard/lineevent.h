// One change of a group of lines, as a board reports it: the group's words
// after and before the change and the frame number it was counted as.
#pragma once

#include <QByteArray>

#include <cstdint>

struct LineEvent {
    uint16_t group = 0;
    uint32_t inputs = 0;
    uint32_t outputs = 0;
    uint32_t lastInputs = 0;
    uint32_t lastOutputs = 0;
    uint8_t frame = 0;
};

// The event's frame as it goes on the wire.
QByteArray eventFrameBytes(const LineEvent &event);
