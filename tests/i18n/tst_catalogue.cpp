// The compiled Chinese catalogues hold exactly the agreed texts of each program.
#include "cataloguediff.h"
#include "expectedcatalogue.h"
#include "tsfile.h"

#include <QProcess>
#include <QTemporaryDir>
#include <QTranslator>
#include <QtTest>

#include <algorithm>
#include <memory>

class TestCatalogue : public QObject
{
    Q_OBJECT

private slots:
    // One translator is loaded per program before any test runs. A missing or unreadable .qm fails
    // here, with the path as the message, so no later test runs against an empty catalogue.
    void initTestCase();
    void compiledEntry_data();
    void compiledEntry();
    void sourceHoldsExactlyTheTable_data();
    void sourceHoldsExactlyTheTable();
    void compiledHoldsNoOtherEntry_data();
    void compiledHoldsNoOtherEntry();
    void textOutsideTheTableHasNoTranslation_data();
    void textOutsideTheTableHasNoTranslation();

private:
    // ZIRVO_QM_DIR is a string literal joined to "/" at compile time. For program "ZIRVOApp_Net"
    // the result is ZIRVO_QM_DIR followed by "/ZIRVOApp_Net_zh_CN.qm".
    static QString compiledPath(const QString &program)
    {
        return QStringLiteral(ZIRVO_QM_DIR "/") + program + QStringLiteral("_zh_CN.qm");
    }
    static QString sourcePath(const QString &program)
    {
        return QStringLiteral(ZIRVO_TS_DIR "/") + program + QStringLiteral("_zh_CN.ts");
    }
    static void addProgramRows();
    // Filled once in initTestCase and keyed by program name. The tests dereference value(program),
    // so every program in their rows must come from programNames().
    QMap<QString, std::shared_ptr<QTranslator>> catalogues;
};

void TestCatalogue::initTestCase()
{
    for (const QString &program : programNames()) {
        auto translator = std::make_shared<QTranslator>();
        QVERIFY2(translator->load(compiledPath(program)), qPrintable(compiledPath(program)));
        catalogues.insert(program, translator);
    }
}

// Shared by the data functions that need one row per program; each row is named after its program,
// so a failure names the catalogue it came from.
void TestCatalogue::addProgramRows()
{
    QTest::addColumn<QString>("program");
    for (const QString &program : programNames())
        QTest::newRow(qPrintable(program)) << program;
}

void TestCatalogue::compiledEntry_data()
{
    QTest::addColumn<QString>("program");
    QTest::addColumn<CatalogueEntry>("entry");
    for (const QString &program : programNames()) {
        for (const CatalogueEntry &entry : expectedCatalogue(program))
            QTest::newRow(qPrintable(program + QLatin1Char(' ') + describe(entry))) << program << entry;
    }
}

// An entry without a translation looks up empty, so the toolkit shows the source.
void TestCatalogue::compiledEntry()
{
    QFETCH(QString, program);
    QFETCH(CatalogueEntry, entry);
    // The context is passed as Latin-1 and the source as UTF-8. Source texts such as "CardType："
    // carry non-ASCII characters that must reach translate() as UTF-8 to match the catalogue key.
    const QString text =
        catalogues.value(program)->translate(entry.context.toLatin1().constData(), entry.source.toUtf8().constData());
    // For an entry marked untranslated the expected result is an empty string, matching the header
    // rule that lrelease leaves such entries out of the .qm.
    QCOMPARE(text, entry.translated ? entry.chinese : QString());
}

void TestCatalogue::sourceHoldsExactlyTheTable_data() { addProgramRows(); }

void TestCatalogue::sourceHoldsExactlyTheTable()
{
    QFETCH(QString, program);
    QString error;
    const QVector<CatalogueEntry> entries = readTsFile(sourcePath(program), &error);
    QVERIFY2(error.isEmpty(), qPrintable(error));
    // reportDifferences prints every difference before the check, so the failure message only
    // needs the count and the full list is still in the log.
    const QStringList differences = catalogueDifferences(expectedCatalogue(program), entries);
    reportDifferences(differences);
    QVERIFY2(differences.isEmpty(), qPrintable(QString::number(differences.size()) + " differences, listed above"));
}

