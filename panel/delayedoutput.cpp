// Delayed output of line 0: while the box is ticked, switching output 0 on asks
// the board to switch it on now and off after the chosen delay.
#include "zirvowidget.h"

#include "ledwidget.h"
#include "ui_zirvowidget.h"
#include "zirvo_board.h"

namespace {

// The step list shows 0.1 s, 0.5 s and 1.0 s in this order.
quint8 secondEvery(int accuracyIndex)
{
    switch (accuracyIndex) {
    case 1:
        return ZIRVO_DELAY_STEP_500MS;
    case 2:
        return ZIRVO_DELAY_STEP_1S;
    default:
        return ZIRVO_DELAY_STEP_100MS;
    }
}

} // namespace

void ZIRVOWidget::fillDelayLists()
{
    for (QWidget *control : {static_cast<QWidget *>(ui->labelJD), static_cast<QWidget *>(ui->labelBS),
                             static_cast<QWidget *>(ui->comboBoxJD), static_cast<QWidget *>(ui->comboBoxBS)})
        control->hide();
    ui->comboBoxJD->addItems({QStringLiteral("0.1s"), QStringLiteral("0.5s"), QStringLiteral("1.0s")});
    for (int multiple = 1; multiple <= 9; ++multiple)
        ui->comboBoxBS->addItem(QStringLiteral("x%1").arg(multiple));
}

void ZIRVOWidget::on_checkBoxIO0Delay_clicked(bool checked)
{
    ui->labelJD->setVisible(checked);
    ui->labelBS->setVisible(checked);
    ui->comboBoxJD->setVisible(checked);
    ui->comboBoxBS->setVisible(checked);
    // Leaving the mode switches a delayed output 0 off; the mark stays until the
    // operator switches output 0 off by its lamp.
    if (!checked && bDelayMark)
        iolb_write_outbit(static_cast<uint16_t>(comno), 0, 0);
}

void ZIRVOWidget::delayedOutputClick(bool bChecked)
{
    const auto board = static_cast<uint16_t>(comno);
    if (bChecked) {
        const auto multiple = static_cast<quint8>(ui->comboBoxBS->currentIndex() + 1);
        iolb_write_delayOff(board, secondEvery(ui->comboBoxJD->currentIndex()), multiple);
        bDelayMark = true;
        return;
    }
    bDelayMark = false;
    if (iolb_write_outbit(board, 0, 0) == 0)
        outputLeds[0]->setChecked(false);
}
