// The serial board library on real pseudo-terminals: the port it holds is
// locked the way serial tools on Linux read it (the system's port list shows it
// busy, so the serial program keeps it listed after Search), held exclusively,
// refused to a second opener, and a terminal other than the board's, at the
// board's path or under its number, is never taken after the board is gone.
// Runs in a mount namespace of its own, where /dev lists only the ports placed.
#include "mainwindowprobe.h"
#include "modalanswer.h"
#include "privatedevices.h"
#include "vboardprocess.h"
#include "zirvo_board.h"

#include <QApplication>
#include <QFile>
#include <QSerialPort>
#include <QSerialPortInfo>
#include <QTemporaryDir>

#include <fcntl.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

namespace {

const QString placedName = QStringLiteral("ttyUSB0");
const QString foundText = QStringLiteral("The board number of the ZIRVO card has been found:\n\r");

// The system's list as the serial program reads it: name and busy state.
QMap<QString, bool> systemPorts()
{
    QMap<QString, bool> ports;
    for (const QSerialPortInfo &info : QSerialPortInfo::availablePorts())
        ports.insert(info.portName(), info.isBusy());
    return ports;
}

// Whether the terminal at path is in exclusive mode; -1 when it cannot be asked.
int exclusive(const QString &path)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    int state = -1;
    if (fd >= 0 && ::ioctl(fd, TIOCGEXCL, &state) != 0)
        state = -1;
    if (fd >= 0)
        ::close(fd);
    return state;
}

// A terminal another program holds: the master and the slave open, the slave
// in the mode a terminal program leaves it (canonical, echoing).
struct OtherTerminal {
    int master = -1;
    int slave = -1;
    QString path;
    termios settings{};

    bool open()
    {
        master = ::posix_openpt(O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
        char name[128];
        if (master < 0 || ::grantpt(master) != 0 || ::unlockpt(master) != 0 || ::ptsname_r(master, name, sizeof name))
            return false;
        path = QString::fromLocal8Bit(name);
        slave = ::open(name, O_RDWR | O_NOCTTY | O_CLOEXEC);
        return slave >= 0 && ::tcgetattr(slave, &settings) == 0;
    }
    ~OtherTerminal()
    {
        if (slave >= 0)
            ::close(slave);
        if (master >= 0)
            ::close(master);
    }
    // Bytes another program wrote into the terminal, as its owner would read them.
    QByteArray written() const
    {
        char bytes[4096];
        const ssize_t size = ::read(master, bytes, sizeof bytes);
        return size > 0 ? QByteArray(bytes, int(size)) : QByteArray();
    }
    bool settingsUnchanged() const
    {
        termios now{};
        return ::tcgetattr(slave, &now) == 0 && now.c_lflag == settings.c_lflag && now.c_iflag == settings.c_iflag
            && now.c_oflag == settings.c_oflag && now.c_cflag == settings.c_cflag;
    }
};

} // namespace

class SerialPortTest : public QObject
{
    Q_OBJECT

    QTemporaryDir dir;
    VboardProcess board;
    QString link;     // where the board is served
    QString terminal; // the board's pseudo-terminal

    // Serves a board at link and places its terminal in /dev as placedName.
    bool serve()
    {
        link = dir.filePath(QStringLiteral("ttyV0"));
        if (!board.start({QStringLiteral("--serial"), link}))
            return false;
        terminal = board.readyLines().value(0).section(' ', 3, 3);
        return terminal.startsWith(QLatin1String("/dev/pts/")) && placeSerialPort(placedName, terminal);
    }
    int32_t open(const QString &port, int comno = 0)
    {
        return iolb_board_open(port.toUtf8().constData(), static_cast<uint16_t>(comno));
    }

private slots:
    void init() { SKIP_UNLESS_PRIVATE_DEVICES(); }

    void cleanup()
    {
        for (uint16_t comno = 0; comno < ZIRVO_MAX_BOARDS; ++comno)
            iolb_board_close(comno);
        board.kill();
        removeSerialPort(placedName);
    }

    void heldPortIsBusyInTheSystemList()
    {
        QVERIFY(serve());
        QCOMPARE(systemPorts(), (QMap<QString, bool>{{placedName, false}}));

        QCOMPARE(open(placedName), ZIRVO_OK);
        QCOMPARE(systemPorts(), (QMap<QString, bool>{{placedName, true}}));
        QCOMPARE(exclusive(terminal), 1);

        QCOMPARE(iolb_board_close(0), ZIRVO_OK);
        QCOMPARE(systemPorts(), (QMap<QString, bool>{{placedName, false}}));
        QCOMPARE(exclusive(terminal), 0);
    }

    void secondOpenerIsRefused_data()
    {
        QTest::addColumn<QString>("port");
        QTest::addColumn<bool>("library"); // else a serial tool of the toolkit
        // clang-format off
        QTest::newRow("this library, another number") << placedName << true;
        QTest::newRow("this library, the port's path") << "/dev/" + placedName << true;
        QTest::newRow("this library, the terminal's own name") << QString() << true;   // the board's terminal
        QTest::newRow("a serial tool") << placedName << false;
        // clang-format on
    }

