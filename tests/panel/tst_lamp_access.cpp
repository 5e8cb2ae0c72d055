// Lamps that every operator can use: each lamp an accessible object named
// after its line, with its state, in both languages; outputs checkable buttons
// reached by Tab in reading order and switched by Space exactly as by a click;
// a focus frame that leaves the lamp's colours alone; the header fields named.
#include "modalanswer.h"
#include "panelprobe.h"

#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QLabel>
#include <QTranslator>

// Each test starts from a reset fake board and ends back in English; lamps are found through
// PanelProbe and checked through their accessible interfaces, key presses and grabbed images.
class TestLampAccess : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void lampsAreNamedWithTheirState_data();
    void lampsAreNamedWithTheirState();
    void stateFollowsTheBoard();
    void outputActionsWorkAsAClick();
    void headerFieldsAreNamed_data();
    void headerFieldsAreNamed();

    void tabGoesThroughTheOutputsInReadingOrder_data();
    void tabGoesThroughTheOutputsInReadingOrder();
    void spaceSwitchesTheFocusedOutput_data();
    void spaceSwitchesTheFocusedOutput();
    void focusFrameLeavesTheLampAsItIs();

private:
    void switchLanguage(bool chinese);
    static QAccessibleInterface *accessible(QObject *object) { return QAccessible::queryAccessibleInterface(object); }
    // A shown, active panel with the keyboard focus on the frame number, the
    // field before the outputs.
    static std::unique_ptr<ZIRVOWidget> focusedPanel()
    {
        auto panel = openPanel();
        panel->show();
        QApplication::setActiveWindow(panel.get());
        // Keyboard focus only moves in an active window, so a panel that never becomes active is
        // returned as null and the caller's QVERIFY fails.
        if (!QTest::qWaitForWindowActive(panel.get()))
            return nullptr;
        PanelProbe{*panel}.child("lineEditFrameNo")->setFocus(Qt::TabFocusReason);
        return panel;
    }
    // The key goes to whichever widget has the focus, as a real key would.
    static void pressTab() { QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab); }
    // Installed by switchLanguage(true) and removed in cleanup; as a member it outlives its
    // installation.
    QTranslator chinese;
};

void TestLampAccess::init() { fakeboard::reset(); }

// Runs after every test function, failing ones too, so a Chinese row never leaves the translator
// installed for the next test.
void TestLampAccess::cleanup() { switchLanguage(false); }

void TestLampAccess::switchLanguage(bool toChinese)
{
    if (toChinese) {
        // ZIRVO_QM is the path of the compiled Chinese translation; a failed load reports that
        // path.
        QVERIFY2(chinese.load(QStringLiteral(ZIRVO_QM)), ZIRVO_QM);
        QCoreApplication::installTranslator(&chinese);
    } else {
        QCoreApplication::removeTranslator(&chinese);
    }
    // Installing or removing a translator posts LanguageChange events; sending them now
    // retranslates the panel before the next check without running an event loop.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LanguageChange);
}

void TestLampAccess::lampsAreNamedWithTheirState_data()
{
    QTest::addColumn<bool>("chinese");
    QTest::addColumn<bool>("output");
    QTest::addColumn<int>("indicator");
    QTest::addColumn<int>("group");
    QTest::addColumn<bool>("lit");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("value");
    QTest::newRow("input 11, lit") << false << false << 11 << 0 << true << "Input 11"
                                   << "on";
    QTest::newRow("output 5, unlit") << false << true << 5 << 0 << false << "Output 5"
                                     << "off";
    QTest::newRow("output 5 of group 2") << false << true << 5 << 2 << true << "Output 69"
                                         << "on";
    QTest::newRow("input 11, Chinese") << true << false << 11 << 0 << true << u8"输入11" << u8"开";
    QTest::newRow("output 5, Chinese") << true << true << 5 << 0 << false << u8"输出5" << u8"关";
    QTest::newRow("output 0 of group 1, Chinese") << true << true << 0 << 1 << false << u8"输出32" << u8"关";
}

