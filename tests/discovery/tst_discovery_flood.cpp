// DeviceManager under a flood of datagrams on the loopback of a private network
// namespace. Times are printed as figures; only a hang fails a test.
#include "devicemanager.h"
#include "discoveryprotocol.h"
#include "privatenetwork.h"
#include "udpresponder.h"
#include "udpstats.h"

#include <QElapsedTimer>
#include <QSet>
#include <QtTest>

#include <atomic>
#include <cstdio>
#include <memory>

namespace {
constexpr int replyCount = 10000;
constexpr int windowMs = 2000;
constexpr int hangMarginMs = 2000;
// A short pause every batch keeps the reader's queue from overflowing.
constexpr int batchSize = 200;

QString deviceId(int index) { return QStringLiteral("dev%1").arg(index, 5, 10, QLatin1Char('0')); }

QString addressOf(int index) { return QStringLiteral("10.1.%1.%2").arg(index / 256).arg(index % 256); }

QByteArray replyOf(int index)
{
    return QStringLiteral("RESP:INFO;%1;%2;flood;%3").arg(deviceId(index), addressOf(index)).arg(index).toUtf8();
}

// Datagrams that must be dropped: empty, binary, the largest UDP payload, almost a reply.
QByteArray junkOf(int index)
{
    switch (index % 4) {
    case 0: return QByteArray();
    case 1: {
        QByteArray binary(97, '\0');
        for (int i = 0; i < binary.size(); ++i)
            binary[i] = static_cast<char>((index * 31 + i * 7) & 0xff);
        return binary;
    }
    case 2: return QByteArray(65507, 'R');
    default: return "RESP:INFO;" + deviceId(index).toUtf8() + ";too;short";
    }
}

// The largest UDP payload, shaped as a reply of a device of its own.
QByteArray largestReplyOf(int index)
{
    QByteArray reply = "RESP:INFO;huge" + QByteArray::number(index) + ";10.9.9.9;x;";
    reply.append(65507 - reply.size(), 'z');
    return reply;
}

// A reply at every limit: longest identifier and address, as long as a reply may be.
QByteArray longestAcceptedReplyOf(int index)
{
    QByteArray id = "long" + QByteArray::number(index);
    id.append(discovery::maxIdentifierLength - id.size(), '-');
    QByteArray reply = "RESP:INFO;" + id + ";" + QByteArray(discovery::maxAddressLength, 'a') + ";x;";
    reply.append(discovery::maxReplySize - reply.size(), 'y');
    return reply;
}

// Counted on the responder's thread, read by the test once the responder has stopped.
struct Flood {
    int sent = 0;
    int junk = 0;
};

void printFigures(const char *name, const Flood &flood, int found, qint64 drops, qint64 callMs)
{
    std::printf("%s replies=%d junk=%d found=%d kernel_drops=%lld window_ms=%d call_ms=%lld over_window_ms=%lld\n",
                name, flood.sent, flood.junk, found, static_cast<long long>(drops), windowMs,
                static_cast<long long>(callMs), static_cast<long long>(callMs - windowMs));
    std::fflush(stdout);
}
} // namespace

