#pragma once
// A virtual board on one transport, named as zirvo-cli names it: the tests of
// every command run each case on the network, serial and PCIe.

#include "loopbackport.h"
#include "vboardprocess.h"

#include <QStringList>
#include <QTemporaryDir>
#include <QtTest>

class BoardUnderTest
{
public:
    // The transports, for the _data() tables; PCIe boards live in dir (ZIRVO_PCIE_DIR).
    static void addTransportColumn() { QTest::addColumn<QString>("transport"); }

    // Starts zirvo-vboard serving one board on transport with the extra options.
    bool start(const QString &transport, const QStringList &extra = {})
    {
        if (!dir_.isValid())
            return false;
        QStringList serve;
        if (transport == QLatin1String("net")) {
            board_ = QStringList{QStringLiteral("--net"), QStringLiteral("127.0.0.1:%1").arg(freeLoopbackPort())};
            serve = board_;
        } else if (transport == QLatin1String("serial")) {
            board_ = QStringList{QStringLiteral("--serial"), dir_.filePath(QStringLiteral("ttyV0"))};
            serve = board_;
        } else {
            board_ = QStringList{QStringLiteral("--pcie"), QStringLiteral("2")};
            serve = board_;
        }
        return vboard.start(serve + extra);
    }

    // The board options of zirvo-cli for this board.
    QStringList board() const { return board_; }
    // board() followed by the command line.
    QStringList args(const QStringList &command) const { return board_ + command; }

    VboardProcess vboard;

private:
    QTemporaryDir dir_;
    QStringList board_;
};
