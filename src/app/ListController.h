#pragma once

#include "entries/EntryHandOver.h"
#include "exchange/DocumentExchange.h"
#include "exchange/EntryWriter.h"
#include "format/FileLocations.h"
#include "settings/StoredSettings.h"
#include "storage/ListDocument.h"
#include "ui/WindowPassphrases.h"

#include <QObject>
#include <QStringListModel>

#include <functional>
#include <memory>
#include <optional>

class UserPrompts;

// The open list's life between the window and ListDocument: New, opening (the start-up
// choice too), saving, Save as, the save-changes question, importing, exporting,
// dropped files, the recent paths, the check for a list changed on disk, the settings
// the list keeps and closing with the sweep of working copies. It knows no widget: it
// asks through UserPrompts and reports its status line, progress, busy state and
// errors by signals, which the window shows. Every operation catches what fails and
// reports it by `failed`; none throws.
class SettingsFile;
class ListController : public QObject
{
    Q_OBJECT
public:
    // Asked before anything that would drop or bypass typing in the entry panel that
    // Apply has not stored; false stops the action.
    using ApplyQuestion = std::function<bool()>;

    // The default list is looked for in programDir; the settings and the working copies
    // go where locations says.
    ListController(QString programDir, const FileLocations& locations, UserPrompts& prompts,
                   QObject* parent = nullptr);
    ~ListController() override;

    ListDocument& document() { return *document_; }
    const ListDocument& document() const { return *document_; }
    void setApplyQuestion(ApplyQuestion ask) { askToApply_ = std::move(ask); }
    // Asks the question set above; true when there is none.
    bool askToApply() const { return !askToApply_ || askToApply_(); }
    EntryHandOver& handOver() { return handOver_; }
    // The passphrases asked for the open list, and the one its saves use.
    WindowPassphrases& passphrases() { return passphrases_; }
    // The open list is set aside with its journal held (SealedJournal::setAside): closing
    // keeps that journal for the next start, where its unsaved changes are offered.
    void setListSetAside(bool aside) { listSetAside_ = aside; }
    const EntryHandOver& handOver() const { return handOver_; }

    // The lists opened and saved before, newest first: the items of the path box.
    QStringListModel& recentPaths() { return *recentPaths_; }
    // The text of the path box: the list named there; the window passes the user's typing.
    void setPathText(const QString& text);

    bool isBusy() const { return busyDepth_ > 0; }
    void beginBusy();
    void endBusy();
    // Asks the open under way to stop after its current block.
    void requestCancel() { cancelRequested_ = true; }

    // Runs an operation; a caught error is reported by `failed` with the given leads.
    bool run(const std::function<void()>& operation, const QString& statusLead,
             const QString& messageLead = QString());

    // The list the program starts with: the first argument, else the list named in the
    // path box, else Numira.nrq in the program folder, else a new list.
    void openAtStart(const QStringList& arguments);
    bool openList(const QString& path);
    void newList();
    // Asks for a list to open.
    void load();
    // The path box's list, chosen by the user.
    void openFromPathBox();
    // Asks first when the list file was changed on disk since it was opened or saved,
    // unless the caller has already asked about overwriting it.
    bool saveList(bool askIfChangedOnDisk = true);
    void save();
    bool saveAs();
    // File > Lock with a passphrase, Lock to my key, Remove the lock: the list is saved
    // locked as "<list>.gpg" (and the plain file removed when the user says so), or plain
    // again after a question. Nothing changes when a step is cancelled or fails.
    void lockWithPassphrase();
    void lockToOwnKeys();
    void removeLock();
    // Adds the entry the add dialog handed over; false when that failed (reported).
    bool addHandedOver();
    // The entry the last adding added, or NoEntry.
    EntryId addedEntry() const { return added_; }
    void import();
    void exportRows();
    // A file dropped on the window: a list opens, a CSV, JSON or XLSX file is imported
    // after a question.
    void dropFile(const QString& path);

    // The sort of the entry list [0] and the result list [1]: a click on the header
    // section (a column, see EntryListModel::columnAt) of the latest sort sorts the other
    // way, a click on another sorts by it ascending; the name order of two rows follows
    // a sort by name. A working copy that cannot be read for a field column is shown as
    // an error and the rows keep their order. sortShown tells which sort holds.
    // Returns whether the rows were sorted.
    bool sortByColumn(int list, int section);
    void toggleSort(int list) { sortByColumn(list, sortSection_[list]); }
    void sortEntriesAscending();
    void noteResultsAscending();
    int compareRows(int list, int row1, int row2) const;

