// A board tab's context menu opens that board's event log and loop test results.
#include "eventlogwindow.h"
#include "fakeboardlib.h"
#include "loopresultswindow.h"
#include "mainwindowprobe.h"
#include "modalanswer.h"
#include "settingsfile.h"
#include "zirvowidget.h"

#include <QContextMenuEvent>
#include <QMenu>
#include <QTabBar>
#include <QtTest>

class TabMenuTest : public QObject
{
    Q_OBJECT

    // A shown window with boards 0 and 1 open in two tabs.
    struct WindowWithBoards {
        // window is declared before probe, so it is built first; the probe's initializer refers to
        // it.
        MainWindow window;
        MainWindowProbe probe{window};
        bool ready = false;
        WindowWithBoards()
        {
            window.show();
            ready = probe.settle();
            // Each pass fills in the host and port and then clicks Open inside answerBoxes. The
            // two passes open boards on ports 5000 and 5001 of 127.0.0.1.
            for (const char *port : {"5000", "5001"}) {
                probe.selector()->setEditText(QStringLiteral("127.0.0.1"));
                probe.port()->setText(QString::fromLatin1(port));
                answerBoxes([this] { probe.click("pushButtonOpen"); });
            }
            // ready stays true only if the window settled and exactly two tabs came of the two
            // opens. Each test checks it before touching a tab index.
            ready = ready && probe.tabs()->count() == 2;
        }
        QTabBar *tabBar() const { return probe.tabs()->tabBar(); }
        // The cast relies on each tab page being a ZIRVOWidget.
        ZIRVOWidget *panel(int index) const { return static_cast<ZIRVOWidget *>(probe.tabs()->widget(index)); }
    };

    // The menu a context-menu event at `position` on the tab bar opens, if any.
    static QMenu *menuAt(QTabBar *tabBar, QPoint position, QContextMenuEvent::Reason reason)
    {
        QContextMenuEvent event(reason, position, tabBar->mapToGlobal(position));
        // sendEvent delivers the event synchronously, so any menu the handler pops up is already
        // the active popup when the call returns.
        QApplication::sendEvent(tabBar, &event);
        auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
        // A popup that exists but is hidden counts as no menu.
        return menu && menu->isVisible() ? menu : nullptr;
    }

    static QStringList actionTexts(QMenu *menu)
    {
        QStringList texts;
        for (QAction *action : menu->actions())
            texts << action->text();
        return texts;
    }

private slots:
    void init()
    {
        // Each test starts with the fake board library reset and no settings file, so nothing
        // remembered by one test carries into the next.
        fakeboard::reset();
        QFile::remove(settingsFilePath());
    }

    void cleanup()
    {
        // Closes a menu that is left open when a test stops before reaching menu->close().
        if (QWidget *popup = QApplication::activePopupWidget())
            popup->close();
    }

    void rightClickOnATabOffersItsWindows_data()
    {
        QTest::addColumn<int>("tab");
        QTest::addColumn<int>("action");
        // action is the index in the menu: 0 is the event log and 1 is the loop test results.
        QTest::newRow("event log of the first tab") << 0 << 0;
        QTest::newRow("event log of the second tab") << 1 << 0;
        QTest::newRow("loop results of the second tab") << 1 << 1;
    }

    void rightClickOnATabOffersItsWindows()
    {
        QFETCH(int, tab);
        QFETCH(int, action);
        WindowWithBoards w;
        QVERIFY(w.ready);
        QMenu *menu = menuAt(w.tabBar(), w.tabBar()->tabRect(tab).center(), QContextMenuEvent::Mouse);
        QVERIFY(menu);
        QCOMPARE(actionTexts(menu), (QStringList{u8"Event log…", u8"Loop test results…"}));
        // trigger runs the action's slot without any click. The menu is then closed by hand.
        menu->actions().at(action)->trigger();
        menu->close();

        const QString caption = w.probe.tabs()->tabText(tab);
        ZIRVOWidget *panel = w.panel(tab);
        // Action 0 is expected to leave an EventLogWindow among the panel's children; action 1
        // leaves a LoopResultsWindow.
        QWidget *shown = action == 0 ? static_cast<QWidget *>(panel->findChild<EventLogWindow *>())
                                     : static_cast<QWidget *>(panel->findChild<LoopResultsWindow *>());
        QVERIFY(shown);
        QVERIFY(shown->isVisible());
        // For example, if tab 1 is captioned "B", the event log's title is "Event log: B".
        QCOMPARE(shown->windowTitle(),
                 (action == 0 ? QStringLiteral("Event log: ") : QStringLiteral("Loop test results: ")) + caption);
        // Only that board's panel has it.
        ZIRVOWidget *other = w.panel(1 - tab);
        // With two tabs, 1 - tab is the other one.
        QVERIFY(!other->findChild<EventLogWindow *>() && !other->findChild<LoopResultsWindow *>());
    }

    void menuKeyOpensTheCurrentTabsMenu()
    {
        WindowWithBoards w;
        QVERIFY(w.ready);
        w.probe.tabs()->setCurrentIndex(1);
        // The tab bar can hold keyboard focus only in an active window, so activation is awaited
        // before setFocus.
        QApplication::setActiveWindow(&w.window);
        QVERIFY(QTest::qWaitForWindowActive(&w.window));
        w.tabBar()->setFocus(Qt::TabFocusReason);
        QVERIFY(w.tabBar()->hasFocus());
        // The menu key points at no tab: the menu is the current tab's.
        QMenu *menu = menuAt(w.tabBar(), w.tabBar()->rect().bottomRight(), QContextMenuEvent::Keyboard);
        QVERIFY(menu);
        menu->actions().at(0)->trigger();
        menu->close();
        // The log is expected under panel 1, the current tab, even though the event's position is
        // on no tab at all.
        QVERIFY(w.panel(1)->findChild<EventLogWindow *>());
        QVERIFY(!w.panel(0)->findChild<EventLogWindow *>());
    }

    void windowsCloseWithTheirTab()
    {
        WindowWithBoards w;
        QVERIFY(w.ready);
        QMenu *menu = menuAt(w.tabBar(), w.tabBar()->tabRect(0).center(), QContextMenuEvent::Mouse);
        QVERIFY(menu);
        menu->actions().at(0)->trigger();
        menu->close();
        // The QPointer clears itself when the window is destroyed, so isNull after closeTab shows
        // that the window went away with its tab.
        QPointer<EventLogWindow> log = w.panel(0)->findChild<EventLogWindow *>();
        QVERIFY(log);
        w.probe.closeTab(0);
        QVERIFY(log.isNull());
    }
};

// QTEST_MAIN builds a full QApplication, which these shown windows and popups need.
QTEST_MAIN(TabMenuTest)
#include "tst_tabmenu.moc"
