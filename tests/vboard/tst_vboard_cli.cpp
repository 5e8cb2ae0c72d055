/*
 * Starts the virtual board program as a child process and checks its command line, its standard
 * input and how it ends. Short runs go through runVboard, which returns the exit code and fills
 * the output and error buffers. Longer runs use VboardProcess: start waits until the board serves,
 * command writes one line to its input, and closeInputAndWait ends the run. Exit 0 is a normal
 * end, 2 a usage error found before anything is served, and 1 a failure while setting up, such as
 * a taken port. Bad typed commands go to standard error, one line each, and do not end the
 * process.
 */
#include "framepeer.h"
#include "vboardprocess.h"

#include <QRegularExpression>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QtTest>

using namespace zirvo::wire;

namespace {

// Whether help describes the command on a line of its own, with an example
// before the next command.
bool hasExample(const QString &help, const QString &usage)
{
    // The command must stand alone on a line indented by exactly two spaces; the newlines on both
    // sides keep "fail off" from matching inside a longer usage such as "refuse-open off".
    const int at = help.indexOf("\n  " + usage + "\n");
    if (at < 0)
        return false;
    // The next command is the next line whose third character is not a space, so example lines
    // indented further stay in this command's block. When no command follows, next is -1, the
    // length is negative and mid takes the rest of the text.
    const int next = help.indexOf(QRegularExpression("\n  \\S"), at + 1);
    return help.mid(at, next - at).contains("Example:");
}

} // namespace

// The command line, standard input and the life of the process.
class VboardCliTest : public QObject
{
    Q_OBJECT

private slots:
    void helpListsEveryOption()
    {
        QByteArray output;
        // --help must end with exit 0 and put the help on standard output.
        QCOMPARE(runVboard({"--help"}, &output), 0);
        // Each option only needs to appear somewhere in the help.
        for (const char *option :
             {"--net", "--discovery", "--serial", "--pcie", "--card-type", "--firmware", "--inputs", "--rate",
              "--loopback", "--latency", "--jitter", "--baud", "--exclusive", "--script", "--keep-running"})
            QVERIFY2(output.contains(option), option);
        for (const char *setting : {"card-type=CODE", "firmware=N", "inputs=PATTERN", "rate=HZ", "loopback[=on|off]",
                                    "latency=MS", "jitter=MS", "baud=RATE", "exclusive[=on|off]"})
            QVERIFY2(output.contains(setting), setting);
        // Commands read from standard input or a script; each needs its own line in the help,
        // followed by an example, which hasExample checks.
        for (const char *command : {"input LINE 0|1",
                                    "drop SECONDS",
                                    "slow MS",
                                    "garbage N",
                                    "cut",
                                    "mute",
                                    "unmute",
                                    "reset",
                                    "identity CARD FIRMWARE",
                                    "fail OP CODE|none [N]",
                                    "fail off",
                                    "refuse-open CODE [N]",
                                    "refuse-open off",
                                    "exclusive on|off",
                                    "lose N",
                                    "duplicate N",
                                    "swap",
                                    "frame-jump N",
                                    "latency MS [JITTER]",
                                    "baud RATE",
                                    "discovery reply TEXT",
                                    "discovery malformed",
                                    "discovery duplicate N",
                                    "discovery delay MS",
                                    "discovery off",
                                    "discovery on",
                                    "status",
                                    "log on|off",
                                    "quit"})
            QVERIFY2(hasExample(QString::fromUtf8(output), command), command);
        QVERIFY(output.contains("result 2 (ZIRVO_ERR_OPEN")); // the code a busy board gives
    }

