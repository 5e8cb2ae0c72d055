#include "boardregistry.h"

namespace zirvo {

BoardRegistry &BoardRegistry::instance()
{
    // Never destroyed: boards still open at exit must not be torn down under
    // a callback that may still be running.
    static BoardRegistry *registry = new BoardRegistry;
    return *registry;
}

int32_t BoardRegistry::open(const char *port, int comno)
{
    if (!validNumber(comno))
        return ZIRVO_ERR_COMNO;
    if (BoardConnection::insideCallback())
        return ZIRVO_ERR_IN_CALLBACK; // opening waits for the board's answers
    {
        std::lock_guard<std::mutex> lock(mutex_);
        if (boards_[comno] || opening_[comno])
            return ZIRVO_ERR_COMNO_IN_USE;
        opening_[comno] = true;
    }
    // Opening waits for the board, so it runs outside the lock: other boards
    // stay usable meanwhile, and the reservation keeps the number taken.
    int32_t result = ZIRVO_ERR_OPEN;
    std::unique_ptr<BoardPort> boardPort = port ? makeBoardPort(port, static_cast<uint16_t>(comno), &result) : nullptr;
    std::shared_ptr<BoardConnection> board;
    if (boardPort) {
        board = std::make_shared<BoardConnection>(std::move(boardPort), static_cast<uint16_t>(comno));
        result = board->open() ? ZIRVO_OK : ZIRVO_ERR_OPEN;
        if (result != ZIRVO_OK)
            board->stop();
    }
    std::lock_guard<std::mutex> lock(mutex_);
    opening_[comno] = false;
    if (result == ZIRVO_OK)
        boards_[comno] = std::move(board);
    return result;
}

int32_t BoardRegistry::close(int comno)
{
    std::shared_ptr<BoardConnection> board;
    const int32_t result = find(comno, board);
    if (result != ZIRVO_OK)
        return result;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        if (boards_[comno] != board)
            return ZIRVO_ERR_NOT_OPEN; // closed by another caller meanwhile
        boards_[comno].reset();
    }
    board->stop();
    return ZIRVO_OK;
}

int32_t BoardRegistry::find(int comno, std::shared_ptr<BoardConnection> &board)
{
    if (!validNumber(comno))
        return ZIRVO_ERR_COMNO;
    std::lock_guard<std::mutex> lock(mutex_);
    board = boards_[comno];
    return board ? ZIRVO_OK : ZIRVO_ERR_NOT_OPEN;
}

} // namespace zirvo
