#include "boardoutput.h"
#include "framepeer.h"
#include "serialports.h"
#include "vboardprocess.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocalSocket>
#include <QSocketNotifier>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

#include <fcntl.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <termios.h>
#include <unistd.h>

#include <csignal>
#include <cstring>
#include <memory>

using namespace zirvo::wire;

namespace {

using Bytes = std::vector<uint8_t>;

PayloadWriter req(uint8_t op, uint8_t seq) { return PayloadWriter(op, seq); }

// The client end of a serial board, opened as the board library does: raw,
// non-blocking, with what was queued before it came thrown away.
class TerminalClient
{
public:
    explicit TerminalClient(const QString &path)
    {
        fd_ = ::open(QFile::encodeName(path).constData(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
        if (fd_ < 0)
            return;
        termios settings;
        ::tcgetattr(fd_, &settings);
        ::cfmakeraw(&settings);
        ::tcsetattr(fd_, TCSANOW, &settings);
        ::tcflush(fd_, TCIOFLUSH);
        const int fd = fd_;
        peer_ = std::make_unique<FramePeer>([fd](const QByteArray &bytes) {
            [[maybe_unused]] const ssize_t written = ::write(fd, bytes.constData(), static_cast<size_t>(bytes.size()));
        });
        notifier_ = std::make_unique<QSocketNotifier>(fd_, QSocketNotifier::Read);
        QObject::connect(notifier_.get(), &QSocketNotifier::activated, [this] {
            char chunk[4096];
            ssize_t count;
            while ((count = ::read(fd_, chunk, sizeof chunk)) > 0)
                peer_->feed(QByteArray(chunk, static_cast<int>(count)));
        });
    }
    ~TerminalClient()
    {
        notifier_.reset();
        if (fd_ >= 0)
            ::close(fd_);
    }
    bool isOpen() const { return fd_ >= 0; }
    FramePeer *peer() { return peer_.get(); }

private:
    int fd_ = -1;
    std::unique_ptr<FramePeer> peer_;
    std::unique_ptr<QSocketNotifier> notifier_;
};

// A socket file with nobody listening, as a board that was killed leaves it.
bool makeDeadSocketFile(const QString &path)
{
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const QByteArray name = QFile::encodeName(path);
    std::memcpy(address.sun_path, name.constData(), static_cast<size_t>(name.size()) + 1);
    const bool bound = ::bind(fd, reinterpret_cast<const sockaddr *>(&address), sizeof address) == 0;
    ::close(fd);
    return bound;
}

} // namespace

// PCIe boards on Unix-domain sockets and serial boards on pseudo-terminals.
class VboardTransportsTest : public QObject
{
    Q_OBJECT

    QTemporaryDir tmp_;
    QString pcieDir_;

    QString socketPath(int board) const { return pcieDir_ + QString("/board%1.sock").arg(board); }

private slots:
    void initTestCase()
    {
        QVERIFY(tmp_.isValid());
        pcieDir_ = tmp_.filePath("pcie/boards"); // not there yet: the board creates it
        qputenv("ZIRVO_PCIE_DIR", QFile::encodeName(pcieDir_));
    }

    void cleanup() { QDir(pcieDir_).removeRecursively(); }

    void pcieBoardServesItsSocket()
    {
        VboardProcess board;
        QVERIFY(board.start({"--pcie", "3", "--card-type", "8"}));
        QCOMPARE(board.readyLines(), QStringList{"ready pcie 3 " + socketPath(3)});
        QLocalSocket socket;
        socket.connectToServer(socketPath(3));
        QVERIFY(socket.waitForConnected(3000));
        FramePeer *peer = FramePeer::onDevice(&socket);
        QCOMPARE(peer->request(req(kOpInfo, 1)), (Bytes{0, 12, 8}));
        QCOMPARE(peer->request(req(kOpWriteOutBit, 2).u16(15).u8(1)), Bytes{0});
        QCOMPARE(peer->request(req(kOpWriteOutBit, 3).u16(16).u8(1)), Bytes{16}); // 16 outputs
        QVERIFY(peer->waitForEvents(1));
        QCOMPARE(peer->takeEvents().first().outputs, 0x8000u);

        board.command("quit");
        QCOMPARE(board.closeInputAndWait(), 0);
        QVERIFY(!QFileInfo::exists(socketPath(3)));
    }

