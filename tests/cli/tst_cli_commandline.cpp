// zirvo-cli run in place on the recording fake of the board library: the
// command line's refusals make no board call, numbers beyond the board no line
// call, the board's codes reach the message and the exit code, and the rules
// of the windows hold (pulse firmware, delay steps).
#include "command.h"
#include "fakeboardlib.h"
#include "interruption.h"
#include "runner.h"

#include <QBuffer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// Result of one in-place run: the exit code and everything written to standard output and standard
// error. json() reads standard output as one JSON object; if the output is not a JSON object, Qt
// returns an empty object, so every value looked up in it is undefined.
struct Run {
    int exitCode = -1;
    QByteArray out;
    QByteArray err;
    QJsonObject json() const { return QJsonDocument::fromJson(out).object(); }
};

// zirvo-cli with the fake as its board library and the arguments after that.
Run runInPlace(const QStringList &arguments, bool errIsTerminal = false)
{
    // Buffers stand in for the two streams, so each check sees exactly the bytes the program would
    // print, in order.
    QBuffer out;
    QBuffer err;
    out.open(QIODevice::WriteOnly);
    err.open(QIODevice::WriteOnly);
    // The interruption state is one process-wide instance shared by every run in this test
    // process, so it is cleared before each run.
    Interruption::instance().reset();
    // errIsTerminal decides whether standard error counts as a terminal; only the progress-line
    // test sets it. The test binary's folder is passed as the program's own folder.
    const CliEnvironment environment{&out, &err, errIsTerminal, QCoreApplication::applicationDirPath()};
    Run run;
    // The fake library always comes before the test's arguments, so every run loads the fake,
    // never a real board library; the first element stands for the program name.
    run.exitCode = runCli(QStringList{"zirvo-cli", "--library", ZIRVO_FAKE_LIBRARY} + arguments, environment);
    run.out = out.data();
    run.err = err.data();
    return run;
}

// Names of the fake library's functions called since the last fakeboard::reset(). Comparing this
// list with another vector checks the order of the calls as well as their names.
std::vector<std::string> callNames() { return fakeboard::callNames(); }

// The calls that only open the board, read its card type and close it again.
const std::vector<std::string> openOnly{"iolb_board_open", "iolb_board_getboardinfo", "iolb_board_close"};

} // namespace

class CliCommandLineTest : public QObject
{
    Q_OBJECT

private slots:
    // QtTest calls init before each test function and each data row, so recorded calls, preset
    // results and board info never carry over from one row to the next.
    void init() { fakeboard::reset(); }

