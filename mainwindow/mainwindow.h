#pragma once

#include "boardnumbers.h"
#include "portruntracker.h"
#include "simpleprogressdialog.h"

#include <QMainWindow>
#include <QString>
#include <QStringList>

#include <atomic>
#include <memory>

namespace Ui {
class MainWindow;
}
struct PortListResult;
class QContextMenuEvent;
class ZIRVOWidget;

// The one top-level window: connection bar, home page and one tab per open board.
// What the programs differ in, the connection bar's slots among them, is defined
// in mainwindow_<variant>.cpp.
class MainWindow : public QMainWindow
{
    Q_OBJECT

public:
    explicit MainWindow(QWidget *parent = nullptr);
    ~MainWindow() override;

    // Board number of a port key whose board is open in a tab; -1 when it is not.
    int boardNumberFor(const QString &key) const;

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
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void retranslate();
    void fitLanguageSelector();
    void closeTabRequested(int index);
    // The board tab's menu: its event log and its loop test results.
    void showTabMenu(const QContextMenuEvent &request);
    void restoreLastConnection();
    QString windowTitleWithVersions() const;
    // Opens the board of a port key (network and serial programs) under a number
    // held for it. A refused open gives a number taken for it back and shows the
    // library's message. Returns the number, or -1 when the board did not open.
    int openKeyedBoard(const QString &key);
    // Closes the tab of a port key's board, if it has one, and gives its number back.
    void closeKeyedBoard(const QString &key);
    // Adds a tab for board n unless one shows it already; shows the board page.
    void showBoardTab(int n, const QString &title, const QString &iconPath);
    // Removes the first tab showing board n, closing its board.
    void closeBoardTab(int n);
    void removeBoardTab(int index);
    ZIRVOWidget *panelAt(int index) const;

    Ui::MainWindow *ui;
    BoardNumbers boardNumbers;
    // The form's title has no versions: this one is set after every retranslation.
    const QString titleWithVersions;

    // Search flow (searchflow.cpp)
    enum class PortRun { Refresh, Search };
    using CancelFlag = std::shared_ptr<std::atomic<bool>>;
    void startPortRun(PortRun kind);
    void runPortWorker(PortRun kind, SimpleProgressDialog *dialog, const CancelFlag &cancelFlag);
    void applyRefreshResult(SimpleProgressDialog *dialog, const QStringList &ports, const CancelFlag &cancelFlag);
    void applySearchResult(SimpleProgressDialog *dialog, const PortListResult &result, const CancelFlag &cancelFlag);
    void fillPortSelector(const QStringList &ports);
    QString portRunLabel(PortRun kind) const;
    // Declared last: destroyed first, it waits for a worker still using this window.
    PortRunTracker portRuns;
};
