// The search of the PCIe program on the recording fake of the board library.
#include "fakeboardlib.h"
#include "mainwindowprobe.h"
#include "modalanswer.h"

#include <QtTest>

// Each data row runs against a fresh fake and a fresh window, so the calls recorded below come
// from one search only.
class SearchFlowPcieTest : public QObject
{
    Q_OBJECT

    static QStringList selectorItems(const MainWindowProbe &w)
    {
        QStringList items;
        for (int i = 0; i < w.selector()->count(); ++i)
            items << w.selector()->itemText(i);
        return items;
    }

private slots:
    // Clears the fake's scripted results and its recorded calls before every row; otherwise the
    // opens and closes of an earlier row would add to the counts checked below.
    void init() { fakeboard::reset(); }

    void searchProbesEveryNumberAndReportsTheBoardsFound_data()
    {
        QTest::addColumn<QList<int>>("boards");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QStringList>("selector");
        QTest::newRow("boards 0 and 3") << QList<int>{0, 3}
                                        << "The board number of the ZIRVO card has been found:\n\r0,3"
                                        << QStringList{"0", "3"};
        QTest::newRow("board 15 only") << QList<int>{15} << "The board number of the ZIRVO card has been found:\n\r15"
                                       << QStringList{"15"};
        QTest::newRow("none") << QList<int>{} << "ZIRVO card not found!" << QStringList{};
    }

    void searchProbesEveryNumberAndReportsTheBoardsFound()
    {
        QFETCH(QList<int>, boards);
        QFETCH(QString, message);
        QFETCH(QStringList, selector);
        // Opens are given the result 1 first, then 0 for each number in boards; the rows expect
        // exactly those numbers to be reported and closed.
        fakeboard::setResult("iolb_board_open", 1);
        for (int board : boards)
            fakeboard::setResult("iolb_board_open", board, 0);
        MainWindow window;
        MainWindowProbe w{window};

        const QList<SeenBox> boxes = answerBoxes([&] {
            w.click("pushButtonSearch");
            QVERIFY(w.settle());
        });

        QCOMPARE(boxes.size(), 1);
        QCOMPARE(boxes[0].title, QString("Information"));
        QCOMPARE(boxes[0].icon, QMessageBox::Information);
        QCOMPARE(boxes[0].text, message);
        QCOMPARE(selectorItems(w), selector);
        // value(0) is an empty string for the "none" row, so the edit text must then be empty; for
        // "boards 0 and 3" it must be "0".
        QCOMPARE(w.selector()->currentText(), selector.value(0));
        const auto opens = fakeboard::callsOf("iolb_board_open");
        // The search tries the numbers 0 to 15 in order, each with the text "PCIE", so there are
        // exactly 16 opens.
        QCOMPARE(opens.size(), size_t(16));
        for (int n = 0; n < 16; ++n) {
            QCOMPARE(opens[n].text, std::string("PCIE"));
            QCOMPARE(opens[n].args[0], static_cast<long long>(n));
        }
        QList<int> closed;
        for (const auto &close : fakeboard::callsOf("iolb_board_close"))
            closed << static_cast<int>(close.args[0]);
        // Only boards whose open returned 0 are closed, in the order they were found; in the
        // "none" row nothing is closed.
        QCOMPARE(closed, boards);
        QVERIFY(w.child<QPushButton>("pushButtonSearch")->isEnabled());
    }
};

QTEST_MAIN(SearchFlowPcieTest)
#include "tst_searchflow_pcie.moc"
