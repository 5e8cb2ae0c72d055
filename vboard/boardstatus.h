// The status line of a board: "status" followed by KEY=VALUE fields with no
// spaces in them, so a script can split it (format in --help).
#pragma once

#include <QString>

class Endpoint;

QString statusLine(const Endpoint &endpoint);