void TestLampAccess::lampsAreNamedWithTheirState()
{
    QFETCH(bool, chinese);
    QFETCH(bool, output);
    QFETCH(int, indicator);
    QFETCH(int, group);
    QFETCH(bool, lit);
    fakeboard::setBoardInfo(0, 12, 255);
    // Both words get the same bit, so the lamp under test is lit whether it is an input or an
    // output.
    fakeboard::setWords(0, group, lit ? 1u << indicator : 0, lit ? 1u << indicator : 0);
    auto panel = openPanel();
    panel->show();
    PanelProbe probe{*panel};
    // The group is chosen before the language switch, so the name must follow both.
    probe.child<QComboBox>("comboBoxGroupNo")->setCurrentIndex(group);
    switchLanguage(chinese);

    LedWidget *lamp = output ? probe.output(indicator) : probe.input(indicator);
    QAccessibleInterface *iface = accessible(lamp);
    QVERIFY(iface);
    QTEST(iface->text(QAccessible::Name), "name");
    QTEST(iface->text(QAccessible::Value), "value");
    // Outputs are checkable, focusable buttons; inputs are read-only indicators that take no
    // focus; checked mirrors the lamp.
    QCOMPARE(iface->role(), output ? QAccessible::Button : QAccessible::Indicator);
    const QAccessible::State state = iface->state();
    QCOMPARE(bool(state.checked), lit);
    QCOMPARE(bool(state.checkable), output);
    QCOMPARE(bool(state.readOnly), !output);
    QCOMPARE(bool(state.focusable), output);
    // Lamp and number are drawn parts of the one object.
    QCOMPARE(iface->childCount(), 0);
    // Both kinds have an action interface, but only outputs list toggle and press.
    QAccessibleActionInterface *actions = iface->actionInterface();
    QVERIFY(actions);
    QCOMPARE(actions->actionNames().contains(QAccessibleActionInterface::toggleAction()), output);
    QCOMPARE(actions->actionNames().contains(QAccessibleActionInterface::pressAction()), output);
    // The tree reaches it from the panel.
    QAccessibleInterface *grid = accessible(lamp->parentWidget());
    QVERIFY(grid && grid->indexOfChild(iface) >= 0);
}

void TestLampAccess::stateFollowsTheBoard()
{
    auto panel = openPanel();
    panel->show();
    PanelProbe probe{*panel};
    QAccessibleInterface *input = accessible(probe.input(11));
    QVERIFY(!input->state().checked);
    // Input word with bit 11 set, frame 1; the event reaches the window later, so the state is
    // polled.
    fakeboard::fireEvent(0, 0, 1u << 11, 0, 0, 0, 1);
    QTRY_VERIFY(input->state().checked);
    QCOMPARE(input->text(QAccessible::Value), QStringLiteral("on"));
    QVERIFY(showsLit(probe.input(11)->ledButton));
}

void TestLampAccess::outputActionsWorkAsAClick()
{
    auto panel = openPanel();
    panel->show();
    PanelProbe probe{*panel};
    QAccessibleInterface *output = accessible(probe.output(7));
    fakeboard::clearCalls();
    output->actionInterface()->doAction(QAccessibleActionInterface::toggleAction());
    QCOMPARE(argsOf("iolb_write_outbit"), (QList<QList<long long>>{{0, 7, 1}}));
    QVERIFY(output->state().checked);
    output->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    QCOMPARE(argsOf("iolb_write_outbit").last(), (QList<long long>{0, 7, 0}));
    QVERIFY(!output->state().checked);

    // An input offers nothing to do, and doing it anyway writes nothing.
    fakeboard::clearCalls();
    // The input lists no actions; calling toggle on it anyway must not reach the board.
    accessible(probe.input(7))->actionInterface()->doAction(QAccessibleActionInterface::toggleAction());
    QVERIFY(fakeboard::callsOf("iolb_write_outbit").empty());
}

