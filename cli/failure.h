// Why a command stops early: thrown by the command's code, turned into a
// message on standard error and an exit code by the runner.
#pragma once

#include <QString>

#include <cstdint>
#include <exception>
#include <optional>

class Failure : public std::exception
{
public:
    // The command line is wrong: nothing was sent to a board.
    static Failure usage(const QString &message);
    // A board library call returned code; what says which call, the library's text follows.
    static Failure board(const QString &what, int32_t code);
    // The board refused for a reason the library has no code for (a busy generator).
    static Failure boardState(const QString &message);
    // Something outside the board: the library file, an output file, a socket.
    static Failure system(const QString &message);

    int exitCode() const { return exitCode_; }
    const QString &message() const { return message_; }
    std::optional<int32_t> boardCode() const { return boardCode_; }
    const char *what() const noexcept override { return "zirvo-cli failure"; }

private:
    Failure(int exitCode, const QString &message, std::optional<int32_t> code = std::nullopt)
        : exitCode_(exitCode), message_(message), boardCode_(code)
    {
    }

    int exitCode_;
    QString message_;
    std::optional<int32_t> boardCode_;
};
