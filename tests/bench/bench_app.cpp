// Start-up and memory figures of the network program's window, on the recording
// fake of the board library:
//   startup ms_to_first_window=…   (process start to the first exposed window)
//   memory panels=N rss_kb=…       (resident memory with 0, 1 and 16 open boards)
#include "fakeboardlib.h"
#include "mainwindow.h"
#include "settingsfile.h"
#include "varntranslatormanager.h"

#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QSettings>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QtTest>

#include <cstdio>
#include <unistd.h>

namespace {

// Milliseconds since this process started, from /proc.
double msSinceProcessStart()
{
    QFile stat("/proc/self/stat");
    QFile uptime("/proc/uptime");
    if (!stat.open(QIODevice::ReadOnly) || !uptime.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray line = stat.readAll();
    const QList<QByteArray> fields = line.mid(line.lastIndexOf(')') + 2).split(' ');
    const double startTicks = fields.value(19).toDouble(); // field 22 of the whole line
    const double upSeconds = uptime.readAll().split(' ').value(0).toDouble();
    return (upSeconds - startTicks / sysconf(_SC_CLK_TCK)) * 1000.0;
}

long residentKb()
{
    QFile status("/proc/self/status");
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').value(0).toLong();
    }
    return -1;
}

void openBoards(MainWindow &window, int count)
{
    auto *address = window.findChild<QComboBox *>("comboBoxIP");
    auto *port = window.findChild<QLineEdit *>("lineEditPort");
    auto *open = window.findChild<QPushButton *>("pushButtonOpen");
    auto *tabs = window.findChild<QTabWidget *>("tabWidget");
    for (int i = tabs->count(); i < count; ++i) {
        address->setEditText(QStringLiteral("10.0.0.%1").arg(i));
        port->setText(QStringLiteral("6000"));
        open->click();
    }
    QTest::qWait(200);
}

} // namespace

int main(int argc, char *argv[])
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QTemporaryDir config; // keep the user's settings out of it
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(config.path()));
    QApplication app(argc, argv);
    QApplication::setApplicationVersion(QStringLiteral("6.25.301.1"));
    qRegisterMetaType<std::shared_ptr<std::atomic<bool>>>("std::shared_ptr<std::atomic<bool>>");
    VarnTranslatorManager::instance()->setLanguage(VarnTranslatorManager::EN_US);

    MainWindow window;
    window.show();
    if (!QTest::qWaitForWindowExposed(&window))
        return 1;
    std::printf("startup ms_to_first_window=%.1f\n", msSinceProcessStart());

    QTest::qWait(1500); // let the first refresh finish
    for (int panels : {0, 1, 16}) {
        openBoards(window, panels);
        std::printf("memory panels=%d rss_kb=%ld\n", panels, residentKb());
    }
    std::fflush(stdout);
    return 0;
}
