/*
 * Turns D-Bus signals from two sources into the one signal screenLocked(). The constructor
 * subscribes to the screen saver at once, but must first ask logind for this process's session;
 * sessionFound() takes the reply and subscribes to that session's Lock. The sources are
 * independent, so one lock heard from both emits screenLocked() more than once.
 */
#include "app/ScreenLockSignals.h"

#include <QCoreApplication>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>

namespace {
const QString Logind = QStringLiteral("org.freedesktop.login1");
const QString ActiveChanged = QStringLiteral("ActiveChanged");
} // namespace

ScreenLockSignals::ScreenLockSignals(QObject* parent)
    : ScreenLockSignals(QDBusConnection::sessionBus(), QDBusConnection::systemBus(), parent)
{
}

ScreenLockSignals::ScreenLockSignals(QDBusConnection session, QDBusConnection system,
                                     QObject* parent)
    : QObject(parent), session_(std::move(session)), system_(std::move(system))
{
    // Both interfaces are tried, as |= does not short-circuit; one successful subscription is
    // enough to set screenSaver_.
    if (session_.isConnected()) {
        // Whoever owns the screen saver's name and whatever its object path: desktops
        // differ in both.
        for (const QString& interface : {QStringLiteral("org.freedesktop.ScreenSaver"),
                                         QStringLiteral("org.gnome.ScreenSaver")})
            screenSaver_ |= session_.connect(QString(), QString(), interface, ActiveChanged, this,
                                             SLOT(screenSaverActive(bool)));
    }
    if (system_.isConnected()) {
        // Asked without waiting: a system bus that is slow to answer does not hold the start.
        QDBusMessage ask = QDBusMessage::createMethodCall(
            Logind, QStringLiteral("/org/freedesktop/login1"),
            QStringLiteral("org.freedesktop.login1.Manager"), QStringLiteral("GetSessionByPID"));
        // GetSessionByPID takes an unsigned 32-bit number; the 64-bit applicationPid() sent as it
        // is would not match the method's signature.
        ask << quint32(QCoreApplication::applicationPid());
        auto* call = new QDBusPendingCallWatcher(system_.asyncCall(ask), this);
        connect(call, &QDBusPendingCallWatcher::finished, this, &ScreenLockSignals::sessionFound);
    }
}

void ScreenLockSignals::sessionFound(QDBusPendingCallWatcher* call)
{
    // Deleted later, not here, because the watcher is still emitting the signal that led to this
    // call.
    call->deleteLater();
    const QDBusPendingReply<QDBusObjectPath> reply = *call;
    if (!reply.isError()) {
        const QString path = reply.value().path();
        // The path is kept only if the subscription succeeded, so a non-empty sessionPath_ means
        // Lock is listened to.
        if (system_.connect(Logind, path, QStringLiteral("org.freedesktop.login1.Session"),
                            QStringLiteral("Lock"), this, SLOT(sessionLocked())))
            sessionPath_ = path;
    }
    // Emitted on success and failure alike, but not when the system bus was unconnected, since
    // then nothing was asked.
    emit sessionKnown();
}

void ScreenLockSignals::screenSaverActive(bool active)
{
    // ActiveChanged(false) tells that the screen saver ended, which is no lock.
    if (active)
        emit screenLocked();
}

void ScreenLockSignals::sessionLocked()
{
    emit screenLocked();
}
