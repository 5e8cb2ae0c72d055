/*
 * Reads standard input in chunks whenever the notifier reports it readable, then cuts the
 * collected bytes into lines and parses each one. Invalid lines are reported on stderr, blank ones
 * skipped, and the rest emitted. At end of input or on a read error, the notifier is disabled, the
 * last line is still parsed and endOfInput follows.
 */
#include "commandreader.h"

#include <QTextStream>

#include <cerrno>
#include <unistd.h>
#include <utility>

namespace {

constexpr int kStdin = 0;
constexpr int kMaxLine = 4096; // longer lines are no command

} // namespace

CommandReader::CommandReader(QObject *parent) : QObject(parent), notifier_(kStdin, QSocketNotifier::Read)
{
    connect(&notifier_, &QSocketNotifier::activated, this, &CommandReader::readInput);
}

void CommandReader::readInput()
{
    char chunk[4096];
    ssize_t count;
    do {
        count = ::read(kStdin, chunk, sizeof chunk);
    } while (count < 0 && errno == EINTR);
    if (count < 0 && errno == EAGAIN)
        return;
    if (count <= 0) {
        notifier_.setEnabled(false);
        pending_.append('\n'); // a last line without its line end still counts
        takeLines();
        emit endOfInput();
        return;
    }
    pending_.append(chunk, static_cast<int>(count));
    takeLines();
}

void CommandReader::takeLines()
{
    int end;
    while ((end = pending_.indexOf('\n')) >= 0) {
        const QString line = QString::fromUtf8(pending_.left(end));
        pending_.remove(0, end + 1);
        if (std::exchange(skippingLongLine_, false))
            continue;
        const Command parsed = parseCommand(line);
        if (parsed.kind == Command::Invalid)
            QTextStream(stderr) << "error: " << parsed.error << '\n';
        else if (parsed.kind != Command::Empty)
            emit command(parsed);
    }
    // An unfinished line past kMaxLine bytes is discarded, and so is its remainder up to the next
    // newline.
    if (pending_.size() > kMaxLine) {
        QTextStream(stderr) << "error: command line too long, ignored\n";
        pending_.clear();
        skippingLongLine_ = true;
    }
}
