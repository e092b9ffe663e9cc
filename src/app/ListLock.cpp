/*
 * Sets the open locked list aside and brings it back, with locked_ as the state that decides which
 * way is open. lock() leaves either a sealed journal in aside_ or, when none could be made and
 * nothing is unsaved, only path_. unlock() runs reopen() inside controller_.run, and reopen()
 * picks journal or file by whether aside_ is filled. State changes only once the list has really
 * gone or really come back, so a failed attempt can be repeated.
 */
#include "app/ListLock.h"

#include "app/ListController.h"
#include "format/FileError.h"
#include "format/LockedFile.h"
#include "storage/SealedJournal.h"
#include "ui/UserPrompts.h"

ListLock::ListLock(ListController& controller, UserPrompts& prompts, QObject* parent)
    : QObject(parent), controller_(controller), prompts_(prompts)
{
}

bool ListLock::lockable() const
{
    const ListDocument& doc = controller_.document();
    return !locked_ && !controller_.isBusy() && doc.FileOpen() && doc.locking().isLocked();
}

QString ListLock::lock()
{
    if (!lockable())
        return {};
    ListDocument& doc = controller_.document();
    // Path and kind of lock are copied first, because the document is let go of below and both are
    // needed to unlock.
    const QString path = doc.CurrentPath();
    const bool passphrase = doc.locking().lock.passphrase;
    try {
        aside_ = SealedJournal::setAside(doc);
    } catch (const FileError&) {
        // No journal keeps the changes: only a list that its file holds whole may go.
        if (doc.Edited())
            return tr("%1 was not locked: its changes cannot be recorded, and they are not "
                      "saved. Save it, then lock it.")
                .arg(path);
        // An empty aside_ is what sends reopen() to the file instead of a journal.
        aside_.reset();
        doc.closeForLock();
    }
    path_ = path;
    asksPassphrase_ = passphrase;
    controller_.passphrases().forget();
    controller_.handOver() = EntryHandOver();
    controller_.setListSetAside(true);
    // Set before the signal, so whoever handles lockedChanged already sees isLocked() as true.
    locked_ = true;
    emit lockedChanged(true);
    return {};
}

void ListLock::keepForNextStart() const
{
    // Without a journal there is nothing to keep: lock() found no unsaved change, or
    // discardChanges() has dropped them.
    if (aside_)
        ListRecovery::keepForNextStart(*aside_);
}

void ListLock::discardChanges()
{
    if (!aside_)
        return;
    ListRecovery::discard(*aside_);
    // The list comes back from its file, should the window stay.
    aside_.reset();
}

void ListLock::reopen()
{
    ListDocument& doc = controller_.document();
    WindowPassphrases& passphrases = controller_.passphrases();
    if (aside_) {
        const ListRecovery::Result result = ListRecovery::restore(doc, *aside_, passphrases);
        if (!result.complete)
            prompts_.showInformation(result.note);
        return;
    }
    // Both a false result and an exception leave through a throw, so unlock() needs to handle only
    // exceptions.
    if (!doc.OpenLocked(path_, passphrases))
        throw FileError(path_, tr("it holds no list any more"));
    doc.Scan(controller_.progressWithEvents());
    // Read before the sort below, so the name handed over is that of the last row as Scan left it,
    // not the last in sorted order.
    const auto& rows = doc.entryList().rows();
    if (!rows.empty())
        controller_.handOver().EntryProgram = doc.entries().name(rows.back()).toByteArray();
    controller_.sortEntriesAscending();
}

ListLock::Outcome ListLock::unlock(SecretText passphrase, QString* why)
{
    if (!locked_)
        return Outcome::Unlocked;
    const auto refused = [why](const QString& text) {
        if (why)
            *why = text;
        return Outcome::Refused;
    };
    if (asksPassphrase_ && passphrase.isEmpty())
        return refused(tr("Enter the passphrase of the list, then Unlock."));
    if (controller_.isBusy())
        return Outcome::Failed;

    ListDocument& doc = controller_.document();
    WindowPassphrases& passphrases = controller_.passphrases();
    // The old passphrase goes before the typed one is offered, so only the new one is tried.
    passphrases.forget();
    passphrases.offer(std::move(passphrase));
    std::optional<LockError::Reason> refusedBy;
    controller_.beginBusy();
    emit controller_.rowsRebuilding(true);
    const bool opened = controller_.run(
        [&] {
            try {
                reopen();
            } catch (const LockError& e) {
                // Said in the lock view, where the user types again.
                if (e.why() != LockError::Reason::WrongPassphrase &&
                    e.why() != LockError::Reason::Cancelled)
                    throw;
                // Wrong passphrase and cancelling end the callback normally, so run() reports no
                // error; refusedBy is then what tells this from success. Other lock errors are
                // rethrown to run().
                refusedBy = e.why();
            }
        },
        tr("Unlocking failed"), tr("The list stays locked.\n\n"));
    passphrases.endOffer();
    const bool unlocked = opened && !refusedBy;
    if (unlocked) {
        aside_.reset();
        controller_.setListSetAside(false);
        locked_ = false;
    } else {
        passphrases.forget();
        // Whatever part of it was read goes again; a journal set aside stays as it was.
        if (!aside_)
            doc.closeForLock();
    }
    emit controller_.rowsRebuilding(false);
    controller_.endBusy();
    if (refusedBy)
        return refused(*refusedBy == LockError::Reason::WrongPassphrase
                           ? tr("The passphrase is wrong. Type it again, then Unlock.")
                           : tr("Unlocking was cancelled."));
    if (!unlocked)
        return Outcome::Failed;
    emit controller_.statusChanged(tr("Unlocked %1").arg(path_));
    // Sent last, when locked_ is false and the busy state has ended, so handlers may use the list
    // at once.
    emit lockedChanged(false);
    return Outcome::Unlocked;
}
