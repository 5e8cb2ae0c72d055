/*
 * Runs the main window: it opens boards through the board library, each under a number that
 * boardNumbers assigns to a key, and shows each open board as a ZIRVOWidget tab found by that
 * number. Closing a board, by key or from the tab bar, deletes its panel and releases its number;
 * when the last tab goes, the stacked widget returns to page 0. A context menu on the tab bar
 * offers a board's event log and loop test results. Choosing a language stores it and switches the
 * translator, and the LanguageChange that follows retranslates the form, connection bar and
 * selector and refits the selector's width.
 */
#include "mainwindow.h"

#include "appvariant.h"
#include "boarderrortext.h"
#include "connectionbar.h"
#include "libraryversion.h"
#include "messagebox.h"
#include "storedsettings.h"
#include "ui_mainwindow.h"
#include "varntranslatormanager.h"
#include "zirvo_board.h"
#include "zirvowidget.h"

#include <QComboBox>
#include <QContextMenuEvent>
#include <QCoreApplication>
#include <QEvent>
#include <QMenu>
#include <QPointer>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <QTabBar>

#include <algorithm>

// The title with versions is built once, here, since it is not translated; retranslate puts it
// back each time.
MainWindow::MainWindow(QWidget *parent)
    : QMainWindow(parent), ui(new Ui::MainWindow), titleWithVersions(windowTitleWithVersions())
{
    ui->setupUi(this);

    // The language slot ignores these changes: the window is not visible yet.
    VarnTranslatorManager *languages = VarnTranslatorManager::instance();
    for (const QString &name : languages->languageNames)
        ui->comboBoxLanguage->addItem(name);
    ui->comboBoxLanguage->setCurrentIndex(languages->language());

    connect(ui->tabWidget, &QTabWidget::tabCloseRequested, this, &MainWindow::closeTabRequested);
    // The filter takes the tab bar's context-menu events; see eventFilter.
    ui->tabWidget->tabBar()->installEventFilter(this);
    on_pushButtonRefresh_clicked();
    retranslate();
    restoreLastConnection();
}

MainWindow::~MainWindow() { delete ui; }

QString MainWindow::windowTitleWithVersions() const
{
    QString title = QStringLiteral("ZIRVO AppVer:") + QCoreApplication::applicationVersion();
    const QString libraryVersion = loadedLibraryVersion(boardLibraryFileName());
    if (!libraryVersion.isEmpty())
        title += QStringLiteral("  DllVer:") + libraryVersion;
    return title;
}

int MainWindow::boardNumberFor(const QString &key) const { return boardNumbers.numberOf(key); }

// Returns the number the board was opened under, or -1 after a message box with the library's
// error text.
int MainWindow::openKeyedBoard(const QString &key)
{
    // A key already held belongs to a board open in a tab: its number stays.
    const bool held = boardNumbers.numberOf(key) >= 0;
    const int n = boardNumbers.take(key); // -1 reaches the library as a number it refuses
    const int32_t result = iolb_board_open(key.toUtf8().constData(), static_cast<uint16_t>(n));
    if (result == 0)
        return n;
    // Only a number taken by this call is given back.
    if (!held)
        boardNumbers.release(key);
    showCritical(tr("Failed to open"), boardErrorText(result));
    return -1;
}

// A key with no number is not open, and nothing happens; otherwise the tab goes first, so the
// number stays taken until the panel, and with it the board, is gone.
void MainWindow::closeKeyedBoard(const QString &key)
{
    const int n = boardNumbers.numberOf(key);
    if (n < 0)
        return;
    closeBoardTab(n);
    boardNumbers.release(key);
}

ZIRVOWidget *MainWindow::panelAt(int index) const { return static_cast<ZIRVOWidget *>(ui->tabWidget->widget(index)); }

// Does nothing when a tab for board n exists already; otherwise adds a panel for it and switches
// the stacked widget from page 0 to page 1.
void MainWindow::showBoardTab(int n, const QString &title, const QString &iconPath)
{
    for (int i = 0; i < ui->tabWidget->count(); ++i) {
        if (panelAt(i)->comno == n)
            return;
    }
    auto *panel = new ZIRVOWidget(n, this);
    ui->tabWidget->addTab(panel, QIcon(iconPath), title);
    ui->stackedWidget->setCurrentIndex(1);
}

// Removes the first tab whose panel has comno n; with none, nothing happens.
void MainWindow::closeBoardTab(int n)
{
    for (int i = 0; i < ui->tabWidget->count(); ++i) {
        if (panelAt(i)->comno == n) {
            removeBoardTab(i);
            return;
        }
    }
}

