/*
 * Keeps one timer that runs out after a stretch without input and then emits lockDue. Both setters
 * go through restart, which gives the timer its length or stops it; the application-wide event
 * filter only rewinds it.
 */
#include "app/IdleLock.h"

#include <QCoreApplication>
#include <QEvent>

#include <algorithm>
#include <chrono>

namespace {
bool isInput(QEvent::Type type)
{
    switch (type) {
    case QEvent::KeyPress:
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove:
    case QEvent::Wheel:
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TabletPress:
    case QEvent::InputMethod:
        return true;
    default:
        return false;
    }
}
} // namespace

IdleLock::IdleLock(QObject* parent) : QObject(parent)
{
    timer_.setObjectName(QStringLiteral("IdleLockTimer"));
    // One lockDue per wait: after it fires, the timer rests until the next input or setter starts
    // it again.
    timer_.setSingleShot(true);
    connect(&timer_, &QTimer::timeout, this, &IdleLock::lockDue);
    if (QCoreApplication* app = QCoreApplication::instance())
        app->installEventFilter(this);
}

IdleLock::~IdleLock()
{
    if (QCoreApplication* app = QCoreApplication::instance())
        app->removeEventFilter(this);
}

void IdleLock::setMinutes(int minutes)
{
    minutes_ = std::max(minutes, 0);
    restart();
}

void IdleLock::setWatching(bool watching)
{
    watching_ = watching;
    restart();
}

void IdleLock::restart()
{
    // Setting 5 minutes stores an interval of 300000 ms, which the start() without arguments in
    // eventFilter reuses.
    if (watching_ && minutes_ > 0)
        timer_.start(std::chrono::minutes(minutes_));
    else
        timer_.stop();
}

bool IdleLock::eventFilter(QObject* watched, QEvent* event)
{
    // Each input reaches several objects on its way (a window, then a widget): starting
    // the timer again is cheap enough for that.
    if (watching_ && minutes_ > 0 && isInput(event->type()))
        timer_.start();
    // The base class returns false, so input still reaches its target.
    return QObject::eventFilter(watched, event);
}
