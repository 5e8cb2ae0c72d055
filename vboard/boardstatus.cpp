/*
 * Builds one board's status line from the endpoint, its board, the board's lines and the
 * transport. It gives the identity, every group's input and output word in hex, the frame counter,
 * busy pulsers and the delayed-off countdown. Then come the client, mute, latency and queue
 * figures, with the transport's own fields appended last.
 */
#include "boardstatus.h"

#include "endpoint.h"

#include <QStringList>

namespace {

// Eight zero-padded lowercase hex digits: 31 reads 0x0000001f.
QString hexWord(uint32_t word) { return QString("0x%1").arg(word, 8, 16, QLatin1Char('0')); }

// The words of every group, group 0 first.
QString groupWords(const BoardLines &lines, uint32_t (BoardLines::*word)(int) const)
{
    QStringList words;
    for (int group = 0; group < lines.groupCount(); ++group)
        words << hexWord((lines.*word)(group));
    return words.join(',');
}

QString numberList(const QList<int> &numbers)
{
    QStringList texts;
    for (int number : numbers)
        texts << QString::number(number);
    // A dash stands for an empty list, so the field never ends in a bare '=' and still splits as
    // KEY=VALUE.
    return texts.isEmpty() ? QString("-") : texts.join(',');
}

} // namespace

QString statusLine(const Endpoint &endpoint)
{
    const VirtualBoard &board = endpoint.board();
    const BoardLines &lines = board.lines();
    // A negative remainder is printed as off instead of a number.
    const int delayedMs = board.delayedOffRemainingMs();
    QStringList fields{
        "status",
        "board=" + endpoint.id(),
        QString("card=%1").arg(board.profile().cardType),
        QString("firmware=%1").arg(board.profile().firmware),
        "in=" + groupWords(lines, &BoardLines::inputWord),
        "out=" + groupWords(lines, &BoardLines::outputWord),
        QString("frame=%1").arg(lines.frame()),
        "pulsers=" + numberList(board.busyPulsers()),
        "delayed=" + (delayedMs < 0 ? QString("off") : QString::number(delayedMs)),
        QString("clients=%1").arg(endpoint.clientCount()),
        QString("muted=%1").arg(endpoint.muted() ? "yes" : "no"),
        QString("latency=%1").arg(endpoint.settings().latencyMs),
        QString("jitter=%1").arg(endpoint.settings().jitterMs),
        QString("queued=%1").arg(endpoint.queuedEvents()),
        QString("folded=%1").arg(endpoint.foldedEvents()),
    };
    return (fields + endpoint.transportStatus()).join(' ');
}
