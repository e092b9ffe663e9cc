#pragma once

#include <QWidget>

class QLabel;

// The status line's text, also told to assistive tools. A screen reader ignores a
// label that changes inside a status bar, so each message is announced by this
// widget: it reads as a notification (an alert for errors) named by the message and
// reports itself shown again, which screen readers speak once, in the words shown.
// An empty message clears the line and announces nothing. A message is told once the
// handler that showed it is done, after what it queued (the focus's report), so it is
// said last; of several shown by one handler, the last. While announcements are held
// (long work), messages are shown but not told until they are let go.
class StatusLine : public QWidget
{
    Q_OBJECT
public:
    enum class Kind { Info, Error };

    explicit StatusLine(QWidget* parent = nullptr);

    QString text() const;
    Kind kind() const { return kind_; }
    void showMessage(const QString& text, Kind kind = Kind::Info);
    void holdAnnouncements(bool hold);

private:
    void announce();

    QLabel* label_ = nullptr;
    Kind kind_ = Kind::Info;
    bool held_ = false;
    bool pending_ = false;
};
