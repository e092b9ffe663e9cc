/*
 * Replaces the open list with another version of it, or writes a copy elsewhere. offerRecovery()
 * walks the working copies that were left behind and stops at the first one restored, while
 * restoreBackup() lets the user pick a kept version and loads it unsaved. Both emit listReplaced()
 * once the document holds the other version, so that views can follow. Work that may fail goes
 * through controller_.run, and the two menu commands first check that a list is open, nothing is
 * running and typed text has been dealt with.
 */
#include "app/ListVersions.h"

#include "app/ListController.h"
#include "dialogs/BackupDialog.h"
#include "storage/ListBackups.h"
#include "storage/ListRecovery.h"
#include "ui/ThemeIcon.h"
#include "ui/UserPrompts.h"

#include <QAction>
#include <QCoreApplication>
#include <QFileInfo>
#include <QLocale>

// The window is the QObject parent, so this object and its two actions are deleted with it. The
// actions are only made here; whoever builds the menus fetches them through the getters.
ListVersions::ListVersions(ListController& controller, UserPrompts& prompts, QWidget* window)
    : QObject(window), controller_(controller), prompts_(prompts), window_(window)
{
    restoreBackup_ = new QAction(ThemeIcon::icon(QStringLiteral("document-revert")),
                                 tr("Restore a &backup…"), this);
    restoreBackup_->setObjectName(QStringLiteral("restoreBackupAction"));
    restoreBackup_->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_B));
    connect(restoreBackup_, &QAction::triggered, this, &ListVersions::restoreBackup);
    saveCopy_ =
        new QAction(ThemeIcon::icon(QStringLiteral("document-save-as")), tr("Save a &copy…"), this);
    saveCopy_->setObjectName(QStringLiteral("saveCopyAction"));
    saveCopy_->setShortcut(QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_S));
    connect(saveCopy_, &QAction::triggered, this, &ListVersions::saveCopy);
}

bool ListVersions::offerRecovery()
{
    ListDocument& doc = controller_.document();
    // One document can hold one list, so the loop returns after the first successful restore.
    // Copies not reached by then are neither restored nor discarded.
    for (const ListRecovery::Recoverable& copy : ListRecovery::find(doc.ProgramDir())) {
        if (!copy.readable) {
            // Nothing to restore here: kept for later (another version may read it) unless
            // the user lets it go.
            const QString name = copy.listPath.isEmpty() ? copy.workPath : copy.listPath;
            const QString question =
                copy.foreign
                    ? tr("%1 was not closed properly; its record of changes was written by "
                         "another version and cannot be restored here.")
                          .arg(name)
                    : tr("%1 was not closed properly; its record of changes is damaged and none "
                         "could be read.")
                          .arg(name);
            // askChoice() gives the index of the answer: 1 is Discard here. Any other result keeps
            // the copy, so nothing is deleted without that explicit choice.
            if (prompts_.askChoice(question, {tr("Keep it for later"), tr("Discard")}) == 1)
                ListRecovery::discard(copy);
            continue;
        }
        const QString date = copy.lastChange.isValid()
                                 ? QLocale().toString(copy.lastChange, QLocale::ShortFormat)
                                 : tr("an unknown time");
        // tr() fills %n with the count, then the two-argument arg() fills %1 and %2 in a single
        // pass, so a path that itself contains "%2" is not filled with the date.
        QString question =
            copy.closedLocked
                ? tr("%1 was closed while it was locked. Restore its %n unsaved change(s) from "
                     "%2, kept sealed since?",
                     nullptr, copy.changes)
                      .arg(copy.listPath, date)
                : tr("%1 was not closed properly. Restore the %n unsaved changes from %2?", nullptr,
                     copy.changes)
                      .arg(copy.listPath, date);
        if (copy.lost > 0)
            question += QLatin1Char(' ') + tr("Its record of changes is damaged: %n change(s) "
                                              "could not be read.",
                                              nullptr, copy.lost);
        // Index 0 restores, 1 discards, and everything else counts as Later.
        const int answer =
            prompts_.askChoice(question, {tr("Restore"), tr("Discard"), tr("Later")});
        if (answer == 1) {
            ListRecovery::discard(copy);
            continue;
        }
        if (answer != 0)
            continue; // Later: kept for the next start
        // Declared outside the lambda because the count and the note are still needed after run()
        // has returned.
        ListRecovery::Result result;
        const auto restore = [&] {
            if (!copy.sealed) {
                result = ListRecovery::restore(doc, copy);
                return;
            }
            // A locked list's changes open with its passphrase, asked as an open asks.
            controller_.passphrases().forget();
            result = ListRecovery::restore(doc, copy, controller_.passphrases());
        };
        // A failed restore does not discard the copy; the loop goes on to offer the next one.
        if (!controller_.run(restore, tr("Restoring failed"),
                             tr("The unsaved changes were not restored.\n\n")))
            continue;
        controller_.showPath(doc.CurrentPath());
        emit listReplaced();
        controller_.statusChanged(tr("Restored %n unsaved changes of %1", nullptr, result.changes)
                                      .arg(doc.CurrentPath()));
        // Shown after the list is in place, since an incomplete restore still counts as restored
        // and the note only tells what is missing.
        if (!result.complete)
            prompts_.showInformation(result.note);
        return true;
    }
    return false;
}

