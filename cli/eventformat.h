// How watch shows one board event: a text line, a CSV row or a JSON line.
#pragma once

#include "eventqueue.h"

#include <QJsonObject>
#include <QString>

#include <optional>

// Events the frame counter shows were missed between the last frame and this
// one (8 bits, wrapping). A repeated number counts as none missed.
int missedFrames(std::optional<uint8_t> lastFrame, uint8_t frame);

QString eventText(const BoardEvent &event, int missed); // local time, for people
QString eventCsvHeader();
QString eventCsv(const BoardEvent &event, int missed); // UTC time, ISO 8601
QJsonObject eventJson(const BoardEvent &event, int missed);
