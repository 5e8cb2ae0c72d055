// Bytes that test a peer's resynchronisation: noise and cut frames.
#pragma once

#include <QByteArray>

// count random bytes that hold no valid frame, so a peer that resynchronises
// correctly sees nothing in them.
QByteArray randomGarbage(int count);

// The first half of a frame.
QByteArray cutFrame(const QByteArray &frame);
