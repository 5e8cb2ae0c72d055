// zirvo-cli end to end: every command against zirvo-vboard on the network,
// serial and PCIe transports, with the exit codes the help documents.
#include "boardundertest.h"
#include "cliprocess.h"

#include <QFile>
#include <QJsonArray>
#include <QTemporaryDir>
#include <QXmlStreamReader>
#include <QtTest>

#include <csignal>

namespace {

// BoardUnderTest::start treats any name other than net and serial as PCIe.
const QStringList transports{"net", "serial", "pcie"};

// One row per transport, named by it, for each test whose only column is the transport.
void addTransportRows()
{
    BoardUnderTest::addTransportColumn();
    for (const QString &transport : transports)
        QTest::newRow(qPrintable(transport)) << transport;
}

QJsonObject lineLevels(const BoardUnderTest &board, int line)
{
    // The first entry of "lines" for one line. A failed read gives an empty object, so its levels
    // then read as 0.
    const CliResult read = runCli(board.args({"read", QString::number(line), "--format", "json"}));
    return read.json().value("lines").toArray().at(0).toObject();
}

// The output word of group 0.
int outputWord(const BoardUnderTest &board)
{
    const CliResult read = runCli(board.args({"read", "--group", "0", "--format", "json"}));
    // For example, with outputs 0 to 3 and 7 on this is 0x0F | 0x80 = 0x8F.
    return read.json().value("groups").toArray().at(0).toObject().value("outputs").toInt();
}

// The failures of a JUnit report by test case name, or "" for a passing case.
QMap<QString, QString> junitCases(const QString &path)
{
    QMap<QString, QString> cases;
    QFile file(path);
    // An unreadable report gives an empty map, which fails the size checks.
    if (!file.open(QIODevice::ReadOnly))
        return cases;
    QXmlStreamReader xml(&file);
    QString current;
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isStartElement() && xml.name() == QLatin1String("testcase")) {
            current = xml.attributes().value("name").toString();
            // Each case first counts as passing. A failure element that follows replaces the entry
            // of the case last opened.
            cases.insert(current, QString());
        } else if (xml.isStartElement() && xml.name() == QLatin1String("failure")) {
            cases.insert(current, xml.attributes().value("message").toString());
        }
    }
    // On broken XML the map holds one entry carrying the error text, so a size check fails and
    // shows it.
    return xml.hasError() ? QMap<QString, QString>{{"xml error", xml.errorString()}} : cases;
}

} // namespace

class CliBoardsTest : public QObject
{
    Q_OBJECT

    QTemporaryDir pcieDir_;

private slots:
    void initTestCase()
    {
        QVERIFY(pcieDir_.isValid());
        // Set in this process before any test, so the board and zirvo-cli processes started later
        // inherit it.
        qputenv("ZIRVO_PCIE_DIR", pcieDir_.path().toUtf8()); // the board and the program find each other here
    }

    void info_data()
    {
        QTest::addColumn<QString>("transport");
        QTest::addColumn<int>("cardType");
        QTest::addColumn<int>("inputs");
        QTest::addColumn<int>("outputs");
        // Each transport gets a different card type; the counts are the line numbers zirvo-cli
        // must report for that card type.
        QTest::newRow("net") << "net" << 7 << 32 << 32;
        QTest::newRow("serial") << "serial" << 6 << 31 << 28;
        QTest::newRow("pcie") << "pcie" << 255 << 160 << 160;
    }

