// The board panel's live view: construction, card types and groups, the event
// path from the library's thread to the lamps, output clicks, a board that comes
// back, and destruction.
#include "boarderrortext.h"
#include "lampstyle.h"
#include "modalanswer.h"
#include "panelprobe.h"

#include <QLabel>
#include <QMetaMethod>
#include <QSignalSpy>

#include <atomic>
#include <thread>

class TestPanelLiveView : public QObject
{
    Q_OBJECT

private slots:
    void init();

    void metaObjectHasTheSignalAndSlotsInOrder();
    void constructionTalksToTheBoardInOrder();
    void headerShowsBoardInfo_data();
    void headerShowsBoardInfo();
    void cardTypeSetsIndicatorsAndGroups_data();
    void cardTypeSetsIndicatorsAndGroups();
    void connectionLampFollowsTheBoard();

    void burstOfEventsGivesOneRepaintOfTheLast();
    void lampsShowOnlyTheSelectedGroup_data();
    void lampsShowOnlyTheSelectedGroup();
    void hiddenPanelShowsLatestWordsWhenShown();
    void groupChangeReadsTheGroupOnlyWhenVisible();
    void failedReadLeavesTheLampsAsTheyWere();

    void outputClickWritesGroupLine_data();
    void outputClickWritesGroupLine();
    void inputLampsIgnoreClicks();
    void refusedWriteTurnsTheLampBack_data();
    void refusedWriteTurnsTheLampBack();
    void outputZeroWithDelayedOutputIsNotWrittenDirectly();

    void boardSeenAgainIsReadAgain_data();
    void boardSeenAgainIsReadAgain();

    void destructorUnregistersBeforeClosing();
    void eventsAfterThePanelIsGoneNeverTouchIt();
};

void TestPanelLiveView::init() { fakeboard::reset(); }

void TestPanelLiveView::metaObjectHasTheSignalAndSlotsInOrder()
{
    // Only the methods the panel class adds itself are compared, counted from methodOffset, so
    // QWidget's inherited methods do not count. Renaming, adding or reordering a signal or slot
    // fails here, including the on_<object>_<signal> slots that Qt connects by name.
    const QMetaObject &meta = ZIRVOWidget::staticMetaObject;
    const QStringList expected{
        "Signal_IOChange(ushort,ushort,uint,uint,uint,uint,uchar)",
        "on_comboBoxGroupNo_currentIndexChanged(int)",
        "on_checkBoxIO0Delay_clicked(bool)",
        "on_pushButtonPulserStart_clicked()",
        "on_pushButtonPulserStop_clicked()",
        "on_pushButtonCycleOutput_clicked()",
        "processIOUpdate()",
    };
    // The count is checked before the names, so an extra method at the end fails even when every
    // listed one matches.
    QCOMPARE(meta.methodCount() - meta.methodOffset(), expected.size());
    for (int i = 0; i < expected.size(); ++i)
        QCOMPARE(QString::fromLatin1(meta.method(meta.methodOffset() + i).methodSignature()), expected[i]);
}

void TestPanelLiveView::constructionTalksToTheBoardInOrder()
{
    // Board 3 gets known words for group 0 and a known frame number before it is opened, so the
    // panel's first reads have values to show.
    fakeboard::setWords(3, 0, 0x5, 0xA);
    fakeboard::setFrame(3, 42);
    auto panel = openPanel(3);
    // The expected order registers the callback before the first port read, and queries the
    // connection state twice during construction.
    QCOMPARE(callNames(),
             (QStringList{"iolb_board_setcallback", "iolb_board_getboardinfo", "iolb_read_inport", "iolb_read_outport",
                          "iolb_board_getcurframeno", "iolb_board_isconnected", "iolb_board_isconnected"}));
    // setcallback gets the board number and two further arguments of 1 here; the destructor test
    // expects 0 and 0 in the same places.
    QCOMPARE(argsOf("iolb_board_setcallback").first(), (QList<long long>{3, 1, 1}));
    // The first input read is for board 3, group 0, which is the group a new panel selects.
    QCOMPARE(argsOf("iolb_read_inport").first(), (QList<long long>{3, 0}));
    QVERIFY(fakeboard::hasCallback(3));

    PanelProbe probe{*panel};
    QCOMPARE(panel->comno, 3);
    QCOMPARE(probe.inputLamps(), 0x5u);
    QCOMPARE(probe.outputLamps(), 0xAu);
    QCOMPARE(probe.text("lineEditFrameNo"), QStringLiteral("42"));
    // OnOff 0 on the loop test button means no loop test runs after construction.
    QCOMPARE(probe.child<QPushButton>("pushButtonCycleOutput")->property("OnOff"), QVariant(0));
}

