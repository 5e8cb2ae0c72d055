#include "simpleprogressdialog.h"

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

// Placeholder until the search flow lands.
SimpleProgressDialog::SimpleProgressDialog(const QString &labelText, const QString &cancelButtonText, int minimum,
                                           int maximum, QWidget *parent)
    : QDialog(parent), label(new QLabel(labelText, this)), progressBar(new QProgressBar(this)),
      cancelButton(new QPushButton(cancelButtonText, this))
{
    progressBar->setRange(minimum, maximum);
}

void SimpleProgressDialog::mousePressEvent(QMouseEvent *event) { QDialog::mousePressEvent(event); }
void SimpleProgressDialog::mouseMoveEvent(QMouseEvent *event) { QDialog::mouseMoveEvent(event); }
void SimpleProgressDialog::keyPressEvent(QKeyEvent *event) { QDialog::keyPressEvent(event); }
void SimpleProgressDialog::closeEvent(QCloseEvent *event) { event->ignore(); }
