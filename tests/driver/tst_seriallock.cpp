// The serial lock the board library takes: where it lives, what it says, that
// it covers the device under another name, whose lock it takes over and whose
// it leaves alone, and that the toolkit's own lock files honour it however long
// it is held.
#include "seriallock.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QProcess>
#include <QtTest>

#include <sys/sysmacros.h>
#include <sys/time.h>
#include <unistd.h>

using zirvo::SerialLock;

namespace {

// A device name of this test's own, so that no real port's lock is touched.
std::string testDevice(const char *name) { return "/dev/zirvo-lock-test-" + std::to_string(::getpid()) + "-" + name; }

// A device number of this test's own: a major no driver has, this process's minor.
dev_t testNumber(int which = 0) { return makedev(4000 + which, static_cast<unsigned>(::getpid())); }

QString lockPathOf(const std::string &device) { return QString::fromStdString(zirvo::serialLockPath(device)); }

bool writeFile(const QString &path, const QByteArray &contents, int ageSeconds)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(contents) != contents.size())
        return false;
    file.close();
    const qint64 when = QDateTime::currentSecsSinceEpoch() - ageSeconds;
    const timeval times[2] = {{when, 0}, {when, 0}};
    return ::utimes(QFile::encodeName(path).constData(), times) == 0;
}

// The process id of a process that has ended.
qint64 endedProcess()
{
    QProcess process;
    process.start(QStringLiteral("true"), QStringList());
    process.waitForStarted();
    const qint64 pid = process.processId();
    process.waitForFinished();
    return pid;
}

} // namespace

class SerialLockTest : public QObject
{
    Q_OBJECT

    QProcess running; // a process that runs while the tests do, and is not this one

private slots:
    void initTestCase()
    {
        running.start(QStringLiteral("sleep"), {QStringLiteral("600")});
        QVERIFY(running.waitForStarted());
    }

    void cleanupTestCase()
    {
        running.kill();
        running.waitForFinished();
    }

    void lockFileHasTheToolkitsName_data()
    {
        QTest::addColumn<QString>("device");
        QTest::addColumn<QString>("fileName");
        // clang-format off
        QTest::newRow("a port in /dev") << "/dev/ttyUSB0" << "LCK..ttyUSB0";
        QTest::newRow("a pseudo-terminal") << "/dev/pts/3" << "LCK..pts_3";
        QTest::newRow("outside /dev") << "/tmp/boards/ttyV0" << "LCK.._tmp_boards_ttyV0";
        // clang-format on
    }

    void lockFileHasTheToolkitsName()
    {
        QFETCH(QString, device);
        QFETCH(QString, fileName);
        const QFileInfo path(lockPathOf(device.toStdString()));
        QCOMPARE(path.fileName(), fileName);
        // The first usable folder in the toolkit's order: /var/lock where it can be written.
        if (QFileInfo(QStringLiteral("/var/lock")).isWritable())
            QCOMPARE(path.path(), QString("/var/lock"));
    }

    void heldLockNamesThisProcessAndIsReleased()
    {
        const std::string device = testDevice("held");
        const QString path = lockPathOf(device);
        std::unique_ptr<SerialLock> lock = SerialLock::take(device, testNumber());
        QVERIFY(lock);
        QCOMPARE(QString::fromStdString(lock->path()), path);
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QList<QByteArray> lines = file.readAll().split('\n');
        QCOMPARE(lines.value(0), QByteArray::number(QCoreApplication::applicationPid()));
        QCOMPARE(lines.value(1), QFileInfo(QCoreApplication::applicationFilePath()).fileName().toUtf8());

        QVERIFY(!SerialLock::take(device, testNumber()));              // a second opener, this process included
        QVERIFY(!SerialLock::take(testDevice("alias"), testNumber())); // the same device under another name
        QVERIFY(!SerialLock::take(device, testNumber(1)));             // the name of a port held
        lock.reset();
        QVERIFY(!QFile::exists(path));
        QVERIFY(SerialLock::take(device, testNumber()));
        QVERIFY(SerialLock::take(testDevice("alias"), testNumber()));
    }

    // The toolkit's lock files (what QSerialPort takes) see the port held, also
    // after the 30 s after which they would think a lock stale by its age.
    void toolkitLockFilesHonourTheLock_data()
    {
        QTest::addColumn<int>("ageSeconds");
        QTest::newRow("just taken") << 0;
        QTest::newRow("held for an hour") << 3600;
    }

    void toolkitLockFilesHonourTheLock()
    {
        QFETCH(int, ageSeconds);
        const std::string device = testDevice("toolkit");
        std::unique_ptr<SerialLock> lock = SerialLock::take(device, testNumber());
        QVERIFY(lock);
        const QString path = QString::fromStdString(lock->path());
        const qint64 when = QDateTime::currentSecsSinceEpoch() - ageSeconds;
        const timeval times[2] = {{when, 0}, {when, 0}};
        QCOMPARE(::utimes(QFile::encodeName(path).constData(), times), 0);

        QLockFile toolkit(path);
        QVERIFY(!toolkit.tryLock(0));
        QVERIFY(QFile::exists(path));
        lock.reset();
        QVERIFY(toolkit.tryLock(0));
        toolkit.unlock();
    }

    void lockLeftInTheFolder_data()
    {
        QTest::addColumn<QByteArray>("contents"); // {live} and {ended} stand for process ids
        QTest::addColumn<int>("ageSeconds");
        QTest::addColumn<bool>("taken");
        QTest::newRow("owner runs") << QByteArray("{live}\n") << 0 << false;
        QTest::newRow("owner ended") << QByteArray("{ended}\n") << 0 << true;
        QTest::newRow("owner runs, right-aligned") << QByteArray("      {live}\n") << 0 << false;
        QTest::newRow("owner ended, right-aligned") << QByteArray("      {ended}\n") << 0 << true;
        QTest::newRow("owner runs, toolkit's form") << QByteArray("{live}\nsleep\nhost\nid\nboot\n") << 0 << false;
        QTest::newRow("owner runs, for an hour") << QByteArray("{live}\n") << 3600 << false;
        QTest::newRow("empty, just made") << QByteArray() << 0 << false;
        QTest::newRow("empty, left long ago") << QByteArray() << 60 << true;
        QTest::newRow("no process id, left long ago") << QByteArray("serial\n") << 60 << true;
    }

    // A lock whose owner ended (a crash) is taken over; a running owner's is not.
    void lockLeftInTheFolder()
    {
        QFETCH(QByteArray, contents);
        QFETCH(int, ageSeconds);
        QFETCH(bool, taken);
        const std::string device = testDevice("left");
        const QString path = lockPathOf(device);
        contents.replace("{live}", QByteArray::number(running.processId()));
        contents.replace("{ended}", QByteArray::number(endedProcess()));
        QVERIFY(writeFile(path, contents, ageSeconds));

        std::unique_ptr<SerialLock> lock = SerialLock::take(device, testNumber());

        QCOMPARE(bool(lock), taken);
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray now = file.readAll();
        QCOMPARE(now.startsWith(QByteArray::number(QCoreApplication::applicationPid()) + '\n'), taken);
        if (!taken) {
            QCOMPARE(now, contents);
            QFile::remove(path);
        }
    }
};

QTEST_GUILESS_MAIN(SerialLockTest)
#include "tst_seriallock.moc"
