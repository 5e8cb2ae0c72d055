#pragma once
// What a lamp shows, as the user sees it: its look, not only its state.

#include "lampimage.h"
#include "ledbutton.h"

inline bool showsLit(const LedButton *lamp)
{
    return lamp->pixmap(Qt::ReturnByValue).toImage() == lampImage(true).toImage();
}

inline bool showsUnlit(const LedButton *lamp)
{
    return lamp->pixmap(Qt::ReturnByValue).toImage() == lampImage(false).toImage();
}
