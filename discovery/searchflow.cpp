// Refresh and search of the port list (placeholder: PCIe numbers only).
#include "mainwindow.h"
#include "mainwindow_ui.h"

void MainWindow::on_pushButtonRefresh_clicked()
{
#if defined(ZIRVO_VARIANT_PCIE)
    ui->comboBoxBoardNo->clear();
    for (int i = 0; i < 16; ++i)
        ui->comboBoxBoardNo->addItem(QString::number(i));
#endif
}

void MainWindow::on_pushButtonSearch_clicked() {}
