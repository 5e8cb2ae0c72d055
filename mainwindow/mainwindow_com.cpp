// The serial program's connection bar: the port name.
#include "mainwindow.h"

#include "connectionbar.h"
#include "messagebox.h"
#include "ui_connectionbar_com.h"
#include "ui_mainwindow.h"

// Points the shared selector and buttons at this form's widgets, so the search flow and the open
// and close handlers work through portSelector alone.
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
    const int n = openKeyedBoard(name);
    if (n < 0)
        return;
    // Board 2 on COM3 gets the tab title "2-COM3".
    showBoardTab(n, QString::number(n) + QLatin1Char('-') + name, QStringLiteral(":/image/Com.png"));
}

void MainWindow::on_pushButtonClose_clicked() { closeKeyedBoard(ui->connectionBar->portSelector->currentText()); }

// The serial program keeps no last connection to restore.
void MainWindow::restoreLastConnection() {}
