// Refresh and search of the port list: a detached worker runs the program's body
// while a window-modal progress dialog blocks the main window; the result comes
// back through updatePortsUI on a queued connection.
#include "mainwindow.h"

#include "mainwindow_ui.h"
#include "portlistbodies.h"

#include <QLabel>
#include <QMessageBox>
#include <QMetaType>
#include <QPushButton>

#include <system_error>
#include <thread>

namespace {
QComboBox *portSelector(Ui::MainWindow *ui)
{
#if defined(ZIRVO_VARIANT_NET)
    return ui->comboBoxIP;
#else
    return ui->comboBoxBoardNo;
#endif
}

// Hidden now, although it refuses close requests; deleted back in the event loop.
void removeDialog(SimpleProgressDialog *dialog)
{
    dialog->hide();
    dialog->deleteLater();
}
} // namespace

void MainWindow::on_pushButtonRefresh_clicked()
{
#if defined(ZIRVO_VARIANT_PCIE)
    // Nothing to wait for: every board number is offered without probing.
    ui->comboBoxBoardNo->clear();
    ui->comboBoxBoardNo->addItems(allPcieBoardNumbers());
#else
    startPortRun(PortRun::Refresh);
#endif
}

void MainWindow::on_pushButtonSearch_clicked()
{
    startPortRun(PortRun::Search);
}

QString MainWindow::portRunLabel(PortRun kind) const
{
    if (kind == PortRun::Search)
        return tr("Searching for ZIRVO...");
#if defined(ZIRVO_VARIANT_NET)
    return tr("Searching for IP...");
#elif defined(ZIRVO_VARIANT_COM)
    return tr("Searching for serial ports...");
#else
    return QString(); // the PCIe refresh is immediate and shows no dialog
#endif
}

void MainWindow::startPortRun(PortRun kind)
{
    // Needed for the queued hand-back; registering again is harmless.
    qRegisterMetaType<CancelFlag>("std::shared_ptr<std::atomic<bool>>");
    QPushButton *button = kind == PortRun::Refresh ? ui->pushButtonRefresh : ui->pushButtonSearch;
    button->setEnabled(false);
    const CancelFlag cancelFlag = std::make_shared<std::atomic<bool>>(false);

    auto *dialog = new SimpleProgressDialog(portRunLabel(kind), tr("Cancel"), 0, 0, this);
    dialog->setWindowModality(Qt::WindowModal);
    connect(
        dialog->cancelButton, &QPushButton::clicked, dialog->cancelButton,
        [dialog, cancelFlag] {
            cancelFlag->store(true);
            dialog->label->setText(tr("Cancelling operation..."));
            dialog->cancelButton->setEnabled(false);
        },
        Qt::DirectConnection);
    dialog->show();

    portRuns.started();
    try {
        std::thread([this, kind, dialog, cancelFlag] { runPortWorker(kind, dialog, cancelFlag); }).detach();
    } catch (const std::system_error &) {
        // No thread to run the body: end the run as if it had been cancelled.
        portRuns.finished();
        removeDialog(dialog);
        button->setEnabled(true);
    }
}

void MainWindow::runPortWorker(PortRun kind, SimpleProgressDialog *dialog, const CancelFlag &cancelFlag)
{
    PortListResult result;
#if !defined(ZIRVO_VARIANT_PCIE)
    if (kind == PortRun::Refresh)
        result = refreshPorts(*this, cancelFlag);
    else
#endif
        result = searchBoards(*this, cancelFlag);

    // Only this run's handler may receive the emission.
    disconnect(this, &MainWindow::updatePortsUI, nullptr, nullptr);
    if (kind == PortRun::Refresh) {
        connect(
            this, &MainWindow::updatePortsUI, this,
            [this](SimpleProgressDialog *runDialog, QStringList ports, QString, CancelFlag runFlag) {
                applyRefreshResult(runDialog, ports, runFlag);
            },
            Qt::QueuedConnection);
    } else {
        connect(
            this, &MainWindow::updatePortsUI, this,
            [this, failure = result.failure](SimpleProgressDialog *runDialog, QStringList ports, QString okPorts,
                                             CancelFlag runFlag) {
                applySearchResult(runDialog, ports, okPorts, runFlag, failure);
            },
            Qt::QueuedConnection);
    }
    emit updatePortsUI(dialog, result.ports, result.okPorts, cancelFlag);
    portRuns.finished();
}

void MainWindow::fillPortSelector(const QStringList &ports)
{
    QComboBox *selector = portSelector(ui);
    selector->clear();
    selector->addItems(ports);
    if (selector->count() > 0)
        selector->setCurrentIndex(0);
}

void MainWindow::applyRefreshResult(SimpleProgressDialog *dialog, const QStringList &ports,
                                    const CancelFlag &cancelFlag)
{
    if (!cancelFlag->load())
        fillPortSelector(ports);
    removeDialog(dialog);
    ui->pushButtonRefresh->setEnabled(true);
}

void MainWindow::applySearchResult(SimpleProgressDialog *dialog, const QStringList &ports, const QString &okPorts,
                                   const CancelFlag &cancelFlag, const QString &failure)
{
    const bool cancelled = cancelFlag->load();
    if (!cancelled)
        fillPortSelector(ports);
    // The dialog goes before any message box appears.
    removeDialog(dialog);
    ui->pushButtonSearch->setEnabled(true);
    if (!cancelled)
        showSearchOutcome(okPorts, failure);
}

void MainWindow::showSearchOutcome(const QString &okPorts, const QString &failure)
{
#if !defined(ZIRVO_VARIANT_NET)
    Q_UNUSED(failure); // only the network search can fail to start
#endif
    if (!okPorts.isEmpty()) {
        QMessageBox::information(nullptr, tr("Information"),
                                 tr("The board number of the ZIRVO card has been found:\n\r") + okPorts);
#if defined(ZIRVO_VARIANT_NET)
    } else if (!failure.isEmpty()) {
        QMessageBox::critical(nullptr, tr("Error"), tr("Network discovery could not start: %1").arg(failure));
#endif
    } else {
#if defined(ZIRVO_VARIANT_COM)
        QMessageBox::critical(nullptr, tr("Error"), tr("ZIRVO card not found!"));
#else
        QMessageBox::information(nullptr, tr("Information"), tr("ZIRVO card not found!"));
#endif
    }
}
