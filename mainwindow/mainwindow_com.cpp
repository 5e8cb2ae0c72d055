// Connection bar of the serial program: the port name.
#include "mainwindow.h"

#include "boarderrortext.h"
#include "mainwindow_ui.h"
#include "zirvo_board.h"

#include <QMessageBox>

void MainWindow::on_pushButtonOpen_clicked()
{
    const QString name = ui->comboBoxBoardNo->currentText();
    if (name.isEmpty()) {
        QMessageBox::critical(nullptr, tr("Error"), tr("Card number not selected. Please select a card number first."),
                              QMessageBox::Ok);
        return;
    }
    const int n = boardNumberFor(name);
    const int32_t result = iolb_board_open(name.toUtf8().constData(), static_cast<uint16_t>(n));
    if (result != 0) {
        QMessageBox::critical(nullptr, tr("Failed to open"), boardErrorText(result), QMessageBox::Ok);
        return;
    }
    showBoardTab(n, QString::number(n) + QLatin1Char('-') + name, QStringLiteral(":/image/Com.png"));
}

void MainWindow::on_pushButtonClose_clicked()
{
    closeBoardTab(boardNumberFor(ui->comboBoxBoardNo->currentText()));
}

void MainWindow::restoreLastConnection() {}