    void info()
    {
        QFETCH(QString, transport);
        QFETCH(int, cardType);
        BoardUnderTest board;
        QVERIFY(board.start(transport, {"--card-type", QString::number(cardType), "--firmware", "13"}));
        const CliResult result = runCli(board.args({"info", "--format", "json"}));
        QCOMPARE(result.exitCode, 0);
        const QJsonObject info = result.json();
        QCOMPARE(info.value("transport").toString(), transport);
        QCOMPARE(info.value("card_type").toInt(), cardType);
        QTEST(info.value("inputs").toInt(), "inputs");
        QTEST(info.value("outputs").toInt(), "outputs");
        QCOMPARE(info.value("firmware").toInt(), 13);
        QCOMPARE(info.value("connected").toBool(), true);
        QCOMPARE(info.value("library_version").toString(), QString("1.0.0.1"));

        const CliResult text = runCli(board.args({"info"}));
        QCOMPARE(text.exitCode, 0);
        // The text form pads the value after "firmware:"; the check depends on that exact spacing.
        QVERIFY2(text.out.contains("firmware:   13"), text.out);
    }

    void writeThenRead_data() { addTransportRows(); }
    void writeThenRead()
    {
        QFETCH(QString, transport);
        BoardUnderTest board;
        QVERIFY(board.start(transport));
        QCOMPARE(runCli(board.args({"write", "0-3", "on", "7", "high"})).exitCode, 0);
        QCOMPARE(outputWord(board), 0x8F);
        QCOMPARE(lineLevels(board, 7).value("output").toInt(), 1);
        QCOMPARE(lineLevels(board, 4).value("output").toInt(), 0);

        // A line beyond the board refuses the whole command before the first write.
        const CliResult beyond = runCli(board.args({"write", "5", "on", "32", "on"}));
        QCOMPARE(beyond.exitCode, 2);
        QVERIFY2(beyond.err.contains("output 32 is beyond the board"), beyond.err);
        QCOMPARE(lineLevels(board, 5).value("output").toInt(), 0);

        // The group form replaces the whole word: 0x8F becomes 0x10, clearing the earlier bits.
        QCOMPARE(runCli(board.args({"write", "--group", "0", "0x10"})).exitCode, 0);
        QCOMPARE(outputWord(board), 0x10);
    }

    void watchShowsEventsUntilTerminated_data() { addTransportRows(); }
    void watchShowsEventsUntilTerminated()
    {
        QFETCH(QString, transport);
        BoardUnderTest board;
        QVERIFY(board.start(transport));
        CliProcess watch;
        QVERIFY(watch.start(board.args({"watch", "--format", "json"})));
        // The watch subscribes after it starts: switch an input until it has seen
        // a switch. (The board's own command: a serial board has room for one program.)
        const QByteArray seen = R"("changed_inputs":[{"level":1,"line":3}])";
        bool shown = false;
        // The input alternates between 1 and 0, so every second command switches it on again. At
        // most 50 tries of 200 ms each allow about ten seconds in all.
        for (int attempt = 0; attempt < 50 && !shown; ++attempt) {
            board.vboard.command(QString("input 3 %1").arg(attempt % 2 ? 0 : 1));
            shown = watch.waitForOutput(seen, 200);
        }
        QVERIFY2(shown, watch.output());
        const CliResult result = watch.stop(SIGTERM);
        QCOMPARE(result.exitCode, 0); // the normal end of a watch
        bool allParsed = false;
        const QList<QJsonObject> events = result.jsonLines(&allParsed);
        QVERIFY(allParsed);
        QVERIFY(!events.isEmpty());
        for (const QJsonObject &event : events) {
            // Every line of the watch must carry all eight keys, not only the line that was waited
            // for.
            for (const char *key :
                 {"time", "frame", "group", "inputs", "outputs", "changed_inputs", "changed_outputs", "missed"})
                QVERIFY2(event.contains(key), key);
        }
        QVERIFY2(result.err.contains("watch: "), result.err);
    }

