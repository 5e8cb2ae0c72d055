/*
 * Registers a Qt accessibility factory that gives each LedWidget a single accessible interface.
 * The interface reads its name, value and state from the lamp and reports no children. Press and
 * toggle actions are offered only on clickable lamps, and both call click().
 * installLampAccessibility installs the factory only once, through a function-local static set on
 * the first call.
 */
#include "lampaccessible.h"

#include "ledwidget.h"

#include <QAccessibleWidget>

namespace {

class LampAccessible : public QAccessibleWidget
{
public:
    // The role is fixed when the interface is made: Button for clickable lamps, Indicator
    // otherwise.
    explicit LampAccessible(LedWidget *lamp)
        : QAccessibleWidget(lamp, lamp->isClickable() ? QAccessible::Button : QAccessible::Indicator)
    {
    }

    // This cast holds because lampFactory builds the interface only for objects named LedWidget.
    LedWidget *lamp() const { return static_cast<LedWidget *>(widget()); }

    QString text(QAccessible::Text t) const override
    {
        switch (t) {
        case QAccessible::Name: return lamp()->lineName();
        case QAccessible::Value: return lamp()->isChecked() ? LedWidget::tr("on") : LedWidget::tr("off");
        default: return QAccessibleWidget::text(t);
        }
    }

    QAccessible::State state() const override
    {
        QAccessible::State state = QAccessibleWidget::state();
        state.checked = lamp()->isChecked();
        state.checkable = lamp()->isClickable();
        state.readOnly = !lamp()->isClickable();
        return state;
    }

    // With no children, the lamp label and the number label are not exposed as objects of their
    // own.
    int childCount() const override { return 0; }
    QAccessibleInterface *child(int) const override { return nullptr; }
    int indexOfChild(const QAccessibleInterface *) const override { return -1; }

    QStringList actionNames() const override
    {
        QStringList names = QAccessibleWidget::actionNames();
        if (lamp()->isClickable())
            names << pressAction() << toggleAction();
        return names;
    }

    void doAction(const QString &action) override
    {
        if (lamp()->isClickable() && (action == pressAction() || action == toggleAction()))
            lamp()->click();
        else
            QAccessibleWidget::doAction(action);
    }

    QStringList keyBindingsForAction(const QString &action) const override
    {
        if (lamp()->isClickable() && (action == pressAction() || action == toggleAction()))
            return {QStringLiteral("Space")};
        return QAccessibleWidget::keyBindingsForAction(action);
    }
};

QAccessibleInterface *lampFactory(const QString &className, QObject *object)
{
    // Returning nullptr for any other class lets Qt try its other factories.
    if (className == QLatin1String("LedWidget") && object && object->isWidgetType())
        return new LampAccessible(static_cast<LedWidget *>(object));
    return nullptr;
}

} // namespace

void installLampAccessibility()
{
    static const bool installed = [] {
        QAccessible::installFactory(lampFactory);
        return true;
    }();
    Q_UNUSED(installed)
}
