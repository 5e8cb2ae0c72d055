// Pulse generator and delayed output of line 0. Built once per program kind:
// the PCIe program has its own title and no firmware condition.
#include "appvariant.h"
#include "boarderrortext.h"
#include "modalanswer.h"
#include "panelprobe.h"
#include "settingsfile.h"

#include <QGroupBox>
#include <QLabel>
#include <QSettings>

namespace {

// Picks the expected group box title and firmware outcome by comparing the running program's name
// with the PCIe program's name.
bool pcieProgram() { return appProgramName() == QLatin1String("ZIRVOApp_PCIE"); }

} // namespace

// Each private slot is a test function that Qt Test runs on its own; a slot ending in _data fills
// the rows that the slot of the same name without the suffix runs once per row.
class TestPanelPulser : public QObject
{
    Q_OBJECT

private slots:
    void init();

    void startSendsAndStoresFieldValues_data();
    void startSendsAndStoresFieldValues();
    void busyLineShowsErrorAndStoresNothing();
    void failingBusyCheckShowsLibraryMessageAndStoresNothing();
    void failingPulseShowsLibraryMessageAfterStoring();
    void fieldOutOfRangeIsRefused_data();
    void fieldOutOfRangeIsRefused();
    void stopTerminatesThePortSilently();
    void stopWithAPortOutOfRangeIsRefused_data();
    void stopWithAPortOutOfRangeIsRefused();
    void storedValuesAreRestored();
    void firmwareCondition_data();
    void firmwareCondition();

    void delayedOutputUsesChosenStepAndMultiple_data();
    void delayedOutputUsesChosenStepAndMultiple();
    void tickingShowsTheListsAndUntickingSwitchesDelayedOutputOff();
    void untickingUndoesOnlyWhatTheDelayedOutputSwitchedOn();
};

namespace {

// Reads one key from the card's group in the INI settings file; a missing key gives an invalid
// QVariant, so toInt() yields 0 and toString() yields an empty string.
QVariant stored(int comno, const char *key)
{
    QSettings settings(settingsFilePath(), QSettings::IniFormat);
    settings.beginGroup(cardGroupName(comno));
    return settings.value(QString::fromLatin1(key));
}

// Treats the settings file's absence as "nothing stored"; this only holds because init() deletes
// the file before every test.
bool nothingStored() { return !QFile::exists(settingsFilePath()); }

} // namespace

// Runs before each test function and each data row, so every row starts with fresh fake board
// state, no recorded calls and no settings file.
void TestPanelPulser::init()
{
    fakeboard::reset();
    QFile::remove(settingsFilePath());
}

// Covers both ends of the 0 to 65535 range, negative polarity, and a leading plus sign, which
// QString::toInt accepts ("+4" gives 4).
void TestPanelPulser::startSendsAndStoresFieldValues_data()
{
    QTest::addColumn<QString>("port");
    QTest::addColumn<QString>("count");
    QTest::addColumn<bool>("positive");
    QTest::newRow("plain") << "3"
                           << "10" << true;
    QTest::newRow("negative polarity") << "2"
                                       << "10" << false;
    QTest::newRow("lowest values") << "0"
                                   << "0" << true;
    QTest::newRow("highest values") << "65535"
                                    << "65535" << true;
    QTest::newRow("explicit sign") << "+4"
                                   << "+12" << true;
}