    // Events lost while the board is away show as missed ones after it is back.
    void watchCountsMissedEvents_data() { addTransportRows(); }
    void watchCountsMissedEvents()
    {
        QFETCH(QString, transport);
        BoardUnderTest board;
        // The board counts its inputs at a rate of 100, so events keep coming while the watch
        // runs.
        QVERIFY(board.start(transport, {"--inputs", "count", "--rate", "100"}));
        CliProcess watch;
        QVERIFY(watch.start(board.args({"watch", "--duration", "4", "--format", "csv"})));
        // A row ending in ",0" shows events already arrive before anything is dropped. The drop
        // then falls inside the four seconds of the watch.
        QVERIFY(watch.waitForOutput(",0\n")); // an event with nothing missed
        board.vboard.command("drop 1");
        const CliResult result = watch.finish();
        QCOMPARE(result.exitCode, 0);
        const QList<QByteArray> rows = result.out.trimmed().split('\n');
        QCOMPARE(rows.first(), QByteArray("time,frame,group,inputs,outputs,changed_inputs,changed_outputs,missed"));
        int missed = 0;
        for (const QByteArray &row : rows.mid(1)) {
            const QList<QByteArray> fields = row.split(',');
            // Eight fields in every row means no field holds a comma, and the last one is always
            // the missed count.
            QCOMPARE(fields.size(), 8);
            missed += fields.last().toInt();
        }
        QVERIFY2(missed > 0, result.out.right(500));
        // The total on standard error must equal the sum of the column: rows missing 3 and 2
        // events must give "5 missed".
        QVERIFY2(result.err.contains(QString("%1 missed").arg(missed).toUtf8()), result.err);
    }

    // A board that falls silent and speaks again is told of on standard error,
    // while the events go on to standard output.
    void watchTellsWhenTheBoardStopsAndStartsAnswering_data() { addTransportRows(); }
    void watchTellsWhenTheBoardStopsAndStartsAnswering()
    {
        QFETCH(QString, transport);
        BoardUnderTest board;
        QVERIFY(board.start(transport, {"--inputs", "count", "--rate", "100"}));
        CliProcess watch;
        QVERIFY(watch.start(board.args({"watch", "--duration", "30", "--format", "json"})));
        // The first printed event shows the watch is receiving, so the mute cannot come before it
        // has subscribed.
        QVERIFY(watch.waitForOutput("\n"));
        board.vboard.command("mute");
        QVERIFY(watch.waitForErrors("the board does not answer"));
        board.vboard.command("unmute");
        QVERIFY(watch.waitForErrors("the board answers again"));
        const CliResult result = watch.stop(SIGTERM);
        QCOMPARE(result.exitCode, 0);
        // Both texts were already waited for, so neither indexOf here can be -1 and the comparison
        // tests only their order.
        QVERIFY2(result.err.indexOf("does not answer") < result.err.indexOf("answers again"), result.err);
        bool allParsed = false;
        QVERIFY(!result.jsonLines(&allParsed).isEmpty());
        QVERIFY(allParsed);
    }

    void loopCountsStepsAndWritesRows_data() { addTransportRows(); }
    void loopCountsStepsAndWritesRows()
    {
        QFETCH(QString, transport);
        BoardUnderTest board;
        QVERIFY(board.start(transport, {"--card-type", "1"}));
        QTemporaryDir dir;
        const QString csv = dir.filePath("steps.csv");
        const CliResult result =
            runCli(board.args({"loop", "--interval", "0", "--count", "300", "--csv", csv, "--format", "json"}));
        QCOMPARE(result.exitCode, 0);
        QVERIFY2(result.err.isEmpty(), result.err); // no progress line when standard error is no terminal
        const QJsonObject summary = result.json();
        QCOMPARE(summary.value("steps").toInt(), 300);
        QCOMPARE(summary.value("failures").toInt(), 0);
        const double minimum = summary.value("min_us").toDouble();
        QVERIFY(minimum > 0);
        QVERIFY(minimum <= summary.value("avg_us").toDouble());
        QVERIFY(summary.value("avg_us").toDouble() <= summary.value("max_us").toDouble());
        QVERIFY(summary.value("p99_us").toDouble() <= summary.value("max_us").toDouble());

        QFile file(csv);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QList<QByteArray> rows = file.readAll().trimmed().split('\n');
        // A header line plus one row for each of the 300 steps.
        QCOMPARE(rows.size(), 301);
        QCOMPARE(rows[0], QByteArray("step,line,level,result,time_us"));
        // Four outputs: the steps go 0, 1, 2, 3, 0 ...; each writes the opposite of the last time round.
        QCOMPARE(rows[1].split(',').mid(0, 4), QList<QByteArray>({"1", "0", "1", "0"}));
        QCOMPARE(rows[5].split(',').mid(0, 4), QList<QByteArray>({"5", "0", "0", "0"}));
        QCOMPARE(rows[7].split(',').mid(0, 4), QList<QByteArray>({"7", "2", "0", "0"}));
    }

