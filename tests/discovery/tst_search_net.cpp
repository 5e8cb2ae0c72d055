// Refresh and search of the network program in a network namespace of its own:
// the loopback is the only interface and the only place a broadcast can reach.
#include "devicemanager.h"
#include "discoveryprotocol.h"
#include "fakeboardlib.h"
#include "localaddresses.h"
#include "mainwindowprobe.h"
#include "modalanswer.h"
#include "portlist.h"
#include "privatenetwork.h"
#include "shareddevicemanager.h"
#include "udpresponder.h"
#include "warningrecorder.h"
#include "workerthread.h"

#include <QElapsedTimer>
#include <QLabel>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QUdpSocket>
#include <QtTest>

#include <atomic>
#include <stdexcept>
#include <system_error>

namespace {
// Prefix of every found message; the entries follow it directly, so the "\n\r" pair is part of
// each text compared below.
const QString foundText = QStringLiteral("The board number of the ZIRVO card has been found:\n\r");
// The cancel test requires a search to last at least this long, which shows that Cancel does not
// shorten the listening window.
constexpr int discoveryWindowMs = 1000;

// Collects every item text of the selector in order, duplicates included, so tests can compare the
// whole list at once.
QStringList selectorItems(const MainWindowProbe &w)
{
    QStringList items;
    for (int i = 0; i < w.selector()->count(); ++i)
        items << w.selector()->itemText(i);
    return items;
}

// Clicks Search, waits for the run to settle and returns every message box recorded meanwhile; a
// failed settle marks the test failed but returns only from the lambda, so the caller still gets
// the boxes seen.
QList<SeenBox> search(const MainWindowProbe &w)
{
    return answerBoxes([&] {
        w.click("pushButtonSearch");
        QVERIFY(w.settle());
    });
}

// The list an operator had before a search: a refresh's entries and a typed address.
void giveOperatorsList(const MainWindowProbe &w)
{
    // Appended after the refresh's entries; the failed-search tests check that both this item and
    // the edit text below survive.
    w.selector()->addItem(QStringLiteral("198.51.100.7"));
    // Changes only the edit text, not the items, like an address typed by the operator.
    w.selector()->setEditText(QStringLiteral("203.0.113.5"));
}

// A device's entry in the found message: "[b0007]10.3.0.7".
QString deviceEntry(int index)
{
    return QStringLiteral("[b%1]10.3.%2.%3").arg(index, 4, 10, QLatin1Char('0')).arg(index / 256).arg(index % 256);
}
} // namespace

// Tests that need the private network skip themselves outside it; the two factory-failure tests
// never open a socket and run anywhere.
class SearchNetTest : public QObject
{
    Q_OBJECT

private slots:
    void init()
    {
        fakeboard::reset();
        setDeviceManagerFactory({}); // each test starts before the first search of the process
    }

    // Clears the factory again so that a lambda capturing a test's locals, such as attempts,
    // cannot be called after that test has returned.
    void cleanup() { setDeviceManagerFactory({}); }

    void refreshWithOnlyTheLoopbackListsIt()
    {
        SKIP_UNLESS_PRIVATE_NETWORK(); // ::1 is there too: IPv6 is left out
        MainWindow window;
        MainWindowProbe w{window};
        QVERIFY(w.settle());
        // Before any refresh the window offers only the loopback, the one IPv4 address of the
        // namespace.
        QCOMPARE(selectorItems(w), QStringList({"127.0.0.1"}));
        // A refresh reports nothing in a message box, and it leaves the list and the current entry
        // as they were.
        QVERIFY(answerBoxes([&] {
                    w.click("pushButtonRefresh");
                    QVERIFY(w.settle());
                }).isEmpty());
        QCOMPARE(selectorItems(w), QStringList({"127.0.0.1"}));
        QCOMPARE(w.selector()->currentText(), QString("127.0.0.1"));
    }

    void localAddressesBecomeEntries_data()
    {
        QTest::addColumn<QStringList>("addresses");
        QTest::addColumn<QStringList>("entries");
        QTest::newRow("none") << QStringList{} << QStringList{"127.0.0.1"};
        QTest::newRow("system order, loopback last")
            << QStringList{"127.0.0.1", "192.0.2.7", "10.0.0.1"} << QStringList{"192.0.2.7", "10.0.0.1", "127.0.0.1"};
        QTest::newRow("IPv6 left out") << QStringList{"::1", "fe80::1", "2001:db8::5", "198.51.100.2"}
                                       << QStringList{"198.51.100.2", "127.0.0.1"};
        QTest::newRow("other 127/8 addresses kept")
            << QStringList{"127.0.1.1"} << QStringList{"127.0.1.1", "127.0.0.1"};
        QTest::newRow("duplicates kept") << QStringList{"10.0.0.1", "10.0.0.1"}
                                         << QStringList{"10.0.0.1", "10.0.0.1", "127.0.0.1"};
    }