    // PCIe boards run up to 32 generators at once.
    void pcieBoardRuns32Pulsers()
    {
        VboardProcess board;
        QVERIFY(board.start({"--pcie", "0"}));
        QLocalSocket socket;
        socket.connectToServer(socketPath(0));
        QVERIFY(socket.waitForConnected(3000));
        FramePeer *peer = FramePeer::onDevice(&socket);
        for (uint8_t line = 0; line < 32; ++line) {
            const PayloadWriter pulse = req(kOpPulserPulse, line).u16(line).u8(1).u16(0).u16(500).u16(500).u16(0);
            QCOMPARE(peer->request(pulse), Bytes{0});
        }
        QCOMPARE(peer->request(req(kOpPulserBusy, 40).u16(31)), (Bytes{0, 1}));
        QCOMPARE(peer->request(req(kOpPulserPulse, 41).u16(0).u8(1).u16(0).u16(5).u16(5).u16(0)), Bytes{13});
        QCOMPARE(peer->request(req(kOpPulserStop, 42).u16(kAllPulsers)), Bytes{0});
        QCOMPARE(peer->request(req(kOpPulserBusy, 43).u16(31)), (Bytes{0, 0}));
    }

    // A socket file left by a board that died is replaced; one that a live
    // board serves is not taken over.
    void pcieSocketFileLeftBehindOrInUse()
    {
        QVERIFY(QDir().mkpath(pcieDir_));
        QVERIFY(makeDeadSocketFile(socketPath(5)));
        VboardProcess board;
        QVERIFY(board.start({"--pcie", "5"}));

        QByteArray errors;
        QCOMPARE(runVboard({"--pcie", "5"}, nullptr, &errors), 1);
        QVERIFY2(errors.contains("board5.sock"), errors.constData());
        QLocalSocket socket;
        socket.connectToServer(socketPath(5));
        QVERIFY(socket.waitForConnected(3000)); // the first board still serves it
    }

    void pcieDropRefusesThenAcceptsAgain()
    {
        VboardProcess board;
        QVERIFY(board.start({"--pcie", "1"}));
        QLocalSocket first;
        first.connectToServer(socketPath(1));
        QVERIFY(first.waitForConnected(3000));
        board.command("drop 2");
        QVERIFY(QTest::qWaitFor([&] { return first.state() == QLocalSocket::UnconnectedState; }, 3000));
        QLocalSocket refused;
        refused.connectToServer(socketPath(1));
        QVERIFY(!refused.waitForConnected(500));

        QLocalSocket again;
        QVERIFY(QTest::qWaitFor(
            [&] {
                again.abort();
                again.connectToServer(socketPath(1));
                return again.waitForConnected(200);
            },
            5000));
        FramePeer *peer = FramePeer::onDevice(&again);
        QCOMPARE(peer->request(req(kOpInfo, 1)), (Bytes{0, 12, 7}));
    }

    void serialBoardServesItsTerminal()
    {
        const QString link = tmp_.filePath("ttyV0");
        QVERIFY(QFile::link("/nonexistent/old-board", link)); // a stale link is replaced
        VboardProcess board;
        QVERIFY(board.start({"--serial", link, "--loopback"}));
        const QStringList ready = board.readyLines().first().split(' ');
        QCOMPARE(ready.mid(0, 3), (QStringList{"ready", "serial", link}));
        QCOMPARE(QFileInfo(link).symLinkTarget(), ready.value(3));
        QVERIFY(ready.value(3).startsWith("/dev/pts/"));

        // Events while nobody has the terminal open are no obstacle.
        board.command("input 1 1");
        QTest::qWait(300); // standard input and the terminal are separate paths
        TerminalClient client(link);
        QVERIFY(client.isOpen());
        FramePeer *peer = client.peer();
        QCOMPARE(peer->request(req(kOpInfo, 1)), (Bytes{0, 12, 7}));
        QCOMPARE(peer->request(req(kOpWriteOutBit, 2).u16(0).u8(1)), Bytes{0});
        QVERIFY(peer->waitForEvents(1));
        const BoardEvent event = peer->takeEvents().first();
        QCOMPARE(event.outputs, 0x1u);
        QCOMPARE(event.inputs, 0x3u);
        QCOMPARE(event.lastInputs, 0x2u);
        QCOMPARE(event.frame, uint8_t(2));

        board.command("quit");
        QCOMPARE(board.closeInputAndWait(), 0);
        QVERIFY(!QFileInfo(link).isSymLink());
    }

