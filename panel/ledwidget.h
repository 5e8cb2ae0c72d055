#pragma once

#include <QWidget>

class LedButton;
class QLabel;

// One line indicator: a lamp with its number beside it. A clickable indicator
// toggles its lamp on a press and reports the new state.
class LedWidget : public QWidget
{
    Q_OBJECT

public:
    LedWidget(bool bClickable, int nID, QWidget *parent = nullptr);

    // The lamp's state; setting it emits nothing.
    void setChecked(bool bChecked);
    bool isChecked() const;

    LedButton *ledButton;
    QLabel *numberLabel;
    const int nID;

signals:
    void on_click(int nID, bool bChecked);

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
};
