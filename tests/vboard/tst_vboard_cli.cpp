#include "framepeer.h"
#include "vboardprocess.h"

#include <QTcpServer>
#include <QTcpSocket>
#include <QtTest>

using namespace zirvo::wire;

// The command line, standard input and the life of the process.
class VboardCliTest : public QObject
{
    Q_OBJECT

private slots:
    void helpListsEveryOption()
    {
        QByteArray output;
        QCOMPARE(runVboard({"--help"}, &output), 0);
        for (const char *option : {"--net", "--discovery", "--serial", "--pcie", "--card-type", "--firmware",
                                   "--inputs", "--rate", "--loopback", "--keep-running"})
            QVERIFY2(output.contains(option), option);
        for (const char *command : {"input LINE 0|1", "drop SECONDS", "slow MS", "garbage N", "cut", "quit"})
            QVERIFY2(output.contains(command), command);
    }

    void badCommandLine_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QByteArray>("message");
        QTest::newRow("unknown option") << QStringList{"--net", "127.0.0.1:0", "--bogus"} << QByteArray("bogus");
        QTest::newRow("nothing to serve") << QStringList{"--discovery"} << QByteArray("nothing to serve");
        QTest::newRow("host name") << QStringList{"--net", "example.org:6000"} << QByteArray("example.org");
        QTest::newRow("port too large") << QStringList{"--net", "127.0.0.1:65536"} << QByteArray("65536");
        QTest::newRow("card type too large") << QStringList{"--pcie", "0", "--card-type", "256"}
                                             << QByteArray("card type");
        QTest::newRow("unknown pattern") << QStringList{"--pcie", "0", "--inputs", "zigzag"} << QByteArray("inputs");
        QTest::newRow("rate of 0") << QStringList{"--pcie", "0", "--rate", "0"} << QByteArray("rate");
        QTest::newRow("stray argument") << QStringList{"--pcie", "0", "extra"} << QByteArray("extra");
    }

    // Usage errors exit with 2 before anything is served.
    void badCommandLine()
    {
        QFETCH(QStringList, arguments);
        QFETCH(QByteArray, message);
        QByteArray output;
        QByteArray errors;
        QCOMPARE(runVboard(arguments, &output, &errors), 2);
        QVERIFY2(errors.contains(message), errors.constData());
        QVERIFY(output.isEmpty());
    }

    void portInUseExitsWithOne()
    {
        QTcpServer taken;
        QVERIFY(taken.listen(QHostAddress::LocalHost));
        QByteArray output;
        QByteArray errors;
        const QString address = QString("127.0.0.1:%1").arg(taken.serverPort());
        QCOMPARE(runVboard({"--net", address}, &output, &errors), 1);
        QVERIFY2(errors.contains(address.toUtf8()), errors.constData());
        QVERIFY(!output.contains("ready"));
    }

    // A test that dies closes the board's standard input: the board goes too.
    void endOfInputQuits()
    {
        VboardProcess board;
        QVERIFY(board.start({"--net", "127.0.0.1:0"}));
        QCOMPARE(board.closeInputAndWait(), 0);
    }

    void keepRunningOutlivesItsInput()
    {
        VboardProcess board;
        QVERIFY(board.start({"--net", "127.0.0.1:0", "--keep-running"}));
        board.process().closeWriteChannel();
        QVERIFY(!board.process().waitForFinished(300));
        QTcpSocket socket;
        socket.connectToHost(QHostAddress::LocalHost, board.netPort());
        QVERIFY(socket.waitForConnected(3000));
        FramePeer *peer = FramePeer::onDevice(&socket);
        QCOMPARE(peer->request(PayloadWriter(kOpPing, 1)), std::vector<uint8_t>{0});
        board.process().terminate();
        QVERIFY(board.process().waitForFinished(5000));
        QCOMPARE(board.process().exitCode(), 0);
    }

    // Bad commands are reported and skipped; the ones after them still work.
    void badCommandsAreReportedAndSkipped()
    {
        VboardProcess board;
        QVERIFY(board.start({"--net", "127.0.0.1:0"}));
        board.command("jump 3");
        board.command("input 1 2");
        board.command("drop");
        board.command("");
        board.command("quit");
        QCOMPARE(board.closeInputAndWait(), 0);
        const QList<QByteArray> lines = board.standardError().trimmed().split('\n');
        QCOMPARE(lines.size(), 3);
        QVERIFY(lines[0].contains("unknown command 'jump'"));
        QVERIFY(lines[1].contains("input LINE 0|1"));
        QVERIFY(lines[2].contains("drop SECONDS"));
    }
};

QTEST_GUILESS_MAIN(VboardCliTest)
#include "tst_vboard_cli.moc"