void TestPanelLiveView::headerShowsBoardInfo_data()
{
    QTest::addColumn<int>("infoResult");
    QTest::addColumn<int>("cardtype");
    QTest::addColumn<QString>("typeText");
    QTest::addColumn<QString>("firmwareText");
    QTest::addColumn<int>("outputs");
    // clang-format off
    QTest::newRow("known type") << 0 << 164 << "ADC4In6Out" << "12" << 6;
    QTest::newRow("unknown type") << 0 << 99 << "Unknown" << "12" << 32;
    QTest::newRow("type 0") << 0 << 0 << "Unknown" << "12" << 32;
    // A nonzero result from getboardinfo leaves both card type and firmware Unknown, even though
    // the fake holds type 5 and firmware 12.
    QTest::newRow("info unreadable") << 23 << 5 << "Unknown" << "Unknown" << 32;
    // clang-format on
}

void TestPanelLiveView::headerShowsBoardInfo()
{
    QFETCH(int, infoResult);
    QFETCH(int, cardtype);
    // The second argument of setBoardInfo is the firmware number, which the header shows as "12".
    fakeboard::setBoardInfo(0, 12, static_cast<uint8_t>(cardtype));
    fakeboard::setResult("iolb_board_getboardinfo", infoResult);
    auto panel = openPanel();
    PanelProbe probe{*panel};
    QTEST(probe.text("lineEditCardType"), "typeText");
    QTEST(probe.text("lineEditFirmwareVer"), "firmwareText");
    QTEST(panel->outputCount(), "outputs");
}

void TestPanelLiveView::cardTypeSetsIndicatorsAndGroups_data()
{
    QTest::addColumn<int>("cardtype");
    QTest::addColumn<int>("inputs");
    QTest::addColumn<int>("outputs");
    QTest::addColumn<QStringList>("groups");
    // Only card type 255 has more than one group: five groups, 0 to 4, with all 32 inputs and
    // outputs. Every other row keeps a single group 0.
    QTest::newRow("255 I/O_MAXADC") << 255 << 32 << 32 << QStringList{"0", "1", "2", "3", "4"};
    QTest::newRow("6 31In28Out") << 6 << 31 << 28 << QStringList{"0"};
    QTest::newRow("1 4In4Out") << 1 << 4 << 4 << QStringList{"0"};
    QTest::newRow("8 16In16Out") << 8 << 16 << 16 << QStringList{"0"};
}

void TestPanelLiveView::cardTypeSetsIndicatorsAndGroups()
{
    QFETCH(int, cardtype);
    QFETCH(int, inputs);
    QFETCH(int, outputs);
    QFETCH(QStringList, groups);
    fakeboard::setBoardInfo(0, 12, static_cast<uint8_t>(cardtype));
    auto panel = openPanel();
    // The panel is shown because isVisible on a child is true only when its window is shown too;
    // without this every indicator would read as hidden.
    panel->show();
    PanelProbe probe{*panel};
    // All 32 indicator slots exist for every card type, and those beyond the card's counts are
    // hidden. Every input's number label reads its own index, hidden or not.
    for (int i = 0; i < 32; ++i) {
        QCOMPARE(probe.input(i)->isVisible(), i < inputs);
        QCOMPARE(probe.output(i)->isVisible(), i < outputs);
        QCOMPARE(probe.input(i)->numberLabel->text(), QString::number(i));
    }
    auto *selector = probe.child<QComboBox>("comboBoxGroupNo");
    QStringList shown;
    for (int i = 0; i < selector->count(); ++i)
        shown << selector->itemText(i);
    QCOMPARE(shown, groups);
    QCOMPARE(selector->currentIndex(), 0);
    // The selector and its caption are enabled only when the card has more than one group.
    QCOMPARE(selector->isEnabled(), groups.size() > 1);
    QCOMPARE(probe.child("labelGroupNo")->isEnabled(), groups.size() > 1);
}