    void secondOpenerIsRefused()
    {
        QFETCH(QString, port);
        QFETCH(bool, library);
        QVERIFY(serve());
        QCOMPARE(open(placedName), ZIRVO_OK);
        if (library) {
            QCOMPARE(open(port.isEmpty() ? terminal : port, 1), ZIRVO_ERR_OPEN);
        } else {
            QSerialPort tool(port);
            QVERIFY(!tool.open(QIODevice::ReadWrite));
            QCOMPARE(tool.error(), QSerialPort::PermissionError);
        }
        QCOMPARE(iolb_board_isconnected(0), 1);
        QCOMPARE(iolb_write_outbit(0, 1, 1), ZIRVO_OK);
    }

    // Another running program's lock is honoured; once that program has ended
    // (crashed, say) its lock is taken over.
    void lockOfAnotherProgram()
    {
        QVERIFY(serve());
        QProcess holder;
        holder.start(QStringLiteral("sleep"), {QStringLiteral("600")});
        QVERIFY(holder.waitForStarted());
        const QString lockPath = QStringLiteral("/var/lock/LCK..") + placedName;
        QFile lock(lockPath);
        QVERIFY(lock.open(QIODevice::WriteOnly | QIODevice::Truncate));
        lock.write(QByteArray::number(holder.processId()) + "\n");
        lock.close();
        QVERIFY(systemPorts().value(placedName));

        QCOMPARE(open(placedName), ZIRVO_ERR_OPEN);
        holder.kill();
        holder.waitForFinished();
        QCOMPARE(open(placedName), ZIRVO_OK);
        QVERIFY(systemPorts().value(placedName));
        QCOMPARE(iolb_board_close(0), ZIRVO_OK);
        QVERIFY(!QFile::exists(lockPath));
    }

    // Search finds the board this program has open through its busy port,
    // without opening it again, and keeps the port in the list.
    void searchKeepsTheHeldPortListed()
    {
        QVERIFY(serve());
        MainWindow window;
        MainWindowProbe w{window};
        QVERIFY(w.settle());
        w.selector()->setEditText(placedName);
        QVERIFY(answerBoxes([&] { w.click("pushButtonOpen"); }).isEmpty());
        QCOMPARE(w.tabs()->count(), 1);

        const QList<SeenBox> boxes = answerBoxes([&] {
            w.click("pushButtonSearch");
            QVERIFY(w.settle());
        });

        QCOMPARE(boxes.size(), 1);
        QCOMPARE(boxes[0].text, foundText + placedName);
        QCOMPARE(w.selector()->count(), 1);
        QCOMPARE(w.selector()->itemText(0), placedName);
        QCOMPARE(w.tabs()->count(), 1);
        QTRY_COMPARE(iolb_board_isconnected(0), 1);
    }

    void anotherTerminalIsNotTaken_data()
    {
        QTest::addColumn<bool>("sameNumber");
        QTest::newRow("the board's path now links to another terminal") << false;
        QTest::newRow("another terminal under the board's number") << true;
    }

    // After the board is gone, the library tries only the terminal it had: a
    // terminal another program holds is neither set to raw mode, written to,
    // held exclusively nor reported as the board.
    void anotherTerminalIsNotTaken()
    {
        QFETCH(bool, sameNumber);
        QVERIFY(serve());
        QCOMPARE(open(link), ZIRVO_OK);
        auto other = std::make_unique<OtherTerminal>();
        if (!sameNumber)
            QVERIFY(other->open());

        board.kill(); // its link stays and names the terminal that is gone
        QTRY_COMPARE_WITH_TIMEOUT(iolb_board_isconnected(0), 0, 3000);
        if (sameNumber) {
            QTest::qWait(500); // the library has let go of the terminal; the system may give its number away
            std::vector<std::unique_ptr<OtherTerminal>> spare; // held only to reach the board's number
            while (spare.size() < 64 && (other = std::make_unique<OtherTerminal>())->open() && other->path != terminal)
                spare.push_back(std::move(other));
            if (!other || other->path != terminal)
                QSKIP("the system did not give the board's terminal number to a new terminal");
        } else {
            QVERIFY(QFile::remove(link));
            QVERIFY(QFile::link(other->path, link));
        }

        QTest::qWait(2000); // several attempts to reopen
        QCOMPARE(iolb_board_isconnected(0), 0);
        QCOMPARE(other->written(), QByteArray());
        QVERIFY(other->settingsUnchanged());
        QCOMPARE(exclusive(other->path), 0);
    }
};

int main(int argc, char **argv)
{
    const QString failure = enterPrivateDevices();
    QApplication app(argc, argv);
    if (!failure.isEmpty())
        qWarning("No private /dev (%s): the serial port tests are skipped", qPrintable(failure));
    SerialPortTest test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_serialport.moc"