void TestPanelPulser::startSendsAndStoresFieldValues()
{
    QFETCH(QString, port);
    QFETCH(QString, count);
    QFETCH(bool, positive);
    const int line = port.toInt();
    const int pulses = count.toInt();
    // Card 6 shows up as the first argument of every recorded board call and selects the settings
    // group that stored() reads.
    auto panel = openPanel(6);
    PanelProbe probe{*panel};
    probe.setText("lineEditPulserComno", port);
    probe.setText("lineEditPulserCount", count);
    // The positive time sits at the upper bound and the prelude at the lower bound, so every row
    // also checks that both limits are accepted.
    probe.setText("lineEditPulserPosTime", QStringLiteral("65535"));
    probe.setText("lineEditPulserNegTime", QStringLiteral("250"));
    probe.setText("lineEditPulserPreTime", QStringLiteral("0"));
    probe.child<QCheckBox>("checkBoxPulserPN")->setChecked(positive);

    // answerBoxes runs the click and collects every message box it raised; an empty list means the
    // start went through without a complaint.
    const QList<SeenBox> boxes = answerBoxes([&] { probe.click("pushButtonPulserStart"); });
    QVERIFY(boxes.isEmpty());
    // The busy check must come first, exactly once, for this card and line.
    QCOMPARE(argsOf("iolb_board_pulser_isbusy"), (QList<QList<long long>>{{6, line, 1}}));
    // The pulse arguments follow this order: card, line, polarity as 1 or 0, count, positive time,
    // negative time, prelude; the "plain" row gives {6, 3, 1, 10, 65535, 250, 0}.
    QCOMPARE(argsOf("iolb_board_pulser_pulse"),
             (QList<QList<long long>>{{6, line, positive ? 1 : 0, pulses, 65535, 250, 0}}));

    // The line and the numbers are stored as parsed integers, and polarity as the text "true" or
    // "false".
    QCOMPARE(stored(6, "pulser_nBit").toInt(), line);
    QCOMPARE(stored(6, "pulser_bPositive").toString(), positive ? QStringLiteral("true") : QStringLiteral("false"));
    QCOMPARE(stored(6, "pulser_nBoardNo").toString(), stored(6, "pulser_bPositive").toString());
    QCOMPARE(stored(6, "pulser_dwCount").toInt(), pulses);
    QCOMPARE(stored(6, "pulser_dwTimePositive").toInt(), 65535);
    QCOMPARE(stored(6, "pulser_dwTimeNegative").toInt(), 250);
    QCOMPARE(stored(6, "pulser_dwTimeFirst").toInt(), 0);
    // Storing does not rewrite the field, so "+12" stays "+12" and is not turned into "12".
    QCOMPARE(probe.text("lineEditPulserCount"), count); // the field keeps what was typed
}

// A value the board cannot take as it stands is refused, naming the field and
// its range: nothing is asked of the board and nothing is stored.
void TestPanelPulser::fieldOutOfRangeIsRefused_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("message");
    // Both port rows and all count rows share one message each; every message names the field's
    // label and the range 0 to 65535.
    const QString port = QStringLiteral("Port number (>=0) must be a whole number from 0 to 65535.");
    const QString count = QStringLiteral("Number of Pulses must be a whole number from 0 to 65535.");
    QTest::newRow("port -1") << "lineEditPulserComno"
                             << "-1" << port;
    QTest::newRow("port 65536") << "lineEditPulserComno"
                                << "65536" << port;
    QTest::newRow("port not a number") << "lineEditPulserComno"
                                       << "abc" << port;
    // An empty field is refused like any other non-number; it is not read as 0.
    QTest::newRow("port empty") << "lineEditPulserComno"
                                << "" << port;
    QTest::newRow("count 70000") << "lineEditPulserCount"
                                 << "70000" << count;
    QTest::newRow("count -3") << "lineEditPulserCount"
                              << "-3" << count;
    // A decimal such as 2.5 is refused because only whole numbers pass.
    QTest::newRow("count 2.5") << "lineEditPulserCount"
                               << "2.5" << count;
    QTest::newRow("positive time 70001") << "lineEditPulserPosTime"
                                         << "70001"
                                         << "Positive time must be a whole number from 0 to 65535.";
    QTest::newRow("negative time -1") << "lineEditPulserNegTime"
                                      << "-1"
                                      << "Negative time must be a whole number from 0 to 65535.";
    QTest::newRow("prelude x") << "lineEditPulserPreTime"
                               << "x"
                               << "Pulse Prelude must be a whole number from 0 to 65535.";
}

void TestPanelPulser::fieldOutOfRangeIsRefused()
{
    QFETCH(QString, field);
    QFETCH(QString, text);
    auto panel = openPanel(6);
    PanelProbe probe{*panel};
    // The field name travels as a QString in the data table and is turned back into Latin-1 for
    // the probe's lookup by object name.
    probe.setText(field.toLatin1().constData(), text);
    // Clears the calls made while the panel opened, so the check below sees only what the click
    // caused.
    fakeboard::clearCalls();

    const QList<SeenBox> boxes = answerBoxes([&] { probe.click("pushButtonPulserStart"); });
    QCOMPARE(boxes.size(), 1);
    QCOMPARE(boxes[0].title, QStringLiteral("Error"));
    // QTEST compares the box text with this row's "message" column.
    QTEST(boxes[0].text, "message");
    QCOMPARE(boxes[0].icon, QMessageBox::Critical);
    // Filtering call names on "pulser" catches both the busy check and the pulse, so neither may
    // have been made.
    QVERIFY(callNames().filter(QStringLiteral("pulser")).isEmpty());
    QVERIFY(nothingStored());
    // A refused value stays in the field so the operator can correct it.
    QCOMPARE(probe.text(field.toLatin1().constData()), text);
}

