/*
 * Builds malformed bytes: random noise redrawn until the wire decoder finds no complete frame in
 * it, and the front half of a frame.
 */
#include "faultbytes.h"

#include "wireformat.h"

#include <QRandomGenerator>

namespace {

bool holdsFrame(const QByteArray &bytes)
{
    return zirvo::wire::decodeFrame(reinterpret_cast<const uint8_t *>(bytes.constData()),
                                    static_cast<std::size_t>(bytes.size()))
        .complete;
}

} // namespace

QByteArray randomGarbage(int count)
{
    QByteArray bytes(count, '\0');
    // The whole buffer is redrawn while decodeFrame reports a complete frame.
    do {
        for (char &byte : bytes)
            byte = static_cast<char>(QRandomGenerator::global()->bounded(256));
    } while (holdsFrame(bytes));
    return bytes;
}

// Integer division, so a 7-byte frame keeps its first 3 bytes.
QByteArray cutFrame(const QByteArray &frame) { return frame.left(frame.size() / 2); }
