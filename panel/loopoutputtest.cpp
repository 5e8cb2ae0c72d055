// Loop output test: a repeating timer toggles one output after another and
// counts steps, failed writes and the average time per step.
#include "zirvowidget.h"

#include "settingsfile.h"
#include "ui_zirvowidget.h"
#include "zirvo_board.h"

#include <QSettings>

namespace {
const QString spanTimeKey = QStringLiteral("cycleoutput_nSpanTime");
}

void ZIRVOWidget::restoreLoopInterval(QSettings &settings)
{
    if (settings.contains(spanTimeKey))
        ui->lineEditSpanTime->setText(QString::number(settingsInt(settings.value(spanTimeKey))));
}

void ZIRVOWidget::on_pushButtonCycleOutput_clicked()
{
    if (ui->pushButtonCycleOutput->property("OnOff").toInt() == 0)
        startLoopTest();
    else
        stopLoopTest();
}

void ZIRVOWidget::startLoopTest()
{
    ui->pushButtonCycleOutput->setText(tr("Stop"));
    ui->pushButtonCycleOutput->setProperty("OnOff", 1);
    loopTotalCount = 0;
    loopFailCount = 0;
    ui->lineEditFailCount->setText(QString::number(loopFailCount));
    ui->lineEditTotalCount->setText(QString::number(loopTotalCount));
    ui->lineEditAvgUseTime->clear();
    loopNextOutput = 0;

    // Not a whole number: 0 ms, a step whenever the event loop is idle. A
    // negative interval is refused by the timer, so no step runs.
    const int interval = ui->lineEditSpanTime->text().toInt();
    loopTimer->start(interval);
    loopClock.start();

    QSettings settings(settingsFilePath(), QSettings::IniFormat);
    settings.beginGroup(cardGroupName(comno));
    settings.setValue(spanTimeKey, interval);
}

void ZIRVOWidget::stopLoopTest()
{
    ui->pushButtonCycleOutput->setText(tr("Start"));
    ui->pushButtonCycleOutput->setProperty("OnOff", 0);
    loopTimer->stop();
}

void ZIRVOWidget::loopStep()
{
    const auto board = static_cast<uint16_t>(comno);
    const auto line = static_cast<uint16_t>(loopNextOutput);
    const int level = iolb_read_outbit(board, line);
    if (iolb_write_outbit(board, line, level == 0 ? 1 : 0) != 0) {
        ++loopFailCount;
        ui->lineEditFailCount->setText(QString::number(loopFailCount));
    }
    ++loopTotalCount;
    ui->lineEditTotalCount->setText(QString::number(loopTotalCount));
    if (++loopNextOutput >= outputCount())
        loopNextOutput = 0;
    const qint64 average = loopClock.elapsed() / loopTotalCount;
    ui->lineEditAvgUseTime->setText(QString::number(static_cast<int>(average)));
}
