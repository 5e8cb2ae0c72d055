// Pulse generator: start and stop pulse trains on an output line; the
// parameters are remembered per board. A field the board cannot take as it
// stands is refused: nothing is sent or stored then.
#include "zirvowidget.h"

#include "boarderrortext.h"
#include "fieldinput.h"
#include "messagebox.h"
#include "pulserrules.h"
#include "storedsettings.h"
#include "ui_zirvowidget.h"
#include "zirvo_board.h"

#include <limits>
#include <optional>

namespace {

// Lines, counts and times are 16-bit values on the board.
constexpr int fieldMaximum = std::numeric_limits<uint16_t>::max();

// The parameters of one pulse train as the board takes them.
struct PulseTrain {
    quint16 line = 0;
    bool positive = false;
    quint16 count = 0;
    quint16 timePositive = 0;
    quint16 timeNegative = 0;
    quint16 timeFirst = 0;
};

// The field's value when it is a whole number the board can take; otherwise
// the operator is told which field and what range, and there is none.
std::optional<quint16> checkedField(const QLineEdit *field, const QLabel *label)
{
    if (const std::optional<int> value = wholeNumberIn(field->text(), 0, fieldMaximum))
        return static_cast<quint16>(*value);
    showCritical(
        ZIRVOWidget::tr("Error"),
        ZIRVOWidget::tr("%1 must be a whole number from %2 to %3.").arg(fieldName(label)).arg(0).arg(fieldMaximum));
    return std::nullopt;
}

// Every field is checked before anything is sent or stored.
std::optional<PulseTrain> pulseTrainOf(const Ui::ZIRVOWidget &form)
{
    PulseTrain train;
    struct Field {
        const QLineEdit *edit;
        const QLabel *label;
        quint16 *value;
    };
    const Field fields[] = {{form.lineEditPulserComno, form.label_10, &train.line},
                            {form.lineEditPulserCount, form.label_11, &train.count},
                            {form.lineEditPulserPosTime, form.label_12, &train.timePositive},
                            {form.lineEditPulserNegTime, form.label_13, &train.timeNegative},
                            {form.lineEditPulserPreTime, form.label_14, &train.timeFirst}};
    for (const Field &field : fields) {
        const std::optional<quint16> value = checkedField(field.edit, field.label);
        if (!value)
            return std::nullopt;
        *field.value = *value;
    }
    train.positive = form.checkBoxPulserPN->isChecked();
    return train;
}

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
    const QList<QWidget *> controls{ui->pushButtonPulserStart, ui->pushButtonPulserStop, ui->lineEditPulserComno,
                                    ui->checkBoxPulserPN,      ui->lineEditPulserCount,  ui->lineEditPulserPosTime,
                                    ui->lineEditPulserNegTime, ui->lineEditPulserPreTime};
    for (QWidget *control : controls)
        control->setEnabled(supported);
}

void ZIRVOWidget::on_pushButtonPulserStart_clicked()
{
    const std::optional<PulseTrain> train = pulseTrainOf(*ui);
    if (!train)
        return;
    const auto board = static_cast<uint16_t>(comno);
    quint8 busy = 0;
    const int32_t checked = iolb_board_pulser_isbusy(board, train->line, &busy);
    if (checked != 0) {
        showCritical(tr("Operation failed"), boardErrorText(checked));
        return;
    }
    if (busy != 0) {
        showCritical(tr("Error"),
                     tr("The pulse generator on the output port [%1] of the current card is busy. "
                        "Please wait for it to finish before proceeding!")
                         .arg(train->line));
        return;
    }
    storePulserValues(
        comno,
        {train->line, train->positive, train->count, train->timePositive, train->timeNegative, train->timeFirst});

    const int32_t started = iolb_board_pulser_pulse(board, train->line, train->positive ? 1 : 0, train->count,
                                                    train->timePositive, train->timeNegative, train->timeFirst);
    if (started != 0)
        showCritical(tr("Operation failed"), boardErrorText(started));
}

void ZIRVOWidget::on_pushButtonPulserStop_clicked()
{
    if (const std::optional<quint16> line = checkedField(ui->lineEditPulserComno, ui->label_10))
        iolb_board_pulser_terminate(static_cast<uint16_t>(comno), *line);
}
