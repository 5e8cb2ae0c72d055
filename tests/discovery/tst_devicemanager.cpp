// DeviceManager against a real UDP peer on the discovery port. The test runs in a
// network namespace of its own: the broadcast reaches only this machine's loopback.
#include "devicemanager.h"
#include "discoveryreply.h"
#include "privatenetwork.h"
#include "udpresponder.h"
#include "warningrecorder.h"

#include <QElapsedTimer>
#include <QRegularExpression>
#include <QUdpSocket>
#include <QtTest>

#include <thread>

using Replies = QList<QByteArray>;
using DeviceFields = QVector<QStringList>; // deviceId, ipAddress, extraInfo1, extraInfo2
// Lets DeviceFields serve as a data column for addColumn and QFETCH.
Q_DECLARE_METATYPE(DeviceFields)

namespace {
// Discovery window of the single-window tests. repliesOfOneWindow checks that a call lasts at
// least this long.
constexpr int windowMs = 300;
// Catches a hang, not a slow machine: the figures come from bench_discovery.
constexpr int hangMarginMs = 2000;
// The largest UDP payload over IPv4.
constexpr int maxUdpPayload = 65507;

QStringList fieldsOf(const DeviceInfo &device)
{
    return {device.deviceId, device.ipAddress, device.extraInfo1, device.extraInfo2};
}

DeviceFields fieldsOf(const QVector<DeviceInfo> &devices)
{
    DeviceFields all;
    for (const DeviceInfo &device : devices)
        all.append(fieldsOf(device));
    return all;
}

// A valid reply padded in its last field to exactly `size` bytes.
QByteArray replyOfSize(int size)
{
    // The prefix is 27 bytes (10 + 4 + 11 + 2), so the last field gets size - 27 'y's; size 30
    // gives "yyy". The longest-reply row expects that count.
    QByteArray reply("RESP:INFO;big;192.0.2.99;x;");
    reply.append(size - reply.size(), 'y');
    return reply;
}

// Every byte of a literal, NULs included.
template <int size>
QByteArray bytes(const char (&text)[size])
{
    // size counts the terminating NUL of the literal. Dropping only that byte keeps embedded NULs,
    // so bytes("a\0b") has 3 bytes.
    return QByteArray(text, size - 1);
}

// Zero-padded to four digits so that string order follows index order: dev0009 sorts before
// dev0010, which the bounded-search tests rely on.
QString deviceId(int index) { return QStringLiteral("dev%1").arg(index, 4, 10, QLatin1Char('0')); }

QByteArray replyOf(int index, const char *extra = "")
{
    // Index 300 gives dev0300 at 10.2.1.44. Every index below 65536 gets its own address.
    return QStringLiteral("RESP:INFO;%1;10.2.%2.%3;%4;")
        .arg(deviceId(index))
        .arg(index / 256)
        .arg(index % 256)
        .arg(QLatin1String(extra))
        .toUtf8();
}

QStringList idsOf(const QVector<DeviceInfo> &devices)
{
    QStringList ids;
    for (const DeviceInfo &device : devices)
        ids.append(device.deviceId);
    return ids;
}

// Runs one discovery, counting the deviceUpdated signals it emits.
struct Discovery {
    QVector<DeviceInfo> devices;
    QList<DeviceInfo> updates;
    qint64 elapsedMs = 0;
    QDateTime started;
    QDateTime ended;

    // Connects before the call and disconnects after it, so only signals emitted during this
    // discovery are recorded. started and ended bracket the call for the lastSeen checks.
    Discovery(DeviceManager &manager, int timeoutMs)
    {
        const QMetaObject::Connection counting = QObject::connect(
            &manager, &DeviceManager::deviceUpdated, [this](const DeviceInfo &device) { updates.append(device); });
        QElapsedTimer timer;
        started = QDateTime::currentDateTime();
        timer.start();
        devices = manager.discoverDevices(timeoutMs);
        elapsedMs = timer.elapsed();
        ended = QDateTime::currentDateTime();
        QObject::disconnect(counting);
    }
};
} // namespace

