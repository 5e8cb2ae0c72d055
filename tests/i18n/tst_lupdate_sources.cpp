// lupdate over a program's sources finds every entry of its catalogue and no
// text outside it, so no visible text escapes translation or the catalogue.
#include "cataloguediff.h"
#include "expectedcatalogue.h"
#include "tsfile.h"

#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

class TestLupdateSources : public QObject
{
    Q_OBJECT

private slots:
    void sourcesMatchCatalogue_data();
    void sourcesMatchCatalogue();
};

namespace {

// Only (context, source) pairs count: the sources carry no translations.
QVector<CatalogueEntry> keysOnly(QVector<CatalogueEntry> entries)
{
    for (CatalogueEntry &entry : entries) {
        entry.chinese.clear();
        entry.translated = false;
    }
    return entries;
}

} // namespace

void TestLupdateSources::sourcesMatchCatalogue_data()
{
    QTest::addColumn<QString>("program");
    for (const QString &program : programNames())
        QTest::newRow(qPrintable(program)) << program;
}

void TestLupdateSources::sourcesMatchCatalogue()
{
    QFETCH(QString, program);
    const QString listing = QStringLiteral(ZIRVO_SOURCE_LISTS "/") + program + QStringLiteral("_sources.lst");
    QVERIFY2(QFile::exists(listing), qPrintable(listing));
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString found = dir.filePath(program + QStringLiteral(".ts"));

    QProcess lupdate;
    lupdate.setProcessChannelMode(QProcess::MergedChannels);
    lupdate.start(QStringLiteral(ZIRVO_LUPDATE), {QStringLiteral("-silent"), QStringLiteral("-locations"),
                                                  QStringLiteral("none"), QLatin1Char('@') + listing,
                                                  QStringLiteral("-ts"), found});
    QVERIFY(lupdate.waitForFinished(50000));
    const QByteArray output = lupdate.readAll();
    QVERIFY2(lupdate.exitCode() == 0, output.constData());
    if (!output.trimmed().isEmpty())
        qInfo("lupdate: %s", output.constData());

    QString error;
    const QVector<CatalogueEntry> inSources = readTsFile(found, &error);
    QVERIFY2(error.isEmpty(), qPrintable(error));
    const QVector<CatalogueEntry> inCatalogue = readTsFile(QStringLiteral(ZIRVO_TS_DIR "/") + program
                                                               + QStringLiteral("_zh_CN.ts"),
                                                           &error);
    QVERIFY2(error.isEmpty(), qPrintable(error));
    // "missing" names a catalogue entry no source uses; "extra" a source text the catalogue lacks.
    const QStringList differences = catalogueDifferences(keysOnly(inCatalogue), keysOnly(inSources));
    reportDifferences(differences);
    QVERIFY2(differences.isEmpty(), qPrintable(QString::number(differences.size()) + " differences, listed above"));
}

QTEST_GUILESS_MAIN(TestLupdateSources)
#include "tst_lupdate_sources.moc"
