// Pulse generator: start and stop pulse trains on an output line; the
// parameters are remembered per board.
#include "zirvowidget.h"

#include "boarderrortext.h"
#include "messagebox.h"
#include "pulserrules.h"
#include "storedsettings.h"
#include "ui_zirvowidget.h"
#include "zirvo_board.h"

namespace {

// Counts and times are 16-bit on the board: larger values wrap, anything that
// is not an unsigned number counts as 0.
quint16 fieldValue16(const QLineEdit *field) { return static_cast<quint16>(field->text().toUInt()); }

void restoreNumber(const std::optional<int> &value, QLineEdit *field)
{
    if (value)
        field->setText(QString::number(*value));
}

} // namespace

void ZIRVOWidget::restorePulserValues()
{
    const PulserValues stored = storedPulserValues(comno);
    restoreNumber(stored.line, ui->lineEditPulserComno);
    ui->checkBoxPulserPN->setChecked(stored.positive);
    restoreNumber(stored.count, ui->lineEditPulserCount);
    restoreNumber(stored.timePositive, ui->lineEditPulserPosTime);
    restoreNumber(stored.timeNegative, ui->lineEditPulserNegTime);
    restoreNumber(stored.timeFirst, ui->lineEditPulserPreTime);
}

void ZIRVOWidget::applyPulserFirmwareCondition(quint8 firmware)
{
    const bool supported = !pulsersNeedFirmware() || firmware >= ZIRVO_PULSER_MIN_FIRMWARE;
    ui->label_Pusler_Note->setVisible(!supported);
    const QList<QWidget *> controls{ui->pushButtonPulserStart, ui->pushButtonPulserStop,  ui->lineEditPulserComno,
                                    ui->checkBoxPulserPN,      ui->lineEditPulserCount,   ui->lineEditPulserPosTime,
                                    ui->lineEditPulserNegTime, ui->lineEditPulserPreTime};
    for (QWidget *control : controls)
        control->setEnabled(supported);
}

int ZIRVOWidget::pulserPort() const { return ui->lineEditPulserComno->text().toInt(); }

void ZIRVOWidget::on_pushButtonPulserStart_clicked()
{
    const int port = pulserPort();
    const auto board = static_cast<uint16_t>(comno);
    const auto bitno = static_cast<uint16_t>(port);
    quint8 busy = 0;
    const int32_t checked = iolb_board_pulser_isbusy(board, bitno, &busy);
    if (checked != 0) {
        showCritical(tr("Operation failed"), boardErrorText(checked));
        return;
    }
    if (busy != 0) {
        showCritical(tr("Error"), tr("The pulse generator on the output port [%1] of the current card is busy. "
                                     "Please wait for it to finish before proceeding!")
                                      .arg(port));
        return;
    }
    const bool positive = ui->checkBoxPulserPN->isChecked();
    const quint16 count = fieldValue16(ui->lineEditPulserCount);
    const quint16 timePositive = fieldValue16(ui->lineEditPulserPosTime);
    const quint16 timeNegative = fieldValue16(ui->lineEditPulserNegTime);
    const quint16 timeFirst = fieldValue16(ui->lineEditPulserPreTime);
    storePulserValues(comno, {port, positive, count, timePositive, timeNegative, timeFirst});

    const int32_t started =
        iolb_board_pulser_pulse(board, bitno, positive ? 1 : 0, count, timePositive, timeNegative, timeFirst);
    if (started != 0)
        showCritical(tr("Operation failed"), boardErrorText(started));
}

void ZIRVOWidget::on_pushButtonPulserStop_clicked()
{
    iolb_board_pulser_terminate(static_cast<uint16_t>(comno), pulserPort());
}
