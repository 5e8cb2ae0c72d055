// A language change re-captions the panel and keeps what its fields hold.
#include "appvariant.h"
#include "panelprobe.h"

#include <QGroupBox>
#include <QLabel>
#include <QTranslator>

class TestPanelLanguage : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void formDefaultsBeforeAnyChange();
    void languageChangeKeepsFieldContents_data();
    void languageChangeKeepsFieldContents();

private:
    void switchToChinese();
    QTranslator chinese;
};

void TestPanelLanguage::init()
{
    fakeboard::reset();
}

void TestPanelLanguage::cleanup()
{
    QCoreApplication::removeTranslator(&chinese);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LanguageChange);
}

void TestPanelLanguage::switchToChinese()
{
    QVERIFY2(chinese.load(QStringLiteral(ZIRVO_QM)), ZIRVO_QM);
    QCoreApplication::installTranslator(&chinese);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LanguageChange);
}

void TestPanelLanguage::formDefaultsBeforeAnyChange()
{
    auto panel = openPanel();
    PanelProbe probe{*panel};
    QCOMPARE(panel->windowTitle(), QStringLiteral("Form"));
    QCOMPARE(panel->size(), QSize(831, 462));
    QCOMPARE(probe.child<QLabel>("labelCardType")->text(), QStringLiteral("CardType\uff1a"));
    QCOMPARE(probe.child<QGroupBox>("groupBoxInput")->geometry(), QRect(10, 100, 571, 161));
    QCOMPARE(probe.child("gridLayoutWidget_2")->geometry(), QRect(10, 20, 551, 121));
    QCOMPARE(probe.child<QPushButton>("pushButtonCycleOutput")->geometry(), QRect(80, 50, 75, 24));
    QCOMPARE((QStringList{probe.text("lineEditSpanTime"), probe.text("lineEditAvgUseTime"),
                          probe.text("lineEditTotalCount"), probe.text("lineEditFailCount")}),
             (QStringList{"100", "NA", "0", "0"}));
    QVERIFY(probe.child<QLineEdit>("lineEditAvgUseTime")->isReadOnly());
    QVERIFY(!probe.child<QCheckBox>("checkBoxIO0Delay")->isChecked());
    QCOMPARE(probe.child<QPushButton>("pushButtonPulserStop")->styleSheet(),
             QStringLiteral("background-color: rgb(255, 113, 108)"));
}

void TestPanelLanguage::languageChangeKeepsFieldContents_data()
{
    QTest::addColumn<bool>("running");
    QTest::addColumn<QString>("loopCaption");
    QTest::newRow("loop test stopped") << false << QStringLiteral("开始");
    QTest::newRow("loop test running") << true << QStringLiteral("停止");
}

void TestPanelLanguage::languageChangeKeepsFieldContents()
{
    QFETCH(bool, running);
    fakeboard::setBoardInfo(0, 12, 0);
    auto panel = openPanel();
    PanelProbe probe{*panel};
    probe.setText("lineEditSpanTime", QStringLiteral("1000"));
    probe.setText("lineEditPulserCount", QStringLiteral("77"));
    probe.setText("lineEditPulserPreTime", QStringLiteral("abc"));
    if (running)
        probe.click("pushButtonCycleOutput");
    const QStringList fieldNames{"lineEditSpanTime",    "lineEditPulserCount", "lineEditPulserPreTime",
                                 "lineEditPulserComno", "lineEditAvgUseTime",  "lineEditTotalCount",
                                 "lineEditCardType",    "lineEditFirmwareVer", "lineEditFrameNo"};
    QStringList before;
    for (const QString &name : fieldNames)
        before << probe.text(qPrintable(name));
    fakeboard::setConnected(0, false);

    switchToChinese();

    QStringList after;
    for (const QString &name : fieldNames)
        after << probe.text(qPrintable(name));
    QCOMPARE(after, before);
    QCOMPARE(probe.text("lineEditCardType"), QStringLiteral("Unknown"));   // shown once, not re-read
    QCOMPARE(probe.child<QLabel>("labelGroupNo")->text(), QStringLiteral("组号:"));
    QCOMPARE(probe.child<QLabel>("label_6")->text(), QStringLiteral("ms"));
    QTEST(probe.child<QPushButton>("pushButtonCycleOutput")->text(), "loopCaption");
    QCOMPARE(probe.child<QLabel>("labelIsConnectedTxt")->text(), QStringLiteral("通讯已断开"));
    const bool pcie = appProgramName() == QLatin1String("ZIRVOApp_PCIE");
    const QString title = pcie ? QStringLiteral("脉冲发生器（最多32个）") : QStringLiteral("脉冲发生器（最多8个）");
    QCOMPARE(probe.child<QGroupBox>("groupBoxPulser")->title(), title);
}

QTEST_MAIN(TestPanelLanguage)
#include "tst_panel_language.moc"
