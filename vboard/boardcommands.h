// Applies a command to one board.
#pragma once

#include <QString>

class Endpoint;
struct Command;

// Whether the command means anything to the board's transport (baud only to
// serial boards, exclusive only to network and PCIe boards, ...).
bool commandAppliesTo(const Endpoint &endpoint, const Command &command);

// What is wrong, if anything. Host commands (status, log, discovery, quit)
// are not handled here.
QString applyBoardCommand(Endpoint &endpoint, const Command &command);