void TestPanelPulser::stopWithAPortOutOfRangeIsRefused_data()
{
    QTest::addColumn<QString>("port");
    QTest::newRow("-1") << "-1";
    QTest::newRow("65536") << "65536";
    QTest::newRow("not a number") << "abc";
}

// Stop checks the port the same way start does and uses the same message; here no board call of
// any kind may follow.
void TestPanelPulser::stopWithAPortOutOfRangeIsRefused()
{
    QFETCH(QString, port);
    auto panel = openPanel(2);
    PanelProbe probe{*panel};
    probe.setText("lineEditPulserComno", port);
    fakeboard::clearCalls();
    const QList<SeenBox> boxes = answerBoxes([&] { probe.click("pushButtonPulserStop"); });
    QCOMPARE(boxes.size(), 1);
    QCOMPARE(boxes[0].text, QStringLiteral("Port number (>=0) must be a whole number from 0 to 65535."));
    QVERIFY(callNames().isEmpty());
}

// With the fake reporting the pulser as busy, the message quotes the typed port in brackets, here
// [7].
void TestPanelPulser::busyLineShowsErrorAndStoresNothing()
{
    fakeboard::setPulserBusy(0, 1);
    auto panel = openPanel();
    PanelProbe probe{*panel};
    probe.setText("lineEditPulserComno", QStringLiteral("7"));
    const QList<SeenBox> boxes = answerBoxes([&] { probe.click("pushButtonPulserStart"); });
    QCOMPARE(boxes.size(), 1);
    QCOMPARE(boxes[0].title, QStringLiteral("Error"));
    QCOMPARE(boxes[0].text,
             QStringLiteral("The pulse generator on the output port [7] of the current card is busy. "
                            "Please wait for it to finish before proceeding!"));
    QCOMPARE(boxes[0].icon, QMessageBox::Critical);
    // A busy line means no pulse is sent and the values are not stored.
    QVERIFY(fakeboard::callsOf("iolb_board_pulser_pulse").empty());
    QVERIFY(nothingStored());
}

// A failing busy check gives a different box from a busy line: the title is "Operation failed" and
// the text is the library's text for the code.
void TestPanelPulser::failingBusyCheckShowsLibraryMessageAndStoresNothing()
{
    fakeboard::setResult("iolb_board_pulser_isbusy", -15);
    // The busy flag is set as well, yet the box shows the failure code's text rather than the busy
    // message.
    fakeboard::setPulserBusy(0, 1);
    auto panel = openPanel();
    PanelProbe probe{*panel};
    const QList<SeenBox> boxes = answerBoxes([&] { probe.click("pushButtonPulserStart"); });
    QCOMPARE(boxes.size(), 1);
    QCOMPARE(boxes[0].title, QStringLiteral("Operation failed"));
    QCOMPARE(boxes[0].text, boardErrorText(-15));
    QVERIFY(fakeboard::callsOf("iolb_board_pulser_pulse").empty());
    QVERIFY(nothingStored());
}

// Storing happens before the pulse, so the port is saved even though the pulse then fails with
// code 17.
void TestPanelPulser::failingPulseShowsLibraryMessageAfterStoring()
{
    fakeboard::setResult("iolb_board_pulser_pulse", 17);
    auto panel = openPanel(1);
    PanelProbe probe{*panel};
    probe.setText("lineEditPulserComno", QStringLiteral("9"));
    const QList<SeenBox> boxes = answerBoxes([&] { probe.click("pushButtonPulserStart"); });
    QCOMPARE(boxes.size(), 1);
    QCOMPARE(boxes[0].title, QStringLiteral("Operation failed"));
    QCOMPARE(boxes[0].text, boardErrorText(17));
    QCOMPARE(boxes[0].icon, QMessageBox::Critical);
    // Port 9 is stored even though the pulse failed.
    QCOMPARE(stored(1, "pulser_nBit").toInt(), 9);
}

