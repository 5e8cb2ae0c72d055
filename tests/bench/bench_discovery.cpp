// Network discovery figures, on the loopback of a private network namespace.
//
// bench_discovery: one discovery against 1,000 boards answering at once.
//   discovery responders=1000 found=… window_ms=… call_ms=…
//
// bench_discovery flood BYTES identifier|last [REPLIES]: the network program's
// Search (on the recording fake of the board library) while one host answers
// the broadcast with REPLIES replies (100,000 by default) of BYTES bytes each,
// every one naming a new device, as fast as it can. The named field carries the
// bytes beyond an identifier of 64 and an address of 253 characters. First the
// discovery call alone under such a flood (call_ms), then the Search, timed
// from the click to the moment the progress dialog goes (search_ms: the search
// is over) and to the found message box; memory is that of the Search.
//   discovery_flood reply_bytes=… long_field=… replies=… sent_in_window=…
//     kernel_drops=… found=… window_ms=… call_ms=… search_ms=… over_window_ms=…
//     box_after_ms=… rss_growth_kb=… peak_growth_kb=…
// box_after_ms=-1: no box within the time limit (the figures then are those at the limit).
//
// Runs in a network namespace of its own, made here unless the caller already
// provides one (scripts/bench.sh wraps it in unshare -n); refuses to run otherwise.
#include "devicemanager.h"
#include "fakeboardlib.h"
#include "mainwindow.h"
#include "privatenetwork.h"
#include "simpleprogressdialog.h"
#include "udpresponder.h"
#include "udpstats.h"

#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QFile>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>

#include <atomic>
#include <cstdio>
#include <thread>

#include <unistd.h>

namespace {

constexpr int responders = 1000;
constexpr int windowMs = 1000; // the network search's window
constexpr int defaultFloodReplies = 100000;
constexpr int boxLimitSeconds = 90;

QByteArray replyOf(int device)
{
    return QStringLiteral("RESP:INFO;board%1;10.0.%2.%3;bench;%1")
        .arg(device, 4, 10, QLatin1Char('0'))
        .arg(device / 256)
        .arg(device % 256)
        .toUtf8();
}

int boardsAnswering()
{
    UdpResponder responder([](int request, const UdpResponder::Answer &answer) {
        if (request != 0)
            return;
        for (int device = 0; device < responders; ++device)
            answer(replyOf(device));
    });
    if (!responder.isListening()) {
        std::fprintf(stderr, "bench_discovery: the discovery port is taken\n");
        return 1;
    }
    DeviceManager manager;
    QElapsedTimer timer;
    timer.start();
    const QVector<DeviceInfo> found = manager.discoverDevices(windowMs);
    const qint64 callMs = timer.elapsed();
    std::printf("discovery responders=%d found=%d window_ms=%d call_ms=%lld\n", responders, found.size(), windowMs,
                static_cast<long long>(callMs));
    return 0;
}

// Kilobytes of a line of /proc/self/status, such as "VmRSS:" or "VmHWM:".
long statusKb(const char *field)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith(field))
            return line.mid(int(qstrlen(field))).trimmed().split(' ').value(0).toLong();
    }
    return -1;
}

// Lets the peak resident size start again from the current one.
void resetPeakResident()
{
    QFile clear(QStringLiteral("/proc/self/clear_refs"));
    if (clear.open(QIODevice::WriteOnly))
        clear.write("5");
}

// A reply as long as bytes: an identifier of 64 characters and an address of
// 253 (the longest a board's reply may carry), the rest of the bytes in the
// identifier or in the last field. The device number is written into the
// identifier by numbered().
class FloodReply
{
public:
    FloodReply(int bytes, bool longIdentifier)
    {
        const QByteArray head("RESP:INFO;flood");
        const QByteArray tail = ";" + QByteArray(253, 'a') + ";x;";
        const int idFill = 64 - 5 + (longIdentifier ? qMax(0, bytes - head.size() - 59 - tail.size()) : 0);
        reply = head + QByteArray(idFill, '0') + tail;
        reply.append(qMax(0, bytes - reply.size()), 'y');
        digitsAt = head.size();
    }
    const QByteArray &numbered(int device)
    {
        const QByteArray digits = QByteArray::number(device).rightJustified(9, '0');
        std::copy(digits.begin(), digits.end(), reply.begin() + digitsAt);
        return reply;
    }

private:
    QByteArray reply;
    int digitsAt;
};

struct FloodFigures {
    int bytes = 0;
    QString longField;
    int replies = 0;
    std::atomic<int> sentInWindow{0}; // to the Search
    std::atomic<bool> stopFlood{false};
    qint64 dropsBefore = 0;
    long rssBefore = 0;
    qint64 callMs = -1;
    QElapsedTimer sinceClick;
    qint64 searchMs = -1;
    std::atomic<bool> printed{false};
};