void TestCatalogue::compiledHoldsNoOtherEntry_data() { addProgramRows(); }

// Decompiles the .qm, so a stale or hand-edited compiled file is caught too.
void TestCatalogue::compiledHoldsNoOtherEntry()
{
    QFETCH(QString, program);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString decompiled = dir.filePath(QStringLiteral("decompiled.ts"));
    QProcess lconvert;
    lconvert.start(QStringLiteral(ZIRVO_LCONVERT),
                   {QStringLiteral("-i"), compiledPath(program), QStringLiteral("-o"), decompiled});
    // Waits up to 30000 ms; this returns false on a timeout or when lconvert could not start,
    // which fails the test before the exit code is read.
    QVERIFY(lconvert.waitForFinished(30000));
    QVERIFY2(lconvert.exitCode() == 0, lconvert.readAllStandardError().constData());

    QString error;
    const QVector<CatalogueEntry> compiled = readTsFile(decompiled, &error);
    QVERIFY2(error.isEmpty(), qPrintable(error));
    // The .qm holds only translated messages, so untranslated rows are dropped before comparing.
    // For example, a table of 10 rows with 2 untranslated is compared as 8.
    QVector<CatalogueEntry> translated = expectedCatalogue(program);
    translated.erase(std::remove_if(translated.begin(), translated.end(),
                                    [](const CatalogueEntry &entry) { return !entry.translated; }),
                     translated.end());
    const QStringList differences = catalogueDifferences(translated, compiled);
    reportDifferences(differences);
    QVERIFY2(differences.isEmpty(), qPrintable(QString::number(differences.size()) + " differences, listed above"));
}

void TestCatalogue::textOutsideTheTableHasNoTranslation_data()
{
    // Each row names a program, context and source close to a catalogue entry but not equal to it.
    // Each must look up empty: a missing carriage return, another context, another program, or a
    // different letter case.
    QTest::addColumn<QString>("program");
    QTest::addColumn<QString>("context");
    QTest::addColumn<QString>("source");
    // The found-boards text is only found with its carriage return.
    // clang-format off
    QTest::newRow("found boards without \\r") << "ZIRVOApp_Net" << "MainWindow"
                                              << "The board number of the ZIRVO card has been found:\n";
    QTest::newRow("right text, wrong context") << "ZIRVOApp_Net" << "ZIRVOWidget" << "Cancel";
    QTest::newRow("panel text under Global") << "ZIRVOApp_COM" << "Global" << "Error";
    QTest::newRow("serial label in Net") << "ZIRVOApp_Net" << "MainWindow" << "Serial Port";
    QTest::newRow("address label in COM") << "ZIRVOApp_COM" << "MainWindow" << "IP Addr";
    QTest::newRow("address message in PCIe") << "ZIRVOApp_PCIE" << "MainWindow" << "The IP address cannot be empty.";
    QTest::newRow("discovery failure in COM") << "ZIRVOApp_COM" << "MainWindow"
                                              << "Network discovery could not start: %1";
    QTest::newRow("32-unit title in Net") << "ZIRVOApp_Net" << "ZIRVOWidget" << "Pulse Generator (up to 32 units)";
    QTest::newRow("32-unit title in COM") << "ZIRVOApp_COM" << "ZIRVOWidget" << "Pulse Generator (up to 32 units)";
    QTest::newRow("card type name") << "ZIRVOApp_Net" << "ZIRVOWidget" << "32In32Out";
    QTest::newRow("case differs") << "ZIRVOApp_Net" << "MainWindow" << "open";
    // clang-format on
}

void TestCatalogue::textOutsideTheTableHasNoTranslation()
{
    QFETCH(QString, program);
    QFETCH(QString, context);
    QFETCH(QString, source);
    // An empty result means the translator has no entry for this exact (context, source) pair in
    // this program's catalogue.
    QCOMPARE(catalogues.value(program)->translate(context.toLatin1().constData(), source.toUtf8().constData()),
             QString());
}

// A guiless main is enough because only QTranslator lookups and a child process are used, with no
// widgets.
QTEST_GUILESS_MAIN(TestCatalogue)
#include "tst_catalogue.moc"
