#pragma once

#include <QObject>
#include <QTimer>

// When an open locked list is to lock on its own: after a while without the user's input
// (keys, clicks, the mouse, the wheel, touch) anywhere in the program, watched by an
// event filter on the whole application that starts the wait again at each input.
// lockDue says the time has come; the window decides what locking means.
class IdleLock : public QObject
{
    Q_OBJECT
public:
    explicit IdleLock(QObject* parent = nullptr);
    ~IdleLock() override;

    // How long to wait; 0 never locks.
    void setMinutes(int minutes);
    int minutes() const { return minutes_; }
    // The wait runs only while there is something to lock.
    void setWatching(bool watching);
    bool watching() const { return watching_; }

    // The wait; tests fire it themselves.
    QTimer& idleTimer() { return timer_; }

signals:
    void lockDue();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void restart();

    QTimer timer_;
    int minutes_ = 0;
    bool watching_ = false;
};
