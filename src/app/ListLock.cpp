#include "app/ListLock.h"

#include "app/ListController.h"
#include "format/FileError.h"
#include "format/LockedFile.h"

#include <optional>

ListLock::ListLock(ListController& controller, QObject* parent)
    : QObject(parent), controller_(controller)
{
}

bool ListLock::lockable() const
{
    const ListDocument& doc = controller_.document();
    return !locked_ && !controller_.isBusy() && doc.FileOpen() && doc.locking().isLocked();
}

QString ListLock::refusal() const
{
    const ListDocument& doc = controller_.document();
    if (doc.Edited())
        return tr("%1 was not locked: it has changes that are not saved. Save it, then lock it.")
            .arg(doc.CurrentPath());
    return {};
}

void ListLock::lock()
{
    if (!lockable() || !refusal().isEmpty())
        return;
    ListDocument& doc = controller_.document();
    path_ = doc.CurrentPath();
    asksPassphrase_ = doc.locking().lock.passphrase;
    controller_.passphrases().forget();
    controller_.handOver() = EntryHandOver();
    doc.closeForLock();
    locked_ = true;
    emit lockedChanged(true);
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
    passphrases.forget();
    passphrases.offer(std::move(passphrase));
    std::optional<LockError::Reason> refusedBy;
    controller_.beginBusy();
    emit controller_.rowsRebuilding(true);
    const bool opened = controller_.run(
        [&] {
            try {
                if (!doc.OpenLocked(path_, passphrases))
                    throw FileError(path_, tr("it holds no list any more"));
            } catch (const LockError& e) {
                // Said in the lock view, where the user types again.
                if (e.why() != LockError::Reason::WrongPassphrase &&
                    e.why() != LockError::Reason::Cancelled)
                    throw;
                refusedBy = e.why();
                return;
            }
            doc.Scan(controller_.progressWithEvents());
            const auto& rows = doc.entryList().rows();
            if (!rows.empty())
                controller_.handOver().EntryProgram = doc.entries().name(rows.back()).toByteArray();
            controller_.sortEntriesAscending();
        },
        tr("Unlocking failed"), tr("The list stays locked.\n\n"));
    passphrases.endOffer();
    const bool unlocked = opened && !refusedBy;
    if (unlocked) {
        locked_ = false;
    } else {
        // Whatever part of it was read goes again.
        passphrases.forget();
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
    emit lockedChanged(false);
    return Outcome::Unlocked;
}
