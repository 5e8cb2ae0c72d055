/*
 * Starts the program. It sets toolkit attributes before the application object exists, checks the
 * settings file before anything reads it, applies the stored language, then shows the main window
 * and runs the event loop.
 */
#include "mainwindow.h"
#include "settingsfile.h"
#include "storedsettings.h"
#include "varntranslatormanager.h"

#include <QApplication>
#include <QIcon>
#include <QSettings>

#include <atomic>
#include <memory>

int main(int argc, char *argv[])
{
    QApplication::setAttribute(Qt::AA_EnableHighDpiScaling, true);
    QApplication::setAttribute(Qt::AA_DisableWindowContextHelpButton, true);
    auto app = std::make_unique<QApplication>(argc, argv);
    QApplication::setWindowIcon(QIcon(QStringLiteral(":/image/ZRVO.ico")));
    QApplication::setApplicationVersion(QStringLiteral(ZIRVO_VERSION)); // the project version
    // Registering this type lets it pass through queued signal connections.
    qRegisterMetaType<std::shared_ptr<std::atomic<bool>>>("std::shared_ptr<std::atomic<bool>>");

    prepareSettingsFile();
    // Read-only: this settings object lives until the event loop has ended.
    auto languageSettings = std::make_unique<QSettings>(settingsStorePath(), QSettings::IniFormat);
    VarnTranslatorManager::instance()->setLanguage(storedLanguage(*languageSettings));

    auto window = std::make_unique<MainWindow>();
    window->show();
    const int result = app->exec();

    // Torn down in this order: the window, then the settings, then the application.
    window.reset();
    languageSettings.reset();
    app.reset();
    return result;
}
