// zirvo-cli's loop test at full speed beside the library's own loop-test rate
// (as tests/bench/bench_roundtrip measures it), against one network board, the
// two interleaved round by round; medians of the rounds:
//   cli_loop steps=… rounds=… cli_steps_per_s=… loop_test_steps_per_s=… ratio=… cli_wall_steps_per_s=…
// cli_steps_per_s is the rate zirvo-cli reports for its steps; the wall rate
// counts its start and the board's open and close as well. ratio is the median
// of each round's two rates divided, so that a slow spell of a shared machine
// weighs on both sides of one round alike.
#include "cliprocess.h"
#include "loopbackport.h"
#include "vboardprocess.h"
#include "zirvo_board.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <dlfcn.h>
#include <vector>

namespace {

constexpr int kSteps = 2000;
constexpr int kRounds = 15;

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values.empty() ? 0 : values[values.size() / 2];
}

// The loop test as bench_roundtrip runs it: read then write, output after output.
double libraryLoopRate(const QByteArray &address)
{
    void *handle = dlopen(ZIRVO_LIB_DIR "/libZIRVO_Net.so", RTLD_NOW | RTLD_LOCAL);
    if (!handle)
        return -1;
    const auto open = reinterpret_cast<decltype(&iolb_board_open)>(dlsym(handle, "iolb_board_open"));
    const auto close = reinterpret_cast<decltype(&iolb_board_close)>(dlsym(handle, "iolb_board_close"));
    const auto readOutbit = reinterpret_cast<decltype(&iolb_read_outbit)>(dlsym(handle, "iolb_read_outbit"));
    const auto writeOutbit = reinterpret_cast<decltype(&iolb_write_outbit)>(dlsym(handle, "iolb_write_outbit"));
    if (!open || open(address.constData(), 0) != ZIRVO_OK)
        return -1;
    const auto start = std::chrono::steady_clock::now();
    for (int step = 0; step < kSteps; ++step) {
        const auto line = static_cast<uint16_t>(step % 32);
        writeOutbit(0, line, readOutbit(0, line) == 0 ? 1 : 0);
    }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    close(0);
    return kSteps / seconds;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const QString address = QStringLiteral("127.0.0.1:%1").arg(freeLoopbackPort());
    VboardProcess board;
    if (!board.start({"--net", address})) {
        std::printf("cli_loop error=virtual_board_did_not_start\n");
        return 1;
    }
    std::vector<double> library;
    std::vector<double> cli;
    std::vector<double> cliWall;
    std::vector<double> ratios;
    for (int round = 0; round < kRounds; ++round) {
        library.push_back(libraryLoopRate(address.toUtf8()));
        QElapsedTimer wall;
        wall.start();
        const CliResult result = runCli(
            {"--net", address, "loop", "--interval", "0", "--count", QString::number(kSteps), "--format", "json"});
        const double wallSeconds = wall.nsecsElapsed() / 1e9;
        if (result.exitCode != 0) {
            std::printf("cli_loop error=exit_code_%d\n", result.exitCode);
            return 1;
        }
        cli.push_back(result.json().value("steps_per_s").toDouble());
        ratios.push_back(library.back() > 0 ? cli.back() / library.back() : 0);
        cliWall.push_back(kSteps / wallSeconds);
    }
    std::printf("cli_loop steps=%d rounds=%d cli_steps_per_s=%.0f loop_test_steps_per_s=%.0f ratio=%.2f "
                "cli_wall_steps_per_s=%.0f\n",
                kSteps, kRounds, median(cli), median(library), median(ratios), median(cliWall));
    return 0;
}
