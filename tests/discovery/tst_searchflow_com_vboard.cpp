// The serial program on the real serial board library with a serial virtual
// board: the board's port is listed by Refresh and found by Search with no
// step by the user, and opens from there.
#include "mainwindowprobe.h"
#include "modalanswer.h"
#include "vboardprocess.h"

#include <QTemporaryDir>
#include <QtTest>

namespace {
const QString foundText = QStringLiteral("The board number of the ZIRVO card has been found:\n\r");

QStringList selectorItems(const MainWindowProbe &w)
{
    QStringList items;
    for (int i = 0; i < w.selector()->count(); ++i)
        items << w.selector()->itemText(i);
    return items;
}
} // namespace

class SearchFlowComVboardTest : public QObject
{
    Q_OBJECT

private slots:
    void refreshListsAndSearchFindsASerialBoard()
    {
        QTemporaryDir dir;
        const QString link = dir.filePath(QStringLiteral("ttyZV0"));
        VboardProcess board;
        QVERIFY(board.start({"--serial", link}));

        MainWindow window;
        MainWindowProbe w{window};
        QVERIFY(w.settle()); // the refresh at start-up
        QVERIFY2(selectorItems(w).contains(link), qPrintable(selectorItems(w).join(' ')));
        QVERIFY(answerBoxes([&] {
                    w.click("pushButtonRefresh");
                    QVERIFY(w.settle());
                }).isEmpty());
        QVERIFY(selectorItems(w).contains(link));

        const QList<SeenBox> found = answerBoxes([&] {
            w.click("pushButtonSearch");
            QVERIFY(w.settle());
        });
        QCOMPARE(found.size(), 1);
        QVERIFY2(found[0].text.startsWith(foundText) && found[0].text.mid(foundText.size()).split(',').contains(link),
                 qPrintable(found[0].text));
        QVERIFY(selectorItems(w).contains(link));

        w.selector()->setEditText(link);
        QVERIFY(answerBoxes([&] { w.click("pushButtonOpen"); }).isEmpty());
        QCOMPARE(w.tabs()->count(), 1);
        w.closeTab(0);

        // A board that has stopped is not listed any more.
        board.command(QStringLiteral("quit"));
        QCOMPARE(board.closeInputAndWait(), 0);
        QVERIFY(answerBoxes([&] {
                    w.click("pushButtonRefresh");
                    QVERIFY(w.settle());
                }).isEmpty());
        QVERIFY(!selectorItems(w).contains(link));
    }
};

QTEST_MAIN(SearchFlowComVboardTest)
#include "tst_searchflow_com_vboard.moc"
