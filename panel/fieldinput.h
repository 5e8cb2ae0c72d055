#pragma once

#include <QString>

#include <optional>

class QLabel;

// Numbers typed into the panel's fields, and how a message names a field.

// The field's name as its label shows it in the current language, without the
// closing colon.
QString fieldName(const QLabel *label);

// The text as a whole number from minimum to maximum; nothing when it is not one.
std::optional<int> wholeNumberIn(const QString &text, int minimum, int maximum);
