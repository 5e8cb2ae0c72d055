#pragma once
// Reaching a board panel's widgets and lamps as a user sees them, and the
// recording fake's view of what the panel did.

#include "fakeboardlib.h"
#include "lamplook.h"
#include "ledbutton.h"
#include "ledwidget.h"
#include "zirvowidget.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QtTest>

#include <memory>

struct PanelProbe {
    ZIRVOWidget &panel;

    template <typename T = QWidget>
    T *child(const char *name) const
    {
        return panel.findChild<T *>(QString::fromLatin1(name));
    }
    QString text(const char *lineEdit) const { return child<QLineEdit>(lineEdit)->text(); }
    void setText(const char *lineEdit, const QString &value) const { child<QLineEdit>(lineEdit)->setText(value); }
    void click(const char *button) const { child<QPushButton>(button)->click(); }

    LedWidget *indicator(const char *grid, int i) const
    {
        auto *layout = child<QGridLayout>(grid);
        return qobject_cast<LedWidget *>(layout->itemAtPosition(i / 8, i % 8)->widget());
    }
    LedWidget *input(int i) const { return indicator("gridLayoutInput", i); }
    LedWidget *output(int i) const { return indicator("gridLayoutOutput", i); }

    // Bit i set when lamp i of the grid shows lit.
    quint32 litWord(const char *grid) const
    {
        quint32 word = 0;
        for (int i = 0; i < 32; ++i) {
            if (showsLit(indicator(grid, i)->ledButton))
                word |= 1u << i;
        }
        return word;
    }
    quint32 inputLamps() const { return litWord("gridLayoutInput"); }
    quint32 outputLamps() const { return litWord("gridLayoutOutput"); }

    void pressOn(QWidget *target) const { QTest::mousePress(target, Qt::LeftButton); }
};

// A panel for board comno as the main window creates it after a successful open.
inline std::unique_ptr<ZIRVOWidget> openPanel(int comno = 0) { return std::make_unique<ZIRVOWidget>(comno); }

// Calls of the fake, by name, with their integer arguments.
inline QList<QList<long long>> argsOf(const char *function)
{
    QList<QList<long long>> result;
    for (const fakeboard::Call &call : fakeboard::callsOf(function)) {
        QList<long long> args;
        for (long long arg : call.args)
            args << arg;
        result << args;
    }
    return result;
}

inline QStringList callNames()
{
    QStringList names;
    for (const std::string &name : fakeboard::callNames())
        names << QString::fromStdString(name);
    return names;
}
