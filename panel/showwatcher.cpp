/*
 * Calls its function on each Show event of the watched object through an event filter; as that
 * object's child it is deleted with it.
 */
#include "showwatcher.h"

#include <QEvent>

ShowWatcher::ShowWatcher(QObject *watched, std::function<void()> onShow) : QObject(watched), onShow(std::move(onShow))
{
    watched->installEventFilter(this);
}

bool ShowWatcher::eventFilter(QObject *, QEvent *event)
{
    if (event->type() == QEvent::Show)
        onShow();
    // Returning false lets the Show event reach the widget as usual.
    return false;
}
