#pragma once

#include "eventqueuegate.h"
#include "eventrecord.h"
#include "zirvo_board.h"

#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <array>

class EventLogWindow;
class LedWidget;
class LoopOutputTest;
class LoopResultsWindow;
namespace Ui {
class ZIRVOWidget;
}

// The panel of one open board: live input and output lines, header fields,
// loop output test, pulse generator and delayed output of line 0. It owns the
// open board from construction on and closes it when destroyed.
class ZIRVOWidget : public QWidget
{
    Q_OBJECT

public:
    ZIRVOWidget(int comno, QWidget *parent = nullptr);
    ~ZIRVOWidget() override;

    int inputCount() const;
    int outputCount() const;

    // Reads the group's words and shows them; false, with the lamps left as
    // they were, when the board does not answer.
    bool refreshIO(int group);
    void setConnectState(bool connected);
    void retranslate();

    // The board's change-of-state record, kept from the panel's construction on.
    EventRecord &eventLog() { return eventRecord; }
    // Opens (or raises) the panel's event log and loop test results windows;
    // boardCaption names the board in their titles.
    void showEventLog(const QString &boardCaption);
    void showLoopResults(const QString &boardCaption);

signals:
    // Emitted on the board library's thread by the event callback.
    void Signal_IOChange(unsigned short comno, unsigned short group, unsigned int inputstatus,
                         unsigned int outputstatus, unsigned int inputstatus_last, unsigned int outputstatus_last,
                         unsigned char framenum);

private slots:
    void on_comboBoxGroupNo_currentIndexChanged(int index);
    void on_checkBoxIO0Delay_clicked(bool checked);
    void on_pushButtonPulserStart_clicked();
    void on_pushButtonPulserStop_clicked();
    void on_pushButtonCycleOutput_clicked();
    void processIOUpdate();

protected:
    void changeEvent(QEvent *event) override;

private:
    static void boardEventCallback(void *user, uint16_t comno, uint16_t group, uint32_t inputstatus,
                                   uint32_t outputstatus, uint32_t inputstatus_last, uint32_t outputstatus_last,
                                   uint8_t framenum);
    bool showBoardInfo();
    void showCardLayout();
    void fillGroupSelector();
    void createIndicators();
    void orderOutputFocus();
    void nameLamps();
    void startConnectionPolling();
    void pollConnection();
    void rereadBoard();
    int selectedGroup() const;
    void receiveIOChange(unsigned short group, unsigned int inputs, unsigned int outputs, unsigned char frame);
    void nameHeaderFields();
    void showLamps(quint32 inputs, quint32 outputs);
    void catchUpOnShow();
    void onOutputClicked(int nID, bool bChecked);
    void refuseOutputClick(int nID, bool bChecked, int32_t result);

    // Loop output test (loopoutputtest.cpp).
    void restoreLoopInterval();
    void startLoopTest();
    void stopLoopTest();
    void showLoopCounts();

    // Pulse generator (pulsegenerator.cpp).
    void restorePulserValues();
    void applyPulserFirmwareCondition(quint8 firmware);

    // Delayed output of line 0 (delayedoutput.cpp).
    void fillDelayLists();
    void delayedOutputClick(bool bChecked);

    Ui::ZIRVOWidget *ui;
    std::array<LedWidget *, ZIRVO_GROUP_SIZE> inputLeds{};
    std::array<LedWidget *, ZIRVO_GROUP_SIZE> outputLeds{};

public:
    const int comno;

private:
    int cardtype = 0;

    LoopOutputTest *loopTest = nullptr;

    bool bDelayMark = false;

    QTimer updateTimer;
    bool bPending = false;
    // The latest words of the selected group, from its events or a read.
    quint32 inputstatus = 0;
    quint32 outputstatus = 0;
    quint8 framenum = 0;
    // Words of the selected group came since the last repaint.
    bool wordsPending = false;
    // Events came while the panel was hidden; it shows them as it is shown.
    bool behindWhileHidden = false;
    // What the connection poll saw last: a board seen again is read again.
    bool polledConnected = false;

    EventQueueGate queueGate;
    EventRecord eventRecord;
    QPointer<EventLogWindow> eventLogWindow;
    QPointer<LoopResultsWindow> loopResultsWindow;
};
