#pragma once

#include <QMap>
#include <QObject>
#include <QString>
#include <QStringList>

class QTranslator;

// Process-wide language manager: installs the catalogue of the chosen language.
class VarnTranslatorManager : public QObject
{
    Q_OBJECT
    Q_PROPERTY(Language language READ language WRITE setLanguage NOTIFY languageChanged)

public:
    enum Language { ZH_CN = 0, EN_US = 1, LAG_MAX = 2 };
    Q_ENUM(Language)

    static VarnTranslatorManager *instance();
    ~VarnTranslatorManager() override;

    Language language() const { return currentLanguage; }
    void setLanguage(int language);

    // Untranslated names in the order of Language; shown translated in the
    // context "VarnTranslatorManager".
    const QStringList languageNames;

signals:
    void languageChanged();

private:
    VarnTranslatorManager();
    void unloadTranslators();
    QStringList catalogueCandidates(const QString &catalogueFile) const;

    Language currentLanguage = LAG_MAX;
    QList<QTranslator *> translators;
    QMap<Language, QString> catalogueFiles;
};
