#include "zirvowidget.h"

#include "boarderrortext.h"
#include "cardtype.h"
#include "eventlogwindow.h"
#include "lampstyle.h"
#include "ledwidget.h"
#include "loopresultswindow.h"
#include "looptest.h"
#include "messagebox.h"
#include "pulserrules.h"
#include "showwatcher.h"
#include "ui_zirvowidget.h"
#include "zirvo_board.h"

#include <QComboBox>
#include <QEvent>
#include <QSignalBlocker>

namespace {

constexpr int linesPerGroup = ZIRVO_GROUP_SIZE;
constexpr int updateDelayMs = 16; // about one screen frame
constexpr int connectionPollMs = 1000;

bool bitSet(quint32 word, int bit) { return (word >> bit) & 1u; }

} // namespace

// Runs on a library thread: only hands the event over to the panel's thread,
// once that thread is not too far behind.
void ZIRVOWidget::boardEventCallback(void *user, uint16_t comno, uint16_t group, uint32_t inputstatus,
                                     uint32_t outputstatus, uint32_t inputstatus_last, uint32_t outputstatus_last,
                                     uint8_t framenum)
{
    auto *panel = static_cast<ZIRVOWidget *>(user);
    if (!panel)
        return;
    panel->queueGate.enter();
    emit panel->Signal_IOChange(comno, group, inputstatus, outputstatus, inputstatus_last, outputstatus_last, framenum);
}

ZIRVOWidget::ZIRVOWidget(int comno, QWidget *parent) : QWidget(parent), ui(new Ui::ZIRVOWidget), comno(comno)
{
    ui->setupUi(this);
    restoreLoopInterval();
    restorePulserValues();
    setConnectState(false);
    ui->pushButtonCycleOutput->setText(tr("Start"));
    ui->pushButtonCycleOutput->setProperty("OnOff", 0);
    fillDelayLists();

    updateTimer.setSingleShot(true);
    updateTimer.setInterval(updateDelayMs);
    connect(&updateTimer, &QTimer::timeout, this, &ZIRVOWidget::processIOUpdate);
    iolb_board_setcallback(static_cast<uint16_t>(comno), boardEventCallback, this);
    connect(
        this, &ZIRVOWidget::Signal_IOChange, this,
        [this](unsigned short, unsigned short group, unsigned int inputs, unsigned int outputs, unsigned int inputsLast,
               unsigned int outputsLast, unsigned char frame) {
            queueGate.taken();
            eventRecord.recordEvent(group, inputs, outputs, inputsLast, outputsLast, frame);
            receiveIOChange(group, inputs, outputs, frame);
        },
        Qt::QueuedConnection);

    if (!showBoardInfo()) {
        ui->lineEditCardType->setText(tr("Unknown"));
        ui->lineEditFirmwareVer->setText(tr("Unknown"));
        applyPulserFirmwareCondition(0);
    }
    createIndicators();
    orderOutputFocus();
    showCardLayout();
    // The lamps' names follow the group shown, also while the panel is hidden.
    connect(ui->comboBoxGroupNo, QOverload<int>::of(&QComboBox::currentIndexChanged), this, &ZIRVOWidget::nameLamps);
    new ShowWatcher(this, [this] { catchUpOnShow(); });
    startConnectionPolling();

    loopTest = new LoopOutputTest(
        comno, [this] { return outputCount(); }, eventRecord, this);
    connect(loopTest, &LoopOutputTest::stepped, this, &ZIRVOWidget::showLoopCounts);

    refreshIO(0); // also reads and shows the frame number
    ui->lineEditFrameNo->setText(QString::number(framenum));
    retranslate();
    polledConnected = iolb_board_isconnected(static_cast<uint16_t>(comno)) != 0;
    setConnectState(polledConnected);
}

// The callback goes first: after it is gone no library thread can reach this panel,
// and events already queued are discarded with it.
ZIRVOWidget::~ZIRVOWidget()
{
    queueGate.close(); // a callback held at the gate goes on, so removing it does not wait
    iolb_board_setcallback(static_cast<uint16_t>(comno), nullptr, nullptr);
    iolb_board_close(static_cast<uint16_t>(comno));
    delete ui;
}

int ZIRVOWidget::inputCount() const { return cardTypeOf(cardtype).inputCount; }

int ZIRVOWidget::outputCount() const { return cardTypeOf(cardtype).outputCount; }

// Shows card type and firmware as the board reports them; false, with nothing
// changed, when the board does not answer.
bool ZIRVOWidget::showBoardInfo()
{
    quint8 firmware = 0;
    quint8 type = 0;
    if (iolb_board_getboardinfo(static_cast<uint16_t>(comno), &firmware, &type) != 0)
        return false;
    cardtype = type;
    const QString name = cardTypeOf(cardtype).name;
    ui->lineEditCardType->setText(name.isEmpty() ? tr("Unknown") : name);
    ui->lineEditFirmwareVer->setText(QString::number(firmware));
    applyPulserFirmwareCondition(firmware);
    return true;
}

