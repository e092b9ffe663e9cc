/*
 * Speaks a message by making it the accessible name of a tiny widget and then showing that widget
 * anew. The name is read from message() when asked for, so announce() stores the text before it
 * calls show().
 */
#include "ui/Announcer.h"

#include <QAccessible>
#include <QAccessibleWidget>

namespace {
class AnnouncerAccessible : public QAccessibleWidget
{
public:
    explicit AnnouncerAccessible(Announcer* announcer)
        : QAccessibleWidget(announcer, QAccessible::Notification)
    {
    }
    QString text(QAccessible::Text t) const override
    {
        if (t == QAccessible::Name)
            return static_cast<Announcer*>(widget())->message();
        return QAccessibleWidget::text(t);
    }
};

QAccessibleInterface* makeInterface(const QString& className, QObject* object)
{
    // Qt offers the factory other classes too; null leaves those to their own interfaces.
    if (className == QLatin1String("Announcer"))
        if (auto* announcer = qobject_cast<Announcer*>(object))
            return new AnnouncerAccessible(announcer);
    return nullptr;
}
} // namespace

Announcer::Announcer(QWidget* parent) : QWidget(parent)
{
    // A function-local static installs the factory once, however many announcers are made.
    static const bool installed = [] {
        QAccessible::installFactory(makeInterface);
        return true;
    }();
    Q_UNUSED(installed);
    setObjectName(QStringLiteral("Announcer"));
    setFocusPolicy(Qt::NoFocus);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setGeometry(0, 0, 1, 1);
    // Hidden between messages: shown with its parent it would announce nothing.
    hide();
}

void Announcer::announce(const QString& message)
{
    // Stored before the test, so an empty message still clears the old name.
    message_ = message;
    if (message.isEmpty())
        return;
    // Shown anew: what screen readers speak for a notification.
    hide();
    show();
}
