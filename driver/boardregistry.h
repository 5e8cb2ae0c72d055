// The sixteen board numbers and the boards open under them.
#pragma once

#include "boardconnection.h"

#include <array>
#include <memory>
#include <mutex>

namespace zirvo {

class BoardRegistry
{
public:
    static BoardRegistry &instance();

    int32_t open(const char *port, int comno);
    int32_t close(int comno);
    // The board open under comno in board, or the code why there is none.
    int32_t find(int comno, std::shared_ptr<BoardConnection> &board);

private:
    BoardRegistry() = default;
    static bool validNumber(int comno) { return comno >= 0 && comno < ZIRVO_MAX_BOARDS; }

    std::mutex mutex_;
    std::array<std::shared_ptr<BoardConnection>, ZIRVO_MAX_BOARDS> boards_;
    std::array<bool, ZIRVO_MAX_BOARDS> opening_{}; // reserved while an open is under way
};

} // namespace zirvo