void TestPanelLiveView::connectionLampFollowsTheBoard()
{
    // The board starts disconnected, so the first state shown is Disconnected with the unlit lamp
    // style.
    fakeboard::setConnected(0, false);
    auto panel = openPanel();
    PanelProbe probe{*panel};
    auto *text = probe.child<QLabel>("labelIsConnectedTxt");
    auto *lamp = probe.child<QLabel>("labelIsConnected");
    QCOMPARE(text->text(), QStringLiteral("Disconnected"));
    QCOMPARE(lamp->styleSheet(), QString::fromLatin1(LampStyle::unlit));

    fakeboard::setConnected(0, true);
    // No event reports the reconnection; the panel polls the connection, so the wait allows up to
    // 3 seconds.
    QTRY_COMPARE_WITH_TIMEOUT(text->text(), QStringLiteral("Connected"), 3000);
    QCOMPARE(lamp->styleSheet(), QString::fromLatin1(LampStyle::lit));
}

void TestPanelLiveView::burstOfEventsGivesOneRepaintOfTheLast()
{
    auto panel = openPanel();
    panel->show();
    PanelProbe probe{*panel};
    QSignalSpy frameChanges(probe.child<QLineEdit>("lineEditFrameNo"), &QLineEdit::textChanged);
    // Five events for board 0, group 0 come back to back. Event n carries inputs 0x100*n, outputs
    // 3*n and frame n, so the last one has 0x500, 0xF and frame 5.
    for (uint8_t frame = 1; frame <= 5; ++frame)
        fakeboard::fireEvent(0, 0, 0x100u * frame, 0x3u * frame, 0, 0, frame);
    fakeboard::flushEvents();

    QTRY_COMPARE(probe.text("lineEditFrameNo"), QStringLiteral("5"));
    // The extra 60 ms give any further repaint time to arrive before the textChanged count is
    // checked.
    QTest::qWait(60);
    // A single change of the frame text shows the burst was painted once, with the last event's
    // values rather than with each event in turn.
    QCOMPARE(frameChanges.count(), 1);
    QCOMPARE(probe.inputLamps(), 0x500u);
    QCOMPARE(probe.outputLamps(), 0xFu);
    // The single inport read is the one made during construction; painting an event uses the
    // event's own words.
    QVERIFY(fakeboard::callsOf("iolb_read_inport").size() == 1); // the repaint reads nothing
}

// An event of another group brings its frame number but leaves the lamps,
// which stand under the caption of the selected group.
void TestPanelLiveView::lampsShowOnlyTheSelectedGroup_data()
{
    QTest::addColumn<int>("selected");
    QTest::addColumn<int>("eventGroup");
    QTest::addColumn<bool>("repaints");
    QTest::newRow("group 0 shown, event of group 3") << 0 << 3 << false;
    QTest::newRow("group 0 shown, event of group 0") << 0 << 0 << true;
    QTest::newRow("group 2 shown, late event of group 0") << 2 << 0 << false;
    QTest::newRow("group 2 shown, event of group 2") << 2 << 2 << true;
}

void TestPanelLiveView::lampsShowOnlyTheSelectedGroup()
{
    QFETCH(int, selected);
    QFETCH(int, eventGroup);
    QFETCH(bool, repaints);
    // Card type 255 gives five groups. Each group holds the same words, so the lamps show 0x11
    // whichever group was read.
    fakeboard::setBoardInfo(0, 12, 255);
    for (int group = 0; group < 5; ++group)
        fakeboard::setWords(0, group, 0x11u, 0x22u);
    auto panel = openPanel();
    panel->show();
    PanelProbe probe{*panel};
    probe.child<QComboBox>("comboBoxGroupNo")->setCurrentIndex(selected);
    QCOMPARE(probe.inputLamps(), 0x11u);

    // The event's words differ from every group's 0x11 and 0x22. The frame text changes for an
    // event of any group, so waiting for "9" proves the event was handled before the lamps are
    // checked.
    fakeboard::fireEvent(0, eventGroup, 0xF0F0F0F0u, 0x1u, 0, 0, 9);
    QTRY_COMPARE(probe.text("lineEditFrameNo"), QStringLiteral("9"));
    QCOMPARE(probe.inputLamps(), repaints ? 0xF0F0F0F0u : 0x11u);
    QCOMPARE(probe.outputLamps(), repaints ? 0x1u : 0x22u);
    QCOMPARE(probe.child<QComboBox>("comboBoxGroupNo")->currentIndex(), selected);
}

