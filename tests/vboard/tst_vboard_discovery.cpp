// Discovery replies of the virtual board. The test runs in a network
// namespace of its own, so its broadcasts reach only this machine's loopback.
#include "boardoutput.h"
#include "privatenetwork.h"
#include "vboardprocess.h"

#include <QNetworkDatagram>
#include <QUdpSocket>
#include <QtTest>

namespace {

// The UDP port the board's discovery listens on, reported by the ready line "ready discovery
// 23456".
constexpr quint16 kDiscoveryPort = 23456;
// Only this exact text is a request: without the last ';', in lower case or with an extra ';' it
// is ignored.
const QByteArray kRequest = "CMD:GET_INFO;";

// Every datagram that arrives on socket within ms.
QList<QByteArray> collect(QUdpSocket &socket, int ms)
{
    QList<QByteArray> datagrams;
    // Waits the whole time even if datagrams come sooner, so late and extra replies are collected
    // too.
    QTest::qWait(ms);
    while (socket.hasPendingDatagrams())
        datagrams.append(socket.receiveDatagram().data());
    // Sorted because several boards answer in no fixed order, and callers sort what they expect
    // the same way; duplicates stay, so a doubled reply counts twice.
    std::sort(datagrams.begin(), datagrams.end());
    return datagrams;
}

QByteArray replyFor(const VboardProcess &board, int index, const QByteArray &cardType, int firmware)
{
    const QString served = board.readyLines()[index].section(' ', 2);
    // The three strings fill %1 to %3 in one pass, then the firmware number fills %4.
    return QString("RESP:INFO;ZV-%1;%2;%3;%4")
        .arg(served, served.section(':', 0, 0), QString::fromUtf8(cardType))
        .arg(firmware)
        .toUtf8();
}

// Lets the commands given so far take effect: the status asked for after
// them comes only then.
bool statusComes(VboardProcess &board)
{
    board.command("status");
    // Standard input is handled in order, so any status line coming back means the earlier
    // commands are done; with several boards the first line is enough.
    return !BoardOutput(board).take("status ", 1).isEmpty();
}

} // namespace

// Sends requests to the discovery port from client_, a UDP socket on a port the system picks, and
// compares the replies that come back to it.
class VboardDiscoveryTest : public QObject
{
    Q_OBJECT

    QUdpSocket client_;

private slots:
    void init()
    {
        // Nobody else may hold the port, or a unicast request could go to them.
        QUdpSocket probe;
        // DontShareAddress fails when another socket holds the port, and the test is then skipped,
        // so its unicast requests cannot reach that socket instead.
        if (!probe.bind(QHostAddress::AnyIPv4, kDiscoveryPort, QUdpSocket::DontShareAddress))
            QSKIP("the discovery port is in use on this machine");
        // Released at once, because the board binds the port itself.
        probe.close();
        // Port 0 lets the system pick the client's port, and replies come back to it.
        QVERIFY(client_.bind(QHostAddress(QHostAddress::AnyIPv4), 0));
    }

    // Closed after each test, so the next init binds a fresh socket and no datagram carries over.
    void cleanup() { client_.close(); }

    // One reply per network board, to the requester's address and port.
    void answersForEveryNetworkBoard()
    {
        VboardProcess board;
        // The second argument is how many ready lines to wait for: two network boards, one PCIe
        // board and discovery.
        QVERIFY(board.start({"--net", "127.0.0.1:0", "--net", "127.0.0.2:0", "--pcie", "7", "--discovery",
                             "--card-type", "255", "--firmware", "9"},
                            4));
        // The discovery ready line comes last.
        QCOMPARE(board.readyLines().last(), QString("ready discovery 23456"));
        client_.writeDatagram(kRequest, QHostAddress::LocalHost, kDiscoveryPort);
        // Only the two network boards answer; the PCIe board sends no reply. Card type 255 is
        // named by text in the reply.
        QList<QByteArray> expected{replyFor(board, 0, "I/O_MAXADC", 9), replyFor(board, 1, "I/O_MAXADC", 9)};
        std::sort(expected.begin(), expected.end());
        QCOMPARE(collect(client_, 500), expected);
    }

    void ignoresOtherDatagrams()
    {
        VboardProcess board;
        QVERIFY(board.start({"--net", "127.0.0.1:0", "--discovery", "--card-type", "99"}, 2));
        // None of these is the exact request, so none gets a reply.
        for (const QByteArray &other : {QByteArray("CMD:GET_INFO"), QByteArray("cmd:get_info;"),
                                        QByteArray("CMD:GET_INFO;;"), QByteArray("RESP:INFO;a;b;c;d")})
            client_.writeDatagram(other, QHostAddress::LocalHost, kDiscoveryPort);
        QCOMPARE(collect(client_, 300), QList<QByteArray>{});
        client_.writeDatagram(kRequest, QHostAddress::LocalHost, kDiscoveryPort);
        QCOMPARE(collect(client_, 500), QList<QByteArray>{replyFor(board, 0, "99", 12)}); // unknown type: its code
    }