// The indicators and groups the card type has.
void ZIRVOWidget::showCardLayout()
{
    for (int i = 0; i < linesPerGroup; ++i) {
        inputLeds[i]->setVisible(i < inputCount());
        outputLeds[i]->setVisible(i < outputCount());
    }
    fillGroupSelector();
    nameLamps();
}

// Keeps the selected group when the card still has it. Changing the entries
// reads nothing: the caller reads the selected group when it needs to.
void ZIRVOWidget::fillGroupSelector()
{
    const bool severalGroups = inputCount() > linesPerGroup;
    ui->labelGroupNo->setEnabled(severalGroups);
    ui->comboBoxGroupNo->setEnabled(severalGroups);
    const int groups = (inputCount() + linesPerGroup - 1) / linesPerGroup;
    if (ui->comboBoxGroupNo->count() == groups)
        return;
    const QSignalBlocker quiet(ui->comboBoxGroupNo);
    const int selected = ui->comboBoxGroupNo->currentIndex();
    ui->comboBoxGroupNo->clear();
    for (int group = 0; group < groups; ++group)
        ui->comboBoxGroupNo->addItem(QString::number(group));
    ui->comboBoxGroupNo->setCurrentIndex(selected >= 0 && selected < groups ? selected : 0);
}

// Column by column, so the grids fill in the same order on every board.
void ZIRVOWidget::createIndicators()
{
    for (int column = 0; column < 8; ++column) {
        for (int row = 0; row < 4; ++row) {
            const int i = row * 8 + column;
            auto *input = new LedWidget(false, i, this);
            ui->gridLayoutInput->addWidget(input, row, column);
            inputLeds[i] = input;

            auto *output = new LedWidget(true, i, this);
            ui->gridLayoutOutput->addWidget(output, row, column);
            outputLeds[i] = output;
            connect(output, &LedWidget::on_click, this, &ZIRVOWidget::onOutputClicked);
        }
    }
}

// Tab goes through the outputs in reading order, row by row, after the header
// fields and before the delayed output below them; hidden ones are skipped.
void ZIRVOWidget::orderOutputFocus()
{
    QWidget *previous = ui->lineEditFrameNo;
    for (LedWidget *output : outputLeds) {
        setTabOrder(previous, output);
        previous = output;
    }
    for (QWidget *next : {static_cast<QWidget *>(ui->checkBoxIO0Delay), static_cast<QWidget *>(ui->comboBoxJD),
                          static_cast<QWidget *>(ui->comboBoxBS)}) {
        setTabOrder(previous, next);
        previous = next;
    }
}

// Each lamp stands for a line of the selected group.
void ZIRVOWidget::nameLamps()
{
    const int firstLine = selectedGroup() * linesPerGroup;
    for (int i = 0; i < linesPerGroup; ++i) {
        inputLeds[i]->setLine(firstLine + i);
        outputLeds[i]->setLine(firstLine + i);
    }
}

void ZIRVOWidget::startConnectionPolling()
{
    auto *poll = new QTimer(this);
    connect(poll, &QTimer::timeout, this, &ZIRVOWidget::pollConnection);
    poll->start(connectionPollMs);
}

void ZIRVOWidget::pollConnection()
{
    const bool connected = iolb_board_isconnected(static_cast<uint16_t>(comno)) != 0;
    setConnectState(connected);
    if (connected != polledConnected)
        eventRecord.recordConnection(connected);
    if (connected && !polledConnected)
        rereadBoard();
    polledConnected = connected;
}

// A board seen again may have been replaced or changed while it was away, and
// its lines may have moved meanwhile: it is read again as when the panel was
// built. What cannot be read stays as it was shown.
void ZIRVOWidget::rereadBoard()
{
    if (showBoardInfo())
        showCardLayout();
    refreshIO(selectedGroup());
}

// The entries are the group numbers in order, so an entry's index is its group;
// asking the index spares every event a copy of the entry's text.
int ZIRVOWidget::selectedGroup() const { return qMax(0, ui->comboBoxGroupNo->currentIndex()); }

// Bursts are merged: the first event schedules one repaint, later ones only
// replace the words it will show. Only the selected group's words reach the
// lamps; any event brings its frame number. A panel in a background tab draws
// nothing and schedules nothing: it catches up as it is shown, so busy boards
// behind other tabs do not wake the window 60 times a second each.
void ZIRVOWidget::receiveIOChange(unsigned short group, unsigned int inputs, unsigned int outputs, unsigned char frame)
{
    framenum = frame;
    if (group == selectedGroup()) {
        inputstatus = inputs;
        outputstatus = outputs;
        wordsPending = true;
    }
    if (bPending || behindWhileHidden)
        return;
    if (!isVisible()) {
        behindWhileHidden = true;
        return;
    }
    bPending = true;
    updateTimer.start();
}

void ZIRVOWidget::processIOUpdate()
{
    bPending = false;
    if (!isVisible()) {
        behindWhileHidden = true;
        return;
    }
    ui->lineEditFrameNo->setText(QString::number(framenum));
    if (!wordsPending)
        return;
    wordsPending = false;
    showLamps(inputstatus, outputstatus);
}

