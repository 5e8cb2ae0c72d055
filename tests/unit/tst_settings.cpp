/*
 * Tests the settings helpers settingsFilePath, cardGroupName and storedLanguage, and how QSettings
 * in INI format writes to that file or fails to. writeRaw puts exact bytes into the file for the
 * reading cases, and cleanup removes the file after every function so no case sees another's data.
 */
#include "settingsfile.h"
#include "storedsettings.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QSettings>
#include <QStandardPaths>
#include <QtTest>

class SettingsTest : public QObject
{
    Q_OBJECT

private:
    // Each file gets a modification time of its own: the toolkit keeps parsed
    // settings files and reads one again only when its size or time changed.
    static void writeRaw(const QByteArray &contents)
    {
        // Starting one day back and adding a second per call gives every written file a distinct
        // time, even when several writes happen within the same second.
        static QDateTime stamp = QDateTime::currentDateTime().addDays(-1);
        stamp = stamp.addSecs(1);
        // The configuration directory may not exist yet.
        QDir().mkpath(QFileInfo(settingsFilePath()).absolutePath());
        QFile file(settingsFilePath());
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(contents);
        // Flushing completes the write before the time is set; without it, the closing write could
        // move the modification time again.
        file.flush();
        QVERIFY(file.setFileTime(stamp, QFileDevice::FileModificationTime));
    }

private slots:
    void cleanup() { QFile::remove(settingsFilePath()); }

    void pathIsConfigDirectoryOfTheProgram()
    {
        QCOMPARE(settingsFilePath(),
                 QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation) + "/ZIRVO.cfg");
        // The path lies under a directory carrying the program's own name.
        QVERIFY(settingsFilePath().contains(QCoreApplication::applicationName()));
    }

    void cardGroups()
    {
        // Group names are "Card" followed by the number, with no padding.
        QCOMPARE(cardGroupName(0), QString("Card0"));
        QCOMPARE(cardGroupName(15), QString("Card15"));
    }

    void storedLanguage_data()
    {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<int>("language");
        QTest::newRow("no file") << QByteArray() << 0;
        QTest::newRow("english") << QByteArray("[Language]\nCurLan=1\n") << 1;
        QTest::newRow("chinese") << QByteArray("[Language]\nCurLan=0\n") << 0;
        // Non-integers, fractions, a key in another group and unparsable files all read as 0,
        // while out-of-range integers come back unchanged, so range checks are left to the caller.
        QTest::newRow("not a number") << QByteArray("[Language]\nCurLan=abc\n") << 0;
        QTest::newRow("out of range kept") << QByteArray("[Language]\nCurLan=5\n") << 5;
        QTest::newRow("negative kept") << QByteArray("[Language]\nCurLan=-1\n") << -1;
        QTest::newRow("fraction") << QByteArray("[Language]\nCurLan=1.5\n") << 0;
        QTest::newRow("other group") << QByteArray("[CardLast]\nCurLan=1\n") << 0;
        // The explicit length of 19 keeps the embedded null byte in the data.
        QTest::newRow("binary garbage") << QByteArray("\x01\xff[Lang\0uage]\n=\n\n[[[", 19) << 0;
    }

    void storedLanguage()
    {
        QFETCH(QByteArray, file);
        QFETCH(int, language);
        // A null QByteArray means no file is written at all.
        if (!file.isNull())
            writeRaw(file);
        QSettings settings(settingsFilePath(), QSettings::IniFormat);
        QCOMPARE(::storedLanguage(settings), language);
    }

    void readingNeverCreatesTheFile()
    {
        {
            // Only reads through storedLanguage, then destroys the object, so a file appearing
            // could only come from the read.
            QSettings settings(settingsFilePath(), QSettings::IniFormat);
            ::storedLanguage(settings);
        }
        QVERIFY(!QFile::exists(settingsFilePath()));
    }

    void writesAsIntegerText()
    {
        {
            QSettings settings(settingsFilePath(), QSettings::IniFormat);
            settings.beginGroup("Card3");
            settings.setValue("cycleoutput_nSpanTime", 250);
            // The values are written as their text forms, the integer and "false".
            settings.setValue("pulser_bPositive", false);
        }
        QFile file(settingsFilePath());
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray text = file.readAll();
        QVERIFY(text.contains("[Card3]"));
        QVERIFY(text.contains("cycleoutput_nSpanTime=250"));
        QVERIFY(text.contains("pulser_bPositive=false"));
    }

    void unwritableDirectoryLosesValueSilently()
    {
        // A plain file where the configuration directory should be.
        const QString dir = QFileInfo(settingsFilePath()).absolutePath();
        // Deletes the directory, recreates its parent and puts a plain file of the same name in
        // its place, so QSettings cannot create the directory.
        QDir(dir).removeRecursively();
        QDir().mkpath(QFileInfo(dir).absolutePath());
        QFile blocker(dir);
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        {
            QSettings settings(settingsFilePath(), QSettings::IniFormat);
            settings.beginGroup("Language");
            settings.setValue("CurLan", 1);
        }
        // The QSettings destructor fails to write without reporting an error, and no file appears.
        QVERIFY(!QFileInfo(settingsFilePath()).exists());
        // Removes the blocking file so later functions can create the directory again.
        QFile::remove(dir);
    }
};

QTEST_GUILESS_MAIN(SettingsTest)
#include "tst_settings.moc"