// A panel in a background tab schedules no screen update; it shows the
// latest event as it comes to the front, and runs as before from then on.
void TestPanelLiveView::hiddenPanelShowsLatestWordsWhenShown()
{
    // The panel is never shown before the first events, so they reach a hidden panel.
    auto panel = openPanel();
    PanelProbe probe{*panel};
    fakeboard::fireEvent(0, 0, 0x1u, 0x2u, 0, 0, 1);
    fakeboard::fireEvent(0, 0, 0x7u, 0x8u, 0, 0, 2);
    fakeboard::flushEvents();
    QTest::qWait(50);
    // Frame 0 and dark lamps show that nothing was painted while the panel was hidden.
    QCOMPARE(probe.text("lineEditFrameNo"), QStringLiteral("0"));
    QCOMPARE(probe.inputLamps(), 0u);

    panel->show();
    // Showing the panel paints at once, with no wait, using the later of the two events (frame 2).
    QCOMPARE(probe.text("lineEditFrameNo"), QStringLiteral("2"));
    QCOMPARE(probe.inputLamps(), 0x7u);
    QCOMPARE(probe.outputLamps(), 0x8u);

    // Hiding the panel again stops painting as well, not only before its first show.
    panel->hide();
    fakeboard::fireEvent(0, 0, 0x3u, 0x4u, 0, 0, 3);
    fakeboard::flushEvents();
    QTest::qWait(50);
    QCOMPARE(probe.text("lineEditFrameNo"), QStringLiteral("2"));
    panel->show();
    QCOMPARE(probe.text("lineEditFrameNo"), QStringLiteral("3"));
    QCOMPARE(probe.inputLamps(), 0x3u);
    // Once shown again, events reach the screen through the usual scheduled repaint, so the check
    // waits with QTRY.
    fakeboard::fireEvent(0, 0, 0x5u, 0x6u, 0, 0, 4);
    QTRY_COMPARE(probe.text("lineEditFrameNo"), QStringLiteral("4"));
    QCOMPARE(probe.inputLamps(), 0x5u);
}

void TestPanelLiveView::groupChangeReadsTheGroupOnlyWhenVisible()
{
    fakeboard::setBoardInfo(0, 12, 255);
    fakeboard::setWords(0, 2, 0xAAu, 0x55u);
    auto panel = openPanel();
    PanelProbe probe{*panel};
    auto *selector = probe.child<QComboBox>("comboBoxGroupNo");
    const quint32 before = probe.inputLamps();
    // The calls made during construction are dropped, so the next check sees only what the group
    // change causes.
    fakeboard::clearCalls();

    // The panel is still hidden here, so changing the group reads nothing and the lamps stay as
    // they were.
    selector->setCurrentIndex(2);
    QVERIFY(callNames().isEmpty());
    QCOMPARE(probe.inputLamps(), before);

    panel->show();
    // The index is already 2, and setting 2 again would not emit currentIndexChanged. Going to 1
    // and back to 2 makes the visible panel handle a real change.
    selector->setCurrentIndex(1);
    selector->setCurrentIndex(2);
    // The last reads are for board 0, group 2, and their words reach the lamps.
    QCOMPARE(argsOf("iolb_read_inport").last(), (QList<long long>{0, 2}));
    QCOMPARE(argsOf("iolb_read_outport").last(), (QList<long long>{0, 2}));
    QCOMPARE(probe.inputLamps(), 0xAAu);
    QCOMPARE(probe.outputLamps(), 0x55u);
}

