// The loop output test's controls: start and stop, and the counts it shows.
#include "zirvowidget.h"

#include "fieldinput.h"
#include "looptest.h"
#include "messagebox.h"
#include "storedsettings.h"
#include "ui_zirvowidget.h"

void ZIRVOWidget::restoreLoopInterval()
{
    if (const std::optional<int> interval = storedLoopInterval(comno))
        ui->lineEditSpanTime->setText(QString::number(*interval));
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
    // Not a whole number: 0 ms, a step whenever the event loop is idle. A
    // negative interval would run nothing while the button said "Stop".
    const int interval = ui->lineEditSpanTime->text().toInt();
    if (interval < 0) {
        showCritical(tr("Error"), tr("%1 cannot be negative.").arg(fieldName(ui->label_5)));
        return;
    }
    ui->pushButtonCycleOutput->setText(tr("Stop"));
    ui->pushButtonCycleOutput->setProperty("OnOff", 1);
    ui->lineEditFailCount->setText(QString::number(0));
    ui->lineEditTotalCount->setText(QString::number(0));
    ui->lineEditAvgUseTime->clear();

    loopTest->start(interval);
    storeLoopInterval(comno, interval);
}

void ZIRVOWidget::stopLoopTest()
{
    ui->pushButtonCycleOutput->setText(tr("Start"));
    ui->pushButtonCycleOutput->setProperty("OnOff", 0);
    loopTest->stop();
}

void ZIRVOWidget::showLoopCounts()
{
    ui->lineEditFailCount->setText(QString::number(loopTest->failCount()));
    ui->lineEditTotalCount->setText(QString::number(loopTest->totalCount()));
    ui->lineEditAvgUseTime->setText(QString::number(static_cast<int>(loopTest->averageMs())));
}
