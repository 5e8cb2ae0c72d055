// The PCIe window in Chinese: its own connection bar and its larger pulse
// generator title, kept across switches.
#include "fakeboardlib.h"
#include "languagechoice.h"
#include "mainwindowprobe.h"
#include "modalanswer.h"

#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QtTest>

// Runs the PCIe MainWindow against the fake board library and checks its Chinese connection bar,
// its no-card message and its pulse generator title.
class LanguageSwitchPcieTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { QVERIFY(QFile::exists(catalogueBesideProgram(QStringLiteral("ZIRVOApp_PCIE")))); }

    void init()
    {
        fakeboard::reset();
        QFile::remove(settingsFilePath());
        switchLanguage(English);
    }

    void cleanup() { switchLanguage(English); }

    void connectionBarAndMessage()
    {
        MainWindow window;
        MainWindowProbe probe{window};
        window.show();
        QVERIFY(probe.settle());
        chooseLanguage(window, Chinese);
        QCOMPARE(window.findChild<QLabel *>(QStringLiteral("label"))->text(), QString(u8"PCIE号"));

        // Clearing both the index and the edit text leaves no card chosen, so Open must raise the
        // error box instead of opening.
        probe.selector()->setCurrentIndex(-1);
        probe.selector()->setEditText(QString());
        const QList<SeenBox> boxes = answerBoxes([&] { probe.click("pushButtonOpen"); });
        QCOMPARE(boxes.size(), 1);
        QCOMPARE(boxes.first().title, QString(u8"错误"));
        QCOMPARE(boxes.first().text, QString(u8"未选择卡号，请先选择卡号。"));
    }

    // The form's "up to 8" title must not come back with a retranslation.
    void pulseGeneratorTitle()
    {
        MainWindow window;
        MainWindowProbe probe{window};
        window.show();
        QVERIFY(probe.settle());
        // Card "0" is typed so Open succeeds with no box and creates the tab whose panel is read
        // below.
        probe.selector()->setEditText(QStringLiteral("0"));
        const QList<SeenBox> boxes = answerBoxes([&] { probe.click("pushButtonOpen"); });
        QVERIFY(boxes.isEmpty());
        QWidget *panel = probe.tabs()->widget(0);
        QVERIFY(panel);
        auto *pulser = panel->findChild<QGroupBox *>(QStringLiteral("groupBoxPulser"));
        QVERIFY(pulser);
        // The English title is already the "up to 32 units" text; the switches below must not
        // bring back the form's "up to 8" title.
        QCOMPARE(pulser->title(), QString("Pulse Generator (up to 32 units)"));

        chooseLanguage(window, Chinese);
        QCOMPARE(pulser->title(), QString(u8"脉冲发生器（最多32个）"));
        chooseLanguage(window, English);
        QCOMPARE(pulser->title(), QString("Pulse Generator (up to 32 units)"));
    }
};

QTEST_MAIN(LanguageSwitchPcieTest)
#include "tst_languageswitch_pcie.moc"
