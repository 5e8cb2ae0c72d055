// Text from outside the program (a discovery reply) made safe for a terminal
// line: a control character could end the line or drive the terminal.
#pragma once

#include <QString>

// text with every character that is not printable replaced by '?'.
QString printable(const QString &text);