class DeviceManagerTest : public QObject
{
    Q_OBJECT

private slots:
    void repliesOfOneWindow_data()
    {
        QTest::addColumn<Replies>("replies");
        QTest::addColumn<DeviceFields>("expected");
        QTest::addColumn<int>("accepted"); // deviceUpdated signals

        const char junkBytes[] = "\x00\xff\xfe\x80RESP:INFO;\x00;;";
        // sizeof minus one drops only the terminator, so the embedded NUL bytes reach the
        // datagram.
        const QByteArray junk(junkBytes, sizeof junkBytes - 1);
        // clang-format off
        QTest::newRow("no reply") << Replies{} << DeviceFields{} << 0;
        QTest::newRow("one valid reply") << Replies{"RESP:INFO;dev1;192.0.2.10;fw 3;rev b"}
                                         << DeviceFields{{"dev1", "192.0.2.10", "fw 3", "rev b"}} << 1;
        QTest::newRow("several devices in id order")
            << Replies{"RESP:INFO;c;192.0.2.3;;", "RESP:INFO;a;192.0.2.1;;", "RESP:INFO;b;192.0.2.2;;"}
            << DeviceFields{{"a", "192.0.2.1", "", ""}, {"b", "192.0.2.2", "", ""}, {"c", "192.0.2.3", "", ""}} << 3;
        // A reply needs the tag and four more parts; "RESP:INFO;;;;" below has them, all empty,
        // and is accepted.
        QTest::newRow("four parts") << Replies{"RESP:INFO;dev1;192.0.2.10;x"} << DeviceFields{} << 0;
        QTest::newRow("tag alone") << Replies{"RESP:INFO"} << DeviceFields{} << 0;
        QTest::newRow("lower-case tag") << Replies{"resp:info;dev1;192.0.2.10;a;b"} << DeviceFields{} << 0;
        QTest::newRow("tag with a suffix") << Replies{"RESP:INFOX;dev1;192.0.2.10;a;b"} << DeviceFields{} << 0;
        QTest::newRow("tag after a space") << Replies{" RESP:INFO;dev1;192.0.2.10;a;b"} << DeviceFields{} << 0;
        QTest::newRow("trailing separator") << Replies{"RESP:INFO;dev1;192.0.2.10;a;b;"}
                                            << DeviceFields{{"dev1", "192.0.2.10", "a", "b"}} << 1;
        QTest::newRow("further parts ignored") << Replies{"RESP:INFO;dev1;192.0.2.10;a;b;c;d"}
                                               << DeviceFields{{"dev1", "192.0.2.10", "a", "b"}} << 1;
        // Fields are not trimmed: spaces and the line end stay as sent.
        QTest::newRow("line end stays in the last field") << Replies{"RESP:INFO;dev1;192.0.2.10; a ;b\r\n"}
                                                          << DeviceFields{{"dev1", "192.0.2.10", " a ", "b\r\n"}} << 1;
        QTest::newRow("empty fields kept") << Replies{"RESP:INFO;;;;"} << DeviceFields{{"", "", "", ""}} << 1;
        QTest::newRow("invalid UTF-8 becomes U+FFFD")
            << Replies{"RESP:INFO;dev\xff;192.0.2.10;\xc3\xa9;b"}
            << DeviceFields{{QString("dev") + QChar(0xFFFD), "192.0.2.10", QString(QChar(0xE9)), "b"}} << 1;
        // Both replies are signalled, but the result holds one device with the later fields.
        QTest::newRow("duplicate id: the later reply wins")
            << Replies{"RESP:INFO;dev1;192.0.2.10;old;1", "RESP:INFO;dev1;192.0.2.11;new;2"}
            << DeviceFields{{"dev1", "192.0.2.11", "new", "2"}} << 2;
        // Ids sort as strings, not numbers: '1' comes before '2'.
        QTest::newRow("\"10\" sorts before \"2\"")
            << Replies{"RESP:INFO;2;192.0.2.2;;", "RESP:INFO;10;192.0.2.10;;"}
            << DeviceFields{{"10", "192.0.2.10", "", ""}, {"2", "192.0.2.2", "", ""}} << 2;
        // Case-sensitive order puts "B" (0x42) before "b" (0x62).
        QTest::newRow("ids compare case-sensitively") << Replies{"RESP:INFO;b;1;;", "RESP:INFO;B;2;;"}
                                                      << DeviceFields{{"B", "2", "", ""}, {"b", "1", "", ""}} << 2;
        QTest::newRow("foreign datagrams around a reply")
            << Replies{"hello", QByteArray(), junk, "CMD:GET_INFO;", "RESP:INFO;dev1;192.0.2.10;a;b", "RESP:"}
            << DeviceFields{{"dev1", "192.0.2.10", "a", "b"}} << 1;
        // A datagram over the reply limit is skipped without stopping the read of the next one.
        QTest::newRow("largest datagram as junk, then a reply")
            << Replies{QByteArray(maxUdpPayload, ';'), "RESP:INFO;dev1;192.0.2.10;a;b"}
            << DeviceFields{{"dev1", "192.0.2.10", "a", "b"}} << 1;
        // clang-format on

        // Bounds: what one datagram may make the search keep.
        const int maxReply = discovery::maxReplySize;
        QTest::newRow("longest reply") << Replies{replyOfSize(maxReply)}
                                       << DeviceFields{{"big", "192.0.2.99", "x", QString(maxReply - 27, 'y')}} << 1;
        QTest::newRow("reply one byte too long") << Replies{replyOfSize(maxReply + 1)} << DeviceFields{} << 0;
        QTest::newRow("largest datagram as a reply") << Replies{replyOfSize(maxUdpPayload)} << DeviceFields{} << 0;
        const QString longestId(discovery::maxIdentifierLength, 'i');
        const QString longestAddress(discovery::maxAddressLength, 'a');
        QTest::newRow("longest identifier and address")
            << Replies{("RESP:INFO;" + longestId + ";" + longestAddress + ";;").toUtf8()}
            << DeviceFields{{longestId, longestAddress, "", ""}} << 1;
        QTest::newRow("identifier one character too long")
            << Replies{("RESP:INFO;" + longestId + "i;192.0.2.10;;").toUtf8()} << DeviceFields{} << 0;
        QTest::newRow("address one character too long")
            << Replies{("RESP:INFO;dev1;" + longestAddress + "a;;").toUtf8()} << DeviceFields{} << 0;
        // Limits count characters: 64 three-byte characters are a valid identifier.
        const QString wideId(discovery::maxIdentifierLength, QChar(0x4E2D));
        // clang-format off
        QTest::newRow("identifier of multi-byte characters")
            << Replies{("RESP:INFO;" + wideId + ";192.0.2.10;;").toUtf8()}
            << DeviceFields{{wideId, "192.0.2.10", "", ""}} << 1;

        // Byte-order mark and NUL bytes, as firmware sends them.
        QTest::newRow("byte-order mark first") << Replies{"\xEF\xBB\xBFRESP:INFO;dev1;192.0.2.10;a;b"}
                                               << DeviceFields{{"dev1", "192.0.2.10", "a", "b"}} << 1;
        // Only one leading byte-order mark is dropped; a second one leaves the tag unmatched.
        QTest::newRow("two byte-order marks") << Replies{"\xEF\xBB\xBF\xEF\xBB\xBFRESP:INFO;dev1;192.0.2.10;a;b"}
                                              << DeviceFields{} << 0;
        // Away from the start, the mark is data and decodes to U+FEFF.
        QTest::newRow("byte-order mark inside a field")
            << Replies{"RESP:INFO;\xEF\xBB\xBF" "dev1;192.0.2.10;a;b"}
            << DeviceFields{{QChar(0xFEFF) + QString("dev1"), "192.0.2.10", "a", "b"}} << 1;
        QTest::newRow("fields padded with NULs")
            << Replies{bytes("RESP:INFO\0\0;dev1\0\0\0;192.0.2.10\0\0\0\0;fw 3\0;rev b\0\0\0\0\0\0")}
            << DeviceFields{{"dev1", "192.0.2.10", "fw 3", "rev b"}} << 1;
        QTest::newRow("NUL padding to the end of the datagram")
            << Replies{bytes("RESP:INFO;dev1;192.0.2.10;a;b") + QByteArray(200, '\0')}
            << DeviceFields{{"dev1", "192.0.2.10", "a", "b"}} << 1;
        // Text after a NUL inside a field is discarded, while the separators after it still split
        // the reply.
        QTest::newRow("a field ends at its first NUL")
            << Replies{bytes("RESP:INFO;dev1\0stale;192.0.2.10\0x;a;b\0c")}
            << DeviceFields{{"dev1", "192.0.2.10", "a", "b"}} << 1;
        QTest::newRow("byte-order mark and NUL padding")
            << Replies{bytes("\xEF\xBB\xBFRESP:INFO;dev1\0;192.0.2.10;a;b\0\0")}
            << DeviceFields{{"dev1", "192.0.2.10", "a", "b"}} << 1;
        // The tag must come first; a leading NUL is not removed the way the byte-order mark is.
        QTest::newRow("NUL before the tag") << Replies{bytes("\0RESP:INFO;dev1;192.0.2.10;a;b")}
                                            << DeviceFields{} << 0;
        QTest::newRow("NULs where the separators belong") << Replies{bytes("RESP:INFO\0dev1\0a\0b\0c")}
                                                         << DeviceFields{} << 0;
        // clang-format on

        // The same reply over and over: one device, every copy signalled.
        Replies copies;
        // 300 copies of one reply: one device in the result, 300 deviceUpdated signals.
        for (int i = 0; i < 300; ++i)
            copies.append("RESP:INFO;dev1;192.0.2.10;a;b");
        // clang-format off
        QTest::newRow("one reply 300 times") << copies
                                             << DeviceFields{{"dev1", "192.0.2.10", "a", "b"}} << 300;
        // clang-format on
    }