    void localAddressesBecomeEntries()
    {
        QFETCH(QStringList, addresses);
        QFETCH(QStringList, entries);
        QList<QHostAddress> hostAddresses;
        for (const QString &address : addresses)
            hostAddresses << QHostAddress(address);
        // Checks the pure conversion from addresses to entries, without a network or a window.
        QCOMPARE(ipv4PortList(hostAddresses), entries);
    }

    // Two devices behind one address are both reported; the address is offered twice.
    void searchOffersEveryDeviceInIdOrder()
    {
        SKIP_UNLESS_PRIVATE_NETWORK();
        // One list of replies per request, answered out of id order with junk in between; the "c"
        // reply, with trailing text and a newline, is still accepted.
        UdpResponder responder(UdpResponder::scripted(
            {{"RESP:INFO;b;192.0.2.10;;", "noise", "RESP:INFO;c;192.0.2.30;x;y\n", "RESP:INFO;a;192.0.2.10;;"}}));
        MainWindow window;
        MainWindowProbe w{window};
        QVERIFY(w.settle());

        const QList<SeenBox> boxes = search(w);

        QCOMPARE(boxes.size(), 1);
        QCOMPARE(boxes[0].title, QString("Information"));
        // Entries are sorted by device id, not by arrival order, and devices sharing an address
        // are each listed.
        QCOMPARE(boxes[0].text, foundText + "[a]192.0.2.10,[b]192.0.2.10,[c]192.0.2.30");
        QCOMPARE(selectorItems(w), QStringList({"192.0.2.10", "192.0.2.10", "192.0.2.30"}));
        QCOMPARE(w.selector()->currentIndex(), 0);
        QVERIFY(fakeboard::calls().empty()); // the network search never touches the board library
    }

    void searchHearingNothingEmptiesTheSelector()
    {
        SKIP_UNLESS_PRIVATE_NETWORK();
        // The responder hears the request but answers nothing.
        UdpResponder responder(UdpResponder::scripted({}));
        MainWindow window;
        MainWindowProbe w{window};
        QVERIFY(w.settle());

        const QList<SeenBox> boxes = search(w);

        // A search sends the request exactly once and sends nothing else.
        QCOMPARE(responder.heard(), QList<QByteArray>{"CMD:GET_INFO;"});
        QCOMPARE(boxes.size(), 1);
        QCOMPARE(boxes[0].title, QString("Information"));
        QCOMPARE(boxes[0].icon, QMessageBox::Information);
        // The network program reports this as Information, while the serial program reports it as
        // a Critical error.
        QCOMPARE(boxes[0].text, QString("ZIRVO card not found!"));
        QCOMPARE(w.selector()->count(), 0);
    }

    void cancelDuringTheWindowDiscardsTheResult()
    {
        SKIP_UNLESS_PRIVATE_NETWORK();
        UdpResponder responder(UdpResponder::scripted({{"RESP:INFO;a;192.0.2.10;;"}}));
        MainWindow window;
        MainWindowProbe w{window};
        QVERIFY(w.settle());
        QElapsedTimer run;

        const QList<SeenBox> boxes = answerBoxes([&] {
            run.start();
            w.click("pushButtonSearch");
            // Waits until the request has been heard, so that Cancel lands inside the listening
            // window rather than before the worker sends.
            QVERIFY(QTest::qWaitFor([&] { return !responder.heard().isEmpty(); }, 5000));
            auto *dialog = window.findChild<SimpleProgressDialog *>();
            QVERIFY(dialog);
            dialog->cancelButton->click();
            // Cancel only relabels the dialog and disables its button; the run goes on until the
            // window ends.
            QCOMPARE(dialog->label->text(), QString("Cancelling operation..."));
            QVERIFY(!dialog->cancelButton->isEnabled());
            QVERIFY(w.settle());
            QTest::qWait(50); // room for a message box that must not come
        });

        // The window is not cut short by Cancel.
        QVERIFY2(run.elapsed() >= discoveryWindowMs, qPrintable(QString::number(run.elapsed())));
        QVERIFY(boxes.isEmpty());
        // The reply heard before Cancel is dropped, so the selector keeps the refresh's list.
        QCOMPARE(selectorItems(w), QStringList({"127.0.0.1"}));
        QVERIFY(w.child<QPushButton>("pushButtonSearch")->isEnabled());
    }

