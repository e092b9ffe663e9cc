/*
 * Shows a message in a label and queues its announcement to assistive tools. showMessage() and
 * holdAnnouncements() both queue announce(), and the flags pending_ and held_ decide on delivery
 * whether it speaks. The accessible interface reads text and kind from the widget when asked, so
 * it has no copy to keep in step.
 */
#include "app/StatusLine.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QHBoxLayout>
#include <QLabel>

namespace {
class StatusLineAccessible : public QAccessibleWidget
{
public:
    explicit StatusLineAccessible(StatusLine* line) : QAccessibleWidget(line) {}

    QAccessible::Role role() const override
    {
        return line()->kind() == StatusLine::Kind::Error ? QAccessible::AlertMessage
                                                         : QAccessible::Notification;
    }
    QString text(QAccessible::Text t) const override
    {
        if (t == QAccessible::Name)
            return line()->text();
        return QAccessibleWidget::text(t);
    }

private:
    // The cast holds because the constructor accepts only a StatusLine.
    StatusLine* line() const { return static_cast<StatusLine*>(widget()); }
};

QAccessibleInterface* makeInterface(const QString& className, QObject* object)
{
    if (className == QLatin1String("StatusLine"))
        if (auto* line = qobject_cast<StatusLine*>(object))
            return new StatusLineAccessible(line);
    // Null leaves the object to other factories and the toolkit's own interfaces.
    return nullptr;
}
} // namespace

StatusLine::StatusLine(QWidget* parent) : QWidget(parent)
{
    // A static local, so the factory is installed once however many status lines are made.
    static const bool installed = [] {
        QAccessible::installFactory(makeInterface);
        return true;
    }();
    Q_UNUSED(installed);
    setObjectName(QStringLiteral("StatusLine"));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    label_ = new QLabel(this);
    label_->setObjectName(QStringLiteral("StatusText"));
    row->addWidget(label_, 1);
}

QString StatusLine::text() const
{
    return label_->text();
}

void StatusLine::showMessage(const QString& text, Kind kind)
{
    kind_ = kind;
    label_->setText(text);
    // An empty text also cancels an announcement already queued, which then finds nothing pending.
    pending_ = !text.isEmpty();
    if (pending_ && !held_)
        QMetaObject::invokeMethod(this, &StatusLine::announce, Qt::QueuedConnection);
}

void StatusLine::holdAnnouncements(bool hold)
{
    // Holds are not counted: one release ends any number of them.
    if (hold == held_)
        return;
    held_ = hold;
    if (!hold && pending_)
        QMetaObject::invokeMethod(this, &StatusLine::announce, Qt::QueuedConnection);
}

void StatusLine::announce()
{
    // Checked again on delivery, as a hold may have begun since the call was queued; pending_ then
    // stays set for the release. After two messages in a row two calls arrive: the first tells the
    // latest text, the second returns here.
    if (held_ || !pending_)
        return;
    pending_ = false;
    // Shown anew: what screen readers speak for a notification or an alert.
    QAccessibleEvent event(this, QAccessible::ObjectShow);
    QAccessible::updateAccessibility(&event);
}
