// The PCIe program's connection bar: the board number itself.
#include "mainwindow.h"

#include "boarderrortext.h"
#include "connectionbar.h"
#include "messagebox.h"
#include "ui_connectionbar_pcie.h"
#include "ui_mainwindow.h"
#include "zirvo_board.h"

namespace {

// The library takes 16-bit board numbers; a typed number beyond that range must
// reach it as one it refuses, not wrap around to a board that exists.
uint16_t libraryBoardNumber(int n) { return n >= 0 && n <= 0xFFFF ? static_cast<uint16_t>(n) : uint16_t{0xFFFF}; }

} // namespace

ConnectionBar::ConnectionBar(QWidget *parent) : QWidget(parent), form(new Ui::MainWindowConnectionBar)
{
    form->setupUi(this);
    portSelector = form->comboBoxBoardNo;
    refreshButton = form->pushButtonRefresh;
    searchButton = form->pushButtonSearch;
}

ConnectionBar::~ConnectionBar() { delete form; }

void ConnectionBar::retranslate() { form->retranslateUi(this); }

void MainWindow::on_pushButtonOpen_clicked()
{
    const QString text = ui->connectionBar->portSelector->currentText();
    bool isNumber = false;
    const int n = text.toInt(&isNumber);
    // Text that is no number names no board; it must not open board 0.
    if (!isNumber) {
        showCritical(tr("Error"), tr("Card number not selected. Please select a card number first."));
        return;
    }
    const int32_t result = iolb_board_open("PCIE", libraryBoardNumber(n));
    if (result != 0) {
        showCritical(tr("Failed to open"), boardErrorText(result));
        return;
    }
    showBoardTab(n, text, QStringLiteral(":/image/PCIe.png"));
}

void MainWindow::on_pushButtonClose_clicked()
{
    bool isNumber = false;
    const int n = ui->connectionBar->portSelector->currentText().toInt(&isNumber);
    if (isNumber)
        closeBoardTab(n);
}

void MainWindow::restoreLastConnection() {}
