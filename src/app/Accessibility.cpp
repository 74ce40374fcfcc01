/*
 * Adds keyboard and screen-reader support on top of Qt's defaults for the main window's toolbars
 * and texts. MakeToolbarKeyboardReachable gives each toolbar button Tab focus and installs one
 * shared MenuKeyFilter, which opens a focused button's drop-down menu on F4 or Down.
 * AnnounceTextChange raises an accessibility name-change event for a widget. AddShortcut puts a
 * key sequence on a menu entry and adds its text to the matching button's tooltip.
 */
#include "app/Accessibility.h"

#include <QAccessible>
#include <QAction>
#include <QEvent>
#include <QKeyEvent>
#include <QKeySequence>
#include <QMenu>
#include <QToolBar>
#include <QToolButton>

namespace {

// Opens a focused button's menu from the keyboard; QToolButton has no key of
// its own for that.
class MenuKeyFilter : public QObject
{
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() != QEvent::KeyPress)
            return false;
        auto *button = qobject_cast<QToolButton *>(watched);
        const QAction *action = button ? button->defaultAction() : nullptr;
        if (!button || !button->isEnabled() || !action || !action->menu())
            return false;
        const auto *ke = static_cast<QKeyEvent *>(event);
        // Down counts only when no modifier other than Alt or Keypad is held, so Ctrl+Down or
        // Shift+Down reach the button unchanged.
        const bool opens = ke->key() == Qt::Key_F4 ||
                           (ke->key() == Qt::Key_Down &&
                            (ke->modifiers() & ~Qt::AltModifier & ~Qt::KeypadModifier) == 0);
        if (!opens)
            return false;
        button->showMenu();
        // Returning true consumes the key, so the button never sees it.
        return true;
    }
};

} // namespace

void AnnounceTextChange(QWidget *widget)
{
    if (!widget)
        return;
    QAccessibleEvent event(widget, QAccessible::NameChanged);
    QAccessible::updateAccessibility(&event);
}

void MakeToolbarKeyboardReachable(QToolBar *bar)
{
    // The bar owns the filter, so it is deleted with the bar; buttons added after this call get no
    // filter.
    auto *filter = new MenuKeyFilter(bar);
    for (QAction *action : bar->actions()) {
        auto *button = qobject_cast<QToolButton *>(bar->widgetForAction(action));
        if (!button)
            continue;
        button->setFocusPolicy(Qt::TabFocus);
        button->installEventFilter(filter);
    }
}

void AddShortcut(QAction *button, QAction *entry, const QKeySequence &keys)
{
    if (!button || !entry)
        return;
    entry->setShortcut(keys);
    // For example "Print file list" becomes "Print file list (Ctrl+P)" on a platform where Print
    // is Ctrl+P.
    button->setToolTip(button->toolTip() + QStringLiteral(" (") +
                       keys.toString(QKeySequence::NativeText) + u')');
}
