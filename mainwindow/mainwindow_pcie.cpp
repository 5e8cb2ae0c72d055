// Connection bar of the PCIe program: the board number itself.
#include "mainwindow.h"

#include "boarderrortext.h"
#include "mainwindow_ui.h"
#include "zirvo_board.h"

#include <QMessageBox>

namespace {

// The library takes 16-bit board numbers; a typed number beyond that range must
// reach it as one it refuses, not wrap around to a board that exists.
uint16_t libraryBoardNumber(int n)
{
    return n >= 0 && n <= 0xFFFF ? static_cast<uint16_t>(n) : uint16_t{0xFFFF};
}

} // namespace

void MainWindow::on_pushButtonOpen_clicked()
{
    const QString text = ui->comboBoxBoardNo->currentText();
    if (text.isEmpty()) {
        QMessageBox::critical(nullptr, tr("Error"), tr("Card number not selected. Please select a card number first."),
                              QMessageBox::Ok);
        return;
    }
    const int n = text.toInt();   // not a number gives 0
    const int32_t result = iolb_board_open("PCIE", libraryBoardNumber(n));
    if (result != 0) {
        QMessageBox::critical(nullptr, tr("Failed to open"), boardErrorText(result), QMessageBox::Ok);
        return;
    }
    showBoardTab(n, text, QStringLiteral(":/image/PCIe.png"));
}

void MainWindow::on_pushButtonClose_clicked()
{
    closeBoardTab(ui->comboBoxBoardNo->currentText().toInt());
}

void MainWindow::restoreLastConnection() {}