void TestPanelPulser::stopTerminatesThePortSilently()
{
    // Stop shows no box, even though terminate returns 14 here.
    fakeboard::setResult("iolb_board_pulser_terminate", 14);
    auto panel = openPanel(2);
    PanelProbe probe{*panel};
    probe.setText("lineEditPulserComno", QStringLiteral("40"));
    const QList<SeenBox> boxes = answerBoxes([&] {
        probe.click("pushButtonPulserStop");
        // The short wait gives any box posted after the click a chance to appear, so an empty list
        // means none was raised.
        QTest::qWait(30);
    });
    QVERIFY(boxes.isEmpty());
    // Terminate gets only the card and the port, here {2, 40}.
    QCOMPARE(argsOf("iolb_board_pulser_terminate"), (QList<QList<long long>>{{2, 40}}));
    // Stop writes nothing to the settings file.
    QVERIFY(nothingStored());
}

// A card with no stored values shows the defaults 0, 10, 500, 500, 100 with polarity unticked; the
// braces end the first panel's scope before the same card is opened again.
void TestPanelPulser::storedValuesAreRestored()
{
    {
        auto fresh = openPanel(7);
        PanelProbe probe{*fresh};
        QCOMPARE((QStringList{probe.text("lineEditPulserComno"), probe.text("lineEditPulserCount"),
                              probe.text("lineEditPulserPosTime"), probe.text("lineEditPulserNegTime"),
                              probe.text("lineEditPulserPreTime")}),
                 (QStringList{"0", "10", "500", "500", "100"}));
        QVERIFY(!probe.child<QCheckBox>("checkBoxPulserPN")->isChecked());
        probe.setText("lineEditPulserComno", QStringLiteral("4"));
        probe.setText("lineEditPulserCount", QStringLiteral("65000"));
        probe.setText("lineEditPulserPosTime", QStringLiteral("11"));
        probe.setText("lineEditPulserNegTime", QStringLiteral("12"));
        probe.setText("lineEditPulserPreTime", QStringLiteral("13"));
        probe.child<QCheckBox>("checkBoxPulserPN")->setChecked(true);
        // Clicking start stores all five fields and the polarity under card 7.
        probe.click("pushButtonPulserStart");
    }
    auto again = openPanel(7);
    PanelProbe probe{*again};
    QCOMPARE((QStringList{probe.text("lineEditPulserComno"), probe.text("lineEditPulserCount"),
                          probe.text("lineEditPulserPosTime"), probe.text("lineEditPulserNegTime"),
                          probe.text("lineEditPulserPreTime")}),
             (QStringList{"4", "65000", "11", "12", "13"}));
    QVERIFY(probe.child<QCheckBox>("checkBoxPulserPN")->isChecked());
    // Values are kept per card, so card 8 still shows the default port 0.
    auto other = openPanel(8);
    QCOMPARE(PanelProbe{*other}.text("lineEditPulserComno"), QStringLiteral("0"));

    // Values an earlier version stored outside the ranges read as they always did.
    {
        // Writes straight into the Card9 group; the braces destroy the QSettings object, which
        // flushes the file before the panel reads it.
        QSettings settings(settingsFilePath(), QSettings::IniFormat);
        settings.setValue(QStringLiteral("Card9/pulser_nBit"), -1);
        settings.setValue(QStringLiteral("Card9/pulser_dwCount"), 70000);
    }
    // Out-of-range stored values are shown as they are, not clamped, and are refused only when
    // start is clicked.
    auto older = openPanel(9);
    QCOMPARE(PanelProbe{*older}.text("lineEditPulserComno"), QStringLiteral("-1"));
    QCOMPARE(PanelProbe{*older}.text("lineEditPulserCount"), QStringLiteral("70000"));
}

// Firmware 11 is supported in both programs; firmware 10, firmware 3 and an info call that fails
// count as supported only in the PCIe program.
void TestPanelPulser::firmwareCondition_data()
{
    QTest::addColumn<int>("firmware");
    QTest::addColumn<int>("infoResult");
    QTest::addColumn<bool>("supported");
    const bool pcie = pcieProgram();
    QTest::newRow("firmware 10") << 10 << 0 << pcie;
    QTest::newRow("firmware 11") << 11 << 0 << true;
    QTest::newRow("firmware 3") << 3 << 0 << pcie;
    // The info call returns 23, so the reported firmware 12 cannot be relied on.
    QTest::newRow("info unreadable") << 12 << 23 << pcie;
}

