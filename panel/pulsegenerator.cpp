// Pulse generator: start and stop pulse trains on an output line; the
// parameters are remembered per board.
#include "zirvowidget.h"

#include "appvariant.h"
#include "boarderrortext.h"
#include "pulsertitle.h"
#include "settingsfile.h"
#include "ui_zirvowidget.h"
#include "zirvo_board.h"

#include <QMessageBox>
#include <QSettings>

namespace {

const QString portKey = QStringLiteral("pulser_nBit");
const QString boardNoKey = QStringLiteral("pulser_nBoardNo");
const QString positiveKey = QStringLiteral("pulser_bPositive");
const QString countKey = QStringLiteral("pulser_dwCount");
const QString timePositiveKey = QStringLiteral("pulser_dwTimePositive");
const QString timeNegativeKey = QStringLiteral("pulser_dwTimeNegative");
const QString timeFirstKey = QStringLiteral("pulser_dwTimeFirst");

// Counts and times are 16-bit on the board: larger values wrap, anything that
// is not an unsigned number counts as 0.
quint16 fieldValue16(const QLineEdit *field) { return static_cast<quint16>(field->text().toUInt()); }

void restoreNumber(QSettings &settings, const QString &key, QLineEdit *field)
{
    if (settings.contains(key))
        field->setText(QString::number(settingsInt(settings.value(key))));
}

void showFailure(const QString &title, const QString &message)
{
    QMessageBox::critical(nullptr, title, message, QMessageBox::Ok);
}

} // namespace

void ZIRVOWidget::restorePulserValues(QSettings &settings)
{
    restoreNumber(settings, portKey, ui->lineEditPulserComno);
    ui->checkBoxPulserPN->setChecked(settings.value(positiveKey).toBool());
    restoreNumber(settings, countKey, ui->lineEditPulserCount);
    restoreNumber(settings, timePositiveKey, ui->lineEditPulserPosTime);
    restoreNumber(settings, timeNegativeKey, ui->lineEditPulserNegTime);
    restoreNumber(settings, timeFirstKey, ui->lineEditPulserPreTime);
}

void ZIRVOWidget::applyPulserFirmwareCondition(quint8 firmware)
{
    if (appVariant() == AppVariant::Pcie) {
        ui->label_Pusler_Note->hide();
        ui->groupBoxPulser->setTitle(pulserBoxTitle());
        return;
    }
    const bool supported = firmware >= ZIRVO_PULSER_MIN_FIRMWARE;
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
        showFailure(tr("Operation failed"), boardErrorText(checked));
        return;
    }
    if (busy != 0) {
        showFailure(tr("Error"), tr("The pulse generator on the output port [%1] of the current card is busy. "
                                    "Please wait for it to finish before proceeding!")
                                     .arg(port));
        return;
    }
    const bool positive = ui->checkBoxPulserPN->isChecked();
    const quint16 count = fieldValue16(ui->lineEditPulserCount);
    const quint16 timePositive = fieldValue16(ui->lineEditPulserPosTime);
    const quint16 timeNegative = fieldValue16(ui->lineEditPulserNegTime);
    const quint16 timeFirst = fieldValue16(ui->lineEditPulserPreTime);
    storePulserValues(port, positive, count, timePositive, timeNegative, timeFirst);

    const int32_t started =
        iolb_board_pulser_pulse(board, bitno, positive ? 1 : 0, count, timePositive, timeNegative, timeFirst);
    if (started != 0)
        showFailure(tr("Operation failed"), boardErrorText(started));
}

void ZIRVOWidget::storePulserValues(int port, bool positive, quint16 count, quint16 timePositive,
                                    quint16 timeNegative, quint16 timeFirst)
{
    QSettings settings(settingsFilePath(), QSettings::IniFormat);
    settings.beginGroup(cardGroupName(comno));
    settings.setValue(portKey, port);
    settings.setValue(boardNoKey, positive);
    settings.setValue(positiveKey, positive);
    settings.setValue(countKey, count);
    settings.setValue(timePositiveKey, timePositive);
    settings.setValue(timeNegativeKey, timeNegative);
    settings.setValue(timeFirstKey, timeFirst);
}

void ZIRVOWidget::on_pushButtonPulserStop_clicked()
{
    iolb_board_pulser_terminate(static_cast<uint16_t>(comno), pulserPort());
}
