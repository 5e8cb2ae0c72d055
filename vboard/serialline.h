// The serial line between a board and its pseudo-terminal. Bytes cross it no
// faster than the baud rate carries them (10 bits a byte) in either direction,
// and reach the other end once the line has carried them, as on a real link;
// at a rate of 0 they go as fast as the terminal takes them. What the terminal
// cannot take yet (nobody reads it) waits here, so no frame is cut short.
#pragma once

#include "pseudoterminal.h"

#include <QByteArray>
#include <QElapsedTimer>
#include <QObject>
#include <QSocketNotifier>
#include <QTimer>

#include <deque>
#include <memory>

class SerialLine : public QObject
{
    Q_OBJECT

public:
    SerialLine(PseudoTerminal *terminal, int baud, QObject *parent = nullptr);

    void start();
    static constexpr int kBitsPerByte = 10; // start bit, 8 data bits, stop bit

    void setBaud(int baud) { baud_ = baud; }
    int baud() const { return baud_; }
    // 0 when unpaced.
    int bytesPerSecond() const { return baud_ / kBitsPerByte; }

    // Bytes that may be sent now: none while the line or the terminal is busy.
    qint64 room() const;
    void send(const QByteArray &bytes);
    // Stops or resumes taking bytes from the terminal.
    void setReading(bool reading);

signals:
    void writable();
    void received(const QByteArray &bytes);

private:
    struct Arrival {
        qint64 dueNs;
        QByteArray bytes;
    };

    qint64 lineNs(qint64 bytes) const;
    bool writeCarry();
    void carried();
    void terminalWritable();
    void readTerminal();
    void deliverArrived();
    void updateReading();

    PseudoTerminal *terminal_;
    int baud_;
    QElapsedTimer clock_;
    qint64 sendFreeAtNs_ = 0;
    qint64 receiveFreeAtNs_ = 0;
    QByteArray onLine_; // sent, still being carried
    QByteArray carry_;  // carried, not yet taken by the terminal
    std::deque<Arrival> arriving_;
    qint64 arrivingBytes_ = 0;
    bool reading_ = true;
    QTimer sendTimer_;
    QTimer receiveTimer_;
    std::unique_ptr<QSocketNotifier> readNotifier_;
    std::unique_ptr<QSocketNotifier> writeNotifier_;
};
