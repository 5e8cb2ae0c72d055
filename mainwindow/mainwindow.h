#pragma once

#include "portruntracker.h"
#include "simpleprogressdialog.h"

#include <QMainWindow>
#include <QMap>
#include <QString>
#include <QStringList>

#include <atomic>
#include <memory>

namespace Ui {
class MainWindow;
}
class ZIRVOWidget;

// The one top-level window: connection bar, home page and one tab per open board.
class MainWindow : public QMainWindow
{
    Q_OBJECT

public:
    explicit MainWindow(QWidget *parent = nullptr);
    ~MainWindow() override;

#if !defined(ZIRVO_VARIANT_PCIE)
    // Board number of a port key, assigned on first use (lowest free of 0..15, -1 when none).
    int boardNumberFor(const QString &key);
#endif

signals:
    void updatePortsUI(SimpleProgressDialog *dialog, QStringList ports, QString okPorts,
                       std::shared_ptr<std::atomic<bool>> cancelFlag);

private slots:
    void on_pushButtonRefresh_clicked();
    void on_pushButtonOpen_clicked();
    void on_pushButtonClose_clicked();
    void on_pushButtonSearch_clicked();
    void on_comboBoxLanguage_currentIndexChanged(int index);

protected:
    void changeEvent(QEvent *event) override;

private:
    void retranslate();
    void closeTabRequested(int index);
    void restoreLastConnection();
    QString windowTitleWithVersions() const;
    // Adds a tab for board n unless one shows it already; shows the board page.
    void showBoardTab(int n, const QString &title, const QString &iconPath);
    // Removes the first tab showing board n, closing its board.
    void closeBoardTab(int n);
    void removeBoardTab(int index);
    ZIRVOWidget *panelAt(int index) const;

    Ui::MainWindow *ui;
#if !defined(ZIRVO_VARIANT_PCIE)
    QMap<QString, int> boardNumbers;
#endif

    // Search flow
    enum class PortRun { Refresh, Search };
    using CancelFlag = std::shared_ptr<std::atomic<bool>>;
    void startPortRun(PortRun kind);
    void runPortWorker(PortRun kind, SimpleProgressDialog *dialog, const CancelFlag &cancelFlag);
    void applyRefreshResult(SimpleProgressDialog *dialog, const QStringList &ports, const CancelFlag &cancelFlag);
    void applySearchResult(SimpleProgressDialog *dialog, const QStringList &ports, const QString &okPorts,
                           const CancelFlag &cancelFlag, const QString &failure);
    void showSearchOutcome(const QString &okPorts, const QString &failure);
    void fillPortSelector(const QStringList &ports);
    QString portRunLabel(PortRun kind) const;
    // Declared last: destroyed first, it waits for a worker still using this window.
    PortRunTracker portRuns;
};
