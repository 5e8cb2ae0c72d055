/*
 * Builds a frameless dialog with a centred label, a progress bar and a centred Cancel button, and
 * refuses the usual ways of closing it. The press handler records where inside the frame a drag
 * began; the move handler keeps that point under the cursor.
 */
#include "simpleprogressdialog.h"

#include <QCloseEvent>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
const char dialogStyleSheet[] = "QDialog {  background-color: white;  border: 1px solid #cccccc;  border-radius: 5px;}"
                                "QPushButton {  padding: 3px;}";
}

SimpleProgressDialog::SimpleProgressDialog(const QString &labelText, const QString &cancelButtonText, int minimum,
                                           int maximum, QWidget *parent)
    : QDialog(parent), label(new QLabel(labelText, this)), progressBar(new QProgressBar(this)),
      cancelButton(new QPushButton(cancelButtonText, this)), dragPosition(0, 0)
{
    // No title bar and no close box: Cancel is the only way out of a run.
    setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
    label->setAlignment(Qt::AlignCenter);
    // Equal bounds make the bar a busy indicator.
    if (minimum == maximum)
        progressBar->setRange(0, 0);
    else
        progressBar->setRange(minimum, maximum);

    const QFontMetrics metrics(cancelButton->font());
    // The button's minimum size is the caption's width plus 20 and the line height plus 20, so a
    // caption 40 pixels wide and 15 high gives at least 60 by 35.
    cancelButton->setMinimumSize(metrics.horizontalAdvance(cancelButtonText) + 20, metrics.height() + 20);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(5, 5, 5, 5);
    layout->addWidget(label);
    layout->addWidget(progressBar);
    auto *buttonRow = new QHBoxLayout;
    buttonRow->addStretch();
    buttonRow->addWidget(cancelButton);
    buttonRow->addStretch();
    layout->addLayout(buttonRow);

    setMinimumSize(280, 100);
    setStyleSheet(QString::fromLatin1(dialogStyleSheet));
}

void SimpleProgressDialog::mousePressEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton) {
        // This is the cursor's offset from the window's corner. For example, a press at (300,200)
        // on a window at (250,180) stores (50,20), and moving the cursor to (400,260) places the
        // window at (350,240).
        dragPosition = event->globalPos() - frameGeometry().topLeft();
        event->accept();
    }
}

// Frameless, so dragging with the left button is the only way to move it.
void SimpleProgressDialog::mouseMoveEvent(QMouseEvent *event)
{
    if (event->buttons() & Qt::LeftButton) {
        move(event->globalPos() - dragPosition);
        event->accept();
    }
}

void SimpleProgressDialog::keyPressEvent(QKeyEvent *event)
{
    // Escape would reach QDialog's handler and reject the dialog, so it is ignored here.
    if (event->key() == Qt::Key_Escape) {
        event->ignore();
        return;
    }
    QDialog::keyPressEvent(event);
}

// Every close request is refused, including one from the window manager.
void SimpleProgressDialog::closeEvent(QCloseEvent *event) { event->ignore(); }
