// The line indicator: a lamp that only clickable indicators toggle, with its number.
#include "lamplook.h"
#include "lampstyle.h"
#include "ledbutton.h"
#include "ledwidget.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QSignalSpy>
#include <QtTest>

// Checks the lamp-and-number indicator four ways. The two lamp style texts are pinned by length
// and content, and a LedButton is compared pixel by pixel with a QLabel painted by the same style
// sheet. A LedWidget's start state and layout are inspected. Presses, double clicks and setChecked
// are driven through QTest while a QSignalSpy on on_click counts what reaches the outside. Each
// test builds its own widgets, so nothing carries from one test to the next, and the _data
// functions feed the two table-driven tests one row at a time.
class TestLedWidget : public QObject
{
    Q_OBJECT

private slots:
    void lampStylesAreTheShippedTexts();
    void lampLooksAsItsStyleSheetDraws_data();
    void lampLooksAsItsStyleSheetDraws();
    void startsUnlitWithItsNumberRightOfTheLamp();
    void pressesToggleOnlyClickableIndicators_data();
    void pressesToggleOnlyClickableIndicators();
    void doubleClickTogglesTwice();
    void setCheckedShowsTheStateAndEmitsNothing();
};

void TestLedWidget::lampStylesAreTheShippedTexts()
{
    // The lengths catch any change in the size of either text, even in whitespace, and the
    // substring checks below catch same-length edits to the parts they cover.
    QCOMPARE(qstrlen(LampStyle::lit), 134u);
    QCOMPARE(qstrlen(LampStyle::unlit), 137u);
    // The two spaces after the radius belong to the checked text, so reformatting the style string
    // breaks this check.
    QVERIFY(QByteArray(LampStyle::lit).contains("border-radius: 8px;  border:1px solid green;background:rgb(0,255,0)"));
    QVERIFY(QByteArray(LampStyle::unlit).endsWith("border:1px solid grey;background:rgb(152,152,152)"));
}

void TestLedWidget::lampLooksAsItsStyleSheetDraws_data()
{
    QTest::addColumn<bool>("lit");
    QTest::newRow("lit") << true;
    QTest::newRow("unlit") << false;
}

// Side by side on one window, a lamp and a label carrying the state's style
// sheet take the same room and draw the same circle. The lamp's image is
// drawn on a clear ground and then laid on the window, so its blended rim
// may round one step apart from drawing straight on the window.
void TestLedWidget::lampLooksAsItsStyleSheetDraws()
{
    QFETCH(bool, lit);
    QWidget window;
    auto *layout = new QHBoxLayout(&window);
    // Both on whole device pixels also at a scale of 1.5.
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);
    auto *styled = new QLabel;
    styled->setStyleSheet(QLatin1String(lit ? LampStyle::lit : LampStyle::unlit));
    // setChecked alone picks the lit or unlit look, matching the sheet the label was given.
    auto *lamp = new LedButton(false);
    lamp->setChecked(lit);
    layout->addWidget(styled);
    layout->addWidget(lamp);
    window.show();
    // The grab below needs a laid-out, painted window, so the test waits for exposure before
    // measuring or capturing anything.
    QVERIFY(QTest::qWaitForWindowExposed(&window));

    // The lamp must take the same room as the label, and its size hint clipped to its maximum must
    // equal that room. A shared top edge lets the two crops line up row for row.
    QCOMPARE(lamp->size(), styled->size());
    QCOMPARE(lamp->sizeHint().boundedTo(lamp->maximumSize()), styled->size());
    QCOMPARE(lamp->y(), styled->y());
    // grab() renders at the screen's device pixel ratio, so logical widget geometry is scaled by
    // that ratio to find each crop in the image.
    const QImage shot = window.grab().toImage();
    const qreal ratio = shot.devicePixelRatio();
    const auto inPixels = [ratio](const QRect &r) {
        // For example, at ratio 1.5 a rectangle at (18,0) sized 16×16 becomes (27,0) sized 24×24.
        return QRect((QPointF(r.topLeft()) * ratio).toPoint(), (QSizeF(r.size()) * ratio).toSize());
    };
    const QImage drawn = shot.copy(inPixels(lamp->geometry()));
    const QImage expected = shot.copy(inPixels(styled->geometry()));
    int differing = 0;
    for (int y = 0; y < expected.height(); ++y) {
        for (int x = 0; x < expected.width(); ++x) {
            const QRgb a = drawn.pixel(x, y), b = expected.pixel(x, y);
            // Each channel may differ by at most one step, the rounding the comment above allows;
            // alpha is not compared.
            QVERIFY2(qAbs(qRed(a) - qRed(b)) <= 1 && qAbs(qGreen(a) - qGreen(b)) <= 1 && qAbs(qBlue(a) - qBlue(b)) <= 1,
                     qPrintable(QStringLiteral("pixel %1,%2").arg(x).arg(y)));
            // Exact mismatches are counted separately, so the one-step tolerance cannot hide a
            // shift of the whole colour.
            differing += a != b;
        }
    }
    // For a 24×24 crop, fewer than 576 / 8 = 72 pixels may differ at all.
    QVERIFY(differing < expected.width() * expected.height() / 8); // the rim only
}

