#pragma once

#include <QWidget>

class QComboBox;
class QPushButton;
namespace Ui {
class MainWindowConnectionBar;
}

// The connection bar of the main window: each program's own form
// (connectionbar_<variant>.ui), placed where the window's form leaves room
// for it. Its buttons are bound to the window's slots by object name, as the
// window's own widgets are. Each program defines the members below in its
// mainwindow_<variant>.cpp.
class ConnectionBar : public QWidget
{
public:
    explicit ConnectionBar(QWidget *parent = nullptr);
    ~ConnectionBar() override;

    void retranslate();

    Ui::MainWindowConnectionBar *form;
    // The address, serial port or board number selector, and the run buttons.
    QComboBox *portSelector;
    QPushButton *refreshButton;
    QPushButton *searchButton;
};

// The bar's texts belong to the main window's translation context: its form is
// compiled with this function in place of the translation call.
QString mainWindowText(const char *sourceText, const char *disambiguation);