    QString settingsPath() const;
    void loadSettings(const std::function<void(const StoredSettings&)>& alsoApply);
    void saveSettings();
    // What else the window keeps in the settings file, written with them.
    void setAlsoSave(std::function<void(SettingsFile&)> alsoSave)
    {
        alsoSave_ = std::move(alsoSave);
    }
    // The question before the window closes; true when it may close (saved, or its
    // changes dropped by the user's answer).
    bool mayClose();
    // Removes the working copies nobody holds (left by a program that crashed).
    void sweepOrphans() noexcept;
    // The path box shows text; progress that keeps the window responsive.
    void showPath(const QString& text);
    Progress progressWithEvents();
    // Writes the settings and removes the working copies; runs once.
    void finish();

signals:
    void statusChanged(const QString& text);
    // The list was written to its file as it stands.
    void listSaved();
    void progressChanged(int percent);
    void busyChanged(bool busy);
    // An open that can be cancelled started (true) or ended (false).
    void cancellableChanged(bool cancellable);
    // The rows are about to be rebuilt (true) or were rebuilt (false): the list view
    // need not draw in between.
    void rowsRebuilding(bool rebuilding);
    // The entry the panel shows no longer stands for what is open.
    void panelOutdated();
    // The path box shows this text.
    void pathTextShown(const QString& text);
    // A list is sorted by the column in this header section.
    void sortShown(int list, int section, bool ascending);
    // An error to show: `sentence` names the file and the reason; the status line gets
    // "lead: reason (file)" when a status lead is given, the message box `messageLead`
    // before the sentence.
    void failed(const QString& reason, const QString& file, const QString& sentence,
                const QString& statusLead, const QString& messageLead);

private:
    bool saveLockedAs(const QString& target, const ListDocument::Locking& before,
                      const QString& oldPath);
    // Busy for as long as it lives: the toolbar rests, and whatever ends the work ends it.
    class BusyScope
    {
    public:
        explicit BusyScope(ListController& c) : c_(c) { c_.beginBusy(); }
        ~BusyScope() { c_.endBusy(); }
        BusyScope(const BusyScope&) = delete;
        BusyScope& operator=(const BusyScope&) = delete;

    private:
        ListController& c_;
    };
    enum class SaveAnswer { Cancelled, Saved, NotSaved };
    // Why the list is being left: for another list (New, Load, the path box), or
    // because the window closes.
    enum class Leaving { ForAnotherList, ForClosing };

    // The one save-changes question. For another list it is asked when the list is
    // edited, and Yes saves it where it is; for closing also when the list is
    // untitled, and Yes saves an untitled list through Save as.
    SaveAnswer askToSaveChanges(Leaving leaving);
    void addRecentPath(const QString& path);
    void lockAs(const Lock& lock);
    void setStatus(const QString& text) { emit statusChanged(text); }
    // Imports a CSV, JSON or XLSX file into the open list: a table that is not our own
    // export through the columns the user chooses (remembered per heading set), garbled
    // text only when the user takes it, a dropped file after the user agrees to its
    // number of entries. Nothing is imported when the user cancels or the file is refused.
    enum class ImportFrom { Menu, Drop };
    void importEntries(const QString& path, EntryWriter::Format format,
                       ImportFrom from = ImportFrom::Menu);
    // The import itself, with the busy state and the status, once nothing is left to ask.
    // Garbled text that the step refuses is not shown as an error but returned, for the
    // question; the step wrote nothing then.
    using ImportStep = std::function<DocumentExchange::ImportResult(const Progress&)>;
    // What stopped an import before it wrote anything, for the user to decide: garbled
    // text, or rows without a program name (their summary).
    struct ImportAsks
    {
        std::optional<GarbledText::Finding> garbled;
        std::optional<QString> incomplete;
    };
    ImportAsks importChecked(const QString& path, const ImportStep& step);
    // `notes` follow the counts in the status, each after a semicolon.
    void importDone(qint64 added, const QString& from, qint64 total, const QStringList& notes = {});

    UserPrompts& prompts_;
    WindowPassphrases passphrases_;
    QString programDir_;
    QString settingsPath_;
    std::unique_ptr<ListDocument> document_;
    ApplyQuestion askToApply_;
    EntryHandOver handOver_;
    // A child, so that it goes after the connections to this controller: the path box
    // reacts to its model going.
    QStringListModel* recentPaths_ = nullptr;
    QString pathText_;
    bool sortAscending_[2] = {};
    int sortSection_[2] = {};
    std::function<void(SettingsFile&)> alsoSave_;
    EntryId added_ = NoEntry;
    int busyDepth_ = 0;
    bool cancelRequested_ = false;
    bool finished_ = false;
    bool listSetAside_ = false;
};