    // The terminal survives a client closing it: the next client is served.
    void serialBoardServesTheNextClient()
    {
        const QString link = tmp_.filePath("ttyV1");
        VboardProcess board;
        QVERIFY(board.start({"--serial", link}));
        {
            TerminalClient first(link);
            QCOMPARE(first.peer()->request(req(kOpPing, 1)), Bytes{0});
        }
        TerminalClient second(link);
        QCOMPARE(second.peer()->request(req(kOpFrameNo, 2)), (Bytes{0, 0}));
    }

    // Events pile up while nobody has the terminal open; once its buffer is
    // full they are dropped, and the board keeps serving rather than block.
    void serialBoardDropsWhatNobodyReads()
    {
        const QString link = tmp_.filePath("ttyV4");
        VboardProcess board;
        QVERIFY(board.start({"--serial", link, "--inputs", "count", "--rate", "20000"}));
        QTest::qWait(1000); // far more than a terminal buffer holds
        TerminalClient client(link);
        QCOMPARE(client.peer()->request(req(kOpPing, 1)), Bytes{0});
        QVERIFY(client.peer()->waitForEvents(100));
        board.command("quit");
        QCOMPARE(board.closeInputAndWait(), 0);
    }

    // Deaf and mute while dropped: a request sent then is lost, not answered later.
    void serialDropIgnoresRequestsForAWhile()
    {
        const QString link = tmp_.filePath("ttyV2");
        VboardProcess board;
        QVERIFY(board.start({"--serial", link}));
        TerminalClient client(link);
        FramePeer *peer = client.peer();
        QCOMPARE(peer->request(req(kOpPing, 1)), Bytes{0});
        board.command("drop 1");
        QTest::qWait(200);
        QCOMPARE(peer->request(req(kOpPing, 2), 500), Bytes{});
        QVERIFY(QTest::qWaitFor([&] { return peer->request(req(kOpPing, 3), 200) == Bytes{0}; }, 5000));
        QVERIFY(!peer->replySequence().contains(2));
    }

    void serialLineRunsAtItsBaudRate_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QString>("command"); // given once the board runs
        QTest::addColumn<QString>("baud");    // as status reports it
        // clang-format off
        QTest::newRow("setting") << QStringList{"--serial", "LINK,baud=1200"} << "" << "1200";
        QTest::newRow("option") << QStringList{"--serial", "LINK", "--baud", "1200"} << "" << "1200";
        QTest::newRow("command") << QStringList{"--serial", "LINK"} << "baud 1200" << "1200";
        // clang-format on
    }

    // At 1200 baud a ping (6 bytes) and its answer (7 bytes) take 108 ms on
    // the line, however fast the machine is.
    void serialLineRunsAtItsBaudRate()
    {
        QFETCH(QStringList, arguments);
        QFETCH(QString, command);
        QFETCH(QString, baud);
        const QString link = tmp_.filePath("ttyV5");
        arguments.replaceInStrings("LINK", link);
        VboardProcess board;
        QVERIFY(board.start(arguments));
        if (!command.isEmpty())
            board.command(command);
        BoardOutput output(board);
        board.command("status");
        const QStringList status = output.take("status ", 1);
        QCOMPARE(status.size(), 1);
        QCOMPARE(BoardOutput::fields(status.first()).value("baud"), baud);
        TerminalClient client(link);
        QElapsedTimer clock;
        clock.start();
        QCOMPARE(client.peer()->request(req(kOpPing, 1)), Bytes{0});
        QVERIFY2(clock.elapsed() >= 100, qPrintable(QString::number(clock.elapsed())));
    }