void ListVersions::restoreBackup()
{
    ListDocument& doc = controller_.document();
    if (!doc.FileOpen() || controller_.isBusy() || !controller_.askToApply())
        return;
    // An untitled list has no saved file whose versions could be looked up, so the vector stays
    // empty and the message below is shown.
    std::vector<ListBackups::Backup> backups;
    if (!doc.Untitled())
        backups = ListBackups::list(doc.CurrentPath(), doc.backupSettings());
    if (backups.empty()) {
        prompts_.showInformation(tr("No backups of %1 were kept.").arg(doc.CurrentPath()));
        return;
    }
    // A negative count means that the entries of a locked version are unknown. If that version was
    // opened earlier in this session with 120 entries, 120 is filled in; otherwise the default of
    // -1 leaves it unknown.
    for (ListBackups::Backup& backup : backups)
        if (backup.locked && backup.entries < 0)
            backup.entries = lockedCounts_.value(backup.path, -1);
    BackupDialog dialog(doc.CurrentPath(), std::move(backups), window_);
    if (prompts_.execDialog(dialog) != QDialog::Accepted || dialog.chosenPath().isEmpty())
        return;
    // Asked once a version has been chosen and before the document is touched, so declining keeps
    // the unsaved changes.
    if (doc.Edited() &&
        !prompts_.askYesNo(
            tr("%1 has unsaved changes. Drop them for the backup?").arg(doc.CurrentPath())))
        return;
    const QString chosen = dialog.chosenPath();
    // Stays false both when restoreBackup() returns false and when it throws, so one check after
    // run() covers the two cases.
    bool restored = false;
    // A locked version asks for its own passphrase, as a locked list opens; the saves then
    // use it, or, when it does not open, the list's own as before.
    WindowPassphrases& passphrases = controller_.passphrases();
    // Taken before the restore, which may replace the held passphrase with that of the chosen
    // version; the failure branch below gives it back.
    SecretText before = passphrases.held();
    controller_.beginBusy();
    controller_.run(
        [&] {
            restored = doc.restoreBackup(chosen, {}, &passphrases);
            if (!restored) {
                prompts_.showError(tr("%1 is no list.").arg(chosen));
                return;
            }
            // The entries are read and sorted inside the same run() as the restore, so
            // listReplaced() is not sent before the rows are there.
            doc.Scan(controller_.progressWithEvents());
            controller_.sortEntriesAscending();
        },
        tr("Restoring failed"), tr("The backup was not restored.\n\n"));
    controller_.endBusy();
    if (!restored) {
        passphrases.keep(std::move(before));
        return;
    }
    // Remembered under the path of the backup, the key with which the loop above looks counts up
    // the next time the dialog opens.
    if (doc.locking().isLocked())
        lockedCounts_.insert(chosen, doc.EntryCount());
    emit listReplaced();
    controller_.statusChanged(
        tr("Restored the backup %1; save to keep it").arg(QFileInfo(chosen).fileName()));
}

void ListVersions::saveCopy()
{
    ListDocument& doc = controller_.document();
    if (!doc.FileOpen() || controller_.isBusy() || !controller_.askToApply())
        return;
    // ListController::tr looks the text up in that class's translation context, not in the one of
    // ListVersions.
    const QString chosen =
        prompts_.chooseSaveFile(ListController::tr("Numira File (*.NRQ *.nrq);;All Files (*)"));
    if (chosen.isEmpty())
        return;
    // Both paths are made absolute first, so a relative spelling of the open file is recognised
    // too. Writing the copy there would be a save in all but name, while the document still
    // counted as unsaved.
    if (QFileInfo(chosen).absoluteFilePath() == QFileInfo(doc.CurrentPath()).absoluteFilePath()) {
        prompts_.showInformation(tr("%1 is the open list's own file: use Save.").arg(chosen));
        return;
    }
    if (QFileInfo::exists(chosen) &&
        !prompts_.askYesNo(ListController::tr("File %1 already exists! Overwrite?").arg(chosen)))
        return;
    controller_.beginBusy();
    const bool saved = controller_.run([&] { doc.saveCopy(chosen); }, tr("Saving failed"),
                                       tr("The copy was not saved.\n\n"));
    // Busy ends whether or not the copy succeeded; only the status text depends on saved.
    controller_.endBusy();
    if (saved)
        controller_.statusChanged(tr("Saved a copy as %1").arg(chosen));
}
