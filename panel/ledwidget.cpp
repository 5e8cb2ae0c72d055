#include "ledwidget.h"

#include "ledbutton.h"

#include <QHBoxLayout>
#include <QLabel>

LedWidget::LedWidget(bool bClickable, int nID, QWidget *parent) : QWidget(parent), nID(nID)
{
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(5, 5, 5, 5);
    ledButton = new LedButton(bClickable, this);
    numberLabel = new QLabel(QString::number(nID), this);
    numberLabel->setMinimumSize(16, 16);
    layout->addWidget(ledButton);
    layout->addWidget(numberLabel);
}

void LedWidget::setChecked(bool bChecked) { ledButton->setChecked(bChecked); }

bool LedWidget::isChecked() const { return ledButton->isChecked(); }

// Presses on the lamp and on the number both land here; none goes further up.
void LedWidget::mousePressEvent(QMouseEvent *)
{
    if (!ledButton->isClickable())
        return;
    const bool bChecked = !isChecked();
    setChecked(bChecked);
    emit on_click(nID, bChecked);
}

void LedWidget::mouseReleaseEvent(QMouseEvent *) {}
