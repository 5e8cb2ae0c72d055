/*
 * Keeps one process-wide manager that maps each language to a catalogue name built from the
 * program name. On a change it removes every translator it installed, then loads and installs one
 * translator per matching file in the executable's directory. languageChanged fires only when at
 * least one file loaded.
 */
#include "varntranslatormanager.h"

#include "appvariant.h"

#include <QCoreApplication>
#include <QDir>
#include <QTranslator>

VarnTranslatorManager *VarnTranslatorManager::instance()
{
    static VarnTranslatorManager manager; // thread-safe first construction
    return &manager;
}

VarnTranslatorManager::VarnTranslatorManager()
    : languageNames{QStringLiteral(QT_TRANSLATE_NOOP("VarnTranslatorManager", "Chinese")),
                    QStringLiteral(QT_TRANSLATE_NOOP("VarnTranslatorManager", "English"))}
{
    catalogueFiles.insert(ZH_CN, appProgramName() + QStringLiteral("_zh_CN.qm"));
    catalogueFiles.insert(EN_US, appProgramName() + QStringLiteral("_en_US.qm"));
}

VarnTranslatorManager::~VarnTranslatorManager() { unloadTranslators(); }

void VarnTranslatorManager::setLanguage(int language)
{
    // currentLanguage starts at LAG_MAX, so the first call with a valid language always goes on.
    if (language == currentLanguage)
        return;
    // Range check first: an int outside the enumeration must not become a Language.
    if (language < ZH_CN || language >= LAG_MAX)
        return;
    const auto file = catalogueFiles.constFind(static_cast<Language>(language));
    if (file == catalogueFiles.constEnd())
        return;
    // The language is recorded before loading, so a later call with the same value returns early
    // even if no file loaded this time.
    currentLanguage = static_cast<Language>(language);

    unloadTranslators();
    bool installed = false;
    for (const QString &path : catalogueCandidates(file.value())) {
        auto *translator = new QTranslator(this);
        // Kept even when loading fails, so that unloadTranslators deletes every translator made.
        translators.append(translator);
        if (translator->load(path)) {
            QCoreApplication::installTranslator(translator);
            installed = true;
        }
    }
    if (installed)
        emit languageChanged();
}

void VarnTranslatorManager::unloadTranslators()
{
    for (QTranslator *translator : qAsConst(translators)) {
        if (QCoreApplication::instance()) // gone when the manager dies at process exit
            QCoreApplication::removeTranslator(translator);
        delete translator;
    }
    translators.clear();
}

// Every file in the program's directory whose name contains the catalogue name.
QStringList VarnTranslatorManager::catalogueCandidates(const QString &catalogueFile) const
{
    const QDir dir(QCoreApplication::applicationDirPath());
    QStringList candidates;
    const QFileInfoList entries =
        dir.entryInfoList(QDir::Files | QDir::NoSymLinks | QDir::Hidden, QDir::Name | QDir::IgnoreCase);
    for (const QFileInfo &entry : entries) {
        // The match is on a substring, so "ZIRVOApp_COM_en_US.qm.bak" is also a candidate;
        // candidates come in case-insensitive name order.
        if (entry.fileName().contains(catalogueFile))
            candidates.append(entry.absoluteFilePath());
    }
    return candidates;
}
