// Switching the language of a running network window: the window, its open
// panels and the messages shown afterwards follow the choice.
#include "fakeboardlib.h"
#include "languagechoice.h"
#include "mainwindowprobe.h"
#include "modalanswer.h"

#include <QFile>
#include <QLabel>
#include <QStyleOptionComboBox>
#include <QtTest>

// Drives a real network MainWindow through a MainWindowProbe and checks captions, selector items,
// the title, stored settings and message boxes before and after switches made with chooseLanguage.
class LanguageSwitchNetTest : public QObject
{
    Q_OBJECT

    // A shown window; tests wait for its first port-list refresh with probe.settle().
    struct ShownWindow {
        // The window is declared before the probe, so it is built first and the probe is handed a
        // constructed window; destruction runs in the reverse order.
        MainWindow window;
        MainWindowProbe probe{window};
        ShownWindow() { window.show(); }
    };

    // Types the address and port, clicks Open and answers any message box. An empty list of boxes
    // means the open went through without an error dialog.
    static void openBoard(const MainWindowProbe &w, const QString &address, const QString &port)
    {
        w.selector()->setEditText(address);
        w.port()->setText(port);
        const QList<SeenBox> boxes = answerBoxes([&] { w.click("pushButtonOpen"); });
        QVERIFY(boxes.isEmpty());
    }

private slots:
    void initTestCase()
    {
        // A fixed version makes the window title predictable, so titleKeepsItsVersions can compare
        // the whole string.
        QCoreApplication::setApplicationVersion(QStringLiteral("6.25.301.1"));
        QVERIFY2(QFile::exists(catalogueBesideProgram(QStringLiteral("ZIRVOApp_Net"))),
                 "the build copies the catalogue beside this test");
    }

    void init()
    {
        fakeboard::reset();
        // Removing the settings file makes storedLanguage() start at -1 in every test, which
        // languageIsStoredOnlyByAChoiceInTheVisibleWindow relies on.
        QFile::remove(settingsFilePath());
        switchLanguage(English);
    }

    // Switching back after each test means a failure midway cannot leave Chinese active for the
    // next test.
    void cleanup() { switchLanguage(English); }

    void connectionBarAndHomePage_data()
    {
        QTest::addColumn<QString>("objectName");
        QTest::addColumn<QString>("english");
        QTest::addColumn<QString>("chinese");
        // clang-format off
        QTest::newRow("address label") << "label" << "IP Addr" << u8"IP地址";
        QTest::newRow("port label") << "label_2" << "Port" << u8"端口";
        QTest::newRow("open") << "pushButtonOpen" << "Open" << u8"打开";
        QTest::newRow("close") << "pushButtonClose" << "Close" << u8"关闭";
        QTest::newRow("search") << "pushButtonSearch" << "Search" << u8"搜索";
        QTest::newRow("language label") << "labelLanguage" << "Language" << u8"语言";
        QTest::newRow("home page") << "labelHome" << "Welcome to ZIRVO" << u8"欢迎使用ZIRVO";
        // clang-format on
    }

    // Without tabs: every caption follows, and the home page stays.
    void connectionBarAndHomePage()
    {
        QFETCH(QString, objectName);
        QFETCH(QString, english);
        QFETCH(QString, chinese);
        ShownWindow shown;
        QVERIFY(shown.probe.settle());
        // The widget is looked up on every call. A missing widget gives "<no widget>", so QCOMPARE
        // fails with a readable value instead of dereferencing null.
        auto caption = [&] {
            QObject *widget = shown.window.findChild<QObject *>(objectName);
            return widget ? widget->property("text").toString() : QStringLiteral("<no widget>");
        };
        QCOMPARE(caption(), english);

        chooseLanguage(shown.window, Chinese);
        QCOMPARE(caption(), chinese);
        // Page 0 is the home page; with no tab open, a language switch must not move away from it.
        QCOMPARE(shown.probe.page(), 0);

        chooseLanguage(shown.window, English);
        QCOMPARE(caption(), english);
        QCOMPARE(shown.probe.page(), 0);
    }

    void languageItemsAreTranslatedAndStaySelected()
    {
        ShownWindow shown;
        QVERIFY(shown.probe.settle());
        auto *selector = shown.window.findChild<QComboBox *>(QStringLiteral("comboBoxLanguage"));
        // Item 0 is Chinese and item 1 is English. The later currentIndex checks compare against
        // int(Chinese) and int(English), so the item order follows those values.
        QCOMPARE(selector->itemText(0), QString("Chinese"));
        QCOMPARE(selector->itemText(1), QString("English"));

        chooseLanguage(shown.window, Chinese);
        // Still two items after the switch: retranslation renames the items rather than adding new
        // ones.
        QCOMPARE(selector->count(), 2);
        QCOMPARE(selector->itemText(0), QString(u8"中文"));
        QCOMPARE(selector->itemText(1), QString(u8"英语"));
        QCOMPARE(selector->currentIndex(), int(Chinese));

        chooseLanguage(shown.window, English);
        QCOMPARE(selector->itemText(0), QString("Chinese"));
        QCOMPARE(selector->currentIndex(), int(English));
    }