class DiscoveryFloodTest : public QObject
{
    Q_OBJECT

private slots:
    // More distinct devices than a search keeps: the first heard are kept, each
    // as its reply said.
    void floodOfDistinctDevicesKeepsTheFirstHeard()
    {
        SKIP_UNLESS_PRIVATE_NETWORK();
        Flood flood;
        auto responder = std::make_unique<UdpResponder>([&flood](int request, const UdpResponder::Answer &answer) {
            if (request != 0)
                return;
            for (int i = 0; i < replyCount; ++i) {
                flood.sent += answer(replyOf(i)) ? 1 : 0;
                if (i % 50 == 0)
                    flood.junk += answer(junkOf(i / 50)) ? 1 : 0;
                if (i % batchSize == batchSize - 1)
                    QThread::msleep(1);
            }
        });
        DeviceManager manager;
        const qint64 dropsBefore = udpReceiveBufferErrors();
        QVERIFY(dropsBefore >= 0);
        QElapsedTimer timer;
        timer.start();

        const QVector<DeviceInfo> devices = manager.discoverDevices(windowMs);

        const qint64 callMs = timer.elapsed();
        const qint64 drops = udpReceiveBufferErrors() - dropsBefore;
        responder.reset();
        printFigures("discovery_flood", flood, devices.size(), drops, callMs);
        QCOMPARE(flood.sent, replyCount);
        QVERIFY2(callMs < windowMs + hangMarginMs, qPrintable(QString::number(callMs)));
        // Only the kernel may lose replies (a full receive queue); of what was read,
        // as many devices are kept as one search may keep.
        const int limit = discovery::maxDevicesPerSearch;
        QVERIFY2(devices.size() == limit || devices.size() + drops >= replyCount,
                 qPrintable(QString("%1 + %2").arg(devices.size()).arg(drops)));
        QVERIFY(devices.size() <= limit);
        QVERIFY(manager.knownDevices() <= limit);
        QSet<QString> ids;
        for (const DeviceInfo &device : devices) {
            const int index = device.deviceId.mid(3).toInt();
            QCOMPARE(device.deviceId, deviceId(index));
            QCOMPARE(device.ipAddress, addressOf(index));
            QCOMPARE(device.extraInfo2, QString::number(index));
            ids.insert(device.deviceId);
        }
        QCOMPARE(ids.size(), devices.size());
    }

    void floodOutlastingTheWindowDoesNotHoldTheCall()
    {
        SKIP_UNLESS_PRIVATE_NETWORK();
        std::atomic<bool> stop{false};
        Flood flood;
        auto responder = std::make_unique<UdpResponder>([&](int request, const UdpResponder::Answer &answer) {
            if (request != 0)
                return;
            for (int i = 0; !stop; ++i) {
                flood.sent += answer(replyOf(i % replyCount)) ? 1 : 0;
                flood.junk += answer(junkOf(i)) ? 1 : 0;
            }
        });
        DeviceManager manager;
        const qint64 dropsBefore = udpReceiveBufferErrors();
        QElapsedTimer timer;
        timer.start();

        const QVector<DeviceInfo> devices = manager.discoverDevices(windowMs);

        const qint64 callMs = timer.elapsed();
        stop = true;
        responder.reset();
        const qint64 drops = udpReceiveBufferErrors() - dropsBefore;
        printFigures("discovery_flood_outlasting", flood, devices.size(), drops, callMs);
        QVERIFY2(callMs < windowMs + hangMarginMs, qPrintable(QString::number(callMs)));
        QVERIFY(!devices.isEmpty());
    }

    // A hostile host sends the largest datagrams, and the longest replies that
    // pass, each as a new device, without end.
    void floodOfMaximalRepliesStaysBounded()
    {
        SKIP_UNLESS_PRIVATE_NETWORK();
        std::atomic<bool> stop{false};
        Flood flood;
        auto responder = std::make_unique<UdpResponder>([&](int request, const UdpResponder::Answer &answer) {
            if (request != 0)
                return;
            for (int i = 0; !stop; ++i) {
                flood.junk += answer(largestReplyOf(i)) ? 1 : 0;
                flood.sent += answer(longestAcceptedReplyOf(i)) ? 1 : 0;
            }
        });
        DeviceManager manager;
        const qint64 dropsBefore = udpReceiveBufferErrors();
        QElapsedTimer timer;
        timer.start();

        const QVector<DeviceInfo> devices = manager.discoverDevices(windowMs);

        const qint64 callMs = timer.elapsed();
        stop = true;
        responder.reset();
        printFigures("discovery_flood_maximal", flood, devices.size(), udpReceiveBufferErrors() - dropsBefore, callMs);
        QVERIFY2(callMs < windowMs + hangMarginMs, qPrintable(QString::number(callMs)));
        QVERIFY(!devices.isEmpty());
        QVERIFY(devices.size() <= discovery::maxDevicesPerSearch);
        QVERIFY(manager.knownDevices() <= discovery::maxDevicesPerSearch);
        for (const DeviceInfo &device : devices) {
            QVERIFY(device.deviceId.startsWith(QLatin1String("long")));
            QCOMPARE(device.deviceId.size(), discovery::maxIdentifierLength);
        }
    }
};

ZIRVO_PRIVATE_NETWORK_TEST_MAIN(DiscoveryFloodTest)
#include "tst_discovery_flood.moc"
