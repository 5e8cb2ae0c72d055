#pragma once

#include <QString>

// Every failure, validation message and search outcome is shown in a modal box
// without a parent window and with a single OK button.
void showCritical(const QString &title, const QString &text);
void showInformation(const QString &title, const QString &text);
