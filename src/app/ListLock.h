#pragma once

#include "format/SecretText.h"

#include <QObject>
#include <QString>

class ListController;

// An open locked list let go of while the window stays, and opened again. lock() closes
// its plain text (the working copy in memory, the entries, the rows, the overlay, what the
// add dialog handed over, the passphrase kept for the saves) and keeps its path and how it
// is locked; unlock() opens the locked file again with the passphrase typed and puts the
// rows back as an open does. A plain list is never let go of so. It knows no widget: the
// window empties its panels and shows the lock view.
class ListLock : public QObject
{
    Q_OBJECT
public:
    explicit ListLock(ListController& controller, QObject* parent = nullptr);

    // The list is let go of: lockedPath() names it.
    bool isLocked() const { return locked_; }
    const QString& lockedPath() const { return path_; }
    // Whether a passphrase opens it; else the user's keys do, through their agent.
    bool asksPassphrase() const { return asksPassphrase_; }

    // Whether the open list is a locked one that could be let go of now.
    bool lockable() const;
    // Why the open list may not be let go of now, or nothing: changes not saved yet would
    // be lost, since nothing of the list may stay in memory or reach the disk plain.
    QString refusal() const;
    // Lets go of the open list's plain text; nothing when it is not lockable() or refused.
    void lock();

    enum class Outcome {
        Unlocked,
        Refused, // the passphrase was wrong or not given: the user tries again
        Failed   // anything else, shown through the controller's error signal
    };
    // Opens the locked list again with `passphrase` (empty for a list locked to keys).
    // `why` tells what a refusal was.
    Outcome unlock(SecretText passphrase, QString* why = nullptr);

signals:
    void lockedChanged(bool locked);

private:
    ListController& controller_;
    QString path_;
    bool asksPassphrase_ = false;
    bool locked_ = false;
};
