#pragma once

#include <QObject>

#include <functional>

// Calls a function each time the watched widget is shown, so a panel that
// skipped repaints while hidden can catch up without overriding showEvent.
class ShowWatcher : public QObject
{
    Q_OBJECT

public:
    ShowWatcher(QObject *watched, std::function<void()> onShow);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    std::function<void()> onShow;
};