    // Without a count the loop runs until told; the signal ends it with its figures.
    void loopEndsOnInterruption()
    {
        BoardUnderTest board;
        QVERIFY(board.start("net"));
        CliProcess loop;
        QVERIFY(loop.start(board.args({"loop", "--interval", "20", "--format", "json"})));
        // Steps switch outputs on for the first 32 steps: once any is on, the loop runs.
        // (Waited for once: QTRY would ask again, and the loop goes on switching.)
        QVERIFY(QTest::qWaitFor([&] { return outputWord(board) != 0; }, 10000));
        const CliResult result = loop.stop(SIGINT);
        QCOMPARE(result.exitCode, 0);
        // The summary printed after SIGINT still counts the steps already run and marks the run as
        // interrupted.
        QVERIFY(result.json().value("steps").toInt() > 0);
        QCOMPARE(result.json().value("interrupted").toBool(), true);
    }

    void pulseGenerators_data() { addTransportRows(); }
    void pulseGenerators()
    {
        QFETCH(QString, transport);
        BoardUnderTest board;
        QVERIFY(board.start(transport));
        const CliResult waited = runCli(board.args({"pulse", "4", "--count", "2", "--high", "20", "--low", "20",
                                                    "--prelude", "0", "--wait", "--format", "json"}));
        QCOMPARE(waited.exitCode, 0);
        QCOMPARE(waited.json().value("ended").toBool(), true);

        QCOMPARE(runCli(board.args({"pulse", "4", "--count", "0", "--negative"})).exitCode, 0);
        const CliResult busy = runCli(board.args({"pulse", "4"}));
        QCOMPARE(busy.exitCode, 1);
        QVERIFY2(busy.err.contains("output 4 is busy"), busy.err);
        QCOMPARE(runCli(board.args({"pulse-stop", "4"})).exitCode, 0);
        const CliResult none = runCli(board.args({"pulse-stop", "4", "--format", "json"}));
        QCOMPARE(none.exitCode, 1);
        // A second stop finds no generator. The board's error 14 appears both in the text on
        // standard error and in the JSON error object on standard output.
        QVERIFY2(none.err.contains("Error Code(14):Pulse generator not created"), none.err);
        QCOMPARE(none.json().value("error").toObject().value("board_code").toInt(), 14);
        // --all succeeds even when no generator is left.
        QCOMPARE(runCli(board.args({"pulse-stop", "--all"})).exitCode, 0);
    }

    void pulserFirmwareRule_data()
    {
        QTest::addColumn<QString>("transport");
        QTest::addColumn<int>("firmware");
        QTest::addColumn<int>("exitCode");
        QTest::newRow("net 10") << "net" << 10 << 1;
        QTest::newRow("net 11") << "net" << 11 << 0;
        QTest::newRow("serial 10") << "serial" << 10 << 1;
        QTest::newRow("pcie 10") << "pcie" << 10 << 0; // PCIe boards have no firmware condition
    }
    void pulserFirmwareRule()
    {
        QFETCH(QString, transport);
        QFETCH(int, firmware);
        BoardUnderTest board;
        QVERIFY(board.start(transport, {"--firmware", QString::number(firmware)}));
        const CliResult result = runCli(board.args({"pulse", "1", "--count", "1", "--high", "1", "--low", "1"}));
        QTEST(result.exitCode, "exitCode");
        // The message names both the firmware needed and the firmware the board has.
        if (result.exitCode != 0)
            QVERIFY2(result.err.contains("need firmware 11 or later; the board has firmware 10"), result.err);
    }

