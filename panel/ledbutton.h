#pragma once

#include <QLabel>

// The lamp of an indicator: a label styled as a lit or unlit circle. Mouse
// events go on to the owning LedWidget, which decides whether a press toggles it.
class LedButton : public QLabel
{
public:
    LedButton(bool bClickable, QWidget *parent = nullptr);

    // Stores the state and shows the matching style; emits nothing.
    void setChecked(bool bChecked);
    bool isChecked() const { return bChecked; }
    bool isClickable() const { return bClickable; }

private:
    void applyStyle();

    bool bChecked = false;
    const bool bClickable;
    bool styleApplied = false;
};