// The reads answer 0 when they fail; the lamps keep what they showed instead
// of going dark.
void TestPanelLiveView::failedReadLeavesTheLampsAsTheyWere()
{
    fakeboard::setBoardInfo(0, 12, 255);
    fakeboard::setWords(0, 0, 0x5u, 0xAu);
    fakeboard::setFrame(0, 3);
    auto panel = openPanel();
    panel->show();
    PanelProbe probe{*panel};
    // Only getcurframeno is made to fail. The inport read for group 2 still happens, yet the lamps
    // and frame keep group 0's 0x5, 0xA and 3 instead of group 2's 0xAA and 0x55.
    fakeboard::setResult("iolb_board_getcurframeno", 15);
    fakeboard::setWords(0, 2, 0xAAu, 0x55u);
    probe.child<QComboBox>("comboBoxGroupNo")->setCurrentIndex(2);
    QCOMPARE(argsOf("iolb_read_inport").last(), (QList<long long>{0, 2}));
    QCOMPARE(probe.inputLamps(), 0x5u);
    QCOMPARE(probe.outputLamps(), 0xAu);
    QCOMPARE(probe.text("lineEditFrameNo"), QStringLiteral("3"));
}

void TestPanelLiveView::outputClickWritesGroupLine_data()
{
    QTest::addColumn<int>("cardtype");
    QTest::addColumn<int>("group");
    QTest::addColumn<int>("indicator");
    QTest::addColumn<bool>("delayTicked");
    QTest::addColumn<int>("line");
    // The written line is group*32 + indicator: group 2, output 5 gives 69; group 4, output 31
    // gives 159; group 1, output 0 gives 32. In group 0 the line equals the indicator.
    QTest::newRow("group 0, output 7") << 7 << 0 << 7 << false << 7;
    QTest::newRow("group 2, output 5") << 255 << 2 << 5 << false << 69;
    QTest::newRow("group 4, output 31") << 255 << 4 << 31 << false << 159;
    QTest::newRow("group 1, output 0, delay ticked") << 255 << 1 << 0 << true << 32;
    QTest::newRow("group 0, output 0") << 7 << 0 << 0 << false << 0;
}

void TestPanelLiveView::outputClickWritesGroupLine()
{
    QFETCH(int, cardtype);
    QFETCH(int, group);
    QFETCH(int, indicator);
    QFETCH(bool, delayTicked);
    fakeboard::setBoardInfo(0, 12, static_cast<uint8_t>(cardtype));
    auto panel = openPanel();
    panel->show();
    PanelProbe probe{*panel};
    probe.child<QComboBox>("comboBoxGroupNo")->setCurrentIndex(group);
    probe.child<QCheckBox>("checkBoxIO0Delay")->setChecked(delayTicked);
    fakeboard::clearCalls();

    // The lamp and then its number label are pressed. Both toggle the same output, first on (level
    // 1), then off again (level 0).
    probe.pressOn(probe.output(indicator)->ledButton);
    probe.pressOn(probe.output(indicator)->numberLabel);

    QFETCH(int, line);
    QCOMPARE(argsOf("iolb_write_outbit"), (QList<QList<long long>>{{0, line, 1}, {0, line, 0}}));
    QVERIFY(fakeboard::callsOf("iolb_write_delayOff").empty());
}

void TestPanelLiveView::inputLampsIgnoreClicks()
{
    auto panel = openPanel();
    panel->show();
    PanelProbe probe{*panel};
    // Neither the input lamp nor its number reacts to a press: the lamp stays unchecked and no
    // library call is made.
    fakeboard::clearCalls();
    probe.pressOn(probe.input(3)->ledButton);
    probe.pressOn(probe.input(3)->numberLabel);
    QVERIFY(!probe.input(3)->ledButton->isChecked());
    QVERIFY(callNames().isEmpty());
}

// A write the board refuses turns the clicked lamp back and shows the board's
// message, as a refused Open does; output 0 in delayed output mode likewise.
void TestPanelLiveView::refusedWriteTurnsTheLampBack_data()
{
    QTest::addColumn<int>("indicator");
    QTest::addColumn<bool>("lit");
    QTest::addColumn<bool>("delayTicked");
    QTest::addColumn<QString>("function");
    QTest::addColumn<int>("result");
    // lit is the output's state before the click, so the click tries to switch it the other way.
    // The last two rows show that in delayed mode only switching output 0 on goes through
    // write_delayOff, while switching it off still uses write_outbit.
    QTest::newRow("switch on, write failure") << 4 << false << false << "iolb_write_outbit" << 22;
    QTest::newRow("switch off, write timeout") << 4 << true << false << "iolb_write_outbit" << 24;
    QTest::newRow("output 0, board not open") << 0 << false << false << "iolb_write_outbit" << 4;
    QTest::newRow("delayed output refused") << 0 << false << true << "iolb_write_delayOff" << 5;
    QTest::newRow("delayed mode, switch off refused") << 0 << true << true << "iolb_write_outbit" << 22;
}

