// Open board panels follow a language switch of the network window; what the
// operator typed stays.
#include "fakeboardlib.h"
#include "languagechoice.h"
#include "mainwindowprobe.h"
#include "modalanswer.h"

#include <QCheckBox>
#include <QFile>
#include <QLabel>
#include <QtTest>

// Opens board 0 in a shown network window and checks that its panel's captions, typed values,
// check states and board-derived texts follow a language switch.
class LanguageSwitchPanelTest : public QObject
{
    Q_OBJECT

    // A shown window with board 0 open in its only tab, opened once the first
    // port-list refresh has finished; `ready` tells whether it did.
    struct WindowWithBoard {
        // As in the network test, the window is declared before the probe so the probe is handed a
        // constructed window.
        MainWindow window;
        MainWindowProbe probe{window};
        bool ready = false;
        WindowWithBoard()
        {
            window.show();
            // The result of settle is kept in ready, and each test checks it first. The open below
            // still runs even if settling did not finish.
            ready = probe.settle();
            probe.selector()->setEditText(QStringLiteral("127.0.0.1"));
            probe.port()->setText(QStringLiteral("5000"));
            // Any error box from the open is answered here. When the open fails, no tab exists,
            // widget(0) returns null, and panel() is null.
            answerBoxes([this] { probe.click("pushButtonOpen"); });
        }
        QWidget *panel() const { return probe.tabs()->widget(0); }
        template <typename T>
        T *field(const QString &name) const
        {
            // Returns null when there is no panel or no child of that name and type, so callers
            // can QVERIFY the pointer.
            return panel() ? panel()->findChild<T *>(name) : nullptr;
        }
        // Reads the named property, "text" for labels and buttons or "title" for group boxes. A
        // missing widget yields "<no name>" so the comparison fails readably.
        QString caption(const QString &name, const char *property = "text") const
        {
            auto *widget = field<QWidget>(name);
            return widget ? widget->property(property).toString() : QStringLiteral("<no %1>").arg(name);
        }
    };

private slots:
    void initTestCase() { QVERIFY(QFile::exists(catalogueBesideProgram(QStringLiteral("ZIRVOApp_Net")))); }

    void init()
    {
        fakeboard::reset();
        QFile::remove(settingsFilePath());
        switchLanguage(English);
    }

    void cleanup() { switchLanguage(English); }

