#include "fakeboardlib.h"
#include "mainwindowprobe.h"
#include "modalanswer.h"
#include "settingsfile.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

// A settings file that is corrupt, read-only or a directory never stops the
// programs: values that cannot be read take their defaults, values that cannot
// be written are lost without a message. A file whose stored values cannot be
// decoded at all is set aside beside itself.
class SettingsFaultsTest : public QObject
{
    Q_OBJECT

    enum Fault { Corrupt, ReadOnly, Directory, Undecodable };

    static void makeFault(const QString &path, int fault)
    {
        QDir().mkpath(QFileInfo(path).absolutePath());
        if (fault == Directory) {
            QVERIFY(QDir().mkpath(path));
            return;
        }
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        if (fault == Corrupt)
            file.write(QByteArray("\xff\xfe[CardLast\x00IP=\n\n[Language]\nCurLan=\x01\x02[[[]]\n=\n", 44));
        else if (fault == Undecodable) // a serialized list whose length asks for all memory
            file.write("[CardLast]\nIP=192.0.2.1\n[Language]\nCurLan=@Variant(\\0\\0\\0\\t(\\0\\0\\0\\x7\\0|x1)\n");
        else
            file.write("[CardLast]\nIP=192.0.2.1\nPort=6000\n[Language]\nCurLan=1\n");
        file.close();
        if (fault == ReadOnly)
            QVERIFY(file.setPermissions(QFileDevice::ReadOwner | QFileDevice::ReadGroup | QFileDevice::ReadOther));
    }

    static void removeFault(const QString &path)
    {
        QFile::remove(path + QStringLiteral(".damaged"));
        QFile(path).setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        QDir(path).removeRecursively();
        QFile::remove(path);
    }

private slots:
    void init() { fakeboard::reset(); }
    void cleanup() { removeFault(settingsFilePath()); }

    void windowWorksOnABrokenFile_data()
    {
        QTest::addColumn<int>("fault");
        QTest::newRow("corrupt") << int(Corrupt);
        QTest::newRow("read-only") << int(ReadOnly);
        QTest::newRow("directory") << int(Directory);
        QTest::newRow("undecodable") << int(Undecodable);
    }

    void windowWorksOnABrokenFile()
    {
        QFETCH(int, fault);
        makeFault(settingsFilePath(), fault);
        setAsideUndecodableSettings(); // as the program does at start-up
        MainWindow window;
        MainWindowProbe w{window};
        QVERIFY(w.settle());
        if (fault == ReadOnly)
            QCOMPARE(w.port()->text(), QString("6000"));   // still readable
        w.selector()->setEditText("10.0.0.1");
        w.port()->setText("6001");
        const QList<SeenBox> boxes = answerBoxes([&] { w.click("pushButtonOpen"); });
        QVERIFY(boxes.isEmpty());
        QCOMPARE(w.tabs()->count(), 1);
        if (fault == Directory)
            QVERIFY(QFileInfo(settingsFilePath()).isDir());
    }

    // The real program starts and stays up on each kind of broken file.
    void programStartsOnABrokenFile_data() { windowWorksOnABrokenFile_data(); }

    void programStartsOnABrokenFile()
    {
        QFETCH(int, fault);
        QTemporaryDir config;
        const QString path = config.filePath("ZIRVOApp_PCIE/ZIRVO.cfg");
        makeFault(path, fault);
        QProcess program;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert("XDG_CONFIG_HOME", config.path());
        environment.insert("QT_QPA_PLATFORM", "offscreen");
        program.setProcessEnvironment(environment);
        program.start(ZIRVO_BIN_DIR "/ZIRVOApp_PCIE", QStringList());
        QVERIFY(program.waitForStarted());
        QVERIFY2(!program.waitForFinished(1500), program.readAllStandardError().constData());
        QCOMPARE(program.state(), QProcess::Running);
        program.kill();
        QVERIFY(program.waitForFinished(5000));
        QCOMPARE(QFile::exists(path + QStringLiteral(".damaged")), fault == Undecodable);
        removeFault(path);
    }
};

QTEST_MAIN(SettingsFaultsTest)
#include "tst_settings_faults.moc"
