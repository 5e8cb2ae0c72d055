#include "ledbutton.h"

#include "lampstyle.h"

LedButton::LedButton(bool bClickable, QWidget *parent) : QLabel(parent), bClickable(bClickable) { applyStyle(); }

void LedButton::setChecked(bool bChecked)
{
    // Re-applying an unchanged style sheet repolishes the lamp for nothing and
    // costs far more than the rest of a repaint, so only a change is applied.
    if (styleApplied && this->bChecked == bChecked)
        return;
    this->bChecked = bChecked;
    applyStyle();
}

void LedButton::applyStyle()
{
    setStyleSheet(QLatin1String(bChecked ? LampStyle::lit : LampStyle::unlit));
    styleApplied = true;
}
