// The programs' pictures, drawn at any size from one drawing each, for the
// resource bundle (draw_images.cpp) and the installed icons.
#pragma once

#include <QImage>

// Application icon: a white "Z" lamp mark on an orange rounded square.
QImage appIconImage(int size);
// Refresh icon: a circular arrow on white, 32 × 32, 8-bit indexed.
QImage refreshImage();
// Tab images: a white globe on green (network), a nine-pin serial connector on
// teal (serial), a blue expansion card on dark grey (PCIe).
QImage globeImage(int size);
QImage serialImage(int size);
QImage pcieImage(int size);
