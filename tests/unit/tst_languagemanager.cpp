/*
 * Checks how the process-wide translator manager switches language: which catalogue files in the
 * program's directory it loads, when it emits languageChanged, and how the translation of a
 * MainWindow string follows. Every test function uses the same manager instance and they run in
 * declared order, so each one starts from the language the previous one left. initTestCase and
 * cleanup delete catalogue files, so each function begins with none in the directory. putCatalogue
 * copies a fixture under a chosen name, and open() reads the current translation of "Open" to show
 * which catalogue is installed.
 */
#include "varntranslatormanager.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QtTest>

// The manager looks for catalogues in the program's directory; this test has a
// directory of its own, so it may put and remove catalogue files there freely.
// The manager is a process singleton: the test functions run in order on it.
class LanguageManagerTest : public QObject
{
    Q_OBJECT

    VarnTranslatorManager *manager = VarnTranslatorManager::instance();

    // Builds the path inside the executable's directory, which is where the manager is expected to
    // look for catalogues.
    static QString inProgramDir(const QString &name) { return QCoreApplication::applicationDirPath() + '/' + name; }

    static void putCatalogue(const char *fixture, const QString &name)
    {
        // The old file is removed first because QFile::copy does not overwrite an existing
        // destination. A failing QVERIFY here returns only from this helper, so the calling test
        // records the failure and goes on.
        QFile::remove(inProgramDir(name));
        QVERIFY(QFile::copy(QString(ZIRVO_FIXTURE_DIR "/") + fixture, inProgramDir(name)));
    }

    static QString open() { return QCoreApplication::translate("MainWindow", "Open"); }

private slots:
    void initTestCase()
    {
        // The patterns catch plain catalogues, renamed copies such as "….qm.old" and
        // "a-copy-of-….qm", and the symlink made later, since each carries the Chinese locale
        // suffix.
        const QStringList leftovers = QDir(QCoreApplication::applicationDirPath()).entryList({"*.qm*", "*_zh_CN*"});
        for (const QString &file : leftovers)
            QFile::remove(inProgramDir(file));
    }

    void cleanup() { initTestCase(); }

    void startsWithoutLanguage()
    {
        // LAG_MAX is the value before any setLanguage call and stands for no language chosen yet.
        QCOMPARE(manager->language(), VarnTranslatorManager::LAG_MAX);
        QCOMPARE(manager->languageNames, QStringList({"Chinese", "English"}));
        // Pins the numeric value 1 to EN_US, because setLanguage also accepts plain integers such
        // as 5 and -1.
        QCOMPARE(QMetaEnum::fromType<VarnTranslatorManager::Language>().valueToKey(1), "EN_US");
    }

    void unknownLanguageIsIgnored()
    {
        QSignalSpy changed(manager, &VarnTranslatorManager::languageChanged);
        // Both values lie outside the enum, so neither may change the language or emit the signal.
        manager->setLanguage(5);
        manager->setLanguage(-1);
        QCOMPARE(manager->language(), VarnTranslatorManager::LAG_MAX);
        QCOMPARE(changed.count(), 0);
    }

    void missingCatalogueKeepsEnglish()
    {
        QSignalSpy changed(manager, &VarnTranslatorManager::languageChanged);
        // With no catalogue present the language still becomes ZH_CN, but no signal fires and the
        // text stays untranslated.
        manager->setLanguage(VarnTranslatorManager::ZH_CN);
        QCOMPARE(manager->language(), VarnTranslatorManager::ZH_CN);
        QCOMPARE(changed.count(), 0);
        QCOMPARE(open(), QString("Open"));
    }

