#pragma once

#include <QAccessible>
#include <QList>
#include <QPointer>
#include <QString>
#include <QtGui/private/qguiapplication_p.h>
#include <QtGui/qpa/qplatformaccessibility.h>
#include <QtGui/qpa/qplatformintegration.h>

// Records the accessibility events the program sends, as a screen reader's bridge
// would receive them, while it lives: each with the object, the role and the name its
// interface gives at that moment. Accessibility is switched on the way a screen reader's
// bridge switches it, through the platform (the offscreen one has no bridge of its own);
// QAccessible::setActive alone tells only the observers.
class AccessibleEvents
{
public:
    struct Event
    {
        QAccessible::Event type;
        QPointer<QObject> object;
        QAccessible::Role role;
        QString name;
        QString text; // what a text event says was inserted (or removed, when nothing was)
    };

    AccessibleEvents()
    {
        log().clear();
        QAccessible::installUpdateHandler(&record);
        if (QPlatformAccessibility* platform =
                QGuiApplicationPrivate::platformIntegration()->accessibility())
            platform->setActive(true);
    }
    ~AccessibleEvents()
    {
        QAccessible::installUpdateHandler(nullptr);
        log().clear();
    }
    AccessibleEvents(const AccessibleEvents&) = delete;
    AccessibleEvents& operator=(const AccessibleEvents&) = delete;

    const QList<Event>& events() const { return log(); }
    void clear() { log().clear(); }
    // The events of one type, oldest first.
    QList<Event> of(QAccessible::Event type) const
    {
        QList<Event> out;
        for (const Event& e : log())
            if (e.type == type)
                out << e;
        return out;
    }

private:
    static QList<Event>& log()
    {
        static QList<Event> events;
        return events;
    }
    static void record(QAccessibleEvent* event)
    {
        QAccessibleInterface* iface = event->accessibleInterface();
        QString text;
        if (event->type() == QAccessible::TextInserted)
            text = static_cast<QAccessibleTextInsertEvent*>(event)->textInserted();
        else if (event->type() == QAccessible::TextRemoved)
            text = static_cast<QAccessibleTextRemoveEvent*>(event)->textRemoved();
        else if (event->type() == QAccessible::TextUpdated) {
            const auto* update = static_cast<QAccessibleTextUpdateEvent*>(event);
            text =
                update->textInserted().isEmpty() ? update->textRemoved() : update->textInserted();
        }
        log().append({event->type(), event->object(), iface ? iface->role() : QAccessible::NoRole,
                      iface ? iface->text(QAccessible::Name) : QString(), text});
    }
};