// Released by number, as a tab knows only its board's number, not its key.
void MainWindow::closeTabRequested(int index)
{
    const ZIRVOWidget *panel = panelAt(index);
    // widget() gives null for an index with no tab.
    if (!panel)
        return;
    boardNumbers.releaseNumber(panel->comno);
    removeBoardTab(index);
}

bool MainWindow::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == ui->tabWidget->tabBar() && event->type() == QEvent::ContextMenu) {
        showTabMenu(*static_cast<QContextMenuEvent *>(event));
        // Returning true keeps the tab bar from handling the event itself.
        return true;
    }
    return QMainWindow::eventFilter(watched, event);
}

// A right click names its tab; the menu key the current one.
void MainWindow::showTabMenu(const QContextMenuEvent &request)
{
    QTabBar *tabBar = ui->tabWidget->tabBar();
    const bool byMouse = request.reason() == QContextMenuEvent::Mouse;
    const int index = byMouse ? tabBar->tabAt(request.pos()) : tabBar->currentIndex();
    if (index < 0)
        return;
    // A keyboard request has no position on a tab, so the menu opens at the tab's centre.
    const QPoint where = byMouse ? request.pos() : tabBar->tabRect(index).center();
    // The tab may close while the menu is open: the actions hold the panel weakly.
    const QPointer<ZIRVOWidget> panel = panelAt(index);
    const QString caption = ui->tabWidget->tabText(index);
    auto *menu = new QMenu(this);
    // A new menu is made for each request; this frees it once closed.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->addAction(tr("Event log…"), this, [panel, caption] {
        if (panel)
            panel->showEventLog(caption);
    });
    menu->addAction(tr("Loop test results…"), this, [panel, caption] {
        if (panel)
            panel->showLoopResults(caption);
    });
    menu->popup(tabBar->mapToGlobal(where));
}

// The panel's destructor closes its board.
void MainWindow::removeBoardTab(int index)
{
    // removeTab only takes the panel out of the tab widget; it is deleted here.
    ZIRVOWidget *panel = panelAt(index);
    ui->tabWidget->removeTab(index);
    delete panel;
    if (ui->tabWidget->count() == 0)
        ui->stackedWidget->setCurrentIndex(0);
}

void MainWindow::on_comboBoxLanguage_currentIndexChanged(int index)
{
    Q_UNUSED(index)
    if (!isVisible())
        return;
    // The index argument is not used; the selector's current index is read instead.
    const int language = ui->comboBoxLanguage->currentIndex();
    storeLanguage(language);
    VarnTranslatorManager::instance()->setLanguage(language);
}

void MainWindow::changeEvent(QEvent *event)
{
    // Qt sends LanguageChange when the application's translators change; all translated texts are
    // redone here.
    if (event->type() == QEvent::LanguageChange)
        retranslate();
    QMainWindow::changeEvent(event);
}

void MainWindow::retranslate()
{
    ui->retranslateUi(this);
    // Set after retranslateUi so that the title with versions is the one left.
    setWindowTitle(titleWithVersions);
    ui->connectionBar->retranslate();
    const QStringList &names = VarnTranslatorManager::instance()->languageNames;
    // The first two items are retitled with their names translated in the VarnTranslatorManager
    // context.
    for (int i = 0; i < 2; ++i)
        ui->comboBoxLanguage->setItemText(
            i, QCoreApplication::translate("VarnTranslatorManager", qPrintable(names.at(i))));
    fitLanguageSelector();
    // Page 0 is shown whenever no board tab is open.
    if (ui->tabWidget->count() == 0)
        ui->stackedWidget->setCurrentIndex(0);
}

// The selector is laid out once, in the language of the moment; the names are
// shown translated. It is made wide enough for the longest name in the source
// language and in the current one, and never narrower than before, so that no
// switch cuts a name off.
void MainWindow::fitLanguageSelector()
{
    QComboBox *selector = ui->comboBoxLanguage;
    const QFontMetrics metrics = selector->fontMetrics();
    int widest = 0;
    for (const QString &name : VarnTranslatorManager::instance()->languageNames) {
        const QString shown = QCoreApplication::translate("VarnTranslatorManager", qPrintable(name));
        // Both forms of each name count: a name 60 pixels wide that is shown 80 wide makes widest
        // at least 80.
        widest = std::max({widest, metrics.horizontalAdvance(name), metrics.horizontalAdvance(shown)});
    }
    QStyleOptionComboBox option;
    option.initFrom(selector);
    const QSize contents(widest, metrics.height());
    // The style adds the frame and arrow of a combo box to the text size.
    const int width = selector->style()->sizeFromContents(QStyle::CT_ComboBox, &option, contents, selector).width();
    selector->setMinimumWidth(qMax(selector->minimumWidth(), width));
}
