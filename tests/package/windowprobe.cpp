// Watches an installed program from inside, unchanged: a Qt generic plugin that
// the program loads when started with QT_QPA_GENERIC_PLUGINS=zirvoprobe and this
// plugin's folder in QT_PLUGIN_PATH. Once the main window shows and no port list
// run is busy, it writes what the window shows to the file ZIRVO_PROBE_REPORT
// (one key=value a line), fills the connection bar from ZIRVO_PROBE_FIELDS
// ("objectName=text;…"), presses Open once and waits for the board's tab, then
// closes the window. The program then ends with 0; on a failure (a message box,
// no tab in time) the report says why and the program ends with 3.
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QMainWindow>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QTabWidget>
#include <QTimer>
#include <QtGui/qgenericplugin.h>

#include <link.h>

namespace {

const int kPollMs = 50;
const int kSettleMs = 300;
const int kTimeoutMs = 20000;

QStringList loadedBoardLibraries()
{
    QStringList paths;
    dl_iterate_phdr(
        [](struct dl_phdr_info *info, size_t, void *data) {
            const QString path = QString::fromLocal8Bit(info->dlpi_name);
            if (QFileInfo(path).fileName().startsWith(QLatin1String("libZIRVO")))
                static_cast<QStringList *>(data)->append(QFileInfo(path).canonicalFilePath());
            return 0;
        },
        &paths);
    return paths;
}

class WindowProbe : public QObject
{
public:
    WindowProbe()
    {
        connect(&poll, &QTimer::timeout, this, &WindowProbe::step);
        poll.start(kPollMs);
        clock.start();
    }

private:
    enum class Stage { WaitWindow, Settle, WaitTab, Done };

    void step()
    {
        if (stage == Stage::Done)
            return;
        if (auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget()))
            return fail(QStringLiteral("message box: ") + box->text());
        if (clock.elapsed() > kTimeoutMs)
            return fail(QStringLiteral("timeout"));
        if (stage != Stage::WaitWindow && !window)
            return fail(QStringLiteral("the main window is gone"));
        switch (stage) {
        case Stage::WaitWindow: return findWindow();
        case Stage::Settle: return settle();
        case Stage::WaitTab: return waitForTab();
        case Stage::Done: return;
        }
    }

    void findWindow()
    {
        for (QWidget *widget : QApplication::topLevelWidgets()) {
            if (auto *main = qobject_cast<QMainWindow *>(widget); main && main->isVisible())
                window = main;
        }
        if (window) {
            stage = Stage::Settle;
            settledSince.start();
        }
    }

    // A refresh or search run disables its button and shows a dialog; wait until
    // neither has been seen for a while, so that no run overwrites the fields.
    void settle()
    {
        auto *refresh = window->findChild<QPushButton *>(QStringLiteral("pushButtonRefresh"));
        bool busy = refresh && !refresh->isEnabled();
        for (QDialog *dialog : window->findChildren<QDialog *>())
            busy = busy || dialog->isVisible();
        if (busy)
            settledSince.restart();
        if (settledSince.elapsed() < kSettleMs)
            return;
        reportWindow();
        const QString problem = fillFields();
        if (!problem.isEmpty())
            return fail(problem);
        auto *open = window->findChild<QPushButton *>(QStringLiteral("pushButtonOpen"));
        if (!open)
            return fail(QStringLiteral("no Open button"));
        stage = Stage::WaitTab;
        // Queued: a message box it opens runs a nested loop in which this probe keeps polling.
        QMetaObject::invokeMethod(open, &QPushButton::click, Qt::QueuedConnection);
    }

    void reportWindow()
    {
        report(QStringLiteral("title"), window->windowTitle());
        report(QStringLiteral("application_dir"), QCoreApplication::applicationDirPath());
        for (const QString &library : loadedBoardLibraries())
            report(QStringLiteral("board_library"), library);
        if (auto *open = window->findChild<QPushButton *>(QStringLiteral("pushButtonOpen")))
            report(QStringLiteral("open_button"), open->text());
    }

    QString fillFields()
    {
        const QStringList fields =
            qEnvironmentVariable("ZIRVO_PROBE_FIELDS").split(QLatin1Char(';'), Qt::SkipEmptyParts);
        for (const QString &field : fields) {
            const QString name = field.section(QLatin1Char('='), 0, 0);
            const QString text = field.section(QLatin1Char('='), 1);
            QWidget *widget = window->findChild<QWidget *>(name);
            if (auto *edit = qobject_cast<QLineEdit *>(widget)) {
                edit->setText(text);
            } else if (auto *combo = qobject_cast<QComboBox *>(widget)) {
                if (combo->isEditable())
                    combo->setEditText(text);
                else if (combo->findText(text) >= 0)
                    combo->setCurrentIndex(combo->findText(text));
                else
                    return QStringLiteral("%1 offers no '%2'").arg(name, text);
            } else {
                return QStringLiteral("no field %1").arg(name);
            }
        }
        return {};
    }

    void waitForTab()
    {
        auto *tabs = window->findChild<QTabWidget *>(QStringLiteral("tabWidget"));
        if (!tabs || tabs->count() == 0)
            return;
        report(QStringLiteral("tab"), tabs->tabText(0));
        report(QStringLiteral("tab_class"), QString::fromLatin1(tabs->widget(0)->metaObject()->className()));
        finish(0);
    }

    void fail(const QString &why)
    {
        report(QStringLiteral("failure"), why);
        if (QWidget *modal = QApplication::activeModalWidget())
            modal->close();
        finish(3);
    }

    void finish(int exitCode)
    {
        stage = Stage::Done;
        poll.stop();
        report(QStringLiteral("result"), exitCode == 0 ? QStringLiteral("opened") : QStringLiteral("failed"));
        if (exitCode == 0 && window)
            window->close(); // the program's own way out: closing its window ends its event loop
        else
            QCoreApplication::exit(exitCode);
    }

    void report(const QString &key, const QString &value)
    {
        QFile file(qEnvironmentVariable("ZIRVO_PROBE_REPORT"));
        if (file.open(QIODevice::Append | QIODevice::Text))
            file.write((key + QLatin1Char('=') + value + QLatin1Char('\n')).toUtf8());
    }

    QTimer poll;
    QElapsedTimer clock;
    QElapsedTimer settledSince;
    Stage stage = Stage::WaitWindow;
    QPointer<QMainWindow> window;
};

} // namespace

class WindowProbePlugin : public QGenericPlugin
{
    Q_OBJECT
    Q_PLUGIN_METADATA(IID QGenericPluginFactoryInterface_iid FILE "windowprobe.json")

public:
    QObject *create(const QString &key, const QString &) override
    {
        return key.compare(QLatin1String("zirvoprobe"), Qt::CaseInsensitive) == 0 ? new WindowProbe : nullptr;
    }
};

#include "windowprobe.moc"
