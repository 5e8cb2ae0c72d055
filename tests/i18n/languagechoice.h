#pragma once
// Choosing the interface language as a user does, and what that leaves behind.

#include "settingsfile.h"
#include "varntranslatormanager.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QEvent>
#include <QSettings>
#include <QWidget>

enum : int { Chinese = VarnTranslatorManager::ZH_CN, English = VarnTranslatorManager::EN_US };

// The toolkit posts the language-change event to each window; the event loop
// would deliver it next.
inline void deliverLanguageChange() { QCoreApplication::sendPostedEvents(nullptr, QEvent::LanguageChange); }

// Switches as start-up does, without any window's selector.
inline void switchLanguage(int language)
{
    VarnTranslatorManager::instance()->setLanguage(language);
    deliverLanguageChange();
}

// Picks a language in the main window's selector.
inline void chooseLanguage(QWidget &window, int language)
{
    window.findChild<QComboBox *>(QStringLiteral("comboBoxLanguage"))->setCurrentIndex(language);
    deliverLanguageChange();
}

// "CurLan" as stored, or -1 when the key is absent.
inline int storedLanguage()
{
    QSettings settings(settingsFilePath(), QSettings::IniFormat);
    return settings.value(QStringLiteral("Language/CurLan"), -1).toInt();
}

// The catalogue the language manager finds beside the test program.
inline QString catalogueBesideProgram(const QString &program)
{
    return QCoreApplication::applicationDirPath() + QLatin1Char('/') + program + QStringLiteral("_zh_CN.qm");
}