void TestLedWidget::startsUnlitWithItsNumberRightOfTheLamp()
{
    // The first argument is the clickable flag used by the table-driven test, and 17 is the number
    // the label must show.
    LedWidget indicator(true, 17, nullptr);
    QVERIFY(!indicator.ledButton->isChecked());
    // The lamp has no caption of its own; the number lives only in numberLabel.
    QVERIFY(indicator.ledButton->text().isEmpty());
    QVERIFY(showsUnlit(indicator.ledButton));
    QCOMPARE(indicator.numberLabel->text(), QStringLiteral("17"));
    QCOMPARE(indicator.numberLabel->minimumSize(), QSize(16, 16));
    auto *layout = qobject_cast<QHBoxLayout *>(indicator.layout());
    QVERIFY(layout);
    // The lamp is item 0 and the number item 1 of the horizontal layout, and that order puts the
    // number to the right.
    QCOMPARE(layout->contentsMargins(), QMargins(5, 5, 5, 5));
    QCOMPARE(layout->itemAt(0)->widget(), indicator.ledButton);
    QCOMPARE(layout->itemAt(1)->widget(), indicator.numberLabel);
}

void TestLedWidget::pressesToggleOnlyClickableIndicators_data()
{
    QTest::addColumn<bool>("clickable");
    QTest::addColumn<bool>("onNumber");
    QTest::addColumn<int>("buttonValue");
    // Every clickable row expects two toggles, whichever child is pressed and with either mouse
    // button; the non-clickable rows expect none.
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

    // Press, release, press: the two signals checked below show the indicator acts on each press,
    // not on a full click, and no closing release is sent.
    QTest::mousePress(target, button);
    QTest::mouseRelease(target, button);
    QTest::mousePress(target, button);

    if (!clickable) {
        // A non-clickable indicator ignores both presses: it stays unlit and emits nothing.
        QVERIFY(!indicator.ledButton->isChecked());
        QCOMPARE(clicks.count(), 0);
        return;
    }
    QCOMPARE(clicks.count(), 2);
    QCOMPARE(clicks.at(0), (QList<QVariant>{5, true}));
    QCOMPARE(clicks.at(1), (QList<QVariant>{5, false}));
    QVERIFY(!indicator.ledButton->isChecked());
    QVERIFY(showsUnlit(indicator.ledButton));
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
    // Two signals and an unlit lamp show that the double-click event itself counts as the second
    // press; ignoring it would leave the lamp lit after one signal.
    QCOMPARE(clicks.count(), 2);
    QVERIFY(!indicator.ledButton->isChecked());
}

void TestLedWidget::setCheckedShowsTheStateAndEmitsNothing()
{
    LedWidget indicator(true, 0, nullptr);
    QSignalSpy clicks(&indicator, &LedWidget::on_click);
    // Each state is repeated, so setting the state the lamp already has is checked too. The spy
    // shows none of these direct changes raise on_click.
    for (bool state : {true, true, false, false, true}) {
        indicator.ledButton->setChecked(state);
        QCOMPARE(indicator.ledButton->isChecked(), state);
        QCOMPARE(showsLit(indicator.ledButton), state);
        QCOMPARE(showsUnlit(indicator.ledButton), !state);
    }
    QCOMPARE(clicks.count(), 0);
}

QTEST_MAIN(TestLedWidget)
#include "tst_ledwidget.moc"
