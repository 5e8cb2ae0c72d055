#pragma once

#include <QDialog>
#include <QPoint>

class QLabel;
class QProgressBar;
class QPushButton;

// Frameless busy dialog shown while a refresh or search runs; only Cancel closes a run.
class SimpleProgressDialog : public QDialog
{
public:
    SimpleProgressDialog(const QString &labelText, const QString &cancelButtonText, int minimum, int maximum,
                         QWidget *parent = nullptr);

    QLabel *label;
    QProgressBar *progressBar;
    QPushButton *cancelButton;

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    QPoint dragPosition;
};