    void delayedOutput_data() { addTransportRows(); }
    void delayedOutput()
    {
        QFETCH(QString, transport);
        BoardUnderTest board;
        QVERIFY(board.start(transport));
        // Long enough for another run of the program to see the line on, also
        // in a sanitizer build.
        const CliResult started =
            runCli(board.args({"delayed", "--step", "1.0", "--multiple", "2", "--format", "json"}));
        QCOMPARE(started.exitCode, 0);
        QCOMPARE(started.json().value("off_after_ms").toInt(), 2000);
        QCOMPARE(lineLevels(board, 0).value("output").toInt(), 1);
        QTRY_COMPARE_WITH_TIMEOUT(lineLevels(board, 0).value("output").toInt(), 0, 5000);
        // A multiple of 10 is refused with exit code 2, the same code a line beyond the board
        // gets.
        QCOMPARE(runCli(board.args({"delayed", "--multiple", "10"})).exitCode, 2);
    }

    void selftest_data()
    {
        QTest::addColumn<QString>("transport");
        QTest::addColumn<bool>("loopback");
        QTest::addColumn<int>("heldLine"); // an input held on by the board; -1 for none
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QList<int>>("failedLines");
        for (const QString &transport : transports) {
            QTest::addRow("%s wired", qPrintable(transport)) << transport << true << -1 << 0 << QList<int>{};
            QTest::addRow("%s held", qPrintable(transport)) << transport << true << 2 << 3 << QList<int>{2};
        }
        QTest::newRow("net unwired") << "net" << false << -1 << 3 << QList<int>{0, 1, 2, 3};
    }
    void selftest()
    {
        QFETCH(QString, transport);
        QFETCH(bool, loopback);
        QFETCH(int, heldLine);
        QFETCH(QList<int>, failedLines);
        BoardUnderTest board;
        QStringList options{"--card-type", "1"}; // 4 inputs, 4 outputs
        if (loopback)
            options << "--loopback";
        QVERIFY(board.start(transport, options));
        if (heldLine >= 0) {
            board.vboard.command(QString("input %1 1").arg(heldLine));
            // The selftest starts only once the board shows the held input; otherwise it could
            // still read 0 and pass.
            QTRY_COMPARE(lineLevels(board, heldLine).value("input").toInt(), 1);
        }
        QTemporaryDir dir;
        const QString junit = dir.filePath("selftest.xml");
        const CliResult result =
            runCli(board.args({"selftest", "--settle", "10", "--junit", junit, "--format", "json"}));
        QTEST(result.exitCode, "exitCode");
        const QJsonObject report = result.json();
        QCOMPARE(report.value("passed").toBool(), failedLines.isEmpty());
        QCOMPARE(report.value("lines_tested").toInt(), 4);
        const QMap<QString, QString> cases = junitCases(junit);
        // The JUnit report must hold one case per tested line, named "line N". A failing case
        // carries exactly the failure text of the JSON report.
        QCOMPARE(cases.size(), 4);
        for (const QJsonValue &value : report.value("lines").toArray()) {
            const QJsonObject line = value.toObject();
            const int number = line.value("line").toInt();
            const bool shouldFail = failedLines.contains(number);
            QCOMPARE(line.value("passed").toBool(), !shouldFail);
            const QString junitFailure = cases.value(QString("line %1").arg(number));
            if (shouldFail) {
                QVERIFY2(line.value("failure").toString().contains(QString("input %1").arg(number)),
                         qPrintable(line.value("failure").toString()));
                QCOMPARE(junitFailure, line.value("failure").toString());
            } else {
                QVERIFY2(junitFailure.isEmpty(), qPrintable(junitFailure));
            }
        }
        // Every tested output is off again.
        QCOMPARE(outputWord(board), 0);
    }

