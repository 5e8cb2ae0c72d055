// Screenshots of the network program's window with a virtual board open, in
// English and in Simplified Chinese, for checking by eye that every caption
// fits the fixed window. Runs on a real display (scripts/screenshots.sh starts
// one under Xvfb). Usage: shoot_window OUTPUT_DIR
#include "loopbackport.h"
#include "mainwindow.h"
#include "varntranslatormanager.h"
#include "vboardprocess.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QTabWidget>
#include <QtTest>

#include <atomic>
#include <cstdio>
#include <memory>

namespace {

bool save(QWidget &window, const QString &path)
{
    QTest::qWait(1500); // a few input changes and connection polls
    const QPixmap shot = window.screen()->grabWindow(window.winId());
    const bool saved = shot.save(path);
    std::printf("%s %s (%dx%d)\n", saved ? "wrote" : "could not write", qPrintable(path), shot.width(),
                shot.height());
    return saved;
}

} // namespace

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationVersion(QStringLiteral("6.25.301.1"));
    qRegisterMetaType<std::shared_ptr<std::atomic<bool>>>("std::shared_ptr<std::atomic<bool>>");
    const QDir out(argc > 1 ? QString::fromLocal8Bit(argv[1]) : QDir::currentPath());

    const quint16 port = freeLoopbackPort();
    VboardProcess board;
    if (!board.start({"--net", QStringLiteral("127.0.0.1:%1").arg(port), "--inputs", "walk", "--rate", "4",
                      "--loopback"})) {
        std::fprintf(stderr, "the virtual board did not start\n");
        return 1;
    }
    VarnTranslatorManager::instance()->setLanguage(VarnTranslatorManager::EN_US);
    MainWindow window;
    window.show();
    if (!QTest::qWaitForWindowExposed(&window))
        std::fprintf(stderr, "the window was not shown\n");
    QTest::qWait(1500); // the first refresh of the address list
    window.findChild<QComboBox *>(QStringLiteral("comboBoxIP"))->setEditText(QStringLiteral("127.0.0.1"));
    window.findChild<QLineEdit *>(QStringLiteral("lineEditPort"))->setText(QString::number(port));
    window.findChild<QPushButton *>(QStringLiteral("pushButtonOpen"))->click();
    if (window.findChild<QTabWidget *>(QStringLiteral("tabWidget"))->count() != 1) {
        std::fprintf(stderr, "the board did not open\n");
        return 1;
    }
    bool ok = save(window, out.filePath(QStringLiteral("ZIRVOApp_Net_en.png")));
    window.findChild<QComboBox *>(QStringLiteral("comboBoxLanguage"))->setCurrentIndex(VarnTranslatorManager::ZH_CN);
    ok = save(window, out.filePath(QStringLiteral("ZIRVOApp_Net_zh_CN.png"))) && ok;
    return ok ? 0 : 1;
}
