// A pseudo-terminal whose slave side this process holds open in raw mode, so
// no line discipline alters the bytes and the master never sees a hangup when
// a client closes its own descriptor of the slave.
#pragma once

#include <QByteArray>
#include <QString>

class PseudoTerminal
{
public:
    PseudoTerminal() = default;
    ~PseudoTerminal();
    PseudoTerminal(const PseudoTerminal &) = delete;
    PseudoTerminal &operator=(const PseudoTerminal &) = delete;

    bool open(QString *error);
    int masterDescriptor() const { return master_; }
    const QString &slavePath() const { return slavePath_; }

    // What the master can read now, up to maxBytes.
    QByteArray read(qint64 maxBytes);
    // Writes what fits without blocking; returns how many bytes that was
    // (0 while the terminal is full, as when nobody reads it).
    qint64 writeSome(const char *data, qint64 size);

private:
    int master_ = -1;
    int slave_ = -1;
    QString slavePath_;
};