    void chineseInstallsTheCatalogueThenEnglishRemovesIt()
    {
        // The previous function left ZH_CN set, so switching to EN_US first makes the later switch
        // a real change.
        manager->setLanguage(VarnTranslatorManager::EN_US);
        putCatalogue("catalogue_a.qm", "ZIRVOApp_Net_zh_CN.qm");
        QSignalSpy changed(manager, &VarnTranslatorManager::languageChanged);

        manager->setLanguage(VarnTranslatorManager::ZH_CN);
        QCOMPARE(changed.count(), 1);
        QCOMPARE(open(), QString("Open-a"));

        manager->setLanguage(VarnTranslatorManager::ZH_CN); // same language: nothing happens
        QCOMPARE(changed.count(), 1);

        manager->setLanguage(VarnTranslatorManager::EN_US); // no English catalogue: no signal
        QCOMPARE(changed.count(), 1);
        QCOMPARE(manager->language(), VarnTranslatorManager::EN_US);
        QCOMPARE(open(), QString("Open"));
    }

    void everyFileContainingTheNameIsLoadedLastListedWins()
    {
        // Listed by name without regard to case: "a-copy…" before "ZIRVOApp…".
        putCatalogue("catalogue_b.qm", "ZIRVOApp_Net_zh_CN.qm.old");
        putCatalogue("catalogue_a.qm", "a-copy-of-ZIRVOApp_Net_zh_CN.qm");
        QFile junk(inProgramDir("broken_ZIRVOApp_Net_zh_CN.qm"));
        QVERIFY(junk.open(QIODevice::WriteOnly));
        junk.write("not a catalogue");
        junk.close();
        // The link points at a loadable catalogue, so the count of three loaders below shows that
        // links are skipped, not merely failing to load.
        QVERIFY(QFile::link(inProgramDir("ZIRVOApp_Net_zh_CN.qm.old"), inProgramDir("link_ZIRVOApp_Net_zh_CN.qm")));

        QSignalSpy changed(manager, &VarnTranslatorManager::languageChanged);
        manager->setLanguage(VarnTranslatorManager::ZH_CN);
        QCOMPARE(changed.count(), 1);
        QCOMPARE(open(), QString("Open-b"));
        // The loaders are children of the manager, so counting them shows what setLanguage
        // created; switching back to EN_US must delete all of them.
        const auto loaders = manager->findChildren<QTranslator *>();
        QCOMPARE(loaders.size(), 3); // the broken file keeps an uninstalled loader; links are skipped

        manager->setLanguage(VarnTranslatorManager::EN_US);
        QCOMPARE(manager->findChildren<QTranslator *>().size(), 0);
        QCOMPARE(open(), QString("Open"));
    }

    void otherProgramsCataloguesAreNotCandidates()
    {
        // A name that differs from this program's catalogue name only in the program part is not a
        // candidate, so there is no signal and no translation.
        putCatalogue("catalogue_a.qm", "ZIRVOApp_COM_zh_CN.qm");
        QSignalSpy changed(manager, &VarnTranslatorManager::languageChanged);
        manager->setLanguage(VarnTranslatorManager::ZH_CN);
        QCOMPARE(changed.count(), 0);
        QCOMPARE(open(), QString("Open"));
    }

    void languageChangeEventReachesWidgets()
    {
        manager->setLanguage(VarnTranslatorManager::EN_US);
        putCatalogue("catalogue_a.qm", "ZIRVOApp_Net_zh_CN.qm");
        // Counts LanguageChange events delivered to any object in the application. Returning false
        // leaves delivery unchanged.
        struct Counter : QObject {
            int changes = 0;
            bool eventFilter(QObject *, QEvent *event) override
            {
                changes += event->type() == QEvent::LanguageChange;
                return false;
            }
        } counter;
        QCoreApplication::instance()->installEventFilter(&counter);
        manager->setLanguage(VarnTranslatorManager::ZH_CN);
        // Lets any posted LanguageChange events arrive before the count is checked.
        QCoreApplication::processEvents();
        QVERIFY(counter.changes > 0);
        QCoreApplication::instance()->removeEventFilter(&counter);
    }
};

// Only a QCoreApplication is needed, for applicationDirPath and translate.
QTEST_GUILESS_MAIN(LanguageManagerTest)
#include "tst_languagemanager.moc"
