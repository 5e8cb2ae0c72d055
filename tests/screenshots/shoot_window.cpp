// Screenshots of the network program's window with a virtual board open, in
// English and in Simplified Chinese, for checking by eye that every caption
// fits the fixed window; then, with the board busy and the loop test running,
// its event log and loop test results windows, opened from the tab's menu, in
// both languages. Runs on a real display (scripts/screenshots.sh starts one
// under Xvfb). Usage: shoot_window OUTPUT_DIR
#include "eventlogwindow.h"
#include "loopbackport.h"
#include "loopresultswindow.h"
#include "mainwindow.h"
#include "varntranslatormanager.h"
#include "vboardprocess.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QDir>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QScreen>
#include <QTabBar>
#include <QTabWidget>
#include <QtTest>

#include <atomic>
#include <cstdio>
#include <memory>

namespace {

bool save(QWidget &window, const QString &path)
{
    QTest::qWait(1500); // a few input changes and connection polls
    const QPixmap shot = window.screen()->grabWindow(window.winId());
    const bool saved = shot.save(path);
    std::printf("%s %s (%dx%d)\n", saved ? "wrote" : "could not write", qPrintable(path), shot.width(), shot.height());
    return saved;
}

// A window of its own, drawn by itself: the main window may stand over it.
bool saveWidget(QWidget &widget, const QString &path)
{
    QTest::qWait(1500);
    const QPixmap shot = widget.grab();
    const bool saved = shot.save(path);
    std::printf("%s %s (%dx%d)\n", saved ? "wrote" : "could not write", qPrintable(path), shot.width(), shot.height());
    return saved;
}

// Opens the first tab's menu as a right click does and picks an entry; the
// window it opens belongs to the tab's panel.
template <typename Window>
Window *openFromTabMenu(QTabWidget &tabs, int entry)
{
    QTabBar *bar = tabs.tabBar();
    const QPoint where = bar->tabRect(0).center();
    QContextMenuEvent click(QContextMenuEvent::Mouse, where, bar->mapToGlobal(where));
    QApplication::sendEvent(bar, &click);
    auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
    if (!menu || menu->actions().size() <= entry)
        return nullptr;
    menu->actions().at(entry)->trigger();
    menu->close();
    return tabs.widget(0)->findChild<Window *>();
}

} // namespace

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationVersion(QStringLiteral("6.25.301.1"));
    qRegisterMetaType<std::shared_ptr<std::atomic<bool>>>("std::shared_ptr<std::atomic<bool>>");
    const QDir out(argc > 1 ? QString::fromLocal8Bit(argv[1]) : QDir::currentPath());

    const quint16 port = freeLoopbackPort();
    VboardProcess board;
    if (!board.start(
            {"--net", QStringLiteral("127.0.0.1:%1").arg(port), "--inputs", "random", "--rate", "200", "--loopback"})) {
        std::fprintf(stderr, "the virtual board did not start\n");
        return 1;
    }
    VarnTranslatorManager::instance()->setLanguage(VarnTranslatorManager::EN_US);
    MainWindow window;
    window.show();
    if (!QTest::qWaitForWindowExposed(&window))
        std::fprintf(stderr, "the window was not shown\n");
    QTest::qWait(1500); // the first refresh of the address list
    window.findChild<QComboBox *>(QStringLiteral("comboBoxIP"))->setEditText(QStringLiteral("127.0.0.1"));
    window.findChild<QLineEdit *>(QStringLiteral("lineEditPort"))->setText(QString::number(port));
    window.findChild<QPushButton *>(QStringLiteral("pushButtonOpen"))->click();
    if (window.findChild<QTabWidget *>(QStringLiteral("tabWidget"))->count() != 1) {
        std::fprintf(stderr, "the board did not open\n");
        return 1;
    }
    bool ok = save(window, out.filePath(QStringLiteral("ZIRVOApp_Net_en.png")));

    // The loop test writes the outputs every 20 ms; with the board's loopback they come back as inputs.
    auto *tabs = window.findChild<QTabWidget *>(QStringLiteral("tabWidget"));
    tabs->widget(0)->findChild<QLineEdit *>(QStringLiteral("lineEditSpanTime"))->setText(QStringLiteral("20"));
    tabs->widget(0)->findChild<QPushButton *>(QStringLiteral("pushButtonCycleOutput"))->click();
    QWidget *log = openFromTabMenu<EventLogWindow>(*tabs, 0);
    QWidget *results = openFromTabMenu<LoopResultsWindow>(*tabs, 1);
    if (!log || !results) {
        std::fprintf(stderr, "the tab's menu did not open the windows\n");
        return 1;
    }
    ok = saveWidget(*log, out.filePath(QStringLiteral("ZIRVOApp_Net_event_log_en.png"))) && ok;
    ok = saveWidget(*results, out.filePath(QStringLiteral("ZIRVOApp_Net_loop_results_en.png"))) && ok;

    window.findChild<QComboBox *>(QStringLiteral("comboBoxLanguage"))->setCurrentIndex(VarnTranslatorManager::ZH_CN);
    log->lower();
    results->lower();
    window.raise();
    ok = save(window, out.filePath(QStringLiteral("ZIRVOApp_Net_zh_CN.png"))) && ok;
    ok = saveWidget(*log, out.filePath(QStringLiteral("ZIRVOApp_Net_event_log_zh_CN.png"))) && ok;
    ok = saveWidget(*results, out.filePath(QStringLiteral("ZIRVOApp_Net_loop_results_zh_CN.png"))) && ok;
    return ok ? 0 : 1;
}
