// Turns one request payload into the board's reply payload, and names the
// requests for commands and the request log.
#pragma once

#include <QString>
#include <QStringList>

#include <cstdint>
#include <optional>
#include <vector>

class VirtualBoard;

// The reply: op | reply bit, seq, result code and, on success, the values.
// Empty when the request is too short to read; such a frame is skipped.
std::optional<std::vector<uint8_t>> answerRequest(VirtualBoard &board, const std::vector<uint8_t> &request);

// The reply that carries only result, without carrying the request out.
std::optional<std::vector<uint8_t>> refuseRequest(const std::vector<uint8_t> &request, int result);

// The op code of a request name ("write", "read-in", ...), or -1.
int operationNamed(const QString &name);
QStringList operationNames();

// The request as "op=NAME" and its arguments as "KEY=VALUE" fields, for the log.
QString describeRequest(const std::vector<uint8_t> &request);