    void repliesOfOneWindow()
    {
        SKIP_UNLESS_PRIVATE_NETWORK();
        QFETCH(Replies, replies);
        QFETCH(DeviceFields, expected);
        QFETCH(int, accepted);
        // One batch of replies answered to the single request; the three-batch script further down
        // gives each request its own batch.
        UdpResponder responder(UdpResponder::scripted({replies}));
        QVERIFY(responder.isListening());
        DeviceManager manager;

        const Discovery run(manager, windowMs);

        // Exactly one request, with exactly these bytes.
        QCOMPARE(responder.heard(), QList<QByteArray>{QByteArray("CMD:GET_INFO;")});
        QCOMPARE(fieldsOf(run.devices), expected);
        QCOMPARE(run.updates.size(), accepted);
        for (const DeviceInfo &device : run.devices) {
            // Every device gets port 23456, though no reply carries a port field.
            QCOMPARE(device.port, quint16(23456));
            QVERIFY(device.online);
            QVERIFY(device.lastSeen >= run.started && device.lastSeen <= run.ended);
        }
        // The call lasts the whole window even when every reply came early, yet ends well before
        // the hang margin.
        QVERIFY2(run.elapsedMs >= windowMs, qPrintable(QString::number(run.elapsedMs)));
        QVERIFY2(run.elapsedMs < windowMs + hangMarginMs, qPrintable(QString::number(run.elapsedMs)));
    }