void TestPanelLiveView::refusedWriteTurnsTheLampBack()
{
    QFETCH(int, indicator);
    QFETCH(bool, lit);
    QFETCH(bool, delayTicked);
    QFETCH(QString, function);
    QFETCH(int, result);
    // The output word gets the indicator's bit when the lamp should start lit; indicator 4 gives
    // 0x10.
    fakeboard::setWords(0, 0, 0, lit ? 1u << indicator : 0u);
    fakeboard::setResult(function.toStdString(), result);
    auto panel = openPanel();
    panel->show();
    PanelProbe probe{*panel};
    // click() emits clicked, which the panel's on_checkBoxIO0Delay_clicked slot handles.
    if (delayTicked)
        probe.child<QCheckBox>("checkBoxIO0Delay")->click();
    QCOMPARE(probe.output(indicator)->ledButton->isChecked(), lit);
    fakeboard::clearCalls();

    // answerBoxes runs the press and returns the message boxes it brought up; exactly one critical
    // box with the board's error text for the result is expected.
    const QList<SeenBox> boxes = answerBoxes([&] { probe.pressOn(probe.output(indicator)->ledButton); });
    QCOMPARE(boxes.size(), 1);
    QCOMPARE(boxes[0].title, QStringLiteral("Operation failed"));
    QCOMPARE(boxes[0].text, boardErrorText(result));
    QCOMPARE(boxes[0].icon, QMessageBox::Critical);
    // The lamp is back at its state from before the press.
    QCOMPARE(probe.output(indicator)->ledButton->isChecked(), lit);
    // The failing call is the only library call: nothing is retried or read back.
    QCOMPARE(callNames(), QStringList{function});
}

void TestPanelLiveView::outputZeroWithDelayedOutputIsNotWrittenDirectly()
{
    auto panel = openPanel();
    panel->show();
    PanelProbe probe{*panel};
    // With delayed output ticked by a click, a press on output 0 of the default group 0 calls
    // write_delayOff instead of write_outbit.
    probe.child<QCheckBox>("checkBoxIO0Delay")->click();
    fakeboard::clearCalls();
    probe.pressOn(probe.output(0)->ledButton);
    QCOMPARE(callNames(), QStringList{"iolb_write_delayOff"});
}

// When the connection poll sees the board again after a loss, card type,
// firmware and the selected group's words are read again; what cannot be read
// stays as it was shown.
void TestPanelLiveView::boardSeenAgainIsReadAgain_data()
{
    QTest::addColumn<int>("infoResult");
    QTest::addColumn<int>("frameResult");
    QTest::addColumn<QString>("cardType");
    QTest::addColumn<QString>("firmware");
    QTest::addColumn<int>("groups");
    QTest::addColumn<quint32>("inputs");
    QTest::addColumn<bool>("pulserEnabled"); // this program needs firmware 11 for it
    // After reconnecting, card type 255 and firmware 10 are shown with five groups and the new
    // 0xC3 inputs. Pulser start stays disabled because 10 is below 11.
    QTest::newRow("all readable") << 0 << 0 << "I/O_MAXADC"
                                  << "10" << 5 << 0xC3u << false;
    // With the board info unreadable, card type, firmware and group count keep what was shown
    // before the loss (32In32Out, 12, one group), while the words are still read anew.
    QTest::newRow("information unreadable") << 23 << 0 << "32In32Out"
                                            << "12" << 1 << 0xC3u << true;
    // With getcurframeno failing, the lamps keep 0x5 from before, while card type and firmware are
    // still refreshed.
    QTest::newRow("words unreadable") << 0 << 15 << "I/O_MAXADC"
                                      << "10" << 5 << 0x5u << false;
}

