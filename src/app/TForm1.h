#pragma once

#include "app/AppEnvironment.h"
#include "entries/EntryHandOver.h"
#include "entries/EntryTable.h"
#include "exchange/EntryWriter.h"
#include "storage/ListDocument.h"

#include <QItemSelection>
#include <QMainWindow>
#include <QPersistentModelIndex>

#include <functional>
#include <memory>

class QAction;
class QComboBox;
class QLabel;
class QProgressBar;
class QPushButton;
class QShortcut;
class QSplitter;
class QToolBar;
class AboutPanel;
class EntryListView;
class EntryPanel;
class FindPanel;
class SerialClipboard;
class TForm3;
class UserPrompts;

// The main window: a shell over the list document. It wires the toolbar, the
// lists and the panels (EntryPanel, FindPanel, AboutPanel) and holds the handlers
// the program's behaviour is described by; the panels do their own work.
class TForm1 : public QMainWindow
{
    Q_OBJECT
public:
    TForm1(AppEnvironment env, UserPrompts& prompts, QWidget* parent = nullptr);
    ~TForm1() override;

    ListDocument& document() { return *document_; }
    QString statusText() const;
    bool isBusy() const { return busyDepth_ > 0; }
    // Lowers the most a field is shown of (16 MiB), for tests of long fields.
    void setFieldShowLimit(qsizetype bytes) { fieldShowLimit_ = bytes; }
    bool SearchMode() const { return searchMode_; }
    bool aboutShown() const { return aboutShown_; }
    const EntryHandOver& handOver() const { return handOver_; }
    TForm3& Form3() { return *form3_; }
    // The entry the entry panel shows, or NoEntry.
    EntryId shownEntry() const;
    // The entry panel holds typing that Apply has not stored.
    bool hasUnappliedEdits() const;
    // The one question about the entry panel's unapplied typing: "Apply the changes to
    // entry NAME?". Every action that would drop or bypass that typing calls it first.
    // Returns whether the action may go on: at once when there is no such typing; after
    // Yes once the typing is stored; after No once the panel shows the stored fields
    // again. Cancel, and Yes meeting text that cannot be stored (the refusal is shown),
    // return false and change nothing.
    bool AskToApplyChanges();

public slots:
    void FormActivate();
    void btnNewClick();
    void btnLoadClick();
    void btnSaveClick();
    bool btnSaveAsClick();
    void btnAddClick();
    void btnImportClick();
    void btnExportClick();
    void btnSearchClick();
    void btnAboutClick();
    void PathComboBoxClick();

    void ListView1Click();
    void ListView1ColumnClick(int column);
    void ListView2Click();
    void ListView2ColumnClick(int column);
    void SpeedButton1Click();
    // A pause in typing in the find box, or another choice of fields: the results follow
    // the text without keeping it in the history.
    void searchAsYouType();
    // Ctrl+F: search mode, with the cursor in the find box.
    void showFindBox();
    void leaveSearchMode();
    // Puts the shown entry's serial on the clipboard (Copy serial, Ctrl+Shift+C).
    void copySerial();
    // Returns whether the fields were stored; text that cannot be stored is refused.
    bool BitBtnApplyClick();
    void BitBtnUndoClick();
    void UrlLabelClick();

    // The name order of two rows of a list, negated while the list's sort flag is
    // clear (descending): negative when row1 belongs before row2.
    int ListView1Compare(int row1, int row2) const;
    int ListView2Compare(int row1, int row2) const;

    bool OpenList(const QString& path);
    // Asks first when the list file was changed on disk since it was opened or saved,
    // unless the caller has already asked about overwriting it.
    bool SaveList(bool askIfChangedOnDisk = true);
    void SortEntriesAscending();
    void ShowAbout();
    void HideAbout();

    void LoadSettings();
    void SaveSettings();
    // Writes the settings and removes the working copies; runs once, at the latest
    // when the window is destroyed.
    void FormDestroy();

    void BeginBusy();
    void EndBusy();
    void ClearEntryPanel();

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    class BusyScope;

    void FormCreate();
    // What a save-changes question came to: go on (after saving or without), or stay.
    enum class SaveAnswer { Cancelled, Saved, NotSaved };
    // Why the list is being left: for another list (New, Load, the path box), or
    // because the window closes.
    enum class Leaving { ForAnotherList, ForClosing };