    // Events made faster than the line carries them: no more come than fit,
    // each whole, and the gaps are folded into the latest state.
    void serialLineCarriesNoMoreEventsThanFit()
    {
        const QString link = tmp_.filePath("ttyV6");
        VboardProcess board;
        QVERIFY(board.start({"--serial", link + ",baud=9600", "--inputs", "count", "--rate", "2000"}));
        TerminalClient client(link);
        QCOMPARE(client.peer()->request(req(kOpPing, 1)), Bytes{0});
        client.peer()->takeEvents();
        QElapsedTimer clock;
        clock.start();
        QTest::qWait(1000);
        const QList<BoardEvent> events = client.peer()->takeEvents();
        const double fit = clock.elapsed() / 1000.0 * 9600 / 10 / 25; // 25 bytes an event frame
        QVERIFY2(events.size() > 0 && events.size() <= fit * 1.2 + 2,
                 qPrintable(QString("%1 events, %2 fit").arg(events.size()).arg(fit)));
        int gaps = 0;
        for (int i = 1; i < events.size(); ++i) {
            QCOMPARE(events[i].lastInputs, events[i - 1].inputs);
            gaps += events[i].frame != uint8_t(events[i - 1].frame + 1);
        }
        QVERIFY(gaps > 0);
    }

    // A terminal has no connections: a refused open answers the info request
    // with which the library's open begins.
    void serialRefusedOpenAnswersTheInfoRequest()
    {
        const QString link = tmp_.filePath("ttyV7");
        VboardProcess board;
        QVERIFY(board.start({"--serial", link}));
        board.command("refuse-open 21");
        QTest::qWait(200); // standard input and the terminal are separate paths
        TerminalClient client(link);
        QCOMPARE(client.peer()->request(req(kOpPing, 1)), Bytes{0});
        QCOMPARE(client.peer()->request(req(kOpInfo, 2)), Bytes{21});
        QCOMPARE(client.peer()->request(req(kOpInfo, 3)), (Bytes{0, 12, 7}));
    }

    // The board announces its port for the serial port lister while it runs;
    // a board that was killed is not listed, and the next one clears its
    // announcement away.
    void serialBoardIsAnnounced()
    {
        const QString link = tmp_.filePath("ttyV8");
        const auto listed = [&link] {
            for (const SerialPortEntry &port : availableSerialPorts()) {
                if (port.name == link)
                    return true;
            }
            return false;
        };
        const QDir announcements(QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation)
                                 + "/zirvo/serial-ports");
        const auto announcing = [&] {
            int count = 0;
            for (const QFileInfo &entry : announcements.entryInfoList(QDir::Files)) {
                QFile file(entry.filePath());
                count += file.open(QIODevice::ReadOnly) && file.readLine().trimmed() == link;
            }
            return count;
        };
        VboardProcess killed;
        QVERIFY(killed.start({"--serial", link}));
        QVERIFY(listed());
        killed.kill(); // no chance to remove its announcement
        QCOMPARE(announcing(), 1);
        QVERIFY(!listed());

        VboardProcess board;
        QVERIFY(board.start({"--serial", link}));
        QCOMPARE(announcing(), 1);
        QVERIFY(listed());
        board.command("quit");
        QCOMPARE(board.closeInputAndWait(), 0);
        QCOMPARE(announcing(), 0);
        QVERIFY(!listed());
    }

    void serialPathThatIsNoLinkIsKept()
    {
        const QString path = tmp_.filePath("regular");
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("keep me");
        file.close();
        QByteArray errors;
        QCOMPARE(runVboard({"--serial", path}, nullptr, &errors), 1);
        QVERIFY2(errors.contains("not a symbolic link"), errors.constData());
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), QByteArray("keep me"));
    }

    // A termination signal ends the board as "quit" does, link removed.
    void terminationRemovesSerialLink()
    {
        const QString link = tmp_.filePath("ttyV3");
        VboardProcess board;
        QVERIFY(board.start({"--serial", link}));
        QVERIFY(QFileInfo(link).isSymLink());
        board.process().terminate();
        QVERIFY(board.process().waitForFinished(5000));
        QCOMPARE(board.process().exitStatus(), QProcess::NormalExit);
        QVERIFY(!QFileInfo(link).isSymLink());
    }
};

QTEST_GUILESS_MAIN(VboardTransportsTest)
#include "tst_vboard_transports.moc"