void TestPanelLiveView::boardSeenAgainIsReadAgain()
{
    QFETCH(int, infoResult);
    QFETCH(int, frameResult);
    // Group 0 starts with input word 0x5, which the lamps keep if the later read fails.
    fakeboard::setWords(0, 0, 0x5u, 0);
    auto panel = openPanel();
    panel->show();
    PanelProbe probe{*panel};
    auto *state = probe.child<QLabel>("labelIsConnectedTxt");
    fakeboard::setConnected(0, false);
    QTRY_COMPARE_WITH_TIMEOUT(state->text(), QStringLiteral("Disconnected"), 3000);

    // Replaced while away: another card type and firmware, other lines.
    fakeboard::setBoardInfo(0, 10, 255);
    fakeboard::setWords(0, 0, 0xC3u, 0x3Cu);
    fakeboard::setResult("iolb_board_getboardinfo", infoResult);
    fakeboard::setResult("iolb_board_getcurframeno", frameResult);
    // Calls are cleared before reconnecting, so only the reads caused by the reconnection are
    // counted.
    fakeboard::clearCalls();
    fakeboard::setConnected(0, true);
    QTRY_COMPARE_WITH_TIMEOUT(state->text(), QStringLiteral("Connected"), 3000);
    // Connected can show before the reread is done; waiting for its single frame read makes sure
    // it has finished.
    QTRY_VERIFY(fakeboard::callsOf("iolb_board_getcurframeno").size() == 1);

    QTEST(probe.text("lineEditCardType"), "cardType");
    QTEST(probe.text("lineEditFirmwareVer"), "firmware");
    QTEST(probe.child<QComboBox>("comboBoxGroupNo")->count(), "groups");
    QTEST(probe.inputLamps(), "inputs");
    QTEST(probe.child("pushButtonPulserStart")->isEnabled(), "pulserEnabled");
    // One input read happens, for the selected group 0, even though five groups are now present.
    QCOMPARE(argsOf("iolb_read_inport"), (QList<QList<long long>>{{0, 0}}));
}

void TestPanelLiveView::destructorUnregistersBeforeClosing()
{
    auto panel = openPanel(5);
    fakeboard::clearCalls();
    // The expected sequence removes the callback with arguments 0, 0 before board 5 is closed, and
    // calls nothing else.
    panel.reset();
    QCOMPARE(callNames(), (QStringList{"iolb_board_setcallback", "iolb_board_close"}));
    QCOMPARE(argsOf("iolb_board_setcallback").first(), (QList<long long>{5, 0, 0}));
    QCOMPARE(argsOf("iolb_board_close").first(), (QList<long long>{5}));
    QVERIFY(!fakeboard::hasCallback(5));
}

// Under the sanitizers a late event that reached a deleted panel would show as
// a use after free or a data race.
void TestPanelLiveView::eventsAfterThePanelIsGoneNeverTouchIt()
{
    auto panel = openPanel();
    std::atomic<bool> stop{false};
    // A second thread calls deliverEvent without pause, the way the library's thread calls the
    // callback, while the panel is destroyed.
    std::thread library([&stop] {
        // The frame argument wraps through the cast; only the steady stream of events matters.
        for (uint32_t n = 0; !stop; ++n)
            fakeboard::deliverEvent(0, 0, n, ~n, 0, 0, static_cast<uint8_t>(n));
    });
    QTest::qWait(30);
    // Twenty more events are fired and flushed, so updates wait in the panel's queue when it is
    // deleted.
    for (int i = 0; i < 20; ++i)
        fakeboard::fireEvent(0, 0, 1, 1, 0, 0, 1);
    fakeboard::flushEvents(); // these wait in the panel's event queue
    panel.reset();
    // The thread keeps delivering for 30 ms after the deletion, so its events meet a panel that is
    // already gone.
    QTest::qWait(30);
    stop = true;
    library.join();
    // Anything still posted is delivered now; Qt removes the events posted to a deleted object
    // along with it.
    QCoreApplication::sendPostedEvents();
    // The deletion also removed board 0's callback.
    QVERIFY(!fakeboard::hasCallback(0));
}

QTEST_MAIN(TestPanelLiveView)
#include "tst_panel_liveview.moc"
