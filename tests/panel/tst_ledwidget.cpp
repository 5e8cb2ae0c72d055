// The line indicator: a lamp that only clickable indicators toggle, with its number.
#include "lampstyle.h"
#include "ledbutton.h"
#include "ledwidget.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QSignalSpy>
#include <QtTest>

class TestLedWidget : public QObject
{
    Q_OBJECT

private slots:
    void lampStylesAreTheShippedTexts();
    void startsUnlitWithItsNumberRightOfTheLamp();
    void pressesToggleOnlyClickableIndicators_data();
    void pressesToggleOnlyClickableIndicators();
    void doubleClickTogglesTwice();
    void setCheckedShowsTheStateAndEmitsNothing();
};

void TestLedWidget::lampStylesAreTheShippedTexts()
{
    QCOMPARE(qstrlen(LampStyle::lit), 134u);
    QCOMPARE(qstrlen(LampStyle::unlit), 137u);
    QVERIFY(QByteArray(LampStyle::lit).contains("border-radius: 8px;  border:1px solid green;background:rgb(0,255,0)"));
    QVERIFY(QByteArray(LampStyle::unlit).endsWith("border:1px solid grey;background:rgb(152,152,152)"));
}

void TestLedWidget::startsUnlitWithItsNumberRightOfTheLamp()
{
    LedWidget indicator(true, 17, nullptr);
    QVERIFY(!indicator.ledButton->isChecked());
    QVERIFY(indicator.ledButton->text().isEmpty());
    QCOMPARE(indicator.ledButton->styleSheet(), QString::fromLatin1(LampStyle::unlit));
    QCOMPARE(indicator.numberLabel->text(), QStringLiteral("17"));
    QCOMPARE(indicator.numberLabel->minimumSize(), QSize(16, 16));
    auto *layout = qobject_cast<QHBoxLayout *>(indicator.layout());
    QVERIFY(layout);
    QCOMPARE(layout->contentsMargins(), QMargins(5, 5, 5, 5));
    QCOMPARE(layout->itemAt(0)->widget(), indicator.ledButton);
    QCOMPARE(layout->itemAt(1)->widget(), indicator.numberLabel);
}

void TestLedWidget::pressesToggleOnlyClickableIndicators_data()
{
    QTest::addColumn<bool>("clickable");
    QTest::addColumn<bool>("onNumber");
    QTest::addColumn<int>("buttonValue");
    QTest::newRow("output, lamp") << true << false << int(Qt::LeftButton);
    QTest::newRow("output, number") << true << true << int(Qt::LeftButton);
    QTest::newRow("output, right button") << true << false << int(Qt::RightButton);
    QTest::newRow("input, lamp") << false << false << int(Qt::LeftButton);
    QTest::newRow("input, number") << false << true << int(Qt::LeftButton);
}

void TestLedWidget::pressesToggleOnlyClickableIndicators()
{
    QFETCH(bool, clickable);
    QFETCH(bool, onNumber);
    QFETCH(int, buttonValue);
    const auto button = static_cast<Qt::MouseButton>(buttonValue);
    LedWidget indicator(clickable, 5, nullptr);
    indicator.show();
    QSignalSpy clicks(&indicator, &LedWidget::on_click);
    QWidget *target = onNumber ? static_cast<QWidget *>(indicator.numberLabel) : indicator.ledButton;

    QTest::mousePress(target, button);
    QTest::mouseRelease(target, button);
    QTest::mousePress(target, button);

    if (!clickable) {
        QVERIFY(!indicator.ledButton->isChecked());
        QCOMPARE(clicks.count(), 0);
        return;
    }
    QCOMPARE(clicks.count(), 2);
    QCOMPARE(clicks.at(0), (QList<QVariant>{5, true}));
    QCOMPARE(clicks.at(1), (QList<QVariant>{5, false}));
    QVERIFY(!indicator.ledButton->isChecked());
    QCOMPARE(indicator.ledButton->styleSheet(), QString::fromLatin1(LampStyle::unlit));
}

void TestLedWidget::doubleClickTogglesTwice()
{
    LedWidget indicator(true, 3, nullptr);
    indicator.show();
    QSignalSpy clicks(&indicator, &LedWidget::on_click);
    // A double click arrives as press, release, double click, release.
    QTest::mousePress(indicator.ledButton, Qt::LeftButton);
    QTest::mouseRelease(indicator.ledButton, Qt::LeftButton);
    QTest::mouseDClick(indicator.ledButton, Qt::LeftButton);
    QCOMPARE(clicks.count(), 2);
    QVERIFY(!indicator.ledButton->isChecked());
}

void TestLedWidget::setCheckedShowsTheStateAndEmitsNothing()
{
    LedWidget indicator(true, 0, nullptr);
    QSignalSpy clicks(&indicator, &LedWidget::on_click);
    for (bool state : {true, true, false, false, true}) {
        indicator.ledButton->setChecked(state);
        QCOMPARE(indicator.ledButton->isChecked(), state);
        QCOMPARE(indicator.ledButton->styleSheet(), QString::fromLatin1(state ? LampStyle::lit : LampStyle::unlit));
    }
    QCOMPARE(clicks.count(), 0);
}

QTEST_MAIN(TestLedWidget)
#include "tst_ledwidget.moc"
