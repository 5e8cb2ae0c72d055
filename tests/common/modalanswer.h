#pragma once
// Answers the modal message boxes that a piece of GUI code opens, so tests never block.

#include <QApplication>
#include <QList>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>

#include <functional>

struct SeenBox {
    QString title;
    QString text;
    QMessageBox::Icon icon;
};

// Runs action; every message box shown meanwhile is recorded and closed with its
// first button (OK for every box of the programs). Returns the boxes in order.
inline QList<SeenBox> answerBoxes(const std::function<void()> &action)
{
    QList<SeenBox> seen;
    QTimer poll;
    poll.setInterval(10);
    QObject::connect(&poll, &QTimer::timeout, [&seen] {
        for (QWidget *widget : QApplication::topLevelWidgets()) {
            auto *box = qobject_cast<QMessageBox *>(widget);
            if (!box || !box->isVisible())
                continue;
            seen.append({box->windowTitle(), box->text(), box->icon()});
            box->buttons().first()->click();
        }
    });
    poll.start();
    action();
    return seen;
}