    void unboundDiscoveryIsReportedAndRetriedByTheNextSearch()
    {
        SKIP_UNLESS_PRIVATE_NETWORK();
        UdpResponder responder(UdpResponder::scripted({{"RESP:INFO;a;192.0.2.10;;"}}));
        auto holder = std::make_unique<QUdpSocket>();
        // DontShareAddress keeps the port taken, so a DeviceManager made for heldPort fails to
        // bind.
        QVERIFY(holder->bind(QHostAddress::Any, 0, QAbstractSocket::DontShareAddress));
        const quint16 heldPort = holder->localPort();
        std::atomic<int> attempts{0};
        // Counts how many times the program asks for a discovery object, to show that a failed one
        // is not kept.
        setDeviceManagerFactory([heldPort, &attempts] {
            ++attempts;
            return std::make_unique<DeviceManager>(heldPort);
        });
        MainWindow window;
        MainWindowProbe w{window};
        QVERIFY(w.settle());
        // The bind failure is logged at debug level; expecting it keeps the log quiet and also
        // fails the test if the message is missing.
        QTest::ignoreMessage(QtDebugMsg, QRegularExpression("^Failed to bind socket: "));

        const QList<SeenBox> failed = search(w);

        QCOMPARE(attempts.load(), 1);
        QCOMPARE(failed.size(), 1);
        QCOMPARE(failed[0].title, QString("Error"));
        QCOMPARE(failed[0].icon, QMessageBox::Critical);
        QVERIFY2(QRegularExpression("^Network discovery could not start: \\S").match(failed[0].text).hasMatch(),
                 qPrintable(failed[0].text));
        QVERIFY(w.child<QPushButton>("pushButtonSearch")->isEnabled());
        QVERIFY(window.findChildren<SimpleProgressDialog *>().isEmpty());
        // No request goes out when the socket could not be bound.
        QVERIFY(responder.heard().isEmpty());
        QCOMPARE(selectorItems(w), QStringList({"127.0.0.1"})); // the list the operator had

        // Freeing the port lets the next search succeed, and it does so with a second discovery
        // object (attempts becomes 2).
        holder.reset();
        const QList<SeenBox> found = search(w);

        QCOMPARE(attempts.load(), 2);
        QCOMPARE(found.size(), 1);
        QCOMPARE(found[0].text, foundText + "[a]192.0.2.10");
        QCOMPARE(selectorItems(w), QStringList({"192.0.2.10"}));
    }

    // Whatever stops the discovery object from being made, the search says so
    // rather than reporting that no board was found.
    void anyFailureToMakeDiscoveryIsReported()
    {
        // An exception with an empty message still produces a non-empty reason, "unknown error".
        setDeviceManagerFactory([]() -> std::unique_ptr<DeviceManager> { throw std::runtime_error(""); });
        MainWindow window;
        MainWindowProbe w{window};
        QVERIFY(w.settle());

        const QList<SeenBox> failed = search(w);

        QCOMPARE(failed.size(), 1);
        QCOMPARE(failed[0].icon, QMessageBox::Critical);
        QCOMPARE(failed[0].text, QString("Network discovery could not start: unknown error"));
        QVERIFY(w.child<QPushButton>("pushButtonSearch")->isEnabled());
    }

    void discoveryThatCannotStartKeepsTheList()
    {
        setDeviceManagerFactory([]() -> std::unique_ptr<DeviceManager> { throw std::runtime_error("no socket"); });
        MainWindow window;
        MainWindowProbe w{window};
        QVERIFY(w.settle());
        giveOperatorsList(w);

        QCOMPARE(search(w).size(), 1);

        // Both the refresh's entry and the added item remain, and the typed address is still in
        // the edit text.
        QCOMPARE(selectorItems(w), QStringList({"127.0.0.1", "198.51.100.7"}));
        QCOMPARE(w.selector()->currentText(), QString("203.0.113.5"));
    }

    void foundMessageListsABoundedNumber_data()
    {
        QTest::addColumn<int>("devices");
        QTest::addColumn<int>("listed");
        QTest::addColumn<int>("more");
        // clang-format off
        QTest::newRow("one") << 1 << 1 << 0;
        QTest::newRow("as many as are listed") << maxListedBoards << maxListedBoards << 0;
        QTest::newRow("one more") << maxListedBoards + 1 << maxListedBoards << 1;
        // The search keeps only maxDevicesPerSearch of the maxDevicesPerSearch + 50 replies, so
        // the "more" count is taken from what was kept, not from what was sent.
        QTest::newRow("more than a search keeps")
            << discovery::maxDevicesPerSearch + 50 << maxListedBoards
            << discovery::maxDevicesPerSearch - maxListedBoards;
        // clang-format on
    }

