#include "ledwidget.h"

#include "lampaccessible.h"
#include "ledbutton.h"

#include <QAccessible>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>

LedWidget::LedWidget(bool bClickable, int nID, QWidget *parent) : QWidget(parent), nID(nID), boardLine(nID)
{
    installLampAccessibility();
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(5, 5, 5, 5);
    ledButton = new LedButton(bClickable, this);
    numberLabel = new QLabel(QString::number(nID), this);
    numberLabel->setMinimumSize(16, 16);
    layout->addWidget(ledButton);
    layout->addWidget(numberLabel);
    // Tab reaches the outputs only; a mouse press never moves the focus, so
    // the focus frame shows only for keyboard use.
    setFocusPolicy(bClickable ? Qt::TabFocus : Qt::NoFocus);
}

void LedWidget::setChecked(bool bChecked)
{
    const bool changed = bChecked != isChecked();
    ledButton->setChecked(bChecked);
    if (!changed || !QAccessible::isActive())
        return;
    QAccessible::State state;
    state.checked = true;
    QAccessibleStateChangeEvent event(this, state);
    QAccessible::updateAccessibility(&event);
}

bool LedWidget::isChecked() const { return ledButton->isChecked(); }

bool LedWidget::isClickable() const { return ledButton->isClickable(); }

void LedWidget::setLine(int line)
{
    if (line == boardLine)
        return;
    boardLine = line;
    if (!QAccessible::isActive())
        return;
    QAccessibleEvent event(this, QAccessible::NameChanged);
    QAccessible::updateAccessibility(&event);
}

QString LedWidget::lineName() const { return (isClickable() ? tr("Output %1") : tr("Input %1")).arg(boardLine); }

void LedWidget::click()
{
    if (!isClickable())
        return;
    const bool bChecked = !isChecked();
    setChecked(bChecked);
    emit on_click(nID, bChecked);
}

// Presses on the lamp and on the number both land here; none goes further up.
void LedWidget::mousePressEvent(QMouseEvent *) { click(); }

void LedWidget::mouseReleaseEvent(QMouseEvent *) {}

// Space toggles once per press: a held key does not make the line flicker.
void LedWidget::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Space && event->modifiers() == Qt::NoModifier && isClickable()) {
        if (!event->isAutoRepeat())
            click();
        return;
    }
    QWidget::keyPressEvent(event);
}

// The focus frame goes around lamp and number, in the margin the layout leaves;
// the lamp itself keeps its colours.
void LedWidget::paintEvent(QPaintEvent *)
{
    if (!hasFocus())
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(palette().color(QPalette::Highlight), 2));
    painter.setBrush(Qt::NoBrush);
    painter.drawRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), 3, 3);
}
