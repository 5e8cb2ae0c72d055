/*
 * Each call blocks until the operator closes the box, through the toolkit's static helpers.
 */
#include "messagebox.h"

#include <QMessageBox>

void showCritical(const QString &title, const QString &text)
{
    QMessageBox::critical(nullptr, title, text, QMessageBox::Ok);
}

void showInformation(const QString &title, const QString &text)
{
    QMessageBox::information(nullptr, title, text, QMessageBox::Ok);
}