    // The versions stay in the title in every language.
    void titleKeepsItsVersions()
    {
        ShownWindow shown;
        QVERIFY(shown.probe.settle());
        QCOMPARE(shown.window.windowTitle(), QString("ZIRVO AppVer:6.25.301.1"));
        chooseLanguage(shown.window, Chinese);
        QCOMPARE(shown.window.windowTitle(), QString("ZIRVO AppVer:6.25.301.1"));
        chooseLanguage(shown.window, English);
        QCOMPARE(shown.window.windowTitle(), QString("ZIRVO AppVer:6.25.301.1"));
    }

    // The selector is first laid out in the start-up language; a name of the
    // other language must still show in full.
    void languageSelectorShowsEveryNameInFull_data()
    {
        QTest::addColumn<int>("startLanguage");
        QTest::newRow("started in Chinese") << int(Chinese);
        QTest::newRow("started in English") << int(English);
    }

    void languageSelectorShowsEveryNameInFull()
    {
        QFETCH(int, startLanguage);
        // The language is set before the window is built, so the selector is first laid out with
        // the start-up language's names.
        switchLanguage(startLanguage);
        ShownWindow shown;
        QVERIFY(shown.probe.settle());
        // Waiting for exposure gives the selector its real geometry before any width is measured.
        QVERIFY(QTest::qWaitForWindowExposed(&shown.window));
        auto *selector = shown.window.findChild<QComboBox *>(QStringLiteral("comboBoxLanguage"));
        // Asks the style for the edit field rectangle inside the combo's current rect and compares
        // it with the pixel width of the shown name. A name that is clipped fails.
        const auto nameFits = [selector] {
            QStyleOptionComboBox option;
            option.initFrom(selector);
            option.rect = selector->rect();
            const QRect field =
                selector->style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, selector);
            return selector->fontMetrics().horizontalAdvance(selector->currentText()) <= field.width();
        };
        // Each language is chosen twice in alternation, so the width is checked after switches in
        // both directions, starting from a window already switched once.
        for (int language : {English, Chinese, English, Chinese}) {
            chooseLanguage(shown.window, language);
            QApplication::processEvents(); // the layout follows a changed minimum size
            QVERIFY2(nameFits(), qPrintable(selector->currentText()));
        }
    }

    void languageIsStoredOnlyByAChoiceInTheVisibleWindow()
    {
        // The window is deliberately not shown here, unlike ShownWindow.
        MainWindow window;
        MainWindowProbe probe{window};
        QVERIFY(probe.settle());
        chooseLanguage(window, Chinese); // hidden: neither stored nor switched
        // -1 means nothing was stored; the settings file was removed in init.
        QCOMPARE(storedLanguage(), -1);
        QCOMPARE(VarnTranslatorManager::instance()->language(), VarnTranslatorManager::EN_US);
        QCOMPARE(window.findChild<QLabel *>(QStringLiteral("labelLanguage"))->text(), QString("Language"));

        // A switch that does not come from the window (as at start-up) stores nothing either.
        switchLanguage(Chinese);
        // switchLanguage still retranslates the hidden window, but it stores no choice.
        QCOMPARE(window.findChild<QLabel *>(QStringLiteral("labelLanguage"))->text(), QString(u8"语言"));
        QCOMPARE(storedLanguage(), -1);

        // Once the window is visible, each choice is stored and also becomes the active language
        // of VarnTranslatorManager.
        window.show();
        chooseLanguage(window, English);
        QCOMPARE(storedLanguage(), int(English));
        QCOMPARE(VarnTranslatorManager::instance()->language(), VarnTranslatorManager::EN_US);
        chooseLanguage(window, Chinese);
        QCOMPARE(storedLanguage(), int(Chinese));
        QCOMPARE(VarnTranslatorManager::instance()->language(), VarnTranslatorManager::ZH_CN);
    }

    void messagesShownAfterASwitch_data()
    {
        QTest::addColumn<int>("language");
        QTest::addColumn<QString>("address");
        QTest::addColumn<QString>("port");
        QTest::addColumn<int>("openResult");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("text");
        // clang-format off
        QTest::newRow("zh empty address") << int(Chinese) << "" << "5000" << 0 << u8"错误" << u8"IP地址不能为空。";
        QTest::newRow("zh empty port") << int(Chinese) << "127.0.0.1" << "" << 0 << u8"错误" << u8"端口不能为空。";
        QTest::newRow("zh library refuses")
            << int(Chinese) << "127.0.0.1" << "5000" << -2 << u8"打开失败"
            << u8"错误代码(-2):board打开失败:端口不存在或已被占用";
        QTest::newRow("zh unknown code") << int(Chinese) << "127.0.0.1" << "5000" << -99 << u8"打开失败"
                                         << u8"错误代码(-99)";
        QTest::newRow("back to en, empty address") << int(English) << "" << "5000" << 0 << "Error"
                                                   << "The IP address cannot be empty.";
        QTest::newRow("back to en, library refuses")
            << int(English) << "127.0.0.1" << "5000" << -2 << "Failed to open"
            << "Error Code(-2):Failed to open board: The port does not exist or is already in use";
        // clang-format on
    }

    void messagesShownAfterASwitch()
    {
        QFETCH(int, language);
        QFETCH(QString, address);
        QFETCH(QString, port);
        QFETCH(int, openResult);
        QFETCH(QString, title);
        QFETCH(QString, text);
        ShownWindow shown;
        QVERIFY(shown.probe.settle());
        // Chinese is always chosen first, so the English rows check the messages after switching
        // back, not just the default language.
        chooseLanguage(shown.window, Chinese);
        chooseLanguage(shown.window, language);
        // The fake result is set after the switches so only the open click sees it.
        fakeboard::setResult("iolb_board_open", openResult);

        shown.probe.selector()->setEditText(address);
        shown.probe.port()->setText(port);
        const QList<SeenBox> boxes = answerBoxes([&] { shown.probe.click("pushButtonOpen"); });
        // Exactly one box is expected; answerBoxes records its title and text and dismisses it.
        QCOMPARE(boxes.size(), 1);
        QCOMPARE(boxes.first().title, title);
        QCOMPARE(boxes.first().text, text);
    }

    // With a tab open the board page stays, and the tab keeps its title.
    void boardPageStaysWithAnOpenTab()
    {
        ShownWindow shown;
        QVERIFY(shown.probe.settle());
        openBoard(shown.probe, QStringLiteral("127.0.0.1"), QStringLiteral("5000"));
        // One tab after the open, and page 1 is the board page.
        QCOMPARE(shown.probe.tabs()->count(), 1);
        QCOMPARE(shown.probe.page(), 1);

        chooseLanguage(shown.window, Chinese);
        QCOMPARE(shown.probe.page(), 1);
        QCOMPARE(shown.probe.tabs()->tabText(0), QString("0-127.0.0.1"));
        // The panel has a "label" of its own: look in the connection bar.
        auto *bar = shown.window.findChild<QWidget *>(QStringLiteral("horizontalLayoutWidget_2"));
        // Searching only under the connection bar avoids the panel's own child that is also named
        // "label".
        QCOMPARE(bar->findChild<QLabel *>(QStringLiteral("label"))->text(), QString(u8"IP地址"));

        chooseLanguage(shown.window, English);
        QCOMPARE(shown.probe.page(), 1);
        QCOMPARE(shown.probe.tabs()->count(), 1);
    }

    void textOutsideTheCatalogueStaysEnglish_data()
    {
        QTest::addColumn<QString>("context");
        QTest::addColumn<QString>("source");
        // clang-format off
        QTest::newRow("serial label") << "MainWindow" << "Serial Port";
        QTest::newRow("32-unit pulse title") << "ZIRVOWidget" << "Pulse Generator (up to 32 units)";
        QTest::newRow("card type name") << "ZIRVOWidget" << "32In32Out";
        QTest::newRow("catalogue text, other context") << "Global" << "Cancel";
        // clang-format on
    }

    void textOutsideTheCatalogueStaysEnglish()
    {
        QFETCH(QString, context);
        QFETCH(QString, source);
        switchLanguage(Chinese);
        // This first checks that a known entry is translated, so the unchanged source in the next
        // line shows a missing entry rather than an inactive translator.
        QCOMPARE(QCoreApplication::translate("MainWindow", "Open"), QString(u8"打开")); // Chinese is active
        QCOMPARE(QCoreApplication::translate(context.toLatin1().constData(), source.toUtf8().constData()), source);
    }
};

// A full QApplication is needed because the tests create and show widgets.
QTEST_MAIN(LanguageSwitchNetTest)
#include "tst_languageswitch_net.moc"