    // Several boards share the port and all hear a broadcast.
    void boardsShareThePortForBroadcasts()
    {
        // Skipped unless the test runs in its own network namespace, where the broadcast stays on
        // this machine.
        SKIP_UNLESS_PRIVATE_NETWORK();
        VboardProcess first;
        VboardProcess second;
        // Two separate processes bind the same discovery port; both must succeed for both to
        // answer.
        QVERIFY(first.start({"--net", "127.0.0.1:0", "--discovery"}, 2));
        QVERIFY(second.start({"--net", "127.0.0.1:0", "--discovery"}, 2));
        // One broadcast request gets one reply from each process.
        client_.writeDatagram(kRequest, QHostAddress::Broadcast, kDiscoveryPort);
        QList<QByteArray> expected{replyFor(first, 0, "32In32Out", 12), replyFor(second, 0, "32In32Out", 12)};
        std::sort(expected.begin(), expected.end());
        QCOMPARE(collect(client_, 500), expected);
    }

    void scriptedReplies_data()
    {
        QTest::addColumn<QStringList>("commands");
        QTest::addColumn<QStringList>("replies"); // BOARD stands for the board's own reply
        // BOARD, IDENTITY and CUT are markers that scriptedReplies turns into replies built from
        // the board's endpoint.
        const QString own = "BOARD";
        // clang-format off
        QTest::newRow("own reply") << QStringList{} << QStringList{own};
        QTest::newRow("custom text") << QStringList{"discovery reply RESP:INFO;custom;10.0.0.9;Other;3"}
                                     << QStringList{"RESP:INFO;custom;10.0.0.9;Other;3"};
        // The reply text is sent as written, double space included.
        QTest::newRow("text with spaces") << QStringList{"discovery reply not  a reply"}
                                          << QStringList{"not  a reply"};
        QTest::newRow("malformed") << QStringList{"discovery malformed"} << QStringList{"CUT"};
        // duplicate 3 sends the same reply three times for one request.
        QTest::newRow("three times") << QStringList{"discovery duplicate 3"} << QStringList{own, own, own};
        QTest::newRow("silent") << QStringList{"discovery off"} << QStringList{};
        // discovery on clears off, duplicate and malformed together, leaving one normal reply.
        QTest::newRow("back to normal")
            << QStringList{"discovery off", "discovery duplicate 2", "discovery malformed", "discovery on"}
            << QStringList{own};
        // identity also changes the card type and firmware named in the reply.
        QTest::newRow("new identity") << QStringList{"identity 8 10"} << QStringList{"IDENTITY"};
        // clang-format on
    }

    void scriptedReplies()
    {
        QFETCH(QStringList, commands);
        QFETCH(QStringList, replies);
        VboardProcess board;
        QVERIFY(board.start({"--net", "127.0.0.1:0", "--discovery"}, 2));
        for (const QString &command : commands)
            board.command(command);
        // The commands must have taken effect before the request goes out.
        QVERIFY(statusComes(board));
        QList<QByteArray> expected;
        for (const QString &reply : replies) {
            if (reply == "BOARD")
                expected << replyFor(board, 0, "32In32Out", 12);
            else if (reply == "IDENTITY")
                expected << replyFor(board, 0, "16In16Out", 10);
            else if (reply == "CUT")
                expected << replyFor(board, 0, "32In32Out", 12).split(';').mid(0, 3).join(';');
            else
                expected << reply.toUtf8();
        }
        client_.writeDatagram(kRequest, QHostAddress::LocalHost, kDiscoveryPort);
        QCOMPARE(collect(client_, 500), expected);
    }

    // A late reply comes after its delay, not before.
    void delayedReply()
    {
        VboardProcess board;
        QVERIFY(board.start({"--net", "127.0.0.1:0", "--discovery"}, 2));
        board.command("discovery delay 700");
        QVERIFY(statusComes(board));
        client_.writeDatagram(kRequest, QHostAddress::LocalHost, kDiscoveryPort);
        // 400 ms is short of the 700 ms delay, so nothing has come yet.
        QCOMPARE(collect(client_, 400), QList<QByteArray>{});
        // The next 800 ms take the total past 700 ms, so the single reply has arrived.
        QCOMPARE(collect(client_, 800), QList<QByteArray>{replyFor(board, 0, "32In32Out", 12)});
    }

    // Aimed at one board, the others answer as before.
    void scriptForOneBoard()
    {
        VboardProcess board;
        QVERIFY(board.start({"--net", "127.0.0.1:0", "--net", "127.0.0.1:0", "--discovery"}, 3));
        // netPort(0) is the first board's port, so only that board stops answering.
        board.command(QString("@%1 discovery off").arg(board.netPort(0)));
        QVERIFY(statusComes(board));
        client_.writeDatagram(kRequest, QHostAddress::LocalHost, kDiscoveryPort);
        QCOMPARE(collect(client_, 500), QList<QByteArray>{replyFor(board, 1, "32In32Out", 12)});
    }
};

ZIRVO_PRIVATE_NETWORK_TEST_MAIN(VboardDiscoveryTest)
#include "tst_vboard_discovery.moc"