    void badCommandLine_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QByteArray>("message");
        // clang-format off
        QTest::newRow("unknown option") << QStringList{"--net", "127.0.0.1:0", "--bogus"} << QByteArray("bogus");
        // --discovery with no board to answer for is refused.
        QTest::newRow("nothing to serve") << QStringList{"--discovery"} << QByteArray("nothing to serve");
        // A host name in place of an address is refused, and the message names it.
        QTest::newRow("host name") << QStringList{"--net", "example.org:6000"} << QByteArray("example.org");
        // 65536 is one past the largest 16-bit port.
        QTest::newRow("port too large") << QStringList{"--net", "127.0.0.1:65536"} << QByteArray("65536");
        // Card types run 0 to 255, so 256 is one past the range.
        QTest::newRow("card type too large") << QStringList{"--pcie", "0", "--card-type", "256"}
                                             << QByteArray("card type");
        QTest::newRow("unknown pattern") << QStringList{"--pcie", "0", "--inputs", "zigzag"} << QByteArray("inputs");
        QTest::newRow("rate of 0") << QStringList{"--pcie", "0", "--rate", "0"} << QByteArray("rate");
        QTest::newRow("stray argument") << QStringList{"--pcie", "0", "extra"} << QByteArray("extra");
        QTest::newRow("negative latency") << QStringList{"--pcie", "0", "--latency", "-1"} << QByteArray("latency");
        QTest::newRow("baud too low") << QStringList{"--pcie", "0", "--baud", "100"} << QByteArray("baud");
        // An error in a setting quotes the whole endpoint argument it came from.
        QTest::newRow("board's card type") << QStringList{"--net", "127.0.0.1:0,card-type=300"}
                                           << QByteArray("card type must be 0 to 255 (in '127.0.0.1:0,card-type=300')");
        QTest::newRow("unknown board setting") << QStringList{"--pcie", "0,speed=3"}
                                               << QByteArray("unknown board setting 'speed'");
        // A setting that needs a value is given none.
        QTest::newRow("value missing") << QStringList{"--pcie", "0,rate"} << QByteArray("rate");
        // Some settings belong to one transport: baud to serial boards, exclusive to network and
        // PCIe boards.
        QTest::newRow("baud of a network board") << QStringList{"--net", "127.0.0.1:0,baud=9600"}
                                                 << QByteArray("baud applies to serial boards only");
        QTest::newRow("exclusive serial board") << QStringList{"--serial", "/tmp/x,exclusive"}
                                                << QByteArray("exclusive applies to network and PCIe boards only");
        // The script is read while the command line is checked, so a missing file is a usage error
        // that names the path.
        QTest::newRow("missing script") << QStringList{"--pcie", "0", "--script", "/nonexistent/scenario"}
                                        << QByteArray("/nonexistent/scenario");
        // clang-format on
    }

    // Usage errors exit with 2 before anything is served.
    void badCommandLine()
    {
        QFETCH(QStringList, arguments);
        QFETCH(QByteArray, message);
        QByteArray output;
        QByteArray errors;
        // A usage error gives exit code 2, and its message goes to standard error.
        QCOMPARE(runVboard(arguments, &output, &errors), 2);
        QVERIFY2(errors.contains(message), errors.constData());
        // Nothing reaches standard output, not even a ready line, so no board was served.
        QVERIFY(output.isEmpty());
    }

    void badScript_data()
    {
        // Each message is matched after the file name, as "PATH:LINE: text". Script lines are
        // counted from 1 and include comments and blank lines, so in the first row 'hop' is
        // reported at :4:.
        QTest::addColumn<QByteArray>("script");
        QTest::addColumn<QByteArray>("message");
        // clang-format off
        QTest::newRow("unknown command") << QByteArray("# a scenario\nat 1 input 1 1\n\nat 2 hop\n")
                                         << QByteArray(":4: unknown command 'hop'");
        QTest::newRow("bad time") << QByteArray("at soon mute\n") << QByteArray(":1: expected 'at SECONDS COMMAND'");
        QTest::newRow("negative time") << QByteArray("at -1 mute\n") << QByteArray(":1: expected 'at SECONDS");
        QTest::newRow("time without command") << QByteArray("at 1\n") << QByteArray(":1: a time, but no command");
        QTest::newRow("bad arguments") << QByteArray("at 1 fail write\n")
                                       << QByteArray(":1: usage: fail OP CODE|none [N]");
        // A line without 'at' passes as a command, but repeat on such a line is refused because it
        // needs a time.
        QTest::newRow("repeat at 0") << QByteArray("input 1 1\nrepeat\n") << QByteArray(":2: repeat needs a time");
        // repeat must be the last line of the script; a command after it is refused.
        QTest::newRow("after repeat") << QByteArray("at 1 mute\nat 2 repeat\nat 3 unmute\n")
                                      << QByteArray(":3: nothing may follow repeat");
        // repeat at 2 comes before the command at 5, and this message has no line number after the
        // file name.
        QTest::newRow("repeat before the end") << QByteArray("at 5 mute\nat 2 repeat\n")
                                               << QByteArray(": repeat comes before the last command");
        // clang-format on
    }

    // A script is read whole before anything is served; a mistake is a usage
    // error naming the file and line.
    void badScript()
    {
        QFETCH(QByteArray, script);
        QFETCH(QByteArray, message);
        // QTemporaryDir removes the script when the test returns.
        QTemporaryDir dir;
        QFile file(dir.filePath("scenario"));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(script);
        file.close();
        QByteArray output;
        QByteArray errors;
        // The network board makes the command line otherwise valid, so only the script can cause
        // exit code 2.
        QCOMPARE(runVboard({"--net", "127.0.0.1:0", "--script", file.fileName()}, &output, &errors), 2);
        QVERIFY2(errors.contains(file.fileName().toUtf8() + message), errors.constData());
        // No ready line: the script was refused before the board started serving.
        QVERIFY(!output.contains("ready"));
    }

    void badCommands_data()
    {
        QTest::addColumn<QString>("command");
        QTest::addColumn<QByteArray>("message");
        QTest::newRow("unknown") << "jump 3" << QByteArray("unknown command 'jump'");
        QTest::newRow("level 2") << "input 1 2" << QByteArray("usage: input LINE 0|1");
        QTest::newRow("missing argument") << "drop" << QByteArray("usage: drop SECONDS");
        QTest::newRow("too many arguments") << "mute now" << QByteArray("usage: mute");
        // fail takes a known operation, a nonzero result and, if given, a nonzero count; each bad
        // word is quoted back.
        QTest::newRow("unknown operation") << "fail frob 22" << QByteArray("'frob' is not valid");
        QTest::newRow("result 0") << "fail write 0" << QByteArray("'0' is not valid");
        QTest::newRow("count 0") << "fail write 22 0" << QByteArray("'0' is not valid");
        // refuse-open takes a result code only; 'none' is accepted by fail but not here.
        QTest::newRow("refuse with none") << "refuse-open none" << QByteArray("usage: refuse-open CODE [N]");
        QTest::newRow("frame jump 0") << "frame-jump 0" << QByteArray("usage: frame-jump N");
        QTest::newRow("baud 100") << "baud 100" << QByteArray("usage: baud RATE");
        QTest::newRow("log maybe") << "log maybe" << QByteArray("usage: log on|off");
        QTest::newRow("reply without text") << "discovery reply" << QByteArray("usage: discovery reply TEXT");
        QTest::newRow("unknown discovery") << "discovery loud" << QByteArray("unknown command 'discovery'");
        // A line that holds only a target has no command to aim.
        QTest::newRow("board without command") << "@6000" << QByteArray("a board, but no command");
        QTest::newRow("no such board") << "@6000 mute" << QByteArray("no board @6000");
        // The board runs without --discovery, so discovery commands find it off.
        QTest::newRow("discovery not on") << "discovery off" << QByteArray("discovery is off");
    }

    // Each is reported and skipped; the board serves on.
    void badCommands()
    {
        QFETCH(QString, command);
        QFETCH(QByteArray, message);
        VboardProcess board;
        QVERIFY(board.start({"--net", "127.0.0.1:0"}));
        // quit after the bad command still gives exit 0, which shows the board went on serving.
        board.command(command);
        board.command("quit");
        QCOMPARE(board.closeInputAndWait(), 0);
        const QByteArray errors = board.standardError();
        // Exactly one error line: the bad command gives one and quit gives none.
        QCOMPARE(errors.count('\n'), 1);
        QVERIFY2(errors.contains(message), errors.constData());
    }

    void portInUseExitsWithOne()
    {
        // Holds a loopback port so the board cannot listen on it.
        QTcpServer taken;
        QVERIFY(taken.listen(QHostAddress::LocalHost));
        QByteArray output;
        QByteArray errors;
        const QString address = QString("127.0.0.1:%1").arg(taken.serverPort());
        // Failing to listen is exit code 1, unlike the usage errors' 2, and the message names the
        // address.
        QCOMPARE(runVboard({"--net", address}, &output, &errors), 1);
        QVERIFY2(errors.contains(address.toUtf8()), errors.constData());
        QVERIFY(!output.contains("ready"));
    }

    // A test that dies closes the board's standard input: the board goes too.
    void endOfInputQuits()
    {
        VboardProcess board;
        QVERIFY(board.start({"--net", "127.0.0.1:0"}));
        // Closing standard input without quit ends the board with exit 0.
        QCOMPARE(board.closeInputAndWait(), 0);
    }

    void keepRunningOutlivesItsInput()
    {
        VboardProcess board;
        QVERIFY(board.start({"--net", "127.0.0.1:0", "--keep-running"}));
        // Only the input is closed; the process is left running.
        board.process().closeWriteChannel();
        // With --keep-running the board must still be running 300 ms after its input is gone.
        QVERIFY(!board.process().waitForFinished(300));
        QTcpSocket socket;
        socket.connectToHost(QHostAddress::LocalHost, board.netPort());
        QVERIFY(socket.waitForConnected(3000));
        FramePeer *peer = FramePeer::onDevice(&socket);
        // A ping answered with result 0 shows that it still serves.
        QCOMPARE(peer->request(PayloadWriter(kOpPing, 1)), std::vector<uint8_t>{0});
        // terminate asks the process to end (SIGTERM on Unix); the board is expected to end
        // normally with exit code 0.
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
        // An empty line is ignored without an error, so these four commands give three error
        // lines.
        board.command("");
        board.command("quit");
        QCOMPARE(board.closeInputAndWait(), 0);
        // trimmed drops the final newline, so split leaves no empty last entry.
        const QList<QByteArray> lines = board.standardError().trimmed().split('\n');
        QCOMPARE(lines.size(), 3);
        QVERIFY(lines[0].contains("unknown command 'jump'"));
        QVERIFY(lines[1].contains("input LINE 0|1"));
        QVERIFY(lines[2].contains("drop SECONDS"));
    }
};

// Runs the tests on a QCoreApplication; no GUI is needed.
QTEST_GUILESS_MAIN(VboardCliTest)
#include "tst_vboard_cli.moc"