    void everyAcceptedReplyIsSignalledInArrivalOrder()
    {
        SKIP_UNLESS_PRIVATE_NETWORK();
        UdpResponder responder(
            UdpResponder::scripted({{"RESP:INFO;dev1;192.0.2.10;old;1", "junk", "RESP:INFO;dev2;192.0.2.20;;",
                                     "RESP:INFO;dev1;192.0.2.11;new;2"}}));
        DeviceManager manager;

        const Discovery run(manager, windowMs);

        // The junk datagram is not signalled; dev1 is signalled twice, in arrival order.
        QCOMPARE(run.updates.size(), 3);
        QCOMPARE(fieldsOf(run.updates[0]), QStringList({"dev1", "192.0.2.10", "old", "1"}));
        QCOMPARE(fieldsOf(run.updates[1]), QStringList({"dev2", "192.0.2.20", "", ""}));
        QCOMPARE(fieldsOf(run.updates[2]), QStringList({"dev1", "192.0.2.11", "new", "2"}));
    }

    void windowOfZeroOrLessRunsOneSlice_data()
    {
        QTest::addColumn<int>("timeoutMs");
        QTest::addColumn<Replies>("replies");
        QTest::addColumn<int>("found");
        // A zero or negative window still sends one request and returns without waiting a full
        // window.
        QTest::newRow("0, silent") << 0 << Replies{} << 0;
        QTest::newRow("-1, silent") << -1 << Replies{} << 0;
        // The slice ends with the first datagram; it is still read.
        QTest::newRow("0, one reply") << 0 << Replies{"RESP:INFO;dev1;192.0.2.10;;"} << 1;
    }

