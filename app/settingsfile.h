#pragma once

#include <QString>
#include <QVariant>

// Path of the settings file "ZIRVO.cfg" in the user's application configuration
// directory. Built afresh at every access. The values themselves are read and
// written through storedsettings.h.
QString settingsFilePath();

// The file every reader and writer of the settings opens, with its own
// QSettings(settingsStorePath(), QSettings::IniFormat) for one operation: the
// settings file itself, unless start-up found it unusable (below). Then it is a
// private copy of what could be read from the file, which lives as long as the
// program, so that the file is never touched; it is empty when not even such a
// copy can be made, and every read then gives the defaults and every write is
// dropped.
QString settingsStorePath();

// Settings group of a board panel: "Card" followed by the board number.
QString cardGroupName(int comno);

// Integer value of a stored text, 0 when the text is not a whole number.
int settingsInt(const QVariant &value);

// A damaged settings file can hold serialized values whose decoding asks for
// more memory than exists, which would end the program at the first read.
// True when every value of the file at path decodes (or it cannot be read).
bool settingsFileDecodes(const QString &path);

// Makes the settings file safe to read, before anything reads it at start-up:
// - a path that is not a regular file of sane size (a FIFO, a device, a
//   directory; a link to a regular file is fine), or a file that cannot be
//   read, is left alone: the defaults apply and it is not written;
// - a file with values that do not decode is moved to "<path>.damaged" (or
//   ".damaged.N" with the lowest free N: an earlier copy is never replaced) and
//   the lines that do decode are written back, so one bad value costs no other;
// - such a file that cannot be moved aside is left alone, and the values that
//   decode apply.
// In every such case one warning line goes to the toolkit's warning output,
// and it is returned; the text is empty when the file was fine or absent.
QString prepareSettingsFile();

// Copies set aside are numbered below this; with every number taken the file
// stays where it is.
constexpr int maxDamagedSettingsCopies = 100;