// Prints the figures once and ends the process: a box that takes long to lay
// out may keep the window's thread busy for minutes after it shows.
[[noreturn]] void printFloodAndExit(FloodFigures &figures, int found, qint64 boxAfterMs)
{
    while (figures.printed.exchange(true))
        std::this_thread::sleep_for(std::chrono::hours(1)); // the first caller ends the process
    const long rss = statusKb("VmRSS:");
    const long peak = statusKb("VmHWM:");
    std::printf("discovery_flood reply_bytes=%d long_field=%s replies=%d sent_in_window=%d kernel_drops=%lld "
                "found=%d window_ms=%d call_ms=%lld search_ms=%lld over_window_ms=%lld box_after_ms=%lld "
                "rss_growth_kb=%ld peak_growth_kb=%ld\n",
                figures.bytes, qPrintable(figures.longField), figures.replies, figures.sentInWindow.load(),
                static_cast<long long>(udpReceiveBufferErrors() - figures.dropsBefore), found, windowMs,
                static_cast<long long>(figures.callMs), static_cast<long long>(figures.searchMs),
                static_cast<long long>(figures.searchMs - windowMs), static_cast<long long>(boxAfterMs),
                rss - figures.rssBefore, peak - figures.rssBefore);
    std::fflush(stdout);
    std::_Exit(0);
}

// Notes when the run's dialog goes and when the found message appears.
class SearchWatcher : public QObject
{
public:
    SearchWatcher(FloodFigures &figures, QComboBox *selector) : figures(figures), selector(selector) {}

protected:
    bool eventFilter(QObject *object, QEvent *event) override
    {
        if (event->type() == QEvent::Hide && dynamic_cast<SimpleProgressDialog *>(object) && figures.searchMs < 0)
            figures.searchMs = figures.sinceClick.elapsed();
        if (event->type() == QEvent::Show && qobject_cast<QMessageBox *>(object) && figures.searchMs >= 0)
            printFloodAndExit(figures, selector->count(), figures.sinceClick.elapsed() - figures.searchMs);
        return false;
    }

private:
    FloodFigures &figures;
    QComboBox *selector;
};

int flood(int bytes, const QString &longField, int replies)
{
    QTemporaryDir config; // keep the user's settings out of it
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(config.path()));
    FloodFigures figures;
    figures.bytes = bytes;
    figures.longField = longField;
    figures.replies = replies;
    UdpResponder responder([&figures](int request, const UdpResponder::Answer &answer) {
        // Request 0 is the discovery call's, 1 the window's first search, 2 the Search measured.
        if (request == 1)
            return;
        FloodReply reply(figures.bytes, figures.longField == QLatin1String("identifier"));
        QElapsedTimer sending;
        sending.start();
        for (int device = 0; device < figures.replies && !figures.stopFlood; ++device) {
            answer(reply.numbered(device));
            if (request == 2 && sending.elapsed() < windowMs)
                ++figures.sentInWindow;
        }
    });
    if (!responder.isListening()) {
        std::fprintf(stderr, "bench_discovery: the discovery port is taken\n");
        return 1;
    }
    {
        DeviceManager manager;
        QElapsedTimer call;
        call.start();
        manager.discoverDevices(windowMs);
        figures.callMs = call.elapsed();
        figures.stopFlood = true; // the rest of this flood would only meet a closed port
    }

    MainWindow window;
    window.show();
    auto *selector = window.findChild<QComboBox *>(QStringLiteral("comboBoxIP"));
    auto *search = window.findChild<QPushButton *>(QStringLiteral("pushButtonSearch"));
    SearchWatcher watcher(figures, selector);

    // After the start-up refresh, a first search (answered by nobody) makes the
    // discovery object as the program would; its "not found" box is answered,
    // then the measured search starts.
    enum class Phase { Settling, FirstSearch, Measured } phase = Phase::Settling;
    QTimer steps;
    QObject::connect(&steps, &QTimer::timeout, [&] {
        if (phase == Phase::Settling && window.findChildren<SimpleProgressDialog *>().isEmpty()) {
            phase = Phase::FirstSearch;
            search->click();
            return;
        }
        QMessageBox *box = nullptr;
        for (QWidget *widget : QApplication::topLevelWidgets()) {
            if (auto *candidate = qobject_cast<QMessageBox *>(widget); candidate && candidate->isVisible())
                box = candidate;
        }
        if (phase != Phase::FirstSearch || !box)
            return;
        box->done(0);
        phase = Phase::Measured;
        steps.stop();
        QTimer::singleShot(200, [&] {
            figures.stopFlood = false;
            figures.dropsBefore = udpReceiveBufferErrors();
            figures.rssBefore = statusKb("VmRSS:");
            resetPeakResident();
            qApp->installEventFilter(&watcher);
            figures.sinceClick.start();
            search->click();
            // A box that takes too long is reported as missing, with the figures of that moment.
            std::thread([&figures, selector] {
                std::this_thread::sleep_for(std::chrono::seconds(boxLimitSeconds));
                printFloodAndExit(figures, selector->count(), -1);
            }).detach();
        });
    });
    steps.start(20);
    return QApplication::exec();
}

} // namespace

int main(int argc, char **argv)
{
    if (!privateNetworkProblem().isEmpty())
        enterPrivateNetwork();
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QString problem = privateNetworkProblem();
    if (!problem.isEmpty()) {
        std::fprintf(stderr, "bench_discovery: %s\n", qPrintable(problem));
        return 1;
    }
    const QStringList arguments = QCoreApplication::arguments();
    if (arguments.size() == 1)
        return boardsAnswering();
    const QStringList fields{QStringLiteral("identifier"), QStringLiteral("last")};
    if (arguments.value(1) != QLatin1String("flood") || arguments.value(2).toInt() <= 0
        || !fields.contains(arguments.value(3))) {
        std::fprintf(stderr, "usage: bench_discovery [flood BYTES identifier|last [REPLIES]]\n");
        return 2;
    }
    return flood(arguments.value(2).toInt(), arguments.value(3),
                 arguments.value(4, QString::number(defaultFloodReplies)).toInt());
}
