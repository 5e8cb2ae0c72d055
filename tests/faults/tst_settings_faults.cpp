#include "fakeboardlib.h"
#include "mainwindowprobe.h"
#include "modalanswer.h"
#include "settingsfile.h"
#include "storedsettings.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSettings>
#include <QTemporaryDir>
#include <QtTest>

#include <sys/stat.h>
#include <unistd.h>

// A broken settings file never stops the programs. Values that cannot be read
// take their defaults, values that cannot be written are lost without a
// message. A file whose stored values cannot all be decoded is set aside beside
// itself and the values that decode are kept; when it cannot be set aside, or
// the path is no regular file of sane size, it is left untouched and never
// written while the program runs.
class SettingsFaultsTest : public QObject
{
    Q_OBJECT

    enum Fault {
        Corrupt,
        ReadOnly,
        Directory,
        Undecodable,
        UndecodableBehindCopies, // every name for a set-aside copy is taken
        UndecodableInReadOnlyFolder,
        Fifo,
        LinkToDevZero,
        Oversized,
        LinkToGoodFile,
    };

    // Good values around one that asks for all memory when it is decoded.
    static QByteArray undecodable()
    {
        return "[CardLast]\nIP=192.0.2.1\nPort=6000\n[Card3]\npulser_dwCount=@Variant(\\0\\0\\0\\t(\\0\\0\\0\\x7\\0|x1)"
               "\n"
               "[Language]\nCurLan=1\n";
    }
    static QByteArray good() { return "[CardLast]\nIP=192.0.2.1\nPort=6000\n[Language]\nCurLan=1\n"; }

    static void writeFile(const QString &path, const QByteArray &contents)
    {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        QCOMPARE(file.write(contents), qint64(contents.size()));
    }

    static QString damagedCopy(const QString &path, int number)
    {
        return path + QStringLiteral(".damaged") + (number == 0 ? QString() : QStringLiteral(".%1").arg(number));
    }

    static void makeFault(const QString &path, int fault)
    {
        QDir().mkpath(QFileInfo(path).absolutePath());
        switch (fault) {
        case Directory: QVERIFY(QDir().mkpath(path)); return;
        case Fifo: QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0600), 0); return;
        case LinkToDevZero: QVERIFY(QFile::link(QStringLiteral("/dev/zero"), path)); return;
        case LinkToGoodFile:
            writeFile(path + QStringLiteral(".target"), good());
            QVERIFY(QFile::link(path + QStringLiteral(".target"), path));
            return;
        case Oversized: writeFile(path, good() + QByteArray(2 * 1024 * 1024, '\n')); return;
        case Corrupt:
            writeFile(path, QByteArray("\xff\xfe[CardLast\x00IP=\n\n[Language]\nCurLan=\x01\x02[[[]]\n=\n", 44));
            return;
        case Undecodable: writeFile(path, undecodable()); return;
        case UndecodableInReadOnlyFolder:
            writeFile(path, undecodable());
            QVERIFY(
                QFile(QFileInfo(path).absolutePath()).setPermissions(QFileDevice::ReadOwner | QFileDevice::ExeOwner));
            return;
        case UndecodableBehindCopies:
            writeFile(path, undecodable());
            for (int number = 0; number < maxDamagedSettingsCopies; ++number)
                writeFile(damagedCopy(path, number), "earlier copy " + QByteArray::number(number));
            return;
        case ReadOnly:
            writeFile(path, good());
            QVERIFY(
                QFile(path).setPermissions(QFileDevice::ReadOwner | QFileDevice::ReadGroup | QFileDevice::ReadOther));
            return;
        }
    }

    static void removeFault(const QString &path)
    {
        const QDir dir = QFileInfo(path).absoluteDir();
        QFile(dir.path()).setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        const QString name = QFileInfo(path).fileName();
        for (const QFileInfo &entry : dir.entryInfoList(
                 {name + QStringLiteral("*")}, QDir::AllEntries | QDir::System | QDir::Hidden | QDir::NoDotAndDotDot)) {
            QFile(entry.filePath()).setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
            if (entry.isDir() && !entry.isSymLink())
                QDir(entry.filePath()).removeRecursively();
            else
                QFile::remove(entry.filePath());
        }
    }

    // What the path is and holds, without reading a FIFO or a device.
    static QString snapshot(const QString &path)
    {
        struct stat info;
        if (::lstat(QFile::encodeName(path).constData(), &info) != 0)
            return QStringLiteral("absent");
        if (S_ISLNK(info.st_mode))
            return QStringLiteral("link to ") + QFileInfo(path).symLinkTarget();
        if (!S_ISREG(info.st_mode))
            return QStringLiteral("mode %1").arg(info.st_mode & S_IFMT, 0, 8);
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            return QStringLiteral("unreadable");
        return QString::fromLatin1(file.readAll().toHex()) + QLatin1Char('@')
            + QString::number(QFileInfo(path).lastModified().toMSecsSinceEpoch());
    }

    static int languageOfTheStore()
    {
        QSettings settings(settingsStorePath(), QSettings::IniFormat);
        return storedLanguage(settings);
    }

