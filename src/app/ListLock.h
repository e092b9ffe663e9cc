#pragma once

#include "format/SecretText.h"
#include "storage/ListRecovery.h"

#include <QObject>
#include <QString>

#include <optional>

class ListController;
class UserPrompts;

// An open locked list set aside while the window stays, and brought back. lock() puts
// every change on the disk in the list's sealed journal and lets go of the plain text (the
// working copy in memory, the entries, the rows, the overlay, what the add dialog handed
// over, the passphrase kept for the saves), the journal still held; unlock() restores the
// list from that journal with the passphrase typed, as after a power cut: exactly as it
// was, unsaved changes included. A list whose changes no journal holds (it could not be
// written) goes only when nothing of it is unsaved, and comes back from its file. A plain
// list is never set aside. It knows no widget: the window empties its panels and shows
// the lock view.
class ListLock : public QObject
{
    Q_OBJECT
public:
    ListLock(ListController& controller, UserPrompts& prompts, QObject* parent = nullptr);

    // The list is set aside: lockedPath() names it.
    bool isLocked() const { return locked_; }
    const QString& lockedPath() const { return path_; }
    // Whether a passphrase opens it; else the user's keys do, through their agent.
    bool asksPassphrase() const { return asksPassphrase_; }
    // How many unsaved changes wait in its journal meanwhile.
    int unsavedChanges() const { return aside_ ? aside_->changes : 0; }
    // The window closes while the list is set aside: its unsaved changes stay sealed for
    // the next start, which says they were kept so, or go at the user's word.
    void keepForNextStart() const;
    void discardChanges();

    // Whether the open list is a locked one that could be set aside now.
    bool lockable() const;
    // Sets the open list aside. Returns why it stays open instead (its unsaved changes
    // could not be kept), or nothing; nothing is done when it is not lockable().
    QString lock();

    enum class Outcome {
        Unlocked,
        Refused, // the passphrase was wrong or not given: the user tries again
        Failed   // anything else, shown through the controller's error signal
    };
    // Brings the list back with `passphrase` (empty for a list locked to keys). `why`
    // tells what a refusal was.
    Outcome unlock(SecretText passphrase, QString* why = nullptr);

signals:
    void lockedChanged(bool locked);

private:
    // Opens the list again, from its journal when it was set aside with one.
    void reopen();

    ListController& controller_;
    UserPrompts& prompts_;
    std::optional<ListRecovery::Recoverable> aside_;
    QString path_;
    bool asksPassphrase_ = false;
    bool locked_ = false;
};
