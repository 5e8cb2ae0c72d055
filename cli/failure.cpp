/*
 * Builds each kind of failure with its exit code. Only board() keeps the library's numeric code,
 * adding the library's text for it to the message; the runner puts that code into a JSON error.
 */
#include "failure.h"

#include "boarderrortext.h"
#include "exitcode.h"

Failure Failure::usage(const QString &message) { return Failure(exitcode::usageError, message); }

Failure Failure::board(const QString &what, int32_t code)
{
    return Failure(exitcode::boardError, what + QStringLiteral(": ") + boardErrorText(code), code);
}

Failure Failure::boardState(const QString &message) { return Failure(exitcode::boardError, message); }

Failure Failure::system(const QString &message) { return Failure(exitcode::systemError, message); }
