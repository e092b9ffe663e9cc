// The open list locked with a passphrase or to the user's own keys, and its lock removed:
// each ends with one save under the new name.
#include "app/ListController.h"

#include "app/FileFilters.h"
#include "format/LockedFile.h"
#include "ui/UserPrompts.h"

#include <QFile>
#include <QFileInfo>

// Only the kind of lock is chosen here; the passphrase itself is asked for later, after lockAs()
// has forgotten the held one.
void ListController::lockWithPassphrase()
{
    Lock lock;
    lock.passphrase = true;
    lockAs(lock);
}

void ListController::lockToOwnKeys()
{
    if (!document_->FileOpen() || isBusy())
        return;
    QStringList keys;
    // The keys are looked up for the list's current path. A lookup that fails ends here, apart
    // from one that succeeds and finds no key, which gets its own advice below.
    if (!run([&] { keys = LockedFile::ownKeys(document_->CurrentPath()); }, tr("Error")))
        return;
    if (keys.isEmpty()) {
        prompts_.showError(tr("You have no OpenPGP key of your own that can encrypt: make one "
                              "with GnuPG (gpg --quick-gen-key) or a program for your keys, "
                              "or lock the list with a passphrase."));
        return;
    }
    Lock lock;
    lock.keys = keys;
    lockAs(lock);
}

// Saves the list, locked as the document now says, under target; on failure the list keeps
// its former lock and path.
bool ListController::saveLockedAs(const QString& target, const ListDocument::Locking& before,
                                  const QString& oldPath)
{
    // The path must change before the save, since saveList() is given no target. The caller has
    // already set the new locking, so a failed save has to put back both the locking and the path;
    // otherwise the next save would go to a file or lock the user never got.
    document_->setCurrentPath(target);
    if (!saveList(false)) {
        document_->setLocking(before);
        document_->setCurrentPath(oldPath);
        return false;
    }
    addRecentPath(target);
    showPath(target);
    return true;
}

void ListController::lockAs(const Lock& lock)
{
    // askToApply() stands last because it may ask the user something: it is reached only when a
    // list is open and nothing else runs.
    if (!document_->FileOpen() || isBusy() || !askToApply())
        return;
    // Lock and path are copied before anything changes; saveLockedAs() restores from them, and the
    // question about the plain file compares with them.
    const ListDocument::Locking before = document_->locking();
    const QString oldPath = document_->CurrentPath();
    QString target = LockedFile::lockedName(oldPath);
    if (document_->Untitled()) {
        target = prompts_.chooseSaveFile(FileFilters::saveList());
        if (target.isEmpty())
            return;
        // The chosen name goes through lockedName() too, so the file written may be named
        // differently from the one picked in the dialog. The check for an existing file below
        // therefore looks at the final target.
        target = LockedFile::lockedName(target);
    }
    // When target equals oldPath the list is saved over its own file, which needs no question.
    if (target != oldPath && QFileInfo::exists(target) &&
        !prompts_.askYesNo(tr("File %1 already exists! Overwrite?").arg(target)))
        return;
    BusyScope busy(*this);
    // If setLocking() fails, the return comes before forget(), so the held passphrase is still
    // there for the former lock.
    if (!run([&] { document_->setLocking({lock, &passphrases_}); }, tr("Error")))
        return;
    passphrases_.forget(); // a new passphrase is asked for
    if (!saveLockedAs(target, before, oldPath))
        return;
    document_->setUntitled(false);
    // Asked only after the save succeeded, and only when the list was plain before and now lives
    // under another name. Relocking a locked list, or saving to the same path, never leads to a
    // removal.
    setStatus(tr("Locked the list as %1").arg(target));
    // The plain file would still give every serial away.
    if (target != oldPath && !before.isLocked() && QFileInfo::exists(oldPath) &&
        prompts_.askYesNo(tr("%1 is locked as %2. Remove the plain file %1? Versions kept of it "
                             "before stay as they are.")
                              .arg(oldPath, target))) {
        if (QFile::remove(oldPath))
            setStatus(tr("Locked the list as %1; the plain file is removed").arg(target));
        else
            prompts_.showError(tr("%1 could not be removed; it still holds the list in plain "
                                  "text.")
                                   .arg(oldPath));
    }
}

void ListController::removeLock()
{
    if (!document_->FileOpen() || isBusy() || !document_->locking().isLocked() || !askToApply())
        return;
    const QString oldPath = document_->CurrentPath();
    // The target always differs from oldPath: if plainName() returns "abc" unchanged, the target
    // becomes "abc.nrq"; otherwise plainName() has already given another name. The locked file is
    // thus not overwritten, which is why the status text can say it is still there.
    const QString target = LockedFile::plainName(oldPath) == oldPath
                               ? oldPath + QStringLiteral(".nrq")
                               : LockedFile::plainName(oldPath);
    if (!prompts_.askYesNo(tr("Save the list without its lock as %1? Whoever can read that "
                              "folder can then read every serial.")
                               .arg(target)))
        return;
    if (QFileInfo::exists(target) &&
        !prompts_.askYesNo(tr("File %1 already exists! Overwrite?").arg(target)))
        return;
    BusyScope busy(*this);
    const ListDocument::Locking before = document_->locking();
    // An empty Locking has neither passphrase nor keys, so the save writes plain text; before
    // brings the lock back if that save fails.
    document_->setLocking({});
    if (!saveLockedAs(target, before, oldPath))
        return;
    setStatus(tr("Saved the list without its lock as %1; %2 is still there").arg(target, oldPath));
}