    void windowOfZeroOrLessRunsOneSlice()
    {
        SKIP_UNLESS_PRIVATE_NETWORK();
        QFETCH(int, timeoutMs);
        QFETCH(Replies, replies);
        QFETCH(int, found);
        UdpResponder responder(UdpResponder::scripted({replies}));
        DeviceManager manager;

        const Discovery run(manager, timeoutMs);

        QCOMPARE(run.devices.size(), found);
        QCOMPARE(responder.heard().size(), 1);
        QVERIFY2(run.elapsedMs < hangMarginMs, qPrintable(QString::number(run.elapsedMs)));
    }

    void replyAfterTheWindowBelongsToTheNextCall()
    {
        SKIP_UNLESS_PRIVATE_NETWORK();
        // The late reply follows the early one by 700 ms, beyond the first call's 300 ms window.
        const int lateByMs = windowMs + 400; // well after the first call's last slice
        UdpResponder responder([lateByMs](int request, const UdpResponder::Answer &answer) {
            // Only the first request is answered; the second call hears only what is already
            // queued.
            if (request != 0)
                return;
            answer("RESP:INFO;early;192.0.2.1;;");
            QThread::msleep(lateByMs);
            answer("RESP:INFO;late;192.0.2.2;;");
        });
        DeviceManager manager;

        const Discovery first(manager, windowMs);
        QCOMPARE(fieldsOf(first.devices), DeviceFields({{"early", "192.0.2.1", "", ""}}));
        // Waits so the late datagram is on the socket before the second call starts.
        QTest::qWait(lateByMs); // the late reply is queued on the socket by now

        const Discovery second(manager, windowMs);
        QCOMPARE(responder.heard().size(), 2);
        // The second result holds only "late": the device heard by the first call is not carried
        // over.
        QCOMPARE(fieldsOf(second.devices), DeviceFields({{"late", "192.0.2.2", "", ""}}));
        QVERIFY(second.devices[0].lastSeen >= second.started); // stamped when read, not when it arrived
    }

    void eachCallSendsOneRequest()
    {
        SKIP_UNLESS_PRIVATE_NETWORK();
        UdpResponder responder(UdpResponder::scripted({}));
        DeviceManager manager;
        for (int call = 1; call <= 3; ++call) {
            manager.discoverDevices(100);
            // Each call's request must be heard before the next call, so the three requests cannot
            // merge.
            QVERIFY(responder.waitForRequests(call, 1000));
        }
        QCOMPARE(responder.heard(), QList<QByteArray>({"CMD:GET_INFO;", "CMD:GET_INFO;", "CMD:GET_INFO;"}));
    }

    // The first devices heard are kept; further devices are dropped, but a device
    // already kept is still updated.
    void devicesOfOneSearchAreBounded()
    {
        SKIP_UNLESS_PRIVATE_NETWORK();
        const int limit = discovery::maxDevicesPerSearch;
        const int extra = 300;
        UdpResponder responder([&](int request, const UdpResponder::Answer &answer) {
            if (request != 0)
                return;
            // Sends limit + 300 distinct replies, then a second reply for device 0 with extra
            // field "again".
            for (int i = 0; i < limit + extra; ++i) {
                answer(replyOf(i));
                // A 1 ms pause every 20 datagrams lets the reader keep up, so none is lost to a
                // full queue.
                if (i % 20 == 19)
                    QThread::msleep(1); // the reader keeps up: no datagram is lost to a full queue
            }
            answer(replyOf(0, "again"));
        });
        DeviceManager manager;

        const Discovery run(manager, 1500);

        QCOMPARE(run.devices.size(), limit);
        QStringList expected;
        for (int i = 0; i < limit; ++i)
            expected.append(deviceId(i));
        // The kept devices are the first limit ids heard; in string order they are dev0000 onward.
        QCOMPARE(idsOf(run.devices), expected);
        QCOMPARE(run.devices.first().extraInfo1, QString("again"));
        // Each kept device is signalled once, plus the update of device 0; the 300 dropped replies
        // are not signalled.
        QCOMPARE(run.updates.size(), limit + 1);
        QCOMPARE(manager.knownDevices(), limit);
    }

