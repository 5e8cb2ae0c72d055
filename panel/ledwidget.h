#pragma once

#include <QWidget>

class LedButton;
class QLabel;

// One line indicator: a lamp with its number beside it. A clickable indicator
// toggles its lamp on a press, or on Space when it has the keyboard focus, and
// reports the new state. To assistive technology an indicator is one object
// named after its line, with its state: a checkable button when clickable.
class LedWidget : public QWidget
{
    Q_OBJECT

public:
    LedWidget(bool bClickable, int nID, QWidget *parent = nullptr);

    // The lamp's state; setting it emits nothing.
    void setChecked(bool bChecked);
    bool isChecked() const;
    bool isClickable() const;

    // The board line the indicator stands for now (nID in group 0).
    void setLine(int line);
    int line() const { return boardLine; }
    // "Input 11" or "Output 5", in the current language.
    QString lineName() const;
    // Toggles a clickable indicator as a press does; nothing on others.
    void click();

    LedButton *ledButton;
    QLabel *numberLabel;
    const int nID;

signals:
    void on_click(int nID, bool bChecked);

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    int boardLine;
};
