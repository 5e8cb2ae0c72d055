// lupdate over a program's sources finds every entry of its catalogue and no
// text outside it, so no visible text escapes translation or the catalogue.
#include "cataloguediff.h"
#include "expectedcatalogue.h"
#include "tsfile.h"
#include "variantsource.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <algorithm>

class TestLupdateSources : public QObject
{
    Q_OBJECT

private slots:
    void variantBranches_data();
    void variantBranches();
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

// The sources of one program as its build sees them, written below `dir` under
// their absolute paths so that their includes still resolve; returns a listing.
QString writeVariantSources(const QString &listing, const QString &variantMacro, const QDir &dir)
{
    QFile list(listing);
    if (!list.open(QIODevice::ReadOnly | QIODevice::Text))
        return QString();
    QStringList written;
    for (const QString &path : QString::fromUtf8(list.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
        if (path.endsWith(QLatin1String(".ui"))) {
            written.append(path);
            continue;
        }
        QFile original(path);
        const QString copyPath = dir.path() + path;
        QFile copy(copyPath);
        if (!original.open(QIODevice::ReadOnly) || !dir.mkpath(QFileInfo(copyPath).path())
            || !copy.open(QIODevice::WriteOnly))
            return QString();
        copy.write(variantSource(QString::fromUtf8(original.readAll()), variantMacro).toUtf8());
        written.append(copyPath);
    }
    // Every source directory is an include path, so lupdate sees the classes a file qualifies with.
    QStringList includePaths;
    for (const QString &path : qAsConst(written))
        includePaths.append(QStringLiteral("-I") + QFileInfo(path).path());
    includePaths.removeDuplicates();
    written += includePaths;
    const QString variantListing = dir.filePath(QStringLiteral("sources.lst"));
    QFile out(variantListing);
    if (!out.open(QIODevice::WriteOnly | QIODevice::Text))
        return QString();
    out.write(written.join(QLatin1Char('\n')).toUtf8());
    return variantListing;
}

// Catalogue entries that no source produces: "200" starts no field of the form,
// yet the catalogue carries it (untranslated).
bool catalogueOnly(const CatalogueEntry &entry)
{
    return entry.context == QLatin1String("ZIRVOWidget") && entry.source == QLatin1String("200");
}

} // namespace

void TestLupdateSources::variantBranches_data()
{
    QTest::addColumn<QString>("source");
    QTest::addColumn<QString>("seenByNet");
    // clang-format off
    QTest::newRow("if defined, else") << "#if defined(ZIRVO_VARIANT_NET)\na\n#else\nb\n#endif\nc"
                                      << "\na\n\n\n\nc";
    QTest::newRow("not defined") << "#if !defined(ZIRVO_VARIANT_PCIE)\na\n#endif" << "\na\n";
    QTest::newRow("elif chain") << "#if defined(ZIRVO_VARIANT_COM)\na\n#elif defined(ZIRVO_VARIANT_NET)\nb\n"
                                   "#else\nc\n#endif"
                                << "\n\n\nb\n\n\n";
    QTest::newRow("ifdef other") << "#ifdef ZIRVO_VARIANT_COM\na\n#endif" << "\n\n";
    QTest::newRow("other conditions kept") << "#ifdef __cplusplus\na\n#else\nb\n#endif"
                                           << "#ifdef __cplusplus\na\n#else\nb\n#endif";
    QTest::newRow("nested in a dropped branch")
        << "#if defined(ZIRVO_VARIANT_PCIE)\n#ifdef X\na\n#endif\n#endif\nb" << "\n\n\n\n\nb";
    // clang-format on
}

void TestLupdateSources::variantBranches()
{
    QFETCH(QString, source);
    QFETCH(QString, seenByNet);
    QCOMPARE(variantSource(source, QStringLiteral("ZIRVO_VARIANT_NET")), seenByNet);
}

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
    const QString variantMacro = QStringLiteral("ZIRVO_VARIANT_") + program.section(QLatin1Char('_'), 1).toUpper();
    const QString variantListing = writeVariantSources(listing, variantMacro, QDir(dir.path()));
    QVERIFY(!variantListing.isEmpty());

    QProcess lupdate;
    lupdate.setProcessChannelMode(QProcess::MergedChannels);
    lupdate.start(QStringLiteral(ZIRVO_LUPDATE),
                  {QStringLiteral("-silent"), QStringLiteral("-locations"), QStringLiteral("none"),
                   QLatin1Char('@') + variantListing, QStringLiteral("-ts"), found});
    QVERIFY(lupdate.waitForFinished(50000));
    const QByteArray output = lupdate.readAll();
    QVERIFY2(lupdate.exitCode() == 0, output.constData());
    if (!output.trimmed().isEmpty())
        qInfo("lupdate: %s", output.constData());

    QString error;
    const QVector<CatalogueEntry> inSources = readTsFile(found, &error);
    QVERIFY2(error.isEmpty(), qPrintable(error));
    QVector<CatalogueEntry> inCatalogue =
        readTsFile(QStringLiteral(ZIRVO_TS_DIR "/") + program + QStringLiteral("_zh_CN.ts"), &error);
    QVERIFY2(error.isEmpty(), qPrintable(error));
    inCatalogue.erase(std::remove_if(inCatalogue.begin(), inCatalogue.end(), catalogueOnly), inCatalogue.end());
    // "missing" names a catalogue entry no source uses; "extra" a source text the catalogue lacks.
    const QStringList differences = catalogueDifferences(keysOnly(inCatalogue), keysOnly(inSources));
    reportDifferences(differences);
    QVERIFY2(differences.isEmpty(), qPrintable(QString::number(differences.size()) + " differences, listed above"));
}

QTEST_GUILESS_MAIN(TestLupdateSources)
#include "tst_lupdate_sources.moc"
