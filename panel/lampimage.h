#pragma once

#include <QPixmap>

// A lamp's look in one state, as a label carrying that state's style sheet
// draws it, at the screens' pixel ratio. It is drawn once and then only shown:
// switching a label's style sheet repolishes the label, which costs more than
// all the rest of a screen update of the panel.
QPixmap lampImage(bool lit);
