#include "mainwindow.h"

#include "appvariant.h"
#include "libraryversion.h"
#include "mainwindow_ui.h"
#include "settingsfile.h"
#include "varntranslatormanager.h"
#include "zirvo_board.h"
#include "zirvowidget.h"

#include <QCoreApplication>
#include <QEvent>
#include <QSettings>

MainWindow::MainWindow(QWidget *parent)
    : QMainWindow(parent), ui(new Ui::MainWindow)
{
    ui->setupUi(this);

    // The language slot ignores these changes: the window is not visible yet.
    VarnTranslatorManager *languages = VarnTranslatorManager::instance();
    for (const QString &name : languages->languageNames)
        ui->comboBoxLanguage->addItem(name);
    ui->comboBoxLanguage->setCurrentIndex(languages->language());

    connect(ui->tabWidget, &QTabWidget::tabCloseRequested, this, &MainWindow::closeTabRequested);
    on_pushButtonRefresh_clicked();
    retranslate();
    restoreLastConnection();
    setWindowTitle(windowTitleWithVersions());
}

MainWindow::~MainWindow()
{
    delete ui;
}

QString MainWindow::windowTitleWithVersions() const
{
    QString title = QStringLiteral("ZIRVO AppVer:") + QCoreApplication::applicationVersion();
    const QString libraryVersion = loadedLibraryVersion(boardLibraryFileName());
    if (!libraryVersion.isEmpty())
        title += QStringLiteral("  DllVer:") + libraryVersion;
    return title;
}

#if !defined(ZIRVO_VARIANT_PCIE)
int MainWindow::boardNumberFor(const QString &key)
{
    const auto found = boardNumbers.constFind(key);
    if (found != boardNumbers.constEnd())
        return found.value();
    for (int n = 0; n < ZIRVO_MAX_BOARDS; ++n) {
        if (!boardNumbers.values().contains(n)) {
            boardNumbers.insert(key, n);
            return n;
        }
    }
    return -1;
}
#endif

ZIRVOWidget *MainWindow::panelAt(int index) const
{
    return static_cast<ZIRVOWidget *>(ui->tabWidget->widget(index));
}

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

void MainWindow::closeBoardTab(int n)
{
    for (int i = 0; i < ui->tabWidget->count(); ++i) {
        if (panelAt(i)->comno == n) {
            removeBoardTab(i);
            return;
        }
    }
}

void MainWindow::closeTabRequested(int index)
{
    const ZIRVOWidget *panel = panelAt(index);
    if (!panel)
        return;
#if !defined(ZIRVO_VARIANT_PCIE)
    for (auto it = boardNumbers.begin(); it != boardNumbers.end(); ++it) {
        if (it.value() == panel->comno) {
            boardNumbers.erase(it);
            break;
        }
    }
#endif
    removeBoardTab(index);
}

// The panel's destructor closes its board.
void MainWindow::removeBoardTab(int index)
{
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
    const int language = ui->comboBoxLanguage->currentIndex();
    {
        QSettings settings(settingsFilePath(), QSettings::IniFormat);
        settings.beginGroup(QStringLiteral("Language"));
        settings.setValue(QStringLiteral("CurLan"), language);
        settings.endGroup();
    }
    VarnTranslatorManager::instance()->setLanguage(language);
}

void MainWindow::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::LanguageChange)
        retranslate();
    QMainWindow::changeEvent(event);
}

void MainWindow::retranslate()
{
    ui->retranslateUi(this);
    const QStringList &names = VarnTranslatorManager::instance()->languageNames;
    for (int i = 0; i < 2; ++i)
        ui->comboBoxLanguage->setItemText(i, QCoreApplication::translate("VarnTranslatorManager", qPrintable(names.at(i))));
    if (ui->tabWidget->count() == 0)
        ui->stackedWidget->setCurrentIndex(0);
}
