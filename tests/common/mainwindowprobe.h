#pragma once
// Access to a main window's widgets by object name, as a user sees them.

#include "mainwindow.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QTabWidget>
#include <QtTest>

struct MainWindowProbe {
    MainWindow &window;

    template <typename T>
    T *child(const char *name) const
    {
        return window.findChild<T *>(QString::fromLatin1(name));
    }
    QTabWidget *tabs() const { return child<QTabWidget>("tabWidget"); }
    int page() const { return child<QStackedWidget>("stackedWidget")->currentIndex(); }
    QComboBox *selector() const
    {
        auto *ip = child<QComboBox>("comboBoxIP");
        return ip ? ip : child<QComboBox>("comboBoxBoardNo");
    }
    QLineEdit *port() const { return child<QLineEdit>("lineEditPort"); }
    void click(const char *button) const { child<QPushButton>(button)->click(); }
    void closeTab(int index) const { emit tabs()->tabCloseRequested(index); }
    // Waits until no refresh or search run is in progress (its dialog is gone).
    bool settle() const
    {
        return QTest::qWaitFor([this] { return window.findChildren<SimpleProgressDialog *>().isEmpty(); }, 10000);
    }
};
