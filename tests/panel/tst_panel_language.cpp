// A language change re-captions the panel and keeps what its fields hold; the
// loop test results show every column in either language.
#include "appvariant.h"
#include "modalanswer.h"
#include "panelprobe.h"

#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QTableView>
#include <QTranslator>

// Checks the panel's captions and fields before and after a Chinese translation is installed.
// switchToChinese loads the translation file named at build time, installs it on the application,
// and delivers the posted LanguageChange events so widgets are recaptioned before any check.
// cleanup removes it the same way, so each test starts in English. The tests cover the form's
// defaults, that field contents survive the change, that refusal boxes name fields in Chinese, and
// that the loop results table fits its columns in either language.
class TestPanelLanguage : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void formDefaultsBeforeAnyChange();
    void languageChangeKeepsFieldContents_data();
    void languageChangeKeepsFieldContents();
    void refusalsNameTheFieldInTheCurrentLanguage_data();
    void refusalsNameTheFieldInTheCurrentLanguage();
    void loopResultsShowEveryColumn_data();
    void loopResultsShowEveryColumn();

private:
    void switchToChinese();
    QTranslator chinese;
};

void TestPanelLanguage::init() { fakeboard::reset(); }

void TestPanelLanguage::cleanup()
{
    // Installing or removing a translator only posts LanguageChange events, so sendPostedEvents
    // delivers them at once and the next test starts with English captions.
    QCoreApplication::removeTranslator(&chinese);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LanguageChange);
}

void TestPanelLanguage::switchToChinese()
{
    // A failed load stops the test with the file name as message, so no check runs in English by
    // mistake.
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
    // The English caption ends in a full-width colon, U+FF1A.
    QCOMPARE(probe.child<QLabel>("labelCardType")->text(), QStringLiteral("CardType\uff1a"));
    QCOMPARE(probe.child<QGroupBox>("groupBoxInput")->geometry(), QRect(10, 100, 571, 161));
    QCOMPARE(probe.child("gridLayoutWidget_2")->geometry(), QRect(10, 20, 551, 121));
    QCOMPARE(probe.child<QPushButton>("pushButtonCycleOutput")->geometry(), QRect(80, 50, 75, 24));
    // Defaults are an interval of 100, an average of NA, and both counts at 0.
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
    // A non-numeric text must survive too, so the language change neither checks nor rewrites
    // fields.
    probe.setText("lineEditPulserPreTime", QStringLiteral("abc"));
    // In the running row the loop's button shows its stop caption, which must translate to 停止 and
    // not fall back to 开始.
    if (running)
        probe.click("pushButtonCycleOutput");
    const QStringList fieldNames{"lineEditSpanTime",    "lineEditPulserCount", "lineEditPulserPreTime",
                                 "lineEditPulserComno", "lineEditAvgUseTime",  "lineEditTotalCount",
                                 "lineEditCardType",    "lineEditFirmwareVer", "lineEditFrameNo"};
    QStringList before;
    for (const QString &name : fieldNames)
        before << probe.text(qPrintable(name));
    // Disconnecting before the switch checks that the connection label keeps its state when
    // recaptioned.
    fakeboard::setConnected(0, false);

    switchToChinese();

    QStringList after;
    for (const QString &name : fieldNames)
        after << probe.text(qPrintable(name));
    QCOMPARE(after, before);
    QCOMPARE(probe.text("lineEditCardType"), QStringLiteral("Unknown")); // shown once, not re-read
    QCOMPARE(probe.child<QLabel>("labelGroupNo")->text(), QStringLiteral("组号:"));
    QCOMPARE(probe.child<QLabel>("label_6")->text(), QStringLiteral("ms"));
    QTEST(probe.child<QPushButton>("pushButtonCycleOutput")->text(), "loopCaption");
    QCOMPARE(probe.child<QLabel>("labelIsConnectedTxt")->text(), QStringLiteral("通讯已断开"));
    // The pulser group's title depends on the build variant: up to 32 pulsers in the PCIe program
    // and 8 otherwise.
    const bool pcie = appProgramName() == QLatin1String("ZIRVOApp_PCIE");
    const QString title = pcie ? QStringLiteral("脉冲发生器（最多32个）") : QStringLiteral("脉冲发生器（最多8个）");
    QCOMPARE(probe.child<QGroupBox>("groupBoxPulser")->title(), title);
}

// A refused value is named as its label reads, in Chinese without the
// full-width colon of the caption.
void TestPanelLanguage::refusalsNameTheFieldInTheCurrentLanguage_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("message");
    // Each row puts a bad value in one field and presses the button that reads it. Port -1 and
    // count 70000 lie outside 0 to 65535, and the interval may not be negative.
    QTest::newRow("pulser port") << "lineEditPulserComno"
                                 << "-1"
                                 << "pushButtonPulserStart" << QStringLiteral("端口号(>=0)必须是0到65535之间的整数。");
    QTest::newRow("pulse count") << "lineEditPulserCount"
                                 << "70000"
                                 << "pushButtonPulserStart" << QStringLiteral("脉冲个数必须是0到65535之间的整数。");
    QTest::newRow("loop interval") << "lineEditSpanTime"
                                   << "-5"
                                   << "pushButtonCycleOutput" << QStringLiteral("间隔时间不能为负数。");
}

void TestPanelLanguage::refusalsNameTheFieldInTheCurrentLanguage()
{
    QFETCH(QString, field);
    QFETCH(QString, text);
    QFETCH(QString, button);
    auto panel = openPanel();
    PanelProbe probe{*panel};
    switchToChinese();
    // Field and button names come from the table as QString and are turned back into Latin-1 for
    // the probe's lookups.
    probe.setText(field.toLatin1().constData(), text);
    const QList<SeenBox> boxes = answerBoxes([&] { probe.click(button.toLatin1().constData()); });
    QCOMPARE(boxes.size(), 1);
    // Each refusal raises exactly one box, titled 错误.
    QCOMPARE(boxes[0].title, QStringLiteral("错误"));
    QTEST(boxes[0].text, "message");
}

void TestPanelLanguage::loopResultsShowEveryColumn_data()
{
    QTest::addColumn<bool>("chinese");
    QTest::newRow("English") << false;
    QTest::newRow("Chinese") << true;
}

// The step's duration, the last column, is read without scrolling sideways.
void TestPanelLanguage::loopResultsShowEveryColumn()
{
    QFETCH(bool, chinese);
    auto panel = openPanel();
    if (chinese)
        switchToChinese();
    // showLoopResults opens the results table, which is then found by object name among the
    // panel's children.
    panel->showLoopResults(QStringLiteral("0-127.0.0.1"));
    auto *table = panel->findChild<QTableView *>(QStringLiteral("tableView"));
    QVERIFY(table && table->isVisible());
    QVERIFY2(
        table->horizontalHeader()->length() <= table->viewport()->width(),
        qPrintable(QStringLiteral("%1 > %2").arg(table->horizontalHeader()->length()).arg(table->viewport()->width())));
}

QTEST_MAIN(TestPanelLanguage)
#include "tst_panel_language.moc"
