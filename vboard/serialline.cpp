#include "serialline.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr qint64 kNsPerMs = 1000 * 1000;
constexpr qint64 kUnpacedChunk = 4096;
constexpr qint64 kReadChunk = 4096;
// A line that fell behind (a timer that fired late on a busy machine) catches
// up on up to this much of its time, so its rate stays the baud rate.
constexpr qint64 kCatchUpNs = 20 * kNsPerMs;
// Bytes read ahead while the line still carries earlier ones; beyond this the
// terminal is left unread and the client's writes wait, as on a real line.
constexpr qint64 kMaxArriving = 4096;

int msUntil(qint64 atNs, qint64 nowNs)
{
    return static_cast<int>(std::max<qint64>(0, (atNs - nowNs + kNsPerMs - 1) / kNsPerMs));
}

} // namespace

SerialLine::SerialLine(PseudoTerminal *terminal, int baud, QObject *parent)
    : QObject(parent), terminal_(terminal), baud_(baud)
{
    clock_.start();
    for (QTimer *timer : {&sendTimer_, &receiveTimer_}) {
        timer->setSingleShot(true);
        timer->setTimerType(Qt::PreciseTimer);
    }
    connect(&sendTimer_, &QTimer::timeout, this, &SerialLine::carried);
    connect(&receiveTimer_, &QTimer::timeout, this, &SerialLine::deliverArrived);
}

void SerialLine::start()
{
    readNotifier_ = std::make_unique<QSocketNotifier>(terminal_->masterDescriptor(), QSocketNotifier::Read);
    connect(readNotifier_.get(), &QSocketNotifier::activated, this, &SerialLine::readTerminal);
    writeNotifier_ = std::make_unique<QSocketNotifier>(terminal_->masterDescriptor(), QSocketNotifier::Write);
    writeNotifier_->setEnabled(false);
    connect(writeNotifier_.get(), &QSocketNotifier::activated, this, &SerialLine::terminalWritable);
}

// About a millisecond of the line, and what it fell behind by.
qint64 SerialLine::room() const
{
    if (!carry_.isEmpty() || !onLine_.isEmpty())
        return 0;
    if (baud_ == 0)
        return kUnpacedChunk;
    const qint64 behindNs = std::clamp<qint64>(clock_.nsecsElapsed() - sendFreeAtNs_, 0, kCatchUpNs);
    return std::max<qint64>(1, (behindNs + kNsPerMs) * baud_ / kBitsPerByte / (1000 * kNsPerMs));
}

void SerialLine::send(const QByteArray &bytes)
{
    if (baud_ == 0) {
        carry_ += bytes;
        writeCarry();
        return;
    }
    const qint64 now = clock_.nsecsElapsed();
    onLine_ += bytes;
    // Sent soon after the line came free, the bytes follow on from there: a
    // timer that fired late must not slow the line down.
    const qint64 start = now - sendFreeAtNs_ < kCatchUpNs ? sendFreeAtNs_ : now;
    sendFreeAtNs_ = start + lineNs(bytes.size());
    sendTimer_.start(msUntil(sendFreeAtNs_, now));
}

// The line has carried what was sent: it reaches the terminal now.
void SerialLine::carried()
{
    carry_ += onLine_;
    onLine_.clear();
    if (writeCarry())
        emit writable();
}

void SerialLine::setReading(bool reading)
{
    reading_ = reading;
    updateReading();
}

qint64 SerialLine::lineNs(qint64 bytes) const { return bytes * kBitsPerByte * 1000 * kNsPerMs / baud_; }

// True when all is written; otherwise the terminal's writability is watched.
bool SerialLine::writeCarry()
{
    const qint64 written = terminal_->writeSome(carry_.constData(), carry_.size());
    carry_.remove(0, static_cast<int>(written));
    writeNotifier_->setEnabled(!carry_.isEmpty());
    return carry_.isEmpty();
}

// writable() comes only from here and carried(), never from send(): a sender
// that refills the line from writable() must not recurse.
void SerialLine::terminalWritable()
{
    if (writeCarry() && room() > 0)
        emit writable();
}

void SerialLine::readTerminal()
{
    const QByteArray bytes = terminal_->read(kReadChunk);
    if (bytes.isEmpty())
        return;
    if (baud_ == 0) {
        emit received(bytes);
        return;
    }
    const qint64 now = clock_.nsecsElapsed();
    receiveFreeAtNs_ = std::max(receiveFreeAtNs_, now) + lineNs(bytes.size());
    arriving_.push_back({receiveFreeAtNs_, bytes});
    arrivingBytes_ += bytes.size();
    updateReading();
    if (!receiveTimer_.isActive())
        receiveTimer_.start(msUntil(arriving_.front().dueNs, now));
}

void SerialLine::deliverArrived()
{
    const qint64 now = clock_.nsecsElapsed();
    while (!arriving_.empty() && arriving_.front().dueNs <= now) {
        const QByteArray bytes = arriving_.front().bytes;
        arrivingBytes_ -= bytes.size();
        arriving_.pop_front();
        emit received(bytes);
    }
    if (!arriving_.empty())
        receiveTimer_.start(msUntil(arriving_.front().dueNs, now));
    updateReading();
}

void SerialLine::updateReading()
{
    if (readNotifier_)
        readNotifier_->setEnabled(reading_ && arrivingBytes_ < kMaxArriving);
}
