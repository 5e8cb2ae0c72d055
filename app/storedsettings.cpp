/*
 * Reads and writes each stored value through a short-lived SettingsGroup, which opens the file
 * named by settingsStorePath, enters one group and leaves it on destruction, so every call is a
 * separate open. Numbers pass through settingsInt and come back as optional, so an absent key
 * stays distinct from a stored 0. Only the language reader works on a QSettings the caller opened.
 */
#include "storedsettings.h"

#include "settingsfile.h"

#include <QSettings>

namespace {

const QString languageGroup = QStringLiteral("Language");
const QString languageKey = QStringLiteral("CurLan");
const QString lastConnectionGroup = QStringLiteral("CardLast");
const QString addressKey = QStringLiteral("IP");
const QString portKey = QStringLiteral("Port");
const QString loopIntervalKey = QStringLiteral("cycleoutput_nSpanTime");
const QString pulserLineKey = QStringLiteral("pulser_nBit");
// Holds the polarity a second time under a name that suggests a board number.
// Nothing reads it, but files written by every earlier version carry it, so it
// is written as it always was.
const QString pulserPolarityCopyKey = QStringLiteral("pulser_nBoardNo");
const QString pulserPositiveKey = QStringLiteral("pulser_bPositive");
const QString pulserCountKey = QStringLiteral("pulser_dwCount");
const QString pulserTimePositiveKey = QStringLiteral("pulser_dwTimePositive");
const QString pulserTimeNegativeKey = QStringLiteral("pulser_dwTimeNegative");
const QString pulserTimeFirstKey = QStringLiteral("pulser_dwTimeFirst");

// The settings file opened for one operation inside one group.
class SettingsGroup
{
public:
    // Opens whatever settingsStorePath names at this moment, so every later call uses a session
    // copy chosen at start-up.
    explicit SettingsGroup(const QString &group) : settings(settingsStorePath(), QSettings::IniFormat)
    {
        settings.beginGroup(group);
    }
    // The group ends in the body, before the member QSettings is destroyed and writes its pending
    // changes.
    ~SettingsGroup() { settings.endGroup(); }

    // An absent key gives nothing, and a present one is parsed from text: "12" gives 12, "abc"
    // gives 0.
    std::optional<int> number(const QString &key) const
    {
        if (!settings.contains(key))
            return std::nullopt;
        return settingsInt(settings.value(key));
    }
    // An empty value writes nothing, so any number stored earlier stays in place.
    void setNumber(const QString &key, const std::optional<int> &value)
    {
        if (value)
            settings.setValue(key, *value);
    }

    QSettings settings;
};

} // namespace

int storedLanguage(QSettings &settings)
{
    settings.beginGroup(languageGroup);
    const int language = settingsInt(settings.value(languageKey, QStringLiteral("0")));
    // The group is left before returning, so the caller's QSettings is back at its top level.
    settings.endGroup();
    return language;
}

void storeLanguage(int language) { SettingsGroup(languageGroup).settings.setValue(languageKey, language); }

LastConnection storedLastConnection()
{
    const SettingsGroup group(lastConnectionGroup);
    // Both come back as text, and an absent key gives an empty string.
    return {group.settings.value(addressKey).toString(), group.settings.value(portKey).toString()};
}

void storeLastConnection(const LastConnection &connection)
{
    SettingsGroup group(lastConnectionGroup);
    group.settings.setValue(addressKey, connection.address);
    group.settings.setValue(portKey, connection.port);
}

// The temporary group opens, reads and closes within this one expression.
std::optional<int> storedLoopInterval(int comno) { return SettingsGroup(cardGroupName(comno)).number(loopIntervalKey); }

void storeLoopInterval(int comno, int intervalMs)
{
    SettingsGroup(cardGroupName(comno)).settings.setValue(loopIntervalKey, intervalMs);
}

PulserValues storedPulserValues(int comno)
{
    const SettingsGroup group(cardGroupName(comno));
    PulserValues values;
    values.line = group.number(pulserLineKey);
    // Unlike the numbers, the polarity has no absent state: a missing key reads as false.
    values.positive = group.settings.value(pulserPositiveKey).toBool();
    values.count = group.number(pulserCountKey);
    values.timePositive = group.number(pulserTimePositiveKey);
    values.timeNegative = group.number(pulserTimeNegativeKey);
    values.timeFirst = group.number(pulserTimeFirstKey);
    return values;
}

void storePulserValues(int comno, const PulserValues &values)
{
    SettingsGroup group(cardGroupName(comno));
    group.setNumber(pulserLineKey, values.line);
    group.settings.setValue(pulserPolarityCopyKey, values.positive);
    group.settings.setValue(pulserPositiveKey, values.positive);
    group.setNumber(pulserCountKey, values.count);
    group.setNumber(pulserTimePositiveKey, values.timePositive);
    group.setNumber(pulserTimeNegativeKey, values.timeNegative);
    group.setNumber(pulserTimeFirstKey, values.timeFirst);
}