    void buildToolBar();
    void buildLists();
    void wireModels();

    void setStatus(const QString& text);
    void setProgress(int percent);
    ListDocument::Progress progressWithEvents();
    // Runs an operation; a caught error is shown by showError with the given leads.
    bool guarded(const std::function<void()>& operation, const QString& statusLead,
                 const QString& messageLead = QString());
    // The one place a caught error is shown: "lead: reason (file)" in the status
    // line when a lead is given, and a message box with `messageLead` before the
    // sentence naming the file and the reason.
    void showError(const QString& reason, const QString& file, const QString& sentence,
                   const QString& statusLead, const QString& messageLead);
    // The one save-changes question. For another list it is asked when the list is
    // edited, and Yes saves it where it is; for closing also when the list is
    // untitled, and Yes saves an untitled list through Save as.
    SaveAnswer askToSaveChanges(Leaving leaving);
    QString settingsPath() const;
    void addRecentPath(const QString& path);

    // The hint the empty entry list shows, with the window's own keys.
    QString emptyListHint() const;
    void runSearch(bool keepInHistory);
    void deleteSelectedRows();
    void renameSelectedRow();
    void showEntry(EntryListView* view, bool fromResultList);
    // Fills the entry panel with an entry's stored fields: from the overlay when it holds
    // them, else from the working copy.
    void fillPanel(EntryId id, bool fromResultList);
    // Names the open list and marks unsaved changes and unapplied typing.
    void updateTitle();
    void refuseText(const QString& character, const QString& field);
    // Imports a CSV or JSON file into the open list, with the busy state and the status.
    void importEntries(const QString& path, EntryWriter::Format format);
    void importDone(qint64 added, const QString& from, qint64 total);
    // A file dropped on the window: a list opens, a CSV or JSON file is imported after
    // a question.
    void dropFile(const QString& path);

    AppEnvironment env_;
    UserPrompts& prompts_;
    std::unique_ptr<ListDocument> document_;
    TForm3* form3_ = nullptr;
    EntryHandOver handOver_;

    // Whether the latest sort of the entry list [0] and the result list [1] was
    // ascending; a header click sorts the other way.
    bool sortAscending_[2] = {};
    bool searchMode_ = false;
    bool aboutShown_ = false;
    bool startupQueued_ = false;
    bool startupDone_ = false;
    // Where the panel's entry was shown from, and the selection and current row of each
    // list at that moment, put back when the question about unapplied typing is cancelled.
    bool panelFromResults_ = false;
    QItemSelection shownSelection_[2];
    QPersistentModelIndex shownCurrent_[2];
    int busyDepth_ = 0;
    bool closePending_ = false;
    bool destroyed_ = false;

    // Toolbar: each action's tool button carries the action's object name.
    QToolBar* ToolBar1 = nullptr;
    QAction* btnNew = nullptr;
    QAction* btnLoad = nullptr;
    QAction* btnSave = nullptr;
    QAction* btnSaveAs = nullptr;
    QAction* btnAdd = nullptr;
    QAction* btnImport = nullptr;
    QAction* btnExport = nullptr;
    QAction* btnSearch = nullptr;
    QAction* btnAbout = nullptr;
    QComboBox* PathComboBox = nullptr;
    QAction* copySerialAction_ = nullptr;
    FindPanel* Panel3 = nullptr;
    // Lists
    QSplitter* Splitter1 = nullptr;
    EntryListView* ListView1 = nullptr;
    EntryListView* ListView2 = nullptr;
    EntryPanel* PanelProgram = nullptr;
    AboutPanel* AboutPanel1 = nullptr;
    // Bottom
    QProgressBar* ProgressBar1 = nullptr;
    QPushButton* btnCancel = nullptr; // shown while an open copies its list
    QShortcut* cancelShortcut_ = nullptr;
    bool cancelRequested_ = false;
    // The most a field is shown of; an entry shown cut cannot be applied.
    qsizetype fieldShowLimit_ = qsizetype(16) << 20;
    EntryId cutEntry_ = NoEntry;
    // How many fields beyond the fourth the panel shows as "???" lines, and whether it
    // was filled from the result list (whose lines end with "???" too).
    qsizetype shownExtraFields_ = 0;
    bool shownFromResults_ = false;
    QLabel* statusLabel_ = nullptr;
    SerialClipboard* serialClipboard_ = nullptr;
};