void TestLampAccess::headerFieldsAreNamed_data()
{
    QTest::addColumn<bool>("chinese");
    QTest::addColumn<QString>("objectName");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("description");
    QTest::newRow("frame number") << false << "lineEditFrameNo"
                                  << "Frame number"
                                  << "";
    QTest::newRow("card type") << false << "lineEditCardType"
                               << "Card type"
                               << "";
    QTest::newRow("firmware") << false << "lineEditFirmwareVer"
                              << "Firmware version"
                              << "";
    // The connection lamp is described by the connection text, whose own description is the
    // connection state; the other fields have none.
    QTest::newRow("connection lamp") << false << "labelIsConnected"
                                     << "Connection lamp"
                                     << "Connected";
    QTest::newRow("connection text") << false << "labelIsConnectedTxt"
                                     << "Connected"
                                     << "Connection state";
    QTest::newRow("frame number, Chinese") << true << "lineEditFrameNo" << u8"帧号" << "";
    QTest::newRow("card type, Chinese") << true << "lineEditCardType" << u8"卡类型" << "";
    QTest::newRow("connection lamp, Chinese") << true << "labelIsConnected" << u8"连接指示灯" << u8"通讯已连接";
    QTest::newRow("connection text, Chinese") << true << "labelIsConnectedTxt" << u8"通讯已连接" << u8"连接状态";
}

void TestLampAccess::headerFieldsAreNamed()
{
    QFETCH(bool, chinese);
    QFETCH(QString, objectName);
    auto panel = openPanel();
    panel->show();
    switchLanguage(chinese);
    QAccessibleInterface *iface = accessible(panel->findChild<QWidget *>(objectName));
    QVERIFY(iface);
    QTEST(iface->text(QAccessible::Name), "name");
    QTEST(iface->text(QAccessible::Description), "description");
}

void TestLampAccess::tabGoesThroughTheOutputsInReadingOrder_data()
{
    QTest::addColumn<int>("cardtype");
    QTest::addColumn<int>("outputs");
    // Card types with the output counts the row names give; in the 28 case Tab skips the four
    // hidden lamps and goes on to the delay check box.
    QTest::newRow("4 outputs") << 1 << 4;
    QTest::newRow("28 outputs, 4 hidden") << 6 << 28;
    QTest::newRow("32 outputs") << 7 << 32;
}

void TestLampAccess::tabGoesThroughTheOutputsInReadingOrder()
{
    QFETCH(int, cardtype);
    QFETCH(int, outputs);
    fakeboard::setBoardInfo(0, 12, static_cast<uint8_t>(cardtype));
    auto panel = focusedPanel();
    QVERIFY(panel);
    PanelProbe probe{*panel};
    for (int i = 0; i < outputs; ++i) {
        // From the frame number, Tab number i+1 lands on output i.
        pressTab();
        QCOMPARE(QApplication::focusWidget(), probe.output(i));
    }
    pressTab();
    QCOMPARE(QApplication::focusWidget(), probe.child("checkBoxIO0Delay"));
    // Back again with Shift+Tab; inputs never take the focus.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab, Qt::ShiftModifier);
    // Shift+Tab from the check box returns to the last shown output.
    QCOMPARE(QApplication::focusWidget(), probe.output(outputs - 1));
    QCOMPARE(probe.input(0)->focusPolicy(), Qt::NoFocus);
    // A mouse press switches the line but leaves the focus where it was.
    probe.pressOn(probe.output(0)->ledButton);
    QCOMPARE(QApplication::focusWidget(), probe.output(outputs - 1));
}

void TestLampAccess::spaceSwitchesTheFocusedOutput_data()
{
    QTest::addColumn<int>("group");
    QTest::addColumn<int>("line");
    QTest::newRow("output 5") << 0 << 5;
    // The line is group times 32 plus the output's place: 37 in group 1.
    QTest::newRow("output 5 of group 1") << 1 << 37;
}

