#pragma once

#include <QList>
#include <QObject>
#include <QPointer>

class QAction;
class QWidget;

// Keeps input away from parts of the window while long work runs, without disabling
// them: disabling a container tells assistive tools of every widget inside it, twice per
// operation, and a screen reader that receives that many events at once drops some,
// the outcome's announcement among them. While on, it swallows the keys, clicks, wheel
// turns, drops and context menus aimed at the guarded widgets (and all they hold) and
// the shortcuts of the guarded actions; everything else (Esc to cancel, the entry panel,
// closing the window) goes on as before. Guarded widgets keep their state, so nothing
// is announced when the work starts or ends; a busy cursor shows the wait.
class BusyGuard : public QObject
{
    Q_OBJECT
public:
    explicit BusyGuard(QObject* parent = nullptr);
    ~BusyGuard() override;

    void guard(QWidget* widget) { widgets_.append(widget); }
    void guard(const QList<QAction*>& actions);
    bool isOn() const { return on_; }
    void setOn(bool on);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool guards(QObject* object) const;

    QList<QPointer<QWidget>> widgets_;
    QList<QPointer<QAction>> actions_;
    bool on_ = false;
};
