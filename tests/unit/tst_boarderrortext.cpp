/*
 * Checks the text boardErrorText builds for a code: "Error Code(n):" followed by the table text
 * for the code's absolute value. A code inside the table that has no text keeps the colon with
 * nothing after it, and a code past the table, in either sign, has no colon at all. Each data row
 * runs once through texts().
 */
#include "boarderrortext.h"

#include <QtTest>
#include <climits>

class BoardErrorTextTest : public QObject
{
    Q_OBJECT

private slots:
    void texts_data()
    {
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("text");
        // clang-format off
        QTest::newRow("success") << 0 << "Error Code(0):Success";
        QTest::newRow("comno") << 1 << "Error Code(1):The value of comno exceeds the maximum number of boards 0<=comno<=15";
        QTest::newRow("open") << 2 << "Error Code(2):Failed to open board: The port does not exist or is already in use";
        // A negative code reuses the text of its positive counterpart, while the number shown
        // keeps its sign.
        QTest::newRow("negative shares text") << -2
                                              << "Error Code(-2):Failed to open board: The port does not exist or is already in use";
        // Codes with no table text still end with the colon.
        QTest::newRow("gap 3") << 3 << "Error Code(3):";
        QTest::newRow("gap 7") << 7 << "Error Code(7):";
        QTest::newRow("gap -12") << -12 << "Error Code(-12):";
        QTest::newRow("gap 19") << 19 << "Error Code(19):";
        QTest::newRow("gap 20") << 20 << "Error Code(20):";
        QTest::newRow("timeout") << 15 << "Error Code(15):Operation timeout";
        QTest::newRow("adc") << 18
                             << "Error Code(18):Retrieve the ADC (by calling the function iolb_board_getadc) within the "
                                "ZIR_VO_CALLBACK function.";
        // 26 is the last code in the table; from 27 on the colon is gone.
        QTest::newRow("last entry") << 26 << "Error Code(26):Unknown error";
        QTest::newRow("past table") << 27 << "Error Code(27)";
        QTest::newRow("past table negative") << -27 << "Error Code(-27)";
        // The extremes print their full decimal value and follow the past-the-table form.
        QTest::newRow("largest") << INT_MAX << "Error Code(2147483647)";
        QTest::newRow("most negative") << INT_MIN << "Error Code(-2147483648)";
        // clang-format on
    }

    void texts()
    {
        QFETCH(int, code);
        QFETCH(QString, text);
        QCOMPARE(boardErrorText(code), text);
    }
};

// Runs the tests without a GUI application, since only strings are compared.
QTEST_GUILESS_MAIN(BoardErrorTextTest)
#include "tst_boarderrortext.moc"
