#pragma once

#include <QLabel>

// The lamp of an indicator: a label showing a lit or unlit circle, drawn as
// the lamp style sheets draw it. Mouse events go on to the owning LedWidget,
// which decides whether a press toggles it.
class LedButton : public QLabel
{
public:
    LedButton(bool bClickable, QWidget *parent = nullptr);

    // Stores the state and shows its look; emits nothing.
    void setChecked(bool bChecked);
    bool isChecked() const { return bChecked; }
    bool isClickable() const { return bClickable; }

private:
    bool bChecked = false;
    const bool bClickable;
};