    // Devices heard by earlier searches give way to newer ones: the table never
    // holds more than one search may keep.
    void tableOfDevicesHeardIsBounded()
    {
        SKIP_UNLESS_PRIVATE_NETWORK();
        const int limit = discovery::maxDevicesPerSearch;
        UdpResponder responder([&](int request, const UdpResponder::Answer &answer) {
            for (int i = 0; i < limit; ++i) {
                // Request r answers ids r * limit up to r * limit + limit - 1, so the second
                // search hears only new devices.
                answer(replyOf(request * limit + i));
                if (i % 20 == 19)
                    QThread::msleep(1);
            }
        });
        DeviceManager manager;

        const Discovery first(manager, 1000);
        QCOMPARE(first.devices.size(), limit);
        QTest::qWait(20); // the second search's devices are heard later than every one of the first
        const Discovery second(manager, 1000);

        QCOMPARE(second.devices.size(), limit);
        // The second result starts at deviceId(limit), so none of the first search's devices come
        // back.
        QCOMPARE(second.devices.first().deviceId, deviceId(limit));
        // After two full searches the table still holds limit devices: the older ones gave way.
        QCOMPARE(manager.knownDevices(), limit);
    }

    // Search workers end after one search; the next search uses the object from
    // another thread. No search may leave the toolkit complaining.
    void searchesFromSuccessiveWorkerThreads()
    {
        SKIP_UNLESS_PRIVATE_NETWORK();
        UdpResponder responder(UdpResponder::scripted(
            {{"RESP:INFO;a;192.0.2.1;;"}, {"RESP:INFO;b;192.0.2.2;;"}, {"RESP:INFO;c;192.0.2.3;;"}}));
        const WarningRecorder recorder;
        std::unique_ptr<DeviceManager> manager;
        QVector<QStringList> found;

        // Created in one thread and used from two later ones, each joined before the next starts,
        // so uses never overlap. The test thread destroys it.
        std::thread([&] {
            manager = std::make_unique<DeviceManager>();
            found.append(idsOf(manager->discoverDevices(windowMs)));
        }).join();
        for (int worker = 0; worker < 2; ++worker)
            std::thread([&] { found.append(idsOf(manager->discoverDevices(windowMs))); }).join();
        manager.reset();

        QCOMPARE(recorder.warnings(), QStringList());
        // Each search gets its own batch, in order, whichever thread makes it.
        QCOMPARE(found, QVector<QStringList>({{"a"}, {"b"}, {"c"}}));
    }

    // No skip here: this test binds but does not broadcast.
    void portHeldExclusivelyRaisesBindError()
    {
        QUdpSocket holder;
        // Port 0 lets the system pick a free port, held with DontShareAddress so no other socket
        // may bind it.
        QVERIFY(holder.bind(QHostAddress::Any, 0, QAbstractSocket::DontShareAddress));
        // The test also fails unless this debug message is logged.
        QTest::ignoreMessage(QtDebugMsg, QRegularExpression("^Failed to bind socket: \".+\"$"));
        try {
            DeviceManager manager(holder.localPort());
            // Reached only if the constructor did not throw.
            QFAIL("bound a port that another socket holds exclusively");
        } catch (const DiscoveryBindError &error) {
            QCOMPARE(QByteArray(error.what()), QByteArray("Failed to bind socket"));
            QVERIFY(!error.socketError().isEmpty());
        }
    }
};

// main enters the private namespace before the application and any thread exist.
ZIRVO_PRIVATE_NETWORK_TEST_MAIN(DeviceManagerTest)
#include "tst_devicemanager.moc"
