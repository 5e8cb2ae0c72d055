// The board library of a transport, loaded at run time: one program serves
// all three transports, and a missing library fails only the commands that need it.
#pragma once

#include "target.h"
#include "zirvo_board.h"

#include <QString>
#include <QStringList>

// The library's functions, looked up by name.
struct BoardApi {
    decltype(&iolb_board_open) open = nullptr;
    decltype(&iolb_board_close) close = nullptr;
    decltype(&iolb_board_isconnected) isConnected = nullptr;
    decltype(&iolb_board_getboardinfo) boardInfo = nullptr;
    decltype(&iolb_board_getcurframeno) frameNumber = nullptr;
    decltype(&iolb_board_setcallback) setCallback = nullptr;
    decltype(&iolb_read_inport) readInputs = nullptr;
    decltype(&iolb_read_outport) readOutputs = nullptr;
    decltype(&iolb_read_outbit) readOutput = nullptr;
    decltype(&iolb_write_outbit) writeOutput = nullptr;
    decltype(&iolb_write_delayOff) delayOff = nullptr;
    decltype(&iolb_board_pulser_isbusy) pulserBusy = nullptr;
    decltype(&iolb_board_pulser_pulse) pulse = nullptr;
    decltype(&iolb_board_pulser_terminate) pulserStop = nullptr;
};

struct BoardLibrary {
    BoardApi api;
    QString path;    // the file the loader took
    QString version; // four numbers from the file's name, empty when it has none
};

// The file names of the transport's library: the run-time name (soname) first.
QStringList boardLibraryFileNames(Transport transport);

// Where to look, in order: beside the program (a private folder of an installed
// package, where the program is linked into bin/), the lib/ folder beside its
// bin/ (the build tree and a plain install), then bare names for the loader's
// own search (the run path, LD_LIBRARY_PATH, the system's folders).
QStringList boardLibraryCandidates(const QString &programDir, const QStringList &fileNames);

// Loads file when given, else the transport's library from the candidates.
// Stays loaded for the process's life: its threads may outlive the last close.
// Throws a system failure naming where it looked.
BoardLibrary loadBoardLibrary(Transport transport, const QString &programDir, const QString &file = QString());
