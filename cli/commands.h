// The commands, each defined in the file that runs it.
#pragma once

#include "command.h"

extern const Command infoCommand;      // cmd_info.cpp
extern const Command readCommand;      // cmd_readwrite.cpp
extern const Command writeCommand;     // cmd_readwrite.cpp
extern const Command watchCommand;     // cmd_watch.cpp
extern const Command loopCommand;      // cmd_loop.cpp
extern const Command pulseCommand;     // cmd_pulser.cpp
extern const Command pulseStopCommand; // cmd_pulser.cpp
extern const Command delayedCommand;   // cmd_pulser.cpp
extern const Command selftestCommand;  // cmd_selftest.cpp
extern const Command discoverCommand;  // cmd_find.cpp
extern const Command probeCommand;     // cmd_find.cpp