    void captionsFollowTheLanguage_data()
    {
        QTest::addColumn<QString>("objectName");
        QTest::addColumn<QString>("property");
        QTest::addColumn<QString>("english");
        QTest::addColumn<QString>("chinese");
        // clang-format off
        QTest::newRow("group") << "labelGroupNo" << "text" << "Group:" << u8"组号:";
        // The English source itself ends in a full-width colon.
        QTest::newRow("card type, full-width colon") << "labelCardType" << "text" << u8"CardType：" << u8"卡类型：";
        QTest::newRow("firmware") << "labelCardVersion" << "text" << "Firmware Ver:" << u8"固件版本：";
        QTest::newRow("frame") << "label_16" << "text" << "Frame:" << u8"帧号：";
        QTest::newRow("connection") << "labelIsConnectedTxt" << "text" << "Connected" << u8"通讯已连接";
        QTest::newRow("logic 0") << "label_2" << "text" << "Logic 0 (No Signal/Disconnected)" << u8"逻辑0(无信号）";
        QTest::newRow("logic 1") << "label_3" << "text" << "Logic 1 (Signal Present/Closed)" << u8"逻辑1(有信号）";
        QTest::newRow("input box") << "groupBoxInput" << "title" << "Input" << u8"输入";
        QTest::newRow("output box") << "groupBoxOutput" << "title" << "Output" << u8"输出";
        QTest::newRow("pulse box") << "groupBoxPulser" << "title" << "Pulse Generator (up to 8)"
                                   << u8"脉冲发生器（最多8个）";
        QTest::newRow("pulse port") << "label_10" << "text" << "Port number (>=0):" << u8"端口号(>=0):";
        QTest::newRow("polarity") << "checkBoxPulserPN" << "text" << "Positive Polarity Pulse" << u8"正极性脉冲";
        QTest::newRow("pulses") << "label_11" << "text" << "Number of Pulses:" << u8"脉冲个数:";
        QTest::newRow("positive") << "label_12" << "text" << "Positive time:" << u8"Positive时间:";
        QTest::newRow("negative") << "label_13" << "text" << "Negative time:" << u8"Negative时间:";
        QTest::newRow("prelude") << "label_14" << "text" << "Pulse Prelude:" << u8"脉冲前奏:";
        QTest::newRow("pulse stop") << "pushButtonPulserStop" << "text" << "Stop" << u8"停止";
        QTest::newRow("pulse start") << "pushButtonPulserStart" << "text" << "Start" << u8"开始";
        QTest::newRow("firmware note")
            << "label_Pusler_Note" << "text"
            << "Note: The pulse generator function requires firmware version 11 or higher."
            << u8"注意：脉冲发生器功能需要固件版本在11及以上。";
        QTest::newRow("loop box") << "groupBox" << "title" << "Loop Output" << u8"循环输出";
        QTest::newRow("interval") << "label_5" << "text" << "Interval Time:" << u8"间隔时间：";
        QTest::newRow("loop start") << "pushButtonCycleOutput" << "text" << "Start" << u8"开始";
        QTest::newRow("average") << "label_7" << "text" << "Avg.time:" << u8"平均耗时：";
        QTest::newRow("total") << "label_8" << "text" << "Total Count:" << u8"总次数：";
        QTest::newRow("failed") << "label_9" << "text" << "FailedCount:" << u8"失败次数：";
        QTest::newRow("delayed output") << "checkBoxIO0Delay" << "text" << "Out0 Delayed Output" << u8"Output 0 延时输出";
        QTest::newRow("accuracy") << "labelJD" << "text" << "Accuracy:" << u8"精度:";
        QTest::newRow("multiple") << "labelBS" << "text" << "Multiple:" << u8"倍数:";
        // Entries that carry no translation show their source.
        QTest::newRow("ms, untranslated") << "label_6" << "text" << "ms" << "ms";
        // clang-format on
    }

    void captionsFollowTheLanguage()
    {
        QFETCH(QString, objectName);
        QFETCH(QString, property);
        QFETCH(QString, english);
        QFETCH(QString, chinese);
        WindowWithBoard shown;
        QVERIFY(shown.ready);
        QVERIFY(shown.panel());
        // The property name is kept in a local QByteArray so the pointer from constData stays
        // valid across all three caption calls.
        const QByteArray name = property.toLatin1();
        QCOMPARE(shown.caption(objectName, name.constData()), english);
        chooseLanguage(shown.window, Chinese);
        QCOMPARE(shown.caption(objectName, name.constData()), chinese);
        chooseLanguage(shown.window, English);
        QCOMPARE(shown.caption(objectName, name.constData()), english);
    }

    // The form's window title carries no translation either.
    void formTitleShowsItsSource()
    {
        WindowWithBoard shown;
        QVERIFY(shown.ready);
        QVERIFY(shown.panel());
        chooseLanguage(shown.window, Chinese);
        QCOMPARE(shown.panel()->windowTitle(), QString("Form"));
    }

    void typedValuesSurvive_data()
    {
        QTest::addColumn<QString>("objectName");
        QTest::addColumn<QString>("typed");
        // clang-format off
        QTest::newRow("interval") << "lineEditSpanTime" << "250";
        QTest::newRow("pulse port") << "lineEditPulserComno" << "3";
        QTest::newRow("pulses") << "lineEditPulserCount" << "7";
        QTest::newRow("positive") << "lineEditPulserPosTime" << "123";
        QTest::newRow("negative") << "lineEditPulserNegTime" << "321";
        QTest::newRow("prelude") << "lineEditPulserPreTime" << "42";
        // clang-format on
    }

