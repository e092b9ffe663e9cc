#pragma once

#include <QWidget>

class QLabel;

// The status line's text, also told to assistive tools. A screen reader ignores a
// label that changes inside a status bar, so each message is announced by this
// widget: it reads as a notification (an alert for errors) named by the message and
// reports itself shown again, which screen readers speak once, in the words shown.
// An empty message clears the line and announces nothing.
class StatusLine : public QWidget
{
    Q_OBJECT
public:
    enum class Kind { Info, Error };

    explicit StatusLine(QWidget* parent = nullptr);

    QString text() const;
    Kind kind() const { return kind_; }
    void showMessage(const QString& text, Kind kind = Kind::Info);

private:
    QLabel* label_ = nullptr;
    Kind kind_ = Kind::Info;
};