    // The message names the first boards and how many more were found; the
    // selector offers every one kept.
    void foundMessageListsABoundedNumber()
    {
        SKIP_UNLESS_PRIVATE_NETWORK();
        QFETCH(int, devices);
        QFETCH(int, listed);
        QFETCH(int, more);
        UdpResponder responder([devices](int request, const UdpResponder::Answer &answer) {
            for (int i = 0; request == 0 && i < devices; ++i) {
                const QString entry = deviceEntry(i);
                answer(("RESP:INFO;" + entry.mid(1).replace(']', ';') + ";;").toUtf8());
                if (i % 20 == 19)
                    QThread::msleep(1); // the reader keeps up: no reply is lost to a full queue
            }
        });
        MainWindow window;
        MainWindowProbe w{window};
        QVERIFY(w.settle());

        const QList<SeenBox> boxes = search(w);

        QStringList entries;
        for (int i = 0; i < listed; ++i)
            entries.append(deviceEntry(i));
        // The line counting the remaining devices appears only when some were left out of the
        // message.
        const QString moreLine = more ? QStringLiteral("\n%1 more were found.").arg(more) : QString();
        QCOMPARE(boxes.size(), 1);
        QCOMPARE(boxes[0].text, foundText + entries.join(',') + moreLine);
        // The selector offers every kept device, not only the ones named in the message.
        QCOMPARE(w.selector()->count(), listed + more);
    }

    void workerThatCannotStartIsReported_data()
    {
        QTest::addColumn<QString>("button");
        QTest::newRow("refresh") << "pushButtonRefresh";
        QTest::newRow("search") << "pushButtonSearch";
    }

    void workerThatCannotStartIsReported()
    {
        QFETCH(QString, button);
        MainWindow window;
        MainWindowProbe w{window};
        QVERIFY(w.settle());
        giveOperatorsList(w);
        const QStringList before = selectorItems(w);
        // Every attempt to start a worker throws, as thread creation does when resources run out.
        setWorkerStarter([](std::function<void()>) {
            throw std::system_error(std::make_error_code(std::errc::resource_unavailable_try_again));
        });
        // Restores the normal starter even if a check below fails, so later tests can start
        // workers.
        const auto restore = qScopeGuard([] { setWorkerStarter({}); });

        // No settle is needed because no worker ever starts; the error box comes straight from the
        // click.
        const QList<SeenBox> boxes = answerBoxes([&] { w.click(qPrintable(button)); });

        QCOMPARE(boxes.size(), 1);
        QCOMPARE(boxes[0].title, QString("Error"));
        QCOMPARE(boxes[0].icon, QMessageBox::Critical);
        QVERIFY2(QRegularExpression("^The port list could not be updated: \\S").match(boxes[0].text).hasMatch(),
                 qPrintable(boxes[0].text));
        QVERIFY(w.child<QPushButton>(qPrintable(button))->isEnabled());
        QVERIFY(window.findChildren<SimpleProgressDialog *>().isEmpty());
        // A run that could not start leaves the operator's list untouched, typed text included.
        QCOMPARE(selectorItems(w), before);
    }

    // Each search runs on a worker thread of its own; the discovery object made
    // by the first serves them all without a complaint of the toolkit.
    void searchesOneAfterAnotherWarnOfNothing()
    {
        SKIP_UNLESS_PRIVATE_NETWORK();
        UdpResponder responder(UdpResponder::scripted(
            {{"RESP:INFO;a;192.0.2.1;;"}, {"RESP:INFO;b;192.0.2.2;;"}, {"RESP:INFO;c;192.0.2.3;;"}}));
        MainWindow window;
        MainWindowProbe w{window};
        QVERIFY(w.settle());
        // Records the toolkit warnings issued from here on, such as those caused by objects used
        // across the workers' threads.
        const WarningRecorder recorder;

        QStringList texts;
        for (int run = 0; run < 3; ++run)
            texts.append(search(w).value(0).text);

        QCOMPARE(texts,
                 QStringList({foundText + "[a]192.0.2.1", foundText + "[b]192.0.2.2", foundText + "[c]192.0.2.3"}));
        QStringList warnings = recorder.warnings();
        // The offscreen platform's note on every message box is not the program's.
        warnings.removeAll(QStringLiteral("This plugin does not support propagateSizeHints()"));
        QCOMPARE(warnings, QStringList());
    }
};

ZIRVO_PRIVATE_NETWORK_TEST_MAIN(SearchNetTest)
#include "tst_search_net.moc"
