// The frame carrying a payload, as bytes for a Qt device.
#pragma once

#include "wireformat.h"

#include <QByteArray>

inline QByteArray frameBytes(const std::vector<uint8_t> &payload)
{
    const std::vector<uint8_t> frame = zirvo::wire::encodeFrame(payload);
    return QByteArray(reinterpret_cast<const char *>(frame.data()), static_cast<int>(frame.size()));
}
