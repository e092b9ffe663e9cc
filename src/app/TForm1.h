#pragma once

#include "app/AppEnvironment.h"
#include "app/EntryEdits.h"
#include "app/ListController.h"
#include "app/ListSearch.h"
#include "entries/EntryHandOver.h"
#include "entries/EntryTable.h"

#include <QMainWindow>
#include <QPointer>

#include <functional>
#include <memory>

class QAction;
class QComboBox;
class QLabel;
class QMenu;
class QSplitter;
class QTimer;
class QToolBar;
class AboutPanel;
class BusyBar;
class BusyGuard;
class MainMenu;
class MainToolBar;
class EntryLists;
class ListHistory;
class ListVersions;
class ListColumns;
class EntryListView;
class EntryPanel;
class FindPanel;
class SerialClipboard;
class StatusLine;
class TForm3;
class UserGuideWindow;
class UserPrompts;
class FileError;
class IdleLock;
class ListLock;
class LockView;
class ScreenLockSignals;

// The main window: a shell over the list controller. It wires the toolbar, the lists,
// the panels (EntryPanel, FindPanel, AboutPanel) and the busy bar and holds the handlers
// the program's behaviour is described by; the list's life is the ListController's
// (opening, saving, importing, the questions about them) and the panels do their own
// work.
class TForm1 : public QMainWindow
{
    Q_OBJECT
public:
    TForm1(AppEnvironment env, UserPrompts& prompts, QWidget* parent = nullptr);
    ~TForm1() override;

    ListDocument& document() { return controller_->document(); }
    ListController& controller() { return *controller_; }
    QString statusText() const;
    bool isBusy() const { return controller_->isBusy(); }
    // Lowers the most a field is shown of (16 MiB), for tests of long fields.
    void setFieldShowLimit(qsizetype bytes);
    bool SearchMode() const { return search_->on(); }
    bool aboutShown() const { return aboutShown_; }
    // The width of the panels beside the list, as the user set the border (Numira.ini
    // keeps it).
    int panelWidth() const;
    void setPanelWidth(int width);
    // One checkable action per column that can be hidden, for a View menu.
    QList<QAction*> columnActions() const;
    const EntryHandOver& handOver() const { return controller_->handOver(); }
    TForm3& Form3() { return *form3_; }
    // The actions of the list's history and versions, for a menu to list: Undo (Ctrl+Z),
    // Redo (Ctrl+Shift+Z), Restore a backup…, Save a copy…. They are the window's, so
    // their shortcuts work without a menu.
    QAction* undoAction() const;
    QAction* redoAction() const;
    QAction* restoreBackupAction() const;
    QAction* saveCopyAction() const;
    ListHistory& history() { return *history_; }
    // The entry the entry panel shows, or NoEntry.
    EntryId shownEntry() const;
    // The entry panel holds typing that Apply has not stored.
    bool hasUnappliedEdits() const { return edits_->hasUnapplied(); }
    // The open locked list let go of until it is unlocked, and what locks it: the wait
    // for input and the desktop's screen lock.
    ListLock& listLock() { return *listLock_; }
    bool lockedAway() const;
    IdleLock& idleLock() { return *idleLock_; }
    LockView* lockView() const { return lockView_; }
    // Listens to the desktop's screen lock through these signals (the window makes its own
    // on the user's buses).
    void listenToScreenLock(ScreenLockSignals* source);
    // The one question about the entry panel's unapplied typing: "Apply the changes to
    // entry NAME?". Every action that would drop or bypass that typing calls it first.
    // Returns whether the action may go on: at once when there is no such typing; after
    // Yes once the typing is stored; after No once the panel shows the stored fields
    // again. Cancel, and Yes meeting text that cannot be stored (the refusal is shown),
    // return false and change nothing.
    bool AskToApplyChanges() { return edits_->askToApply(); }

    // The handlers the behaviour is described by. Those of the list's life, the search
    // and the entry edits hand over to the class that does the work.
public slots:
    void FormActivate();
    void btnNewClick() { controller_->newList(); }
    void btnLoadClick() { controller_->load(); }
    void btnSaveClick() { controller_->save(); }
    bool btnSaveAsClick() { return controller_->saveAs(); }
    void btnAddClick();
    void btnImportClick() { controller_->import(); }
    void btnExportClick() { controller_->exportRows(); }
    void btnSearchClick() { search_->toggle(); }
    void btnAboutClick();
    void PathComboBoxClick() { controller_->openFromPathBox(); }

    void ListView1Click() { showEntry(0); }
    void ListView1ColumnClick(int section) { sortByHeader(0, section); }
    void ListView2Click() { showEntry(1); }
    void ListView2ColumnClick(int section) { sortByHeader(1, section); }
    void SpeedButton1Click() { search_->searchNow(); }
    // A pause in typing in the find box, or another choice of fields: the results follow
    // the text without keeping it in the history.
    void searchAsYouType() { search_->searchAsYouType(); }
    // Ctrl+F: search mode, with the cursor in the find box.
    void showFindBox() { search_->showFindBox(); }
    void leaveSearchMode() { search_->leave(); }
    // Puts the shown entry's serial on the clipboard (Copy serial, Ctrl+Shift+C).
    void copySerial() { edits_->copySerial(); }
    // Returns whether the fields were stored; text that cannot be stored is refused.
    bool BitBtnApplyClick() { return edits_->apply(); }
    void BitBtnUndoClick();
    void UrlLabelClick();

