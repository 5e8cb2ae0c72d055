// The network program's connection bar: address and port.
#include "mainwindow.h"

#include "connectionbar.h"
#include "messagebox.h"
#include "storedsettings.h"
#include "ui_connectionbar_net.h"
#include "ui_mainwindow.h"

#include <QTimer>

// Here portSelector is the address list, so refresh and search fill addresses, while the port
// stays in its own line edit.
ConnectionBar::ConnectionBar(QWidget *parent) : QWidget(parent), form(new Ui::MainWindowConnectionBar)
{
    form->setupUi(this);
    portSelector = form->comboBoxIP;
    refreshButton = form->pushButtonRefresh;
    searchButton = form->pushButtonSearch;
}

ConnectionBar::~ConnectionBar() { delete form; }

void ConnectionBar::retranslate() { form->retranslateUi(this); }

void MainWindow::on_pushButtonOpen_clicked()
{
    const Ui::MainWindowConnectionBar &bar = *ui->connectionBar->form;
    const QString address = bar.comboBoxIP->currentText();
    const QString port = bar.lineEditPort->text();
    if (address.isEmpty()) {
        showCritical(tr("Error"), tr("The IP address cannot be empty."));
        return;
    }
    if (port.isEmpty()) {
        showCritical(tr("Error"), tr("The Port cannot be empty."));
        return;
    }
    const int n = openKeyedBoard(address + QLatin1Char(':') + port);
    if (n >= 0)
        showBoardTab(n, QString::number(n) + QLatin1Char('-') + address, QStringLiteral(":/image/Com.png"));
    // This runs whether or not the board opened, so restoreLastConnection offers what was typed
    // last.
    storeLastConnection({address, port});
}

void MainWindow::on_pushButtonClose_clicked()
{
    const Ui::MainWindowConnectionBar &bar = *ui->connectionBar->form;
    closeKeyedBoard(bar.comboBoxIP->currentText() + QLatin1Char(':') + bar.lineEditPort->text());
}

void MainWindow::restoreLastConnection()
{
    const Ui::MainWindowConnectionBar &bar = *ui->connectionBar->form;
    const LastConnection last = storedLastConnection();
    if (!last.address.isEmpty()) {
        // Only an address already in the list, matched exactly and with case, is selected here.
        // Any other address is put back as edit text by the timer.
        const int item = bar.comboBoxIP->findText(last.address, Qt::MatchExactly | Qt::MatchCaseSensitive);
        if (item >= 0) {
            bar.comboBoxIP->setCurrentIndex(item);
        } else {
            // The refresh fills the list from a worker; put the address back after it.
            QComboBox *selector = bar.comboBoxIP;
            QTimer::singleShot(100, this, [selector, address = last.address] {
                // Clearing the index first keeps a list item from staying selected under the typed
                // address. Deselecting leaves the text unhighlighted.
                selector->setCurrentIndex(-1);
                selector->setEditText(address);
                selector->lineEdit()->deselect();
            });
        }
    }
    // The port is restored even when no address was stored, possibly as empty text.
    bar.lineEditPort->setText(last.port);
}
