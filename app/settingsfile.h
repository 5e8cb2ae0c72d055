#pragma once

#include <QString>
#include <QVariant>

// Path of the settings file "ZIRVO.cfg" in the user's application configuration
// directory. Built afresh at every access; every reader and writer opens its own
// QSettings(settingsFilePath(), QSettings::IniFormat) for one operation. The
// values themselves are read and written through storedsettings.h.
QString settingsFilePath();

// Settings group of a board panel: "Card" followed by the board number.
QString cardGroupName(int comno);

// Integer value of a stored text, 0 when the text is not a whole number.
int settingsInt(const QVariant &value);

// A damaged settings file can hold serialized values whose decoding asks for
// more memory than exists, which would end the program at the first read.
// True when every value of the file at path decodes.
bool settingsFileDecodes(const QString &path);

// Moves a settings file that does not decode to "<path>.damaged", keeping it for
// the user, so that the program starts with its defaults. Returns the new path,
// or an empty text when the file was fine or absent.
QString setAsideUndecodableSettings();