    void selftestTextNamesTheFailedLine()
    {
        BoardUnderTest board;
        QVERIFY(board.start("net", {"--card-type", "1", "--loopback"}));
        board.vboard.command("input 3 1");
        QTRY_COMPARE(lineLevels(board, 3).value("input").toInt(), 1);
        const CliResult result = runCli(board.args({"selftest", "--settle", "5"}));
        QCOMPARE(result.exitCode, 3);
        // The text output names the failed line and its cause, then a summary with the count
        // passed and the failed line numbers.
        QVERIFY2(result.out.contains("line 3: FAIL: input 3 is on while output 3 is off"), result.out);
        QVERIFY2(result.out.contains("selftest: FAIL, 3 of 4 lines passed; failed: 3"), result.out);
    }

    void selftestInterrupted()
    {
        BoardUnderTest board;
        QVERIFY(board.start("net", {"--card-type", "1", "--loopback"}));
        CliProcess selftest;
        QVERIFY(selftest.start(board.args({"selftest", "--settle", "2000"})));
        const auto lineZeroUnderTest = [&] { return lineLevels(board, 0).value("output").toInt() == 1; };
        QVERIFY(QTest::qWaitFor(lineZeroUnderTest, 10000));
        const CliResult result = selftest.stop(SIGINT, 5000);
        // 130 is 128 plus SIGINT's number 2. The check after it shows the interrupted selftest
        // left every output off.
        QCOMPARE(result.exitCode, 130);
        QVERIFY2(result.err.contains("no verdict"), result.err);
        QCOMPARE(outputWord(board), 0);
    }

    void unreachableBoardIsABoardError_data()
    {
        QTest::addColumn<QStringList>("board");
        // No board is started for these rows, so each open fails with board code 2 and exit code
        // 1.
        QTest::newRow("net") << QStringList{"--net", QString("127.0.0.1:%1").arg(freeLoopbackPort())};
        QTest::newRow("serial") << QStringList{"--serial", "/nonexistent/ttyV9"};
        QTest::newRow("pcie") << QStringList{"--pcie", "9"};
    }
    void unreachableBoardIsABoardError()
    {
        QFETCH(QStringList, board);
        const CliResult result = runCli(board + QStringList{"info", "--format", "json"});
        QCOMPARE(result.exitCode, 1);
        QVERIFY2(result.err.contains("Error Code(2):Failed to open board"), result.err);
        QCOMPARE(result.json().value("error").toObject().value("board_code").toInt(), 2);
    }

    void probe_data() { addTransportRows(); }
    void probe()
    {
        QFETCH(QString, transport);
        BoardUnderTest board;
        QVERIFY(board.start(transport));
        QStringList command{"probe", transport};
        if (transport != "pcie")
            command << board.board().at(1)
                    << (transport == "net" ? QString("127.0.0.1:%1").arg(freeLoopbackPort())
                                           : QString("/nonexistent/ttyV9"));
        const CliResult result = runCli(command + QStringList{"--format", "json"});
        QCOMPARE(result.exitCode, 0);
        const QJsonArray probed = result.json().value("probed").toArray();
        QCOMPARE(probed.size(), transport == "pcie" ? 16 : 2);
        QCOMPARE(result.json().value("answered").toInt(), 1);
        for (const QJsonValue &value : probed) {
            const QJsonObject port = value.toObject();
            // The board is recognised by its own port option, which for PCIe is the slot "2".
            const bool ours = port.value("port").toString() == board.board().at(1);
            QCOMPARE(port.value("answered").toBool(), ours);
            if (ours)
                QCOMPARE(port.value("card_type_name").toString(), QString("32In32Out"));
        }
    }
};

// Runs each private slot of the class in order without a GUI.
QTEST_GUILESS_MAIN(CliBoardsTest)
#include "tst_cli_boards.moc"
