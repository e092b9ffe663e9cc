#pragma once

#include <QDBusConnection>
#include <QObject>
#include <QString>

class QDBusPendingCallWatcher;

// Tells when the desktop locks the screen, from what the session says over D-Bus: the
// screen saver's ActiveChanged(true) on the session bus (the freedesktop interface, and
// GNOME's of the same shape), and logind's Lock of this program's own session on the
// system bus. A bus that is not there, or a session logind does not know, is simply
// not listened to; nothing fails.
class ScreenLockSignals : public QObject
{
    Q_OBJECT
public:
    // The user's own buses.
    explicit ScreenLockSignals(QObject* parent = nullptr);
    // Given buses, for tests; a bus that is not connected is not used.
    ScreenLockSignals(QDBusConnection session, QDBusConnection system, QObject* parent = nullptr);

    // Whether the screen saver's signal is listened to.
    bool hearsScreenSaver() const { return screenSaver_; }
    // logind's path of this program's session, once it has answered; empty before and
    // when there is none.
    const QString& sessionPath() const { return sessionPath_; }

signals:
    void screenLocked();
    // logind answered (or failed to): sessionPath() says what came of it.
    void sessionKnown();

private slots:
    void screenSaverActive(bool active);
    void sessionLocked();

private:
    void sessionFound(QDBusPendingCallWatcher* call);

    QDBusConnection session_;
    QDBusConnection system_;
    bool screenSaver_ = false;
    QString sessionPath_;
};
