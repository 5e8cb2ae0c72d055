#pragma once
// What a lamp shows, as the user sees it: its look, not only its state.

#include "lampimage.h"
#include "ledbutton.h"

inline bool showsLook(const LedButton *lamp, bool lit)
{
    return lamp->pixmap(Qt::ReturnByValue).toImage() == lampImage(lit).toImage();
}

inline bool showsLit(const LedButton *lamp) { return showsLook(lamp, true); }
inline bool showsUnlit(const LedButton *lamp) { return showsLook(lamp, false); }
