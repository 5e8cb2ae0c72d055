// Refresh and search of the port list: a detached worker runs the program's body
// while a window-modal progress dialog blocks the main window; the result comes
// back through updatePortsUI on a queued connection.
#include "mainwindow.h"

#include "connectionbar.h"
#include "messagebox.h"
#include "portlist.h"
#include "ui_mainwindow.h"
#include "workerthread.h"

#include <QComboBox>
#include <QLabel>
#include <QMetaType>
#include <QPushButton>

#include <system_error>

namespace {
// Hidden now, although it refuses close requests; deleted back in the event loop.
void removeDialog(SimpleProgressDialog *dialog)
{
    dialog->hide();
    dialog->deleteLater();
}
} // namespace

void MainWindow::on_pushButtonRefresh_clicked()
{
    if (const std::optional<QStringList> ports = immediatePortList())
        fillPortSelector(*ports);
    else
        startPortRun(PortRun::Refresh);
}

void MainWindow::on_pushButtonSearch_clicked() { startPortRun(PortRun::Search); }

QString MainWindow::portRunLabel(PortRun kind) const
{
    return kind == PortRun::Search ? tr("Searching for ZIRVO...") : refreshCaption();
}

void MainWindow::startPortRun(PortRun kind)
{
    // Needed for the queued hand-back; registering again is harmless.
    qRegisterMetaType<CancelFlag>("std::shared_ptr<std::atomic<bool>>");
    QPushButton *button = kind == PortRun::Refresh ? ui->connectionBar->refreshButton : ui->connectionBar->searchButton;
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
        startDetachedWorker([this, kind, dialog, cancelFlag] { runPortWorker(kind, dialog, cancelFlag); });
    } catch (const std::system_error &error) {
        // No thread to run the body: the list stays as it is, and the operator is told why.
        portRuns.finished();
        removeDialog(dialog);
        button->setEnabled(true);
        const QString reason = QString::fromLocal8Bit(error.what());
        showCritical(tr("Error"), tr("The port list could not be updated: %1").arg(reason));
    }
}

void MainWindow::runPortWorker(PortRun kind, SimpleProgressDialog *dialog, const CancelFlag &cancelFlag)
{
    const PortListResult result =
        kind == PortRun::Refresh ? refreshPorts(boardNumbers, cancelFlag) : searchBoards(boardNumbers, cancelFlag);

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
            [this, result](SimpleProgressDialog *runDialog, QStringList ports, QString okPorts, CancelFlag runFlag) {
                applySearchResult(runDialog, {ports, okPorts, result.failure, result.listed, result.unlisted}, runFlag);
            },
            Qt::QueuedConnection);
    }
    emit updatePortsUI(dialog, result.ports, result.okPorts, cancelFlag);
    portRuns.finished();
}

void MainWindow::fillPortSelector(const QStringList &ports)
{
    QComboBox *selector = ui->connectionBar->portSelector;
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
    ui->connectionBar->refreshButton->setEnabled(true);
}

void MainWindow::applySearchResult(SimpleProgressDialog *dialog, const PortListResult &result,
                                   const CancelFlag &cancelFlag)
{
    const bool cancelled = cancelFlag->load();
    // A search that could not run found nothing: the operator's list stays.
    if (!cancelled && result.failure.isEmpty())
        fillPortSelector(result.ports);
    // The dialog goes before any message box appears.
    removeDialog(dialog);
    ui->connectionBar->searchButton->setEnabled(true);
    if (!cancelled)
        showSearchOutcome(result);
}
