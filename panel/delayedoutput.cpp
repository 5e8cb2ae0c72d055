// Delayed output of line 0: while the box is ticked, switching output 0 on asks
// the board to switch it on now and off after the chosen delay. A mark records
// that output 0 is on by that request, so that leaving the mode undoes only it.
#include "zirvowidget.h"

#include "boarderrortext.h"
#include "ledwidget.h"
#include "messagebox.h"
#include "ui_zirvowidget.h"
#include "zirvo_board.h"

namespace {

// The step list shows 0.1 s, 0.5 s and 1.0 s in this order.
quint8 secondEvery(int accuracyIndex)
{
    switch (accuracyIndex) {
    case 1: return ZIRVO_DELAY_STEP_500MS;
    case 2: return ZIRVO_DELAY_STEP_1S;
    default: return ZIRVO_DELAY_STEP_100MS;
    }
}

} // namespace

void ZIRVOWidget::fillDelayLists()
{
    for (QWidget *control : {static_cast<QWidget *>(ui->labelJD), static_cast<QWidget *>(ui->labelBS),
                             static_cast<QWidget *>(ui->comboBoxJD), static_cast<QWidget *>(ui->comboBoxBS)})
        control->hide();
    ui->comboBoxJD->addItems({QStringLiteral("0.1s"), QStringLiteral("0.5s"), QStringLiteral("1.0s")});
    for (int multiple = ZIRVO_DELAY_MULTIPLE_MIN; multiple <= ZIRVO_DELAY_MULTIPLE_MAX; ++multiple)
        ui->comboBoxBS->addItem(QStringLiteral("x%1").arg(multiple));
}

void ZIRVOWidget::on_checkBoxIO0Delay_clicked(bool checked)
{
    ui->labelJD->setVisible(checked);
    ui->labelBS->setVisible(checked);
    ui->comboBoxJD->setVisible(checked);
    ui->comboBoxBS->setVisible(checked);
    // Leaving the mode switches off what a delayed output switched on; the mark
    // stays until output 0 is switched by its lamp.
    if (!checked && bDelayMark) {
        const int32_t result = iolb_write_outbit(static_cast<uint16_t>(comno), 0, 0);
        eventRecord.recordWrite(0, 0, WriteSource::DelayedOutput, result);
        if (result != 0)
            showCritical(tr("Operation failed"), boardErrorText(result));
    }
}

// The mark changes only when the board took the request: a refused delayed
// output switched nothing on, and a refused switch-off left it on.
void ZIRVOWidget::delayedOutputClick(bool bChecked)
{
    const auto board = static_cast<uint16_t>(comno);
    const int32_t result = bChecked ? iolb_write_delayOff(board, secondEvery(ui->comboBoxJD->currentIndex()),
                                                          static_cast<quint8>(ui->comboBoxBS->currentIndex() + 1))
                                    : iolb_write_outbit(board, 0, 0);
    eventRecord.recordWrite(0, bChecked ? 1 : 0, WriteSource::DelayedOutput, result);
    if (result != 0) {
        refuseOutputClick(0, bChecked, result);
        return;
    }
    bDelayMark = bChecked;
    if (!bChecked)
        outputLeds[0]->setChecked(false);
}
