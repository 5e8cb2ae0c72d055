// Connection bar of the network program: address and port.
#include "mainwindow.h"

#include "boarderrortext.h"
#include "mainwindow_ui.h"
#include "settingsfile.h"
#include "zirvo_board.h"

#include <QMessageBox>
#include <QSettings>
#include <QTimer>

namespace {

void criticalBox(const QString &title, const QString &text)
{
    QMessageBox::critical(nullptr, title, text, QMessageBox::Ok);
}

} // namespace

void MainWindow::on_pushButtonOpen_clicked()
{
    const QString address = ui->comboBoxIP->currentText();
    const QString port = ui->lineEditPort->text();
    if (address.isEmpty()) {
        criticalBox(tr("Error"), tr("The IP address cannot be empty."));
        return;
    }
    if (port.isEmpty()) {
        criticalBox(tr("Error"), tr("The Port cannot be empty."));
        return;
    }
    const QString key = address + QLatin1Char(':') + port;
    const int n = boardNumberFor(key);
    const int32_t result = iolb_board_open(key.toUtf8().constData(), static_cast<uint16_t>(n));
    if (result != 0)
        criticalBox(tr("Failed to open"), boardErrorText(result));
    else
        showBoardTab(n, QString::number(n) + QLatin1Char('-') + address, QStringLiteral(":/image/Com.png"));

    QSettings settings(settingsFilePath(), QSettings::IniFormat);
    settings.beginGroup(QStringLiteral("CardLast"));
    settings.setValue(QStringLiteral("IP"), address);
    settings.setValue(QStringLiteral("Port"), port);
    settings.endGroup();
}

void MainWindow::on_pushButtonClose_clicked()
{
    closeBoardTab(boardNumberFor(ui->comboBoxIP->currentText() + QLatin1Char(':') + ui->lineEditPort->text()));
}

void MainWindow::restoreLastConnection()
{
    QSettings settings(settingsFilePath(), QSettings::IniFormat);
    settings.beginGroup(QStringLiteral("CardLast"));
    const QString address = settings.value(QStringLiteral("IP")).toString();
    const QString port = settings.value(QStringLiteral("Port")).toString();
    settings.endGroup();

    if (!address.isEmpty()) {
        const int item = ui->comboBoxIP->findText(address, Qt::MatchExactly | Qt::MatchCaseSensitive);
        if (item >= 0) {
            ui->comboBoxIP->setCurrentIndex(item);
        } else {
            // The refresh fills the list from a worker; put the address back after it.
            QTimer::singleShot(100, this, [this, address] {
                ui->comboBoxIP->setCurrentIndex(-1);
                ui->comboBoxIP->setEditText(address);
                ui->comboBoxIP->lineEdit()->deselect();
            });
        }
    }
    ui->lineEditPort->setText(port);
}
