// The window's wiring of the open list's history (undo and redo) and versions (the
// question at start about a list a crashed program left, backups, Save a copy): a job of
// its own beside the rest of the window's building.
#include "app/TForm1.h"

#include "app/EntryListView.h"
#include "app/EntryLists.h"
#include "app/ListController.h"
#include "app/ListHistory.h"
#include "app/ListVersions.h"
#include "app/MainMenu.h"
#include "format/FileError.h"

void TForm1::wireVersions()
{
    history_ = new ListHistory(document(), this);
    history_->setMayChange([this] { return !isBusy() && AskToApplyChanges(); });
    versions_ = new ListVersions(*controller_, prompts_, this);
    addActions({undoAction(), redoAction(), restoreBackupAction(), saveCopyAction()});
    menu_->addListVersions(undoAction(), redoAction(), saveCopyAction(), restoreBackupAction());
    connect(history_, &ListHistory::failed, this,
            [this](const QString& reason, const QString& file) {
                showError(reason, file, FileError(file, reason).message(), tr("Undo failed"),
                          QString());
            });
    connect(history_, &ListHistory::stepped, this, [this](const QString& said) {
        ClearEntryPanel();
        showEntry(SearchMode() ? 1 : 0);
        // The row the user is on now, then what was undone or redone.
        lists_->view(SearchMode() ? 1 : 0)->reportFocusedRow();
        setStatus(said);
    });
    connect(history_, &ListHistory::rowsAddedAgain, controller_.get(),
            &ListController::sortEntriesAscending);
    connect(controller_.get(), &ListController::listSaved, history_, &ListHistory::markSaved);
    connect(controller_.get(), &ListController::panelOutdated, history_, &ListHistory::restart);
    connect(versions_, &ListVersions::listReplaced, this, [this] {
        ClearEntryPanel();
        history_->restart();
    });
    connect(&document(), &ListDocument::journalFailed, this,
            [this](const QString& file, const QString& reason) {
                showError(reason, file, FileError(file, reason).message(),
                          tr("Unsaved changes are not kept for a crash"), QString());
            });
}

QAction* TForm1::undoAction() const
{
    return history_->undoAction();
}

QAction* TForm1::redoAction() const
{
    return history_->redoAction();
}

QAction* TForm1::restoreBackupAction() const
{
    return versions_->restoreBackupAction();
}

QAction* TForm1::saveCopyAction() const
{
    return versions_->saveCopyAction();
}