    // Each row gives a command line that must be refused before the board is touched, and a piece
    // of the message expected on standard error.
    void usageErrorsMakeNoBoardCall_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QString>("message");
        // Most rows name a network board, so the refusal they show comes from the command or
        // option under test, not from "needs a board".
        const QStringList net{"--net", "127.0.0.1:6000"};
        QTest::newRow("no command") << QStringList{} << "no command given";
        QTest::newRow("unknown command") << net + QStringList{"frob"} << "unknown command 'frob'";
        QTest::newRow("unknown option") << net + QStringList{"info", "--frob"} << "Unknown option 'frob'";
        QTest::newRow("argument for info") << net + QStringList{"info", "5"} << "info takes no arguments, only options";
        QTest::newRow("argument for loop") << net + QStringList{"loop", "100"} << "loop takes no arguments";
        QTest::newRow("address too short")
            << QStringList{"--net", "1.2.3", "info"} << "malformed network address '1.2.3'";
        QTest::newRow("address by name") << QStringList{"--net", "board.local:6000", "info"}
                                         << "malformed network address";
        QTest::newRow("port 0") << QStringList{"--net", "127.0.0.1:0", "info"} << "malformed network address";
        // 65536 is one past the largest 16-bit port number.
        QTest::newRow("port too big") << QStringList{"--net", "127.0.0.1:65536", "info"} << "malformed network address";
        QTest::newRow("empty serial port") << QStringList{"--serial", "", "info"} << "serial port name is empty";
        // PCIe board numbers run from 0 to 15, so 16 and -1 are the first values outside that
        // range on each side.
        QTest::newRow("pcie 16") << QStringList{"--pcie", "16", "info"}
                                 << "PCIe board number '16' is not one of 0 to 15";
        QTest::newRow("pcie -1") << QStringList{"--pcie", "-1", "info"} << "PCIe board number '-1'";
        QTest::newRow("two boards") << QStringList{"--net", "127.0.0.1", "--pcie", "1", "info"} << "name one board";
        // info with no board is refused, while discover with a board is refused the other way
        // round, in the row below.
        QTest::newRow("no board") << QStringList{"info"} << "info needs a board";
        QTest::newRow("board for discover") << net + QStringList{"discover"} << "discover works on no single board";
        QTest::newRow("unknown transport") << QStringList{"probe", "usb"} << "unknown transport 'usb'";
        QTest::newRow("probe net without address") << QStringList{"probe", "net"} << "probe net needs addresses";
        QTest::newRow("format for info") << net + QStringList{"info", "--format", "csv"}
                                         << "info prints text or json, not 'csv'";
        QTest::newRow("read group and lines") << net + QStringList{"read", "--group", "0", "3"} << "--group or lines";
        QTest::newRow("read group text") << net + QStringList{"read", "--group", "x"} << "group must be a whole number";
        QTest::newRow("write one word") << net + QStringList{"write", "5"} << "LINES LEVEL pairs";
        QTest::newRow("write level") << net + QStringList{"write", "5", "maybe"} << "level must be on or off";
        QTest::newRow("write reversed range") << net + QStringList{"write", "3-1", "on"} << "malformed line list '3-1'";
        // The leading dash makes "-1" parse as an option, so the refusal names option '1' rather
        // than a line.
        QTest::newRow("write negative line") << net + QStringList{"write", "-1", "on"} << "Unknown option '1'";
        QTest::newRow("write line twice")
            << net + QStringList{"write", "3", "on", "1-3", "off"} << "line 3 is named twice";
        // 0x100000000 is one more than the largest 32-bit word.
        QTest::newRow("write big word") << net + QStringList{"write", "--group", "0", "0x100000000"}
                                        << "malformed word";
        QTest::newRow("watch duration 0") << net + QStringList{"watch", "--duration", "0"} << "duration must be";
        QTest::newRow("loop count 0") << net + QStringList{"loop", "--count", "0"}
                                      << "count must be a whole number from 1";
        // 99999999999 does not fit in 32 bits, so it must be refused rather than wrap to a small
        // count.
        QTest::newRow("loop count huge") << net + QStringList{"loop", "--count", "99999999999"} << "count must be";
        QTest::newRow("loop interval -1") << net + QStringList{"loop", "--interval", "-1"} << "interval must be";
        QTest::newRow("pulse count 70000")
            << net + QStringList{"pulse", "1", "--count", "70000"} << "--count must be a whole number from 0 to 65535";
        QTest::newRow("pulse both polarities")
            << net + QStringList{"pulse", "1", "--positive", "--negative"} << "not both";
        // The row's name calls --count 0 endless, and --wait with it is refused.
        QTest::newRow("pulse wait endless")
            << net + QStringList{"pulse", "1", "--count", "0", "--wait"} << "--wait needs";
        QTest::newRow("pulse no line") << net + QStringList{"pulse"} << "pulse takes one output LINE";
        QTest::newRow("delayed step") << net + QStringList{"delayed", "--step", "0.3"}
                                      << "--step must be 0.1, 0.5 or 1.0";
        QTest::newRow("delayed multiple 0") << net + QStringList{"delayed", "--multiple", "0"} << "--multiple must be";
        QTest::newRow("delayed multiple 10")
            << net + QStringList{"delayed", "--multiple", "10"} << "--multiple must be";
        QTest::newRow("selftest settle 0") << net + QStringList{"selftest", "--settle", "0"} << "--settle must be";
        QTest::newRow("discover timeout") << QStringList{"discover", "--timeout", "0"} << "--timeout must be";
    }
    // Usage errors exit with 2, print a "Try 'zirvo-cli" hint on standard error and nothing on
    // standard output. The empty call list proves that no board function ran, not even open.
    void usageErrorsMakeNoBoardCall()
    {
        QFETCH(QStringList, arguments);
        QFETCH(QString, message);
        const Run run = runInPlace(arguments);
        QCOMPARE(run.exitCode, 2);
        QVERIFY2(run.err.contains(message.toUtf8()), run.err);
        QVERIFY2(run.err.contains("Try 'zirvo-cli"), run.err);
        QVERIFY(run.out.isEmpty());
        QCOMPARE(callNames(), std::vector<std::string>{});
    }

    // Each row pairs a command with the option that names its output file.
    void filesThatCannotBeWrittenMakeNoBoardCall_data()
    {
        QTest::addColumn<QString>("option");
        QTest::addColumn<QString>("command");
        QTest::newRow("loop csv") << "--csv"
                                  << "loop";
        QTest::newRow("selftest junit") << "--junit"
                                        << "selftest";
    }
    // A file that cannot be created is an exit-4 error. The empty call list shows that the path is
    // checked before the board is opened, so no board is left half-driven.
    void filesThatCannotBeWrittenMakeNoBoardCall()
    {
        QFETCH(QString, option);
        QFETCH(QString, command);
        // The folder does not exist, so the file can never be created there.
        const Run run = runInPlace({"--net", "127.0.0.1", command, option, "/nonexistent/folder/file"});
        QCOMPARE(run.exitCode, 4);
        QVERIFY2(run.err.contains("cannot write /nonexistent/folder/file"), run.err);
        QCOMPARE(callNames(), std::vector<std::string>{});
    }

    // 4In4Out: every number here is beyond it; the board is opened and read, no line is touched.
    void numbersBeyondTheBoardTouchNoLine_data()
    {
        // Each row gives a board command whose numbers the command line accepts but the board is
        // too small for, and the message expected.
        QTest::addColumn<QStringList>("command");
        QTest::addColumn<QString>("message");
        QTest::newRow("write 4") << QStringList{"write", "4", "on"}
                                 << "output 4 is beyond the board (4 outputs: 0 to 3)";
        // Output 0 is a valid line, yet the call list stays open-only: every line is checked
        // before any write, so a bad later line stops the writes of the good ones too.
        QTest::newRow("write after a good line") << QStringList{"write", "0", "on", "9", "off"} << "output 9 is beyond";
        // 0x10 sets bit 4, so the word switches output 4, the first one past 0 to 3.
        QTest::newRow("write group word") << QStringList{"write", "--group", "0", "0x10"} << "sets output 4, beyond";
        QTest::newRow("read line") << QStringList{"read", "4"} << "line 4 is beyond the board";
        // The message "groups 0 to 0" shows that the board has one group, so group 1 is beyond it.
        QTest::newRow("read group") << QStringList{"read", "--group", "1"}
                                    << "group 1 is beyond the board (groups 0 to 0)";
        QTest::newRow("pulse") << QStringList{"pulse", "4"} << "output 4 is beyond";
        QTest::newRow("pulse-stop") << QStringList{"pulse-stop", "7"} << "output 7 is beyond";
        QTest::newRow("selftest lines") << QStringList{"selftest", "--lines", "2-4"}
                                        << "line 4 has no input and output pair";
    }
    // The board is opened and its size is read; then it is closed with no line call.
    void numbersBeyondTheBoardTouchNoLine()
    {
        QFETCH(QStringList, command);
        QFETCH(QString, message);
        // Firmware 12 and the card type the fake reports. The expected messages show that this
        // board has 4 outputs (0 to 3) and one group.
        fakeboard::setBoardInfo(0, 12, 1);
        const Run run = runInPlace(QStringList{"--net", "127.0.0.1:6000"} + command);
        QCOMPARE(run.exitCode, 2);
        QVERIFY2(run.err.contains(message.toUtf8()), run.err);
        // openOnly compares in order: open, read the board information, close. So only the board's
        // size was learned before the refusal.
        QCOMPARE(callNames(), openOnly);
    }

    // Each row makes one library function return a board code, then checks that the code and the
    // library's text for it reach the user.
    void boardCodesReachTheMessage_data()
    {
        QTest::addColumn<QString>("function");
        QTest::addColumn<int>("code");
        QTest::addColumn<QStringList>("command");
        QTest::addColumn<QString>("message");
        QTest::newRow("open") << "iolb_board_open" << 2 << QStringList{"info"}
                              << "cannot open the net board 127.0.0.1:6000: Error Code(2):Failed to open board: "
                                 "The port does not exist or is already in use";
        QTest::newRow("board information") << "iolb_board_getboardinfo" << -15 << QStringList{"info"}
                                           << "cannot read the board information: Error Code(-15):Operation timeout";
        QTest::newRow("write") << "iolb_write_outbit" << 22 << QStringList{"write", "1", "on"}
                               << "cannot write output 1: Error Code(22):Write Failure";
        // Code 99 has no text, so the message ends at "Error Code(99)" with nothing after it.
        QTest::newRow("code without text")
            << "iolb_write_outbit" << 99 << QStringList{"write", "1", "on"} << "cannot write output 1: Error Code(99)";
        // Reading the lines fails when the library's current-frame-number call fails.
        QTest::newRow("read") << "iolb_board_getcurframeno" << 23 << QStringList{"read"}
                              << "cannot read the lines: Error Code(23):Read failure";
        QTest::newRow("delayed") << "iolb_write_delayOff" << 5 << QStringList{"delayed"}
                                 << "cannot start the delayed output: Error Code(5):";
    }
    void boardCodesReachTheMessage()
    {
        QFETCH(QString, function);
        QFETCH(int, code);
        QFETCH(QStringList, command);
        QFETCH(QString, message);
        // From now on the named fake function returns this code instead of success.
        fakeboard::setResult(function.toStdString(), code);
        const Run text = runInPlace(QStringList{"--net", "127.0.0.1:6000"} + command);
        // A failure reported by the board exits with 1, unlike the usage errors (2) and the system
        // errors (4).
        QCOMPARE(text.exitCode, 1);
        QVERIFY2(text.err.contains(message.toUtf8()), text.err);

        // The same failure is run again with JSON output. The error object carries the raw board
        // code, the exit code and the same message as the text run.
        const Run json = runInPlace(QStringList{"--net", "127.0.0.1:6000"} + command + QStringList{"--format", "json"});
        QCOMPARE(json.exitCode, 1);
        const QJsonObject error = json.json().value("error").toObject();
        QCOMPARE(error.value("board_code").toInt(), code);
        QCOMPARE(error.value("exit_code").toInt(), 1);
        QVERIFY(error.value("message").toString().contains(message));
    }

    // The loop does not stop at the first failed write: all 6 steps run and each one counts as a
    // failure. Failed steps give exit code 3, not the board-failure code 1. An interval of 0 keeps
    // the run short.
    void loopWithFailedWritesFailsTheTest()
    {
        fakeboard::setResult("iolb_write_outbit", 22);
        const Run run =
            runInPlace({"--net", "127.0.0.1", "loop", "--interval", "0", "--count", "6", "--format", "json"});
        QCOMPARE(run.exitCode, 3);
        QCOMPARE(run.json().value("failures").toInt(), 6);
        QCOMPARE(run.json().value("steps").toInt(), 6);
    }

    // The rows set the firmware where the pulser is allowed. Over the network, 10 is refused and
    // 11 is accepted; over serial, 10 is refused; a PCIe board is accepted even with firmware 0.
    void pulserFirmwareRule_data()
    {
        QTest::addColumn<QStringList>("board");
        QTest::addColumn<int>("firmware");
        QTest::addColumn<bool>("started");
        QTest::newRow("net 10") << QStringList{"--net", "127.0.0.1"} << 10 << false;
        QTest::newRow("net 11") << QStringList{"--net", "127.0.0.1"} << 11 << true;
        QTest::newRow("serial 10") << QStringList{"--serial", "ttyS0"} << 10 << false;
        QTest::newRow("pcie 0") << QStringList{"--pcie", "3"} << 0 << true;
    }
    void pulserFirmwareRule()
    {
        QFETCH(QStringList, board);
        QFETCH(int, firmware);
        QFETCH(bool, started);
        // Only a PCIe board passes its board number (3 here) to the library; network and serial
        // boards use 0. The fake is told the same number so the recorded arguments can be
        // compared.
        const int comno = board.first() == "--pcie" ? 3 : 0;
        fakeboard::setBoardInfo(comno, static_cast<uint8_t>(firmware), 7);
        const Run run = runInPlace(
            board
            + QStringList{"pulse", "2", "--count", "70", "--high", "5", "--low", "6", "--prelude", "7", "--negative"});
        // A refused pulse exits with 1 but makes no pulser call at all, not even the busy check.
        // So the refusal, with code 25, comes from the firmware rule before the pulser is used.
        QCOMPARE(run.exitCode, started ? 0 : 1);
        const auto pulses = fakeboard::callsOf("iolb_board_pulser_pulse");
        if (!started) {
            QVERIFY(pulses.empty());
            QVERIFY(fakeboard::callsOf("iolb_board_pulser_isbusy").empty());
            QVERIFY2(run.err.contains("Error Code(25):This feature is not supported."), run.err);
            return;
        }
        QCOMPARE(pulses.size(), std::size_t(1));
        QCOMPARE(pulses[0].args, (std::vector<long long>{comno, 2, 0, 70, 5, 6, 7}));
    }

    void pcieBoardNumberIsTheBoardNumber()
    {
        // The PCIe board number must reach the library unchanged: the open call gets the text
        // "PCIE" and the number 11, and the write uses 11 as its board argument.
        const Run run = runInPlace({"--pcie", "11", "write", "1", "on"});
        QCOMPARE(run.exitCode, 0);
        const auto opens = fakeboard::callsOf("iolb_board_open");
        QCOMPARE(opens.size(), std::size_t(1));
        QCOMPARE(opens[0].text, std::string("PCIE"));
        QCOMPARE(opens[0].args, std::vector<long long>{11});
        QCOMPARE(fakeboard::callsOf("iolb_write_outbit")[0].args, (std::vector<long long>{11, 1, 1}));
    }

    // Each row gives the step and multiple typed by the user, and the value the library must
    // receive for that step.
    void delayedSteps_data()
    {
        QTest::addColumn<QString>("step");
        QTest::addColumn<QString>("multiple");
        QTest::addColumn<int>("secondEvery");
        QTest::newRow("0.1 x1") << "0.1"
                                << "1" << 18;
        QTest::newRow("0.5 x4") << "0.5"
                                << "4" << 19;
        QTest::newRow("1.0 x9") << "1.0"
                                << "9" << 20;
        // "1" must give the same value as "1.0", so the step is compared as a number, not as text.
        QTest::newRow("1 x2") << "1"
                              << "2" << 20;
    }
    void delayedSteps()
    {
        QFETCH(QString, step);
        QFETCH(QString, multiple);
        QFETCH(int, secondEvery);
        // Each accepted step and multiple must become exactly one delayed-output call.
        const Run run = runInPlace({"--net", "127.0.0.1", "delayed", "--step", step, "--multiple", multiple});
        QCOMPARE(run.exitCode, 0);
        const auto calls = fakeboard::callsOf("iolb_write_delayOff");
        QCOMPARE(calls.size(), std::size_t(1));
        // The arguments are the board number (0 for a network board), the value for the step, and
        // the multiple unchanged.
        QCOMPARE(calls[0].args, (std::vector<long long>{0, secondEvery, multiple.toInt()}));
    }

    void progressLineOnlyOnATerminal_data()
    {
        QTest::addColumn<bool>("terminal");
        QTest::newRow("terminal") << true;
        QTest::newRow("pipe") << false;
    }
    // The progress line is drawn only when standard error is a terminal. A carriage return
    // followed by ESC [K (erase to end of line) redraws it in place.
    void progressLineOnlyOnATerminal()
    {
        QFETCH(bool, terminal);
        const Run run = runInPlace({"--net", "127.0.0.1", "loop", "--interval", "1", "--count", "800"}, terminal);
        QCOMPARE(run.exitCode, 0);
        QCOMPARE(run.err.contains("\r\033[Kloop: "), terminal); // redrawn in place
        // Sent to a pipe, a successful loop writes nothing at all to standard error.
        if (!terminal)
            QVERIFY2(run.err.isEmpty(), run.err);
    }

    // The main help must list every command and every exit code. Each command's own help must show
    // its usage line.
    void helpListsEveryCommandAndExitCode()
    {
        const Run help = runInPlace({"--help"});
        QCOMPARE(help.exitCode, 0);
        // The check walks commandTable(), so a command added to the table but left out of the help
        // fails here.
        for (const Command *command : commandTable()) {
            // In the main help, a command stands on its own line after two spaces and is followed
            // by a space, so a name that is only part of a longer name does not count.
            QVERIFY2(help.out.contains(QByteArray("\n  ") + command->name + ' '), command->name);
            const Run own = runInPlace({command->name, "--help"});
            QCOMPARE(own.exitCode, 0);
            QVERIFY2(own.out.startsWith(QByteArray("Usage: zirvo-cli ")), own.out);
            QVERIFY2(own.out.contains(QByteArray(" ") + command->name + " [options]"), own.out);
        }
        // Exit codes are listed the same way, each on its own line after two spaces.
        for (const char *code : {"\n  0 ", "\n  1 ", "\n  2 ", "\n  3 ", "\n  4 ", "\n  130 "})
            QVERIFY2(help.out.contains(code), code);
        // Help, for the program and for each command, never touches a board.
        QCOMPARE(callNames(), std::vector<std::string>{});
    }

    // The manual page is kept by hand: it must name every command and exit code.
    void manualPageKeepsUp()
    {
        // The page is roff source. Commands appear after .B, .BI or .BR at the start of a line;
        // exit codes appear as .TP followed by .B and the code.
        QFile page(ZIRVO_CLI_MANPAGE);
        QVERIFY(page.open(QIODevice::ReadOnly));
        const QByteArray text = page.readAll();
        for (const Command *command : commandTable()) {
            // roff source writes a hyphen as "\-", so the name is escaped before it is searched
            // for.
            const QByteArray escaped = QByteArray(command->name).replace("-", "\\-");
            // escape() makes the backslash added above match literally. The name must end in a
            // space or a newline, so a longer name that starts with it does not count.
            QVERIFY2(QRegularExpression(QStringLiteral("\n\\.B[IR]? %1( |\n)").arg(QRegularExpression::escape(escaped)))
                         .match(QString::fromUtf8(text))
                         .hasMatch(),
                     command->name);
        }
        for (const char *code : {"0", "1", "2", "3", "4", "130"})
            QVERIFY2(text.contains(QByteArray(".TP\n.B ") + code + '\n'), code);
    }

    void versionNamesProgramAndLibrary()
    {
        // A board is named so that --version also reports the library that would serve it; the
        // empty call list below shows that the board is still not opened.
        const Run run = runInPlace({"--net", "127.0.0.1", "--version", "--format", "json"});
        QCOMPARE(run.exitCode, 0);
        QCOMPARE(run.json().value("version").toString(), QString(ZIRVO_VERSION));
        const QJsonArray libraries = run.json().value("libraries").toArray();
        QCOMPARE(libraries.size(), 1);
        QCOMPARE(libraries[0].toObject().value("transport").toString(), QString("net"));
        // Canonical paths are compared, so a relative path or a symbolic link to the same file
        // still matches.
        QCOMPARE(QFileInfo(libraries[0].toObject().value("file").toString()).canonicalFilePath(),
                 QFileInfo(ZIRVO_FAKE_LIBRARY).canonicalFilePath());
        QCOMPARE(callNames(), std::vector<std::string>{});
    }

    // runInPlace always passes the fake library, so this run builds its environment by hand to
    // pass a path that does not exist.
    void missingLibraryIsASystemError()
    {
        QBuffer out;
        QBuffer err;
        out.open(QIODevice::WriteOnly);
        err.open(QIODevice::WriteOnly);
        const CliEnvironment environment{&out, &err, false, QCoreApplication::applicationDirPath()};
        const int code = runCli(
            {"zirvo-cli", "--library", "/nonexistent/libZIRVO_Net.so", "--net", "127.0.0.1", "info"}, environment);
        // A library that cannot be loaded is a system error, exit code 4, not a board failure.
        QCOMPARE(code, 4);
        QVERIFY2(err.data().contains("cannot load the board library /nonexistent/libZIRVO_Net.so"), err.data());
    }
};

// The GUI-less main still creates a QCoreApplication, which runInPlace needs for
// applicationDirPath().
QTEST_GUILESS_MAIN(CliCommandLineTest)
#include "tst_cli_commandline.moc"
