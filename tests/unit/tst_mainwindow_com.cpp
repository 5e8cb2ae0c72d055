#include "boarderrortext.h"
#include "fakeboardlib.h"
#include "mainwindowprobe.h"
#include "modalanswer.h"
#include "settingsfile.h"

#include <QFile>
#include <QtTest>

// The serial program's main window on the recording fake of the board library.
class MainWindowComTest : public QObject
{
    Q_OBJECT

    static QList<SeenBox> open(const MainWindowProbe &w, const QString &name)
    {
        w.selector()->setEditText(name);
        return answerBoxes([&] { w.click("pushButtonOpen"); });
    }

private slots:
    void init()
    {
        fakeboard::reset();
        QFile::remove(settingsFilePath());
    }

    void connectionBarHasNoPortField()
    {
        MainWindow window;
        MainWindowProbe w{window};
        QVERIFY(w.settle());
        QVERIFY(!w.port());
        QVERIFY(w.child<QComboBox>("comboBoxBoardNo")->isEditable());
    }

    void emptySelectorIsRefused()
    {
        MainWindow window;
        MainWindowProbe w{window};
        QVERIFY(w.settle());
        const QList<SeenBox> boxes = open(w, "");
        QCOMPARE(boxes.size(), 1);
        QCOMPARE(boxes[0].title, QString("Error"));
        QCOMPARE(boxes[0].text, QString("Card number not selected. Please select a card number first."));
        QVERIFY(fakeboard::callsOf("iolb_board_open").empty());
    }

    void openNamesTheTabAfterNumberAndPortAndStoresNothing()
    {
        MainWindow window;
        MainWindowProbe w{window};
        QVERIFY(w.settle());
        QVERIFY(open(w, "ttyS0").isEmpty());
        QVERIFY(open(w, "ttyUSB1").isEmpty());
        QCOMPARE(w.tabs()->tabText(0), QString("0-ttyS0"));
        QCOMPARE(w.tabs()->tabText(1), QString("1-ttyUSB1"));
        QCOMPARE(fakeboard::callsOf("iolb_board_open")[1].text, std::string("ttyUSB1"));
        QVERIFY(!QFile::exists(settingsFilePath()));
    }

    void refusedOpenShowsTheLibraryMessage()
    {
        fakeboard::setResult("iolb_board_open", 6);
        MainWindow window;
        MainWindowProbe w{window};
        QVERIFY(w.settle());
        const QList<SeenBox> boxes = open(w, "ttyS3");
        QCOMPARE(boxes.size(), 1);
        QCOMPARE(boxes[0].title, QString("Failed to open"));
        QCOMPARE(boxes[0].text, boardErrorText(6));
        QCOMPARE(w.tabs()->count(), 0);
    }
};

QTEST_MAIN(MainWindowComTest)
#include "tst_mainwindow_com.moc"