void TestLampAccess::spaceSwitchesTheFocusedOutput()
{
    QFETCH(int, group);
    QFETCH(int, line);
    fakeboard::setBoardInfo(0, 12, 255);
    auto panel = focusedPanel();
    QVERIFY(panel);
    PanelProbe probe{*panel};
    probe.child<QComboBox>("comboBoxGroupNo")->setCurrentIndex(group);
    // The focus is put back on the frame number after the group change, and six Tabs, i from 0 to
    // 5, then reach output 5.
    probe.child("lineEditFrameNo")->setFocus(Qt::TabFocusReason);
    for (int i = 0; i <= 5; ++i)
        pressTab();
    LedWidget *lamp = probe.output(5);
    QCOMPARE(QApplication::focusWidget(), lamp);
    QSignalSpy clicks(lamp, &LedWidget::on_click);
    fakeboard::clearCalls();

    QTest::keyClick(lamp, Qt::Key_Space);
    QCOMPARE(argsOf("iolb_write_outbit"), (QList<QList<long long>>{{0, line, 1}}));
    QVERIFY(lamp->ledButton->isChecked());
    QCOMPARE(clicks.count(), 1);
    // on_click carries the lamp's place in its group and its new state, not the line number.
    QCOMPARE(clicks.at(0), (QList<QVariant>{5, true}));

    // A held key repeats; the line is switched once per press.
    QKeyEvent repeat(QEvent::KeyPress, Qt::Key_Space, Qt::NoModifier, QStringLiteral(" "), true);
    // This press is flagged as an autorepeat and must not write again: still one write call.
    QApplication::sendEvent(lamp, &repeat);
    QCOMPARE(fakeboard::callsOf("iolb_write_outbit").size(), 1u);

    QTest::keyClick(lamp, Qt::Key_Space);
    QCOMPARE(argsOf("iolb_write_outbit").last(), (QList<long long>{0, line, 0}));
    QVERIFY(!lamp->ledButton->isChecked());

    // Refused by the board, the lamp turns back as after a click.
    fakeboard::setResult("iolb_write_outbit", 22);
    // Every write now returns 22; the press shows one message box and leaves the lamp unchecked,
    // as it was before the press.
    const QList<SeenBox> boxes = answerBoxes([&] { QTest::keyClick(lamp, Qt::Key_Space); });
    QCOMPARE(boxes.size(), 1);
    QVERIFY(!lamp->ledButton->isChecked());
}

void TestLampAccess::focusFrameLeavesTheLampAsItIs()
{
    QWidget window;
    // A bare window with two lamps, the second 40 pixels lower, so Tab from the first focuses the
    // second with no panel around them.
    auto *first = new LedWidget(true, 1, &window);
    auto *lamp = new LedWidget(true, 2, &window);
    lamp->move(0, 40);
    lamp->ledButton->setChecked(true);
    window.resize(120, 90);
    window.show();
    QApplication::setActiveWindow(&window);
    QVERIFY(QTest::qWaitForWindowActive(&window));
    first->setFocus(Qt::TabFocusReason);
    // Grabbed before and after the focus arrives; the images must differ, but not inside the lamp
    // button's rectangle.
    const QImage unfocused = lamp->grab().toImage();
    pressTab();
    QCOMPARE(QApplication::focusWidget(), lamp);
    const QImage focused = lamp->grab().toImage();

    QVERIFY(focused != unfocused);
    const QRect lampArea = lamp->ledButton->geometry();
    QCOMPARE(focused.copy(lampArea), unfocused.copy(lampArea));
    QVERIFY(showsLit(lamp->ledButton));
    // The frame is drawn in the margin around lamp and number.
    const QColor highlight = lamp->palette().color(QPalette::Highlight);
    // The pixel one row below the top, at mid width, lies in the margin where the frame is drawn;
    // its summed channel difference from the palette's Highlight colour must stay under 60.
    const QColor edge = focused.pixelColor(focused.width() / 2, 1);
    QVERIFY2(qAbs(edge.red() - highlight.red()) + qAbs(edge.green() - highlight.green())
                     + qAbs(edge.blue() - highlight.blue())
                 < 60,
             qPrintable(edge.name() + QLatin1Char(' ') + highlight.name()));
}

QTEST_MAIN(TestLampAccess)
#include "tst_lamp_access.moc"