    void typedValuesSurvive()
    {
        QFETCH(QString, objectName);
        QFETCH(QString, typed);
        WindowWithBoard shown;
        QVERIFY(shown.ready);
        auto *edit = shown.field<QLineEdit>(objectName);
        QVERIFY(edit);
        edit->clear();
        // The field is cleared first, so the text is exactly what keyClicks typed and not default
        // text plus typing.
        QTest::keyClicks(edit, typed);
        chooseLanguage(shown.window, Chinese);
        QCOMPARE(edit->text(), typed);
        chooseLanguage(shown.window, English);
        QCOMPARE(edit->text(), typed);
    }

    void checkStatesSurvive()
    {
        WindowWithBoard shown;
        QVERIFY(shown.ready);
        auto *polarity = shown.field<QCheckBox>(QStringLiteral("checkBoxPulserPN"));
        QVERIFY(polarity);
        // The box is set unchecked, and the test checks that retranslation leaves that state
        // alone.
        polarity->setChecked(false);
        chooseLanguage(shown.window, Chinese);
        QVERIFY(!polarity->isChecked());
    }

    // The caption of the running loop test reads "Stop" in the new language.
    void runningLoopTestKeepsItsStopCaption()
    {
        WindowWithBoard shown;
        QVERIFY(shown.ready);
        auto *loop = shown.field<QPushButton>(QStringLiteral("pushButtonCycleOutput"));
        QVERIFY(loop);
        // The click starts the loop test, and any box it raises is answered; the button then reads
        // Stop.
        answerBoxes([loop] { loop->click(); });
        QCOMPARE(loop->text(), QString("Stop"));
        chooseLanguage(shown.window, Chinese);
        QCOMPARE(loop->text(), QString(u8"停止"));
        // A second click stops the loop; the caption returns to Start in the active language,
        // Chinese.
        answerBoxes([loop] { loop->click(); });
        QCOMPARE(loop->text(), QString(u8"开始"));
    }

    // Retranslation reads the state from the board, not from what was shown.
    void connectionTextIsReadAgain()
    {
        WindowWithBoard shown;
        QVERIFY(shown.ready);
        QVERIFY(shown.panel());
        QCOMPARE(shown.caption(QStringLiteral("labelIsConnectedTxt")), QString("Connected"));
        // The fake board now reports board 0 as disconnected without the panel being told. Only a
        // retranslation that reads the board again shows the disconnected text.
        fakeboard::setConnected(0, false);
        chooseLanguage(shown.window, Chinese);
        QCOMPARE(shown.caption(QStringLiteral("labelIsConnectedTxt")), QString(u8"通讯已断开"));
    }

    void cardTypeField_data()
    {
        QTest::addColumn<int>("cardType");
        QTest::addColumn<QString>("shown");
        // Card type 7 is shown by its English type name even in Chinese; type 0 is shown as the
        // translated unknown text.
        QTest::newRow("type names stay English") << 7 << "32In32Out";
        QTest::newRow("unknown type is translated") << 0 << u8"未知";
    }

    // A panel opened while Chinese is active.
    void cardTypeField()
    {
        QFETCH(int, cardType);
        QFETCH(QString, shown);
        fakeboard::setBoardInfo(0, 12, static_cast<uint8_t>(cardType));
        // Chinese is active before the window exists, so the panel is built and filled while
        // Chinese is active.
        switchLanguage(Chinese);
        WindowWithBoard window;
        QVERIFY(window.ready);
        QCOMPARE(window.caption(QStringLiteral("lineEditCardType")), shown);
    }

    void unreadableBoardInfoShowsChineseUnknown()
    {
        // Making the board-info call return -4 leaves both the card type and firmware fields on
        // the translated unknown text.
        fakeboard::setResult("iolb_board_getboardinfo", -4);
        switchLanguage(Chinese);
        WindowWithBoard window;
        QVERIFY(window.ready);
        QCOMPARE(window.caption(QStringLiteral("lineEditCardType")), QString(u8"未知"));
        QCOMPARE(window.caption(QStringLiteral("lineEditFirmwareVer")), QString(u8"未知"));
    }
};

QTEST_MAIN(LanguageSwitchPanelTest)
#include "tst_languageswitch_panel.moc"