private slots:
    void init() { fakeboard::reset(); }
    void cleanup()
    {
        removeFault(settingsFilePath());
        prepareSettingsFile(); // back to the file itself for the next case
    }

    void windowWorksOnABrokenFile_data()
    {
        QTest::addColumn<int>("fault");
        QTest::newRow("corrupt") << int(Corrupt);
        QTest::newRow("read-only") << int(ReadOnly);
        QTest::newRow("directory") << int(Directory);
        QTest::newRow("undecodable") << int(Undecodable);
        QTest::newRow("undecodable behind copies") << int(UndecodableBehindCopies);
        QTest::newRow("FIFO") << int(Fifo);
        QTest::newRow("link to /dev/zero") << int(LinkToDevZero);
        QTest::newRow("oversized") << int(Oversized);
    }

    void windowWorksOnABrokenFile()
    {
        QFETCH(int, fault);
        makeFault(settingsFilePath(), fault);
        prepareSettingsFile(); // as the program does at start-up
        MainWindow window;
        MainWindowProbe w{window};
        QVERIFY(w.settle());
        if (fault == ReadOnly || fault == Undecodable || fault == UndecodableBehindCopies)
            QCOMPARE(w.port()->text(), QString("6000")); // still readable
        w.selector()->setEditText("10.0.0.1");
        w.port()->setText("6001");
        const QList<SeenBox> boxes = answerBoxes([&] { w.click("pushButtonOpen"); });
        QVERIFY(boxes.isEmpty());
        QCOMPARE(w.tabs()->count(), 1);
        if (fault == Directory)
            QVERIFY(QFileInfo(settingsFilePath()).isDir());
    }

    // A path the settings must not be read from or written to: the defaults, or
    // the values that decode, apply; the path stays as it was while the
    // program writes its settings.
    void unusableFileIsLeftUntouched_data()
    {
        QTest::addColumn<int>("fault");
        QTest::addColumn<int>("language");
        QTest::addColumn<QString>("address");
        QTest::newRow("undecodable behind copies") << int(UndecodableBehindCopies) << 1 << "192.0.2.1";
        QTest::newRow("undecodable in a read-only folder") << int(UndecodableInReadOnlyFolder) << 1 << "192.0.2.1";
        QTest::newRow("FIFO") << int(Fifo) << 0 << "";
        QTest::newRow("link to /dev/zero") << int(LinkToDevZero) << 0 << "";
        QTest::newRow("directory") << int(Directory) << 0 << "";
        QTest::newRow("oversized") << int(Oversized) << 0 << "";
    }

    void unusableFileIsLeftUntouched()
    {
        QFETCH(int, fault);
        if (fault == UndecodableInReadOnlyFolder && ::geteuid() == 0)
            QSKIP("folder permissions do not hold the superuser back");
        const QString path = settingsFilePath();
        makeFault(path, fault);
        const QString before = snapshot(path);
        const QString lastCopyBefore = snapshot(damagedCopy(path, maxDamagedSettingsCopies - 1));

        const QString warning = prepareSettingsFile();
        QVERIFY(warning.contains(path));
        QVERIFY(!warning.contains(QLatin1Char('\n')));
        QVERIFY(settingsStorePath() != path);
        QTEST(languageOfTheStore(), "language");
        QTEST(storedLastConnection().address, "address");

        // The run's own choices are kept for the run, away from the path.
        storeLanguage(1);
        storeLastConnection({QStringLiteral("198.51.100.9"), QStringLiteral("7000")});
        storeLoopInterval(3, 250);
        QCOMPARE(languageOfTheStore(), 1);
        QCOMPARE(storedLastConnection().address, QString("198.51.100.9"));
        QCOMPARE(snapshot(path), before);
        QCOMPARE(snapshot(damagedCopy(path, maxDamagedSettingsCopies - 1)), lastCopyBefore);
    }

    // One bad value costs no other: the file goes aside as it was, the lines
    // that decode stay in a new file, and earlier copies are never replaced.
    void undecodableFileIsSetAsideKeepingWhatDecodes_data()
    {
        QTest::addColumn<int>("earlierCopies");
        QTest::newRow("first copy") << 0;
        QTest::newRow("two earlier copies") << 2;
    }

    void undecodableFileIsSetAsideKeepingWhatDecodes()
    {
        QFETCH(int, earlierCopies);
        const QString path = settingsFilePath();
        makeFault(path, Undecodable);
        for (int number = 0; number < earlierCopies; ++number)
            writeFile(damagedCopy(path, number), "earlier copy " + QByteArray::number(number));

        const QString warning = prepareSettingsFile();
        const QString copy = damagedCopy(path, earlierCopies);
        QVERIFY(warning.contains(copy));
        QCOMPARE(settingsStorePath(), path);
        QFile setAside(copy);
        QVERIFY(setAside.open(QIODevice::ReadOnly));
        QCOMPARE(setAside.readAll(), undecodable());
        for (int number = 0; number < earlierCopies; ++number) {
            QFile earlier(damagedCopy(path, number));
            QVERIFY(earlier.open(QIODevice::ReadOnly));
            QCOMPARE(earlier.readAll(), "earlier copy " + QByteArray::number(number));
        }

        QCOMPARE(languageOfTheStore(), 1);
        QCOMPARE(storedLastConnection().address, QString("192.0.2.1"));
        QCOMPARE(storedPulserValues(3).count, std::optional<int>());
        QCOMPARE(prepareSettingsFile(), QString()); // the new file is fine
    }

    // A serialized value is decoded at the first read, trusting the sizes it
    // claims, in whatever form the INI text writes it: each form of a value that
    // asks for all memory is set aside before anything reads it, and the values
    // around it are kept.
    void everyFormOfASerializedValueIsSetAside_data()
    {
        QTest::addColumn<QByteArray>("line");
        QTest::addColumn<bool>("othersKept");
        const QByteArray stream = "(\\0\\0\\0\\t(\\0\\0\\0\\x7\\0|x1)";
        QTest::newRow("plain") << "pulser_dwCount=@Variant" + stream << true;
        QTest::newRow("at sign as a hex escape") << "pulser_dwCount=\\x40Variant" + stream << true;
        QTest::newRow("at sign as an octal escape") << "pulser_dwCount=\\100Variant" + stream << true;
        QTest::newRow("quoted") << "pulser_dwCount=\"@Variant" + stream + "\"" << true;
        QTest::newRow("second of a list") << "pulser_dwCount=1, @Variant" + stream << true;
        QTest::newRow("continued over two lines") << "pulser_dwCount=@Vari\\\nant" + stream << false;
    }

    void everyFormOfASerializedValueIsSetAside()
    {
        QFETCH(QByteArray, line);
        QFETCH(bool, othersKept);
        const QString path = settingsFilePath();
        QDir().mkpath(QFileInfo(path).absolutePath());
        writeFile(path, "[CardLast]\nIP=192.0.2.1\n[Card3]\n" + line + "\n[Language]\nCurLan=1\n");

        QVERIFY(!settingsFileDecodes(path));
        QVERIFY(prepareSettingsFile().contains(damagedCopy(path, 0)));
        QCOMPARE(storedPulserValues(3).count, std::optional<int>());
        QCOMPARE(languageOfTheStore(), othersKept ? 1 : 0);
        QCOMPARE(storedLastConnection().address, othersKept ? QString("192.0.2.1") : QString());
    }

    void goodFileIsUsedAsItIs_data()
    {
        QTest::addColumn<int>("fault");
        QTest::newRow("read-only") << int(ReadOnly);
        QTest::newRow("link to a regular file") << int(LinkToGoodFile);
    }

    void goodFileIsUsedAsItIs()
    {
        QFETCH(int, fault);
        makeFault(settingsFilePath(), fault);
        QCOMPARE(prepareSettingsFile(), QString());
        QCOMPARE(settingsStorePath(), settingsFilePath());
        QCOMPARE(languageOfTheStore(), 1);
        QCOMPARE(storedLastConnection().port, QString("6000"));
    }

    // The real program starts and stays up on each kind of broken file, and
    // says so in one line when it does not use the file as it is.
    void programStartsOnABrokenFile_data()
    {
        QTest::addColumn<int>("fault");
        QTest::addColumn<int>("warnings");
        QTest::newRow("corrupt") << int(Corrupt) << 0;
        QTest::newRow("read-only") << int(ReadOnly) << 0;
        QTest::newRow("directory") << int(Directory) << 1;
        QTest::newRow("undecodable") << int(Undecodable) << 1;
        QTest::newRow("undecodable behind copies") << int(UndecodableBehindCopies) << 1;
        QTest::newRow("FIFO") << int(Fifo) << 1;
        QTest::newRow("link to /dev/zero") << int(LinkToDevZero) << 1;
    }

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
        const bool ended = program.waitForFinished(1500);
        const QByteArray errors = program.readAllStandardError();
        QVERIFY2(!ended, errors.constData());
        QCOMPARE(program.state(), QProcess::Running);
        program.kill();
        QVERIFY(program.waitForFinished(5000));
        QCOMPARE(QFile::exists(damagedCopy(path, 0)), fault == Undecodable || fault == UndecodableBehindCopies);
        QCOMPARE(QFile::exists(damagedCopy(path, maxDamagedSettingsCopies)), false);
        QTEST(int(errors.count(QFile::encodeName(path) + ' ')), "warnings");
        removeFault(path);
    }
};

QTEST_MAIN(SettingsFaultsTest)
#include "tst_settings_faults.moc"
