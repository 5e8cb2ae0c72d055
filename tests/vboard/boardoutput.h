// What a virtual board prints after its ready lines (status and log lines),
// collected as it comes.
#pragma once

#include <QMap>
#include <QString>
#include <QStringList>

class VboardProcess;

class BoardOutput
{
public:
    explicit BoardOutput(VboardProcess &board) : board_(board) {}

    // Waits until count lines starting with prefix have come; returns and
    // forgets those. Fewer when they do not come in time.
    QStringList take(const QString &prefix, int count, int timeoutMs = 3000);
    // Every line starting with prefix that has come by now.
    QStringList takeNow(const QString &prefix) { return take(prefix, 0, 0); }

    // The KEY=VALUE fields of a status or log line.
    static QMap<QString, QString> fields(const QString &line);

private:
    void read();
    int countOf(const QString &prefix) const;

    VboardProcess &board_;
    QStringList lines_;
};