    // The name order of two rows of a list, negated while the list's sort flag is
    // clear (descending): negative when row1 belongs before row2.
    int ListView1Compare(int row1, int row2) const
    {
        return controller_->compareRows(0, row1, row2);
    }
    int ListView2Compare(int row1, int row2) const
    {
        return controller_->compareRows(1, row1, row2);
    }

    bool OpenList(const QString& path) { return controller_->openList(path); }
    // Asks first when the list file was changed on disk since it was opened or saved,
    // unless the caller has already asked about overwriting it.
    bool SaveList(bool askIfChangedOnDisk = true)
    {
        return controller_->saveList(askIfChangedOnDisk);
    }
    void ShowAbout();
    // Help > User guide: the read-me in a window of its own, formatted and searchable.
    void showUserGuide();
    // The user guide's window once it has been opened, else nothing.
    UserGuideWindow* userGuide() const { return guide_; }
    void HideAbout();

    void LoadSettings();
    // Writes the settings and removes the working copies; runs once, at the latest
    // when the window is destroyed.
    void FormDestroy();

    // File > Lock now (Ctrl+L): the open locked list's plain text leaves memory, with
    // what the panels and the clipboard held of it, and the lock view takes the lists'
    // place; a plain list stays as it is. Asks first about unapplied typing.
    void lockNow();
    // The same when the list was left alone or the screen locked: nothing is asked; typing
    // not applied yet is stored first when it can be, else the list stays open. Waits for
    // a dialog or long work to end.
    void lockWhenLeft();
    // The lock view's Unlock: the list opens again as it was.
    void unlockClick();
    // File > Lock after: asks how many minutes an open locked list waits for input before
    // it locks (0: never), which holds at once and is kept in the settings.
    void askLockAfter();

    void BeginBusy() { controller_->beginBusy(); }
    void EndBusy() { controller_->endBusy(); }
    void ClearEntryPanel();

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    void FormCreate();
    void buildToolBar();
    void buildMenu();
    // The rows' context menu: Copy serial, Rename, Delete, Add and the columns.
    void buildRowMenu();
    void showRowMenu(int list, const QPoint& at);
    // Enables the Edit commands for what they would act on now.
    void updateEditActions();
    void buildLists();
    void wireModels();
    void wireController();
    void wireVersions();

    void setStatus(const QString& text);
    // The read-me the About panel and the user guide show; empty when there is none.
    QString readMePath() const;
    void showReadMeError(const FileError& e, const QString& readMe);
    // The one place a caught error is shown: "lead: reason (file)" in the status
    // line when a lead is given, and a message box with `messageLead` before the
    // sentence naming the file and the reason.
    void showError(const QString& reason, const QString& file, const QString& sentence,
                   const QString& statusLead, const QString& messageLead);
    // The busy state began or ended: everything that reads the working copy is off
    // while it lasts.
    void busyChanged(bool busy);

    // The hint the empty entry list shows, with the window's own keys.
    QString emptyListHint() const;
    void deleteSelectedRows();
    // A click on a header section (or Space on it): sorts, and says how the rows now stand.
    void sortByHeader(int list, int section);
    // Shows the entry selected in a list (0 entries, 1 results) in the entry panel.
    void showEntry(int list);
    // Names the open list and marks unsaved changes and unapplied typing.
    void updateTitle();
    void buildLock();
    // Lets go of the list's plain text and shows the lock view; false when it may not.
    bool lockList(bool byUser);
    void showLockView(bool shown);
    // The wait for input runs while a locked list is open; the desktop's screen lock is
    // listened to from the first locked list on.
    void updateLockWatch();

    AppEnvironment env_;
    UserPrompts& prompts_;
    std::unique_ptr<ListController> controller_;
    TForm3* form3_ = nullptr;

    bool aboutShown_ = false;
    // Where the focus was when About opened; it returns there when About closes.
    QPointer<QWidget> focusBeforeAbout_;
    QList<int> sizesBeforeAbout_;
    UserGuideWindow* guide_ = nullptr; // made when first opened; closing hides it
    bool startupQueued_ = false;
    bool startupDone_ = false;
    bool closePending_ = false;
    bool destroyed_ = false;

    // Toolbar: the actions the window reads or checks.
    MainToolBar* ToolBar1 = nullptr;
    QAction* btnLoad = nullptr;
    QAction* btnAdd = nullptr;
    QAction* btnSearch = nullptr;
    QAction* btnAbout = nullptr;
    QComboBox* PathComboBox = nullptr;
    MainMenu* menu_ = nullptr;
    QMenu* rowMenu_ = nullptr;
    FindPanel* Panel3 = nullptr;
    // Lists
    QSplitter* Splitter1 = nullptr;
    EntryLists* lists_ = nullptr;
    ListColumns* columns_ = nullptr;
    EntryListView* ListView1 = nullptr;
    EntryListView* ListView2 = nullptr;
    EntryPanel* PanelProgram = nullptr;
    EntryEdits* edits_ = nullptr;
    ListSearch* search_ = nullptr;
    AboutPanel* AboutPanel1 = nullptr;
    // Bottom
    BusyBar* busyBar_ = nullptr;
    BusyGuard* busyGuard_ = nullptr;
    StatusLine* statusLine_ = nullptr;
    SerialClipboard* serialClipboard_ = nullptr;
    ListHistory* history_ = nullptr;
    ListVersions* versions_ = nullptr;
    // Locking
    ListLock* listLock_ = nullptr;
    IdleLock* idleLock_ = nullptr;
    LockView* lockView_ = nullptr;
    QTimer* lockRetry_ = nullptr; // a lock that waits for a dialog or long work
    ScreenLockSignals* screenLock_ = nullptr;
    bool toolBarShownBeforeLock_ = true;
};
