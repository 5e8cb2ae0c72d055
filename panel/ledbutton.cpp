/*
 * Shows a lamp as its cached pixmap and replaces the pixmap only when the state changes.
 */
#include "ledbutton.h"

#include "lampimage.h"

LedButton::LedButton(bool bClickable, QWidget *parent) : QLabel(parent), bClickable(bClickable)
{
    const QPixmap unlit = lampImage(false);
    // Dividing by the pixel ratio gives the lamp's size in logical pixels.
    setFixedSize(unlit.size() / unlit.devicePixelRatio());
    setPixmap(unlit);
}

void LedButton::setChecked(bool bChecked)
{
    if (this->bChecked == bChecked)
        return;
    this->bChecked = bChecked;
    setPixmap(lampImage(bChecked));
}
