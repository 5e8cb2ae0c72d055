#pragma once
// A network namespace of the process's own, so that discovery broadcasts reach
// nothing but the loopback of this machine.

#include <QString>

// Moves the process into a new network namespace whose only interface, the
// loopback, is up and carries the default route (255.255.255.255 included).
// Call first in main, before any thread exists: only the calling thread moves.
// Returns why it could not be done; empty on success.
QString enterPrivateNetwork();

// Why this process must not broadcast now; empty when every network interface
// it sees is an up loopback and a default route exists.
QString privateNetworkProblem();

// For broadcasting test functions: skip rather than reach a real network.
#define SKIP_UNLESS_PRIVATE_NETWORK()                                                                                  \
    do {                                                                                                               \
        const QString zirvoNetworkProblem = privateNetworkProblem();                                                   \
        if (!zirvoNetworkProblem.isEmpty())                                                                            \
            QSKIP(qPrintable(zirvoNetworkProblem));                                                                    \
    } while (false)

// QTEST_MAIN for tests that broadcast: the namespace first, then the application.
#define ZIRVO_PRIVATE_NETWORK_TEST_MAIN(TestObject)                                                                    \
    int main(int argc, char **argv)                                                                                    \
    {                                                                                                                  \
        const QString zirvoNamespaceFailure = enterPrivateNetwork();                                                   \
        QApplication app(argc, argv);                                                                                  \
        app.setAttribute(Qt::AA_Use96Dpi, true);                                                                       \
        if (!zirvoNamespaceFailure.isEmpty())                                                                          \
            qWarning("No private network namespace (%s): broadcasting tests are skipped",                              \
                     qPrintable(zirvoNamespaceFailure));                                                               \
        TestObject test;                                                                                               \
        QTEST_SET_MAIN_SOURCE_PATH                                                                                     \
        return QTest::qExec(&test, argc, argv);                                                                        \
    }
