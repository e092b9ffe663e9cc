#pragma once

#include <QWidget>

// Says a short message to screen readers without showing it: a widget of one transparent
// pixel that assistive tools know as a notification named by its message, hidden between
// messages and shown for each one, which screen readers speak. For what a screen
// reader would not say by itself (a combo box's new choice).
class Announcer : public QWidget
{
    Q_OBJECT
public:
    explicit Announcer(QWidget* parent);

    const QString& message() const { return message_; }
    void announce(const QString& message);

private:
    QString message_;
};
