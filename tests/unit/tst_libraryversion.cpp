/*
 * Tests two version helpers. moduleFileVersion reads the four dot-separated numbers after ".so."
 * in the name of the file a path resolves to. loadedLibraryVersion finds an already loaded library
 * by name, ignoring case, and reports the version of its file. Both return an empty string when no
 * valid four-part version exists.
 */
#include "libraryversion.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <dlfcn.h>

// The programs' title shows the version of the loaded board library, read from
// the four numbers after ".so." of the file behind the loaded path.
class LibraryVersionTest : public QObject
{
    Q_OBJECT

private slots:
    void fileVersion_data()
    {
        // fileName is the real file to create, linkName an optional symlink to it that is passed
        // instead, and version the expected result.
        QTest::addColumn<QString>("fileName");
        QTest::addColumn<QString>("linkName");
        QTest::addColumn<QString>("version");
        // clang-format off
        QTest::newRow("through soname link") << "libZIRVO_Net.so.1.2.3.4" << "libZIRVO_Net.so.1" << "1.2.3.4";
        QTest::newRow("real file") << "libZIRVO.so.6.25.301.1" << "" << "6.25.301.1";
        // Each part is read as a number and printed back, so "01.002" becomes "1.2".
        QTest::newRow("leading zeros dropped") << "libZIRVO.so.01.002.0.7" << "" << "1.2.0.7";
        QTest::newRow("no version") << "libZIRVO.so" << "" << "";
        // The link carries no version and its target has only three parts, so the result is empty
        // either way.
        QTest::newRow("three parts") << "libZIRVO.so.1.0.0" << "libZIRVO.so" << "";
        // 65536 is one past the largest 16-bit value, and that one part makes the whole version
        // empty.
        QTest::newRow("part beyond 16 bits") << "libZIRVO.so.1.0.0.65536" << "" << "";
        QTest::newRow("not numeric") << "libZIRVO.so.1.0.0.x" << "" << "";
        // clang-format on
    }

    void fileVersion()
    {
        QFETCH(QString, fileName);
        QFETCH(QString, linkName);
        QFETCH(QString, version);
        QTemporaryDir dir;
        const QString file = dir.filePath(fileName);
        // An empty file is enough, since only the name is read.
        QFile(file).open(QIODevice::WriteOnly);
        QString path = file;
        if (!linkName.isEmpty()) {
            path = dir.filePath(linkName);
            // The link target is relative, so it resolves against the link's own directory inside
            // the temporary directory.
            QVERIFY(QFile::link(fileName, path));
        }
        QCOMPARE(moduleFileVersion(path), version);
    }

    void missingFileHasNoVersion() { QCOMPARE(moduleFileVersion("/nonexistent/libZIRVO.so.1.0.0.1"), QString()); }

    void loadedLibraryIsFoundWithoutRegardToCase()
    {
        // RTLD_LOCAL keeps the library's symbols out of the global scope. The handle is closed at
        // the end.
        void *handle = dlopen(ZIRVO_LIB_DIR "/libZIRVO_PCIE.so.1", RTLD_NOW | RTLD_LOCAL);
        QVERIFY2(handle, dlerror());
        QCOMPARE(loadedLibraryVersion("libZIRVO_PCIE.so"), QString("1.0.0.1"));
        QCOMPARE(loadedLibraryVersion("LIBzirvo_pcie.SO"), QString("1.0.0.1"));
        dlclose(handle);
    }

    void libraryNotLoadedGivesEmpty() { QCOMPARE(loadedLibraryVersion("libZIRVO_Absent.so"), QString()); }

    void loadedLibraryWithoutVersion()
    {
        QTemporaryDir dir;
        const QString copy = dir.filePath("libZIRVO_Unversioned.so");
        // The copy holds the same contents under a name with no numbers after ".so", so an empty
        // result shows the version comes from the file name, not the contents.
        QVERIFY(QFile::copy(ZIRVO_LIB_DIR "/libZIRVO.so.1.0.0.1", copy));
        void *handle = dlopen(QFile::encodeName(copy).constData(), RTLD_NOW | RTLD_LOCAL);
        QVERIFY2(handle, dlerror());
        QCOMPARE(loadedLibraryVersion("libZIRVO_Unversioned.so"), QString());
        dlclose(handle);
    }
};

QTEST_GUILESS_MAIN(LibraryVersionTest)
#include "tst_libraryversion.moc"
