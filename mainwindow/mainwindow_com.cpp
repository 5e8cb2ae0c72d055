// The serial program's connection bar: the port name.
#include "mainwindow.h"

#include "boarderrortext.h"
#include "connectionbar.h"
#include "messagebox.h"
#include "ui_connectionbar_com.h"
#include "ui_mainwindow.h"
#include "zirvo_board.h"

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
    const QString name = ui->connectionBar->portSelector->currentText();
    if (name.isEmpty()) {
        showCritical(tr("Error"), tr("Card number not selected. Please select a card number first."));
        return;
    }
    const int n = boardNumberFor(name);
    const int32_t result = iolb_board_open(name.toUtf8().constData(), static_cast<uint16_t>(n));
    if (result != 0) {
        showCritical(tr("Failed to open"), boardErrorText(result));
        return;
    }
    showBoardTab(n, QString::number(n) + QLatin1Char('-') + name, QStringLiteral(":/image/Com.png"));
}

void MainWindow::on_pushButtonClose_clicked()
{
    closeBoardTab(boardNumberFor(ui->connectionBar->portSelector->currentText()));
}

void MainWindow::restoreLastConnection() {}
