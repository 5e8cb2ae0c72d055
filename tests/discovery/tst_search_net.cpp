// Refresh and search of the network program in a network namespace of its own:
// the loopback is the only interface and the only place a broadcast can reach.
#include "devicemanager.h"
#include "fakeboardlib.h"
#include "localaddresses.h"
#include "mainwindowprobe.h"
#include "modalanswer.h"
#include "privatenetwork.h"
#include "shareddevicemanager.h"
#include "udpresponder.h"

#include <QElapsedTimer>
#include <QLabel>
#include <QRegularExpression>
#include <QUdpSocket>
#include <QtTest>

#include <atomic>
#include <stdexcept>

namespace {
const QString foundText = QStringLiteral("The board number of the ZIRVO card has been found:\n\r");
constexpr int discoveryWindowMs = 1000;

QStringList selectorItems(const MainWindowProbe &w)
{
    QStringList items;
    for (int i = 0; i < w.selector()->count(); ++i)
        items << w.selector()->itemText(i);
    return items;
}

QList<SeenBox> search(const MainWindowProbe &w)
{
    return answerBoxes([&] {
        w.click("pushButtonSearch");
        QVERIFY(w.settle());
    });
}
} // namespace

class SearchNetTest : public QObject
{
    Q_OBJECT

private slots:
    void init()
    {
        fakeboard::reset();
        setDeviceManagerFactory({});   // each test starts before the first search of the process
    }

    void cleanup() { setDeviceManagerFactory({}); }

    void refreshWithOnlyTheLoopbackListsIt()
    {
        SKIP_UNLESS_PRIVATE_NETWORK();   // ::1 is there too: IPv6 is left out
        MainWindow window;
        MainWindowProbe w{window};
        QVERIFY(w.settle());
        QCOMPARE(selectorItems(w), QStringList({"127.0.0.1"}));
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
        QCOMPARE(ipv4PortList(hostAddresses), entries);
    }

    // Two devices behind one address are both reported; the address is offered twice.
    void searchOffersEveryDeviceInIdOrder()
    {
        SKIP_UNLESS_PRIVATE_NETWORK();
        UdpResponder responder(UdpResponder::scripted(
            {{"RESP:INFO;b;192.0.2.10;;", "noise", "RESP:INFO;c;192.0.2.30;x;y\n", "RESP:INFO;a;192.0.2.10;;"}}));
        MainWindow window;
        MainWindowProbe w{window};
        QVERIFY(w.settle());

        const QList<SeenBox> boxes = search(w);

        QCOMPARE(boxes.size(), 1);
        QCOMPARE(boxes[0].title, QString("Information"));
        QCOMPARE(boxes[0].text, foundText + "[a]192.0.2.10,[b]192.0.2.10,[c]192.0.2.30");
        QCOMPARE(selectorItems(w), QStringList({"192.0.2.10", "192.0.2.10", "192.0.2.30"}));
        QCOMPARE(w.selector()->currentIndex(), 0);
        QVERIFY(fakeboard::calls().empty());   // the network search never touches the board library
    }

    void searchHearingNothingEmptiesTheSelector()
    {
        SKIP_UNLESS_PRIVATE_NETWORK();
        UdpResponder responder(UdpResponder::scripted({}));
        MainWindow window;
        MainWindowProbe w{window};
        QVERIFY(w.settle());

        const QList<SeenBox> boxes = search(w);

        QCOMPARE(responder.heard(), QList<QByteArray>{"CMD:GET_INFO;"});
        QCOMPARE(boxes.size(), 1);
        QCOMPARE(boxes[0].title, QString("Information"));
        QCOMPARE(boxes[0].icon, QMessageBox::Information);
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
            QVERIFY(QTest::qWaitFor([&] { return !responder.heard().isEmpty(); }, 5000));
            auto *dialog = window.findChild<SimpleProgressDialog *>();
            QVERIFY(dialog);
            dialog->cancelButton->click();
            QCOMPARE(dialog->label->text(), QString("Cancelling operation..."));
            QVERIFY(!dialog->cancelButton->isEnabled());
            QVERIFY(w.settle());
            QTest::qWait(50);   // room for a message box that must not come
        });

        // The window is not cut short by Cancel.
        QVERIFY2(run.elapsed() >= discoveryWindowMs, qPrintable(QString::number(run.elapsed())));
        QVERIFY(boxes.isEmpty());
        QCOMPARE(selectorItems(w), QStringList({"127.0.0.1"}));
        QVERIFY(w.child<QPushButton>("pushButtonSearch")->isEnabled());
    }

    void unboundDiscoveryIsReportedAndRetriedByTheNextSearch()
    {
        SKIP_UNLESS_PRIVATE_NETWORK();
        UdpResponder responder(UdpResponder::scripted({{"RESP:INFO;a;192.0.2.10;;"}}));
        auto holder = std::make_unique<QUdpSocket>();
        QVERIFY(holder->bind(QHostAddress::Any, 0, QAbstractSocket::DontShareAddress));
        const quint16 heldPort = holder->localPort();
        std::atomic<int> attempts{0};
        setDeviceManagerFactory([heldPort, &attempts] {
            ++attempts;
            return std::make_unique<DeviceManager>(heldPort);
        });
        MainWindow window;
        MainWindowProbe w{window};
        QVERIFY(w.settle());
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
        QVERIFY(responder.heard().isEmpty());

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
};

ZIRVO_PRIVATE_NETWORK_TEST_MAIN(SearchNetTest)
#include "tst_search_net.moc"
