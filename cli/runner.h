// zirvo-cli from its arguments to its exit code, with the streams and facts
// of the process handed in, so that tests can run it in place.
#pragma once

#include <QString>
#include <QStringList>

class QIODevice;

struct CliEnvironment {
    QIODevice *out = nullptr;
    QIODevice *err = nullptr;
    bool errIsTerminal = false; // draw a progress line on err
    QString programDir;         // where to look for the board libraries first
};

// arguments includes the program name first, as the process gets them.
int runCli(const QStringList &arguments, const CliEnvironment &environment);
