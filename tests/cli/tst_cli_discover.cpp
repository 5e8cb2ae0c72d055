// zirvo-cli discover against virtual boards that answer discovery. The test
// runs in a network namespace of its own, so its broadcasts reach only this
// machine's loopback.
#include "cliprocess.h"
#include "loopbackport.h"
#include "privatenetwork.h"
#include "vboardprocess.h"

#include <QJsonArray>
#include <QUdpSocket>
#include <QtTest>

class CliDiscoverTest : public QObject
{
    Q_OBJECT

private slots:
    // Runs before each test: without the private network the test is skipped. Otherwise the
    // discovery port is bound exclusively to show that nothing else on the machine holds it.
    void init()
    {
        SKIP_UNLESS_PRIVATE_NETWORK();
        // The socket is closed when init returns, so the port is free again for the virtual
        // boards.
        QUdpSocket probe; // nobody else may answer on the port
        if (!probe.bind(QHostAddress::AnyIPv4, 23456, QUdpSocket::DontShareAddress))
            QSKIP("the discovery port is in use on this machine");
    }

    void listsEveryBoardThatAnswers()
    {
        VboardProcess board;
        // One virtual board process listens on two loopback addresses, each on a port the system
        // picks (port 0), with discovery answers and firmware 9.
        QVERIFY(board.start({"--net", "127.0.0.1:0", "--net", "127.0.0.2:0", "--discovery", "--firmware", "9"}, 3));
        const CliResult result = runCli({"discover", "--timeout", "500", "--format", "json"});
        QCOMPARE(result.exitCode, 0);
        const QJsonArray boards = result.json().value("boards").toArray();
        QCOMPARE(boards.size(), 2);
        QStringList ids;
        for (const QJsonValue &value : boards) {
            const QJsonObject found = value.toObject();
            ids << found.value("id").toString();
            QVERIFY(found.value("address").toString().startsWith("127.0.0."));
            // Each answer's extra fields are the card type text and the firmware given at start.
            QCOMPARE(found.value("extra").toArray(), QJsonArray({"32In32Out", "9"}));
        }
        // Each id is built from the address and the port the board actually got. The list is
        // compared in order, so the boards must be listed in the order they were started.
        QCOMPARE(ids,
                 (QStringList{QString("ZV-127.0.0.1:%1").arg(board.netPort(0)),
                              QString("ZV-127.0.0.2:%1").arg(board.netPort(1))}));

        const CliResult text = runCli({"discover", "--timeout", "300"});
        QCOMPARE(text.exitCode, 0);
        // Text output prints one line per board that answered.
        QCOMPARE(text.out.trimmed().split('\n').size(), 2);
    }

    // Silence is not an error: exit 0, nothing on standard output, and a notice on standard error
    // that names the timeout.
    void nothingAnswersIsNoError()
    {
        const CliResult result = runCli({"discover", "--timeout", "200"});
        QCOMPARE(result.exitCode, 0);
        QVERIFY(result.out.isEmpty());
        QVERIFY2(result.err.contains("no board answered within 200 ms"), result.err);
    }
};

ZIRVO_PRIVATE_NETWORK_TEST_MAIN(CliDiscoverTest)
#include "tst_cli_discover.moc"
