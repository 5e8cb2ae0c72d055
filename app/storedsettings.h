#pragma once

#include <QString>

#include <optional>

class QSettings;

// The values the programs keep in the settings file, one function per value.
// Every function opens the file for its one operation (settingsfile.h).

// The interface language of group "Language", key "CurLan": 0 Chinese, 1 English.
// Absent reads as "0"; text that is not a whole number reads as 0.
int storedLanguage(QSettings &settings);
void storeLanguage(int language);

// The network program's last address and port, group "CardLast".
struct LastConnection {
    QString address;
    QString port;
};
LastConnection storedLastConnection();
void storeLastConnection(const LastConnection &connection);

// A board panel's values live in the group of its board number ("Card" n).

// The loop output test's interval in milliseconds; nothing when never stored.
std::optional<int> storedLoopInterval(int comno);
void storeLoopInterval(int comno, int intervalMs);

// The pulse generator's fields as last started; a field never stored is nothing.
struct PulserValues {
    std::optional<int> line;
    bool positive = false;
    std::optional<int> count;
    std::optional<int> timePositive;
    std::optional<int> timeNegative;
    std::optional<int> timeFirst;
};
PulserValues storedPulserValues(int comno);
void storePulserValues(int comno, const PulserValues &values);