void TestPanelPulser::firmwareCondition()
{
    QFETCH(int, firmware);
    QFETCH(int, infoResult);
    QFETCH(bool, supported);
    fakeboard::setBoardInfo(0, static_cast<uint8_t>(firmware), 7);
    fakeboard::setResult("iolb_board_getboardinfo", infoResult);
    auto panel = openPanel();
    // The panel has to be shown, because isVisible() is false for any widget whose window is not
    // shown.
    panel->show();
    PanelProbe probe{*panel};
    // The note label appears exactly when the pulser is unsupported.
    QCOMPARE(probe.child("label_Pusler_Note")->isVisible(), !supported);
    // All eight controls must be enabled exactly when the pulser is supported; QVERIFY2 names the
    // control that fails.
    for (const char *name :
         {"pushButtonPulserStart", "pushButtonPulserStop", "lineEditPulserComno", "checkBoxPulserPN",
          "lineEditPulserCount", "lineEditPulserPosTime", "lineEditPulserNegTime", "lineEditPulserPreTime"})
        QVERIFY2(probe.child(name)->isEnabled() == supported, name);
    // The title depends only on the program kind, not on the firmware.
    const QString title = pcieProgram() ? QStringLiteral("Pulse Generator (up to 32 units)")
                                        : QStringLiteral("Pulse Generator (up to 8)");
    QCOMPARE(probe.child<QGroupBox>("groupBoxPulser")->title(), title);
}

// The rows fix the mapping from list choice to call arguments: "1.0s" gives 20, "0.5s" gives 19,
// "0.1s" gives 18, and "xN" gives N times.
void TestPanelPulser::delayedOutputUsesChosenStepAndMultiple_data()
{
    QTest::addColumn<QString>("accuracy");
    QTest::addColumn<QString>("multiple");
    QTest::addColumn<int>("secondevery");
    QTest::addColumn<int>("times");
    // clang-format off
    QTest::newRow("1.0s x9") << "1.0s" << "x9" << 20 << 9;
    QTest::newRow("0.1s x1") << "0.1s" << "x1" << 18 << 1;
    QTest::newRow("0.5s x4") << "0.5s" << "x4" << 19 << 4;
    // clang-format on
}

void TestPanelPulser::delayedOutputUsesChosenStepAndMultiple()
{
    QFETCH(QString, accuracy);
    QFETCH(QString, multiple);
    auto panel = openPanel(4);
    panel->show();
    PanelProbe probe{*panel};
    // Ticking the delay box first shows the two lists, so setCurrentText can pick from them.
    probe.child<QCheckBox>("checkBoxIO0Delay")->click();
    probe.child<QComboBox>("comboBoxJD")->setCurrentText(accuracy);
    probe.child<QComboBox>("comboBoxBS")->setCurrentText(multiple);
    // Clears earlier calls so that only what the lamp press caused is recorded.
    fakeboard::clearCalls();
    probe.pressOn(probe.output(0)->ledButton);

    QFETCH(int, secondevery);
    QFETCH(int, times);
    // In delayed mode, a press on output 0 becomes exactly one delayOff call for card 4, with no
    // plain output write, and the lamp still shows on.
    QCOMPARE(argsOf("iolb_write_delayOff"), (QList<QList<long long>>{{4, secondevery, times}}));
    QVERIFY(fakeboard::callsOf("iolb_write_outbit").empty());
    QVERIFY(probe.output(0)->ledButton->isChecked());
}

