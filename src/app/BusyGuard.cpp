/*
 * Swallows input events for guarded widgets and actions while it is on, through an event filter on
 * the whole application. setOn() installs and removes the filter together with the busy cursor,
 * and eventFilter() asks guards() whether the receiver is covered.
 */
#include "app/BusyGuard.h"

#include <QAction>
#include <QApplication>
#include <QEvent>
#include <QWidget>

#include <algorithm>

BusyGuard::BusyGuard(QObject* parent) : QObject(parent) {}

BusyGuard::~BusyGuard()
{
    // Takes back the override cursor, which would otherwise outlast the guard.
    setOn(false);
}

void BusyGuard::guard(const QList<QAction*>& actions)
{
    for (QAction* action : actions)
        actions_.append(action);
}

void BusyGuard::setOn(bool on)
{
    // Override cursors stack: two pushes and one restore would leave the busy cursor showing, so a
    // repeated call changes nothing.
    if (on == on_)
        return;
    on_ = on;
    if (on) {
        qApp->installEventFilter(this);
        QApplication::setOverrideCursor(Qt::BusyCursor);
    } else {
        qApp->removeEventFilter(this);
        QApplication::restoreOverrideCursor();
    }
}

bool BusyGuard::guards(QObject* object) const
{
    // A shortcut's event goes to the action itself, which is no widget, so it is looked up in its
    // own list.
    if (auto* action = qobject_cast<QAction*>(object))
        return std::any_of(actions_.cbegin(), actions_.cend(),
                           [action](const QPointer<QAction>& a) { return a == action; });
    auto* widget = qobject_cast<QWidget*>(object);
    if (!widget)
        return false;
    return std::any_of(widgets_.cbegin(), widgets_.cend(), [widget](const QPointer<QWidget>& w) {
        return w && (w == widget || w->isAncestorOf(widget));
    });
}

bool BusyGuard::eventFilter(QObject* watched, QEvent* event)
{
    switch (event->type()) {
    case QEvent::Shortcut:
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::Wheel:
    case QEvent::ContextMenu:
    case QEvent::DragEnter:
    case QEvent::DragMove:
    case QEvent::Drop:
        if (guards(watched))
            return true;
        break;
    default:
        break;
    }
    return QObject::eventFilter(watched, event);
}
