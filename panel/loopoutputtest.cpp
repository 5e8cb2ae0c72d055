// The loop output test's controls: start and stop, and the counts it shows.
#include "zirvowidget.h"

#include "looptest.h"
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
    ui->pushButtonCycleOutput->setText(tr("Stop"));
    ui->pushButtonCycleOutput->setProperty("OnOff", 1);
    ui->lineEditFailCount->setText(QString::number(0));
    ui->lineEditTotalCount->setText(QString::number(0));
    ui->lineEditAvgUseTime->clear();

    // Not a whole number: 0 ms, a step whenever the event loop is idle.
    const int interval = ui->lineEditSpanTime->text().toInt();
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