void TestPanelPulser::tickingShowsTheListsAndUntickingSwitchesDelayedOutputOff()
{
    auto panel = openPanel();
    panel->show();
    PanelProbe probe{*panel};
    auto *box = probe.child<QCheckBox>("checkBoxIO0Delay");
    // Returns 1 when all four widgets are shown, 0 when none are, and -1 for a mixed state, so a
    // partial show fails both comparisons below.
    const auto listsVisible = [&] {
        const QStringList names{"labelJD", "labelBS", "comboBoxJD", "comboBoxBS"};
        int shown = 0;
        for (const QString &name : names)
            shown += panel->findChild<QWidget *>(name)->isVisible() ? 1 : 0;
        return shown == 4 ? 1 : shown == 0 ? 0 : -1;
    };
    auto *accuracy = probe.child<QComboBox>("comboBoxJD");
    // The accuracy list has three entries and starts at 0.1s; the multiples list holds "x9" at
    // index 8.
    QCOMPARE(accuracy->count(), 3);
    QCOMPARE(accuracy->currentText(), QStringLiteral("0.1s"));
    QCOMPARE(probe.child<QComboBox>("comboBoxBS")->itemText(8), QStringLiteral("x9"));
    QCOMPARE(listsVisible(), 0);
    // Counts recorded output writes with arguments {0, 0, 0}, which the test reads as output 0
    // being switched off.
    const auto outputZeroWrites = [] { return argsOf("iolb_write_outbit").count(QList<long long>{0, 0, 0}); };

    box->click();
    QCOMPARE(listsVisible(), 1);
    box->click(); // no delayed output requested yet: nothing to switch off
    QCOMPARE(listsVisible(), 0);
    QCOMPARE(outputZeroWrites(), 0);

    box->click();
    probe.pressOn(probe.output(0)->ledButton); // delayed output requested
    // Unticking after a delayed press writes output 0 off once.
    box->click();
    QCOMPARE(outputZeroWrites(), 1);
    box->click();
    // Unticking does not clear the mark, so each later tick and untick writes the off again.
    box->click();
    QCOMPARE(outputZeroWrites(), 2);

    box->click();
    probe.pressOn(probe.output(0)->ledButton); // switched off by its lamp: mark cleared
    // Pressing the lit lamp in delayed mode switches output 0 off with a plain write and clears
    // the mark, so the untick below writes nothing.
    QCOMPARE(outputZeroWrites(), 3);
    QVERIFY(!probe.output(0)->ledButton->isChecked());
    box->click();
    QCOMPARE(outputZeroWrites(), 3);
    // Only the first press became a delayOff call; the second one switched the output off instead.
    QCOMPARE(fakeboard::callsOf("iolb_write_delayOff").size(), size_t(1));
}

// Output 0 switched by its lamp outside delayed output mode is the operator's:
// leaving the mode later must not switch it off. A refused click switched
// nothing, so it changes nothing either.
void TestPanelPulser::untickingUndoesOnlyWhatTheDelayedOutputSwitchedOn()
{
    auto panel = openPanel();
    panel->show();
    PanelProbe probe{*panel};
    auto *box = probe.child<QCheckBox>("checkBoxIO0Delay");
    QWidget *lamp = probe.output(0)->ledButton;
    const auto outputZeroOff = [] { return argsOf("iolb_write_outbit").count(QList<long long>{0, 0, 0}); };

    box->click();
    probe.pressOn(lamp); // delayed output: on now, off later
    box->click();
    QCOMPARE(outputZeroOff(), 1);

    // The next output write fails with 22; the fake still records it, so the refused press counts
    // as an off write while the mark stays set.
    fakeboard::queueResults("iolb_write_outbit", {22});
    QCOMPARE(answerBoxes([&] { probe.pressOn(lamp); }).size(), 1); // refused: still on by the delayed output
    QCOMPARE(outputZeroOff(), 2);
    box->click();
    box->click();
    // Because the refused press left the mark, the next untick writes the off again.
    QCOMPARE(outputZeroOff(), 3);

    probe.pressOn(lamp); // off by hand
    probe.pressOn(lamp); // on by hand
    // With the mode off, the lamp makes plain writes; the last one switches output 0 on, {0, 0,
    // 1}.
    QCOMPARE(argsOf("iolb_write_outbit").last(), (QList<long long>{0, 0, 1}));
    QCOMPARE(outputZeroOff(), 4);
    box->click();
    box->click();
    // Output 0 switched on by hand carries no mark, so leaving the mode leaves it on.
    QCOMPARE(outputZeroOff(), 4);
    QVERIFY(probe.output(0)->ledButton->isChecked());

    // Leaving the mode when the board refuses to switch output 0 off says so.
    box->click();
    probe.pressOn(lamp); // off in delayed output mode
    probe.pressOn(lamp); // delayed output again
    // Every later output write fails with 24, so the off write made when leaving the mode is
    // refused.
    fakeboard::setResult("iolb_write_outbit", 24);
    const QList<SeenBox> boxes = answerBoxes([&] { box->click(); });
    QCOMPARE(boxes.size(), 1);
    QCOMPARE(boxes[0].title, QStringLiteral("Operation failed"));
    // The box shows the library's text for the failing code.
    QCOMPARE(boxes[0].text, boardErrorText(24));
}

// Creates the application object and runs the test slots; the moc include is needed because the
// Q_OBJECT class is declared in this .cpp file.
QTEST_MAIN(TestPanelPulser)
#include "tst_panel_pulser.moc"
