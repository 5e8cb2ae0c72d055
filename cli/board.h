// One open board for the length of a command: opened through the loaded
// library with its card type read, closed when the command ends.
#pragma once

#include "boardlibrary.h"
#include "target.h"

#include <QString>

#include <cstdint>

struct BoardInfo {
    int cardType = 0;
    QString cardName; // empty for a code the card-type table does not know
    int inputs = 0;
    int outputs = 0;
    int firmware = 0;
    // Groups that hold a line.
    int groups() const;
};

class Board
{
public:
    // Opens the board and reads its information; throws a board failure.
    Board(const BoardLibrary &library, const Target &target);
    ~Board();
    Board(const Board &) = delete;
    Board &operator=(const Board &) = delete;

    const BoardApi &api() const { return library_.api; }
    const BoardLibrary &library() const { return library_; }
    const Target &target() const { return target_; }
    uint16_t comno() const { return target_.comno; }
    const BoardInfo &info() const { return info_; }

    // Throws a board failure naming what when result is not ZIRVO_OK.
    void check(int32_t result, const QString &what) const;
    // The word reads report no failure of their own: this asks the board for
    // its frame number afterwards and throws when it does not answer.
    void confirmAnswering(const QString &what) const;

    // Registered until the board closes (or replaced by another call).
    void setCallback(ZIR_VO_CALLBACK callback, void *user);

    // Usage failures for numbers beyond this board, checked before any call that uses them.
    void requireOutput(int line) const;
    void requireLine(int line) const;         // an input or an output
    void requireLoopbackLine(int line) const; // both an input and an output
    void requireGroup(int group) const;

private:
    BoardLibrary library_;
    Target target_;
    BoardInfo info_;
    bool callbackSet_ = false;
};