void ZIRVOWidget::catchUpOnShow()
{
    if (!behindWhileHidden)
        return;
    behindWhileHidden = false;
    processIOUpdate();
}

void ZIRVOWidget::showLamps(quint32 inputs, quint32 outputs)
{
    const int inputs32 = qMin(inputCount(), linesPerGroup);
    for (int i = 0; i < inputs32; ++i)
        inputLeds[i]->setChecked(bitSet(inputs, i));
    const int outputs32 = qMin(outputCount(), linesPerGroup);
    for (int i = 0; i < outputs32; ++i)
        outputLeds[i]->setChecked(bitSet(outputs, i));
}

void ZIRVOWidget::on_comboBoxGroupNo_currentIndexChanged(int index)
{
    if (isVisible())
        refreshIO(index);
}

bool ZIRVOWidget::refreshIO(int group)
{
    const auto board = static_cast<uint16_t>(comno);
    const quint32 inputs = iolb_read_inport(board, static_cast<uint16_t>(group));
    const quint32 outputs = iolb_read_outport(board, static_cast<uint16_t>(group));
    // A failed read answers 0, which would switch every lamp off: the words
    // count only when the board still answers the frame number after them.
    quint8 frame = 0;
    if (iolb_board_getcurframeno(static_cast<int16_t>(comno), &frame) != 0)
        return false;
    framenum = frame;
    ui->lineEditFrameNo->setText(QString::number(framenum));
    inputstatus = inputs;
    outputstatus = outputs;
    showLamps(inputs, outputs);
    return true;
}

void ZIRVOWidget::onOutputClicked(int nID, bool bChecked)
{
    const int line = selectedGroup() * linesPerGroup + nID;
    if (line == 0 && ui->checkBoxIO0Delay->isChecked()) {
        delayedOutputClick(bChecked);
        return;
    }
    const int32_t result =
        iolb_write_outbit(static_cast<uint16_t>(comno), static_cast<uint16_t>(line), bChecked ? 1 : 0);
    eventRecord.recordWrite(line, bChecked ? 1 : 0, WriteSource::Click, result);
    if (result != 0) {
        refuseOutputClick(nID, bChecked, result);
        return;
    }
    // Switched by hand: whatever the delayed output switched on is no longer its to undo.
    if (line == 0)
        bDelayMark = false;
}

// The click already turned the lamp over; a write the board refused turns it
// back, so the lamp never shows a state the board does not have.
void ZIRVOWidget::refuseOutputClick(int nID, bool bChecked, int32_t result)
{
    outputLeds[nID]->setChecked(!bChecked);
    showCritical(tr("Operation failed"), boardErrorText(result));
}

void ZIRVOWidget::setConnectState(bool connected)
{
    const QString state = connected ? tr("Connected") : tr("Disconnected");
    ui->labelIsConnectedTxt->setText(state);
    ui->labelIsConnected->setStyleSheet(QLatin1String(connected ? LampStyle::lit : LampStyle::unlit));
    // Without its colour the lamp tells its state by its description.
    ui->labelIsConnected->setAccessibleDescription(state);
}

// Names for assistive technology: the fields' labels are not tied to them.
void ZIRVOWidget::nameHeaderFields()
{
    ui->labelIsConnected->setAccessibleName(tr("Connection lamp"));
    ui->labelIsConnectedTxt->setAccessibleDescription(tr("Connection state"));
    ui->lineEditFrameNo->setAccessibleName(tr("Frame number"));
    ui->lineEditCardType->setAccessibleName(tr("Card type"));
    ui->lineEditFirmwareVer->setAccessibleName(tr("Firmware version"));
}

void ZIRVOWidget::showEventLog(const QString &boardCaption)
{
    if (!eventLogWindow)
        eventLogWindow = new EventLogWindow(eventRecord, boardCaption, this);
    eventLogWindow->show();
    eventLogWindow->raise();
    eventLogWindow->activateWindow();
}

void ZIRVOWidget::showLoopResults(const QString &boardCaption)
{
    if (!loopResultsWindow)
        loopResultsWindow = new LoopResultsWindow(loopTest->results(), boardCaption, this);
    loopResultsWindow->refresh();
    loopResultsWindow->show();
    loopResultsWindow->raise();
    loopResultsWindow->activateWindow();
}

void ZIRVOWidget::retranslate()
{
    // The form would put its initial texts back into the fields; keep what they hold.
    const QList<QLineEdit *> edits = findChildren<QLineEdit *>();
    QStringList texts;
    for (const QLineEdit *edit : edits)
        texts << edit->text();
    ui->retranslateUi(this);
    for (int i = 0; i < edits.size(); ++i)
        edits[i]->setText(texts[i]);

    ui->groupBoxPulser->setTitle(pulserBoxTitle());
    const bool running = ui->pushButtonCycleOutput->property("OnOff").toInt() == 1;
    ui->pushButtonCycleOutput->setText(running ? tr("Stop") : tr("Start"));
    nameHeaderFields();
    setConnectState(iolb_board_isconnected(static_cast<uint16_t>(comno)) != 0);
}

void ZIRVOWidget::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::LanguageChange)
        retranslate();
    QWidget::changeEvent(event);
}
