#pragma once

#include "entries/EditOverlay.h"
#include "entries/EntryListModel.h"
#include "entries/EntryTable.h"
#include "entries/ReadUpTo.h"
#include "format/SafeFile.h"
#include "storage/ChangeJournal.h"
#include "storage/FileStamp.h"
#include "storage/ListBackups.h"
#include "storage/ListChange.h"
#include "storage/WorkingCopy.h"

#include <QDateTime>
#include <QLockFile>
#include <QObject>
#include <QString>
#include <QTimer>

#include <functional>
#include <limits>
#include <memory>
#include <vector>

// The open list: its paths, its working copy, the entries met so far, the rows of
// the entry list and the result list, the edit overlay and the document flags.
//
// Several programs may share one program folder. The working copy is held with its
// lock (WorkingCopyLock) from its creation until it is deleted; a list whose working
// copy another live program holds gets a working copy of its own, "<name>.<n>.rev".
// The document also remembers the list file as it was when opened or last saved, so
// that a save can tell whether someone else changed it meanwhile.
//
// Every change to the list goes through the document (storeEntry, removeRows,
// renameEntry, appendRows, undo, redo, restoreBackup) and is recorded in a journal
// beside the working copy (ChangeJournal) as it is made, and put on the disk within a
// second. A program that ends without closing the list leaves its working copy and
// journal behind; the next start finds them (findRecoverable) and restoreFrom rebuilds
// the list from them. A journal that cannot be written does not stop the editing: the
// document says so once (journalFailed) and records nothing more.
class ListDocument : public QObject
{
    Q_OBJECT
public:
    // Called now and then by long operations with a percentage; the window uses it
    // to move the progress bar and to process pending events.
    using Progress = std::function<void(int percent)>;

    explicit ListDocument(QString programDir, WorkingCopy::FileFactory files = {},
                          QObject* parent = nullptr);
    ~ListDocument() override;

    // Asked after each block of a copy with the share done; false cancels it.
    using CopyProgress = std::function<bool(int percent)>;

    // Makes a fresh working copy, readable by its owner only, of the regular file at path
    // and reads its identifier. Returns whether the identifier is right; the rows are still
    // empty then. When no entries are held, the entries are read as the copy is made
    // (EntryCount counts them). A file with another identifier is no list: its working copy
    // goes and no list is open afterwards. A copy that fails (FileError naming the file) or
    // that goOn cancels (false) leaves the open list as it was.
    bool OpenList(const QString& path, const CopyProgress& goOn = {});
    // Puts every name of the working copy into the entry list, in file order: the ones
    // OpenList read, or else the working copy is read now.
    void Scan(const Progress& progress = {});
    // Starts an empty list under the provisional name with the lowest free number. When
    // its working copy cannot be made (FileError), the open list stays as it was.
    void NewList();
    // Closes the working copy (FileOpen becomes false). Never throws.
    void CloseWorkingCopy() noexcept;
    // Closes and deletes the working copy and gives up its lock. Never throws.
    void DiscardWorkingCopy() noexcept;

    // Remembers the list file at CurrentPath as it is now: after opening and after
    // each save.
    void rememberListFile();
    // The list file at CurrentPath is not what was remembered: someone else wrote it
    // since. A file that no longer exists counts as unchanged (it is simply written
    // again), and so does a path the document has not remembered (Save as elsewhere).
    bool listChangedOnDisk() const;

    // "NewFile" + n + ".nrq" in the program directory, n the first free number.
    QString nextNewFilePath() const;

    const QString& ProgramDir() const { return programDir_; }
    const QString& CurrentPath() const { return currentPath_; }
    void setCurrentPath(const QString& path);
    const QString& WorkPath() const { return workPath_; }
    const QByteArray& Identifier() const { return identifier_; }
    qint64 EntryCount() const { return entryCount_; }
    const std::vector<qint64>& EntryOffsets() const { return entryOffsets_; }

    bool FileOpen() const { return work_.isOpen(); }
    // The permissions of the list file when it was opened; none for a new list.
    QFileDevice::Permissions listPermissions() const { return listPermissions_; }
    // How open a new file written from this list may be (a saved copy, an export): no
    // more than the list it was opened from; a new list sets no limit. A replaced file
    // keeps its own permissions whatever this says.
    QFileDevice::Permissions newFilePermissionLimit() const
    {
        return listPermissions_ == QFileDevice::Permissions() ? SafeFile::anyPermissions()
                                                              : listPermissions_;
    }
    bool Edited() const { return edited_; }
    void setEdited(bool edited);
    bool Untitled() const { return untitled_; }
    void setUntitled(bool untitled);

    WorkingCopy& work() { return work_; }
    EntryTable& entries() { return entries_; }
    EntryListModel& entryList() { return entryList_; }
    EntryListModel& resultList() { return resultList_; }
    EditOverlay& overlay() { return overlay_; }
    const EntryTable& entries() const { return entries_; }
    const EntryListModel& entryList() const { return entryList_; }
    const EntryListModel& resultList() const { return resultList_; }
    const EditOverlay& overlay() const { return overlay_; }

    // Sorts rows (the entry list or the results) by a field column, every row's field read
    // once through the working copy's map; the map's memory is given back afterwards, as
    // a save does. Throws FileError when the working copy cannot be read.
    void sortByColumn(EntryListModel& rows, EntryColumn column, bool ascending);
    // The rows whose entry holds text in its name or a field, as EntrySearch::findInAllFields
    // finds them, the fields read through the working copy's map; of a large working copy,
    // the map's memory is given back as it is read and afterwards. Throws FileError when the
    // working copy cannot be read.
    std::vector<EntryId> findInAllFields(const std::vector<EntryId>& rows, QByteArrayView text);

    // The fields of an entry: those Apply stored for it, else those at its tag in the
    // working copy, every one however many (none for an entry read without fields), each
    // read from the working copy cut to at most `limit` bytes (`cut` tells whether any
    // was): a field of gigabytes costs no more than the limit to show. Reads through the
    // map: no read or write position moves. Throws FileError when the working copy cannot
    // be read.
    EntryRecord readEntry(EntryId id, qsizetype limit = std::numeric_limits<qsizetype>::max(),
                          bool* cut = nullptr);
    // Apply: keeps the fields for the entry until the list is saved; the list is edited.
    void storeEntry(EntryId id, EntryRecord record);
    // Del: removes the given rows of the entry list (any order, duplicates and rows out
    // of range ignored); the entries stay for undo. Returns how many rows went; the list is
    // edited when any did.
    std::size_t removeRows(std::vector<int> rows);
    // Renames the entry; the name must hold no separator byte (FileError otherwise, and
    // nothing changes). The list is edited. Renaming in a row's editor comes here too.
    void renameEntry(EntryId id, const QByteArray& name);
    // Add and the imports: the entries just appended to the working copy between the
    // offsets from and to (checksum: the CRC-32 of those bytes but the closing end byte,
    // as EntryAppender tells it) get their rows at the end of the entry list; numbered
    // tells whether they were numbered (noteName) as imported entries are. The list is
    // edited.
    void appendRows(const std::vector<EntryId>& ids, qint64 from, qint64 to, quint32 checksum,
                    bool numbered);
    // The imports' way to appendRows: each entry of `imported` (its tag `shift` bytes
    // before where the working copy holds its first field; 0: none) is numbered and gets
    // its row. The table is emptied before the rows grow, so the two are not held at once.
    // Returns how many entries were added.
    std::size_t appendImported(EntryTable&& imported, qint64 shift, qint64 from, qint64 to,
                               quint32 checksum);
    // The last change made by one of the operations above (or by undo and redo): what an
    // undo command keeps.
    const ListChange& lastChange() const { return lastChange_; }
    // Takes a change back, or makes it again, exactly: rows, names and fields. Both are
    // recorded like any change and leave the list edited; the caller knows when the list
    // is as saved again (setEdited(false)).
    void undo(const ListChange& change);
    void redo(const ListChange& change);

    // Puts the recorded changes, and the working copy's appended bytes before them, on
    // the disk now; the document does it itself within a second of a change.
    void syncChanges() noexcept;
    bool changesWaitingForDisk() const { return journal_.syncPending(); }
    QString journalPath() const { return journal_.path(); }

    // A working copy that no live program holds, left with unsaved changes.
    struct Recoverable
    {
        QString workPath;
        QString journalPath;
        QString listPath; // the list's path; for a list never saved, its provisional one
        bool untitled = false;
        int changes = 0;      // unsaved changes recorded
        QDateTime lastChange; // invalid when unknown
        bool readable = true; // false: a journal of another version, which cannot be restored
        QString problem;      // what is wrong with the journal, if anything
    };
    // The recoverable working copies in folder, oldest change first. Never throws.
    static std::vector<Recoverable> findRecoverable(const QString& folder) noexcept;
    // Removes a recoverable working copy and its journal, unless a live program holds it.
    static void discardRecoverable(const Recoverable& copy) noexcept;

    struct RestoreResult
    {
        int changes = 0;      // unsaved changes restored
        bool complete = true; // false: the journal was damaged after them
        QString note;         // for the user when not complete
    };
    // Makes the recoverable working copy the open list, with the rows, names, applied
    // fields, additions and deletions recorded, marked edited; the rows are read as well
    // (no Scan after it). A damaged journal gives the
    // changes up to the damage, and says so. Throws FileError when the copy is held by a
    // live program, cannot be read or has a journal of another version; the open list is
    // then as it was.
    RestoreResult restoreFrom(const Recoverable& copy);

    // Where and how many versions a save keeps.
    const BackupSettings& backupSettings() const { return backupSettings_; }
    void setBackupSettings(BackupSettings settings) { backupSettings_ = std::move(settings); }
    // Opens the backup (a list file) as the open list in place of the list at CurrentPath,
    // which keeps its path: edited, so that Save puts that version back. Returns false, and
    // changes nothing, when the file is no list or goOn cancels; FileError as OpenList.
    bool restoreBackup(const QString& backupPath, const CopyProgress& goOn = {});
    // Writes the list as it stands to path, which does not become the open list's file;
    // flags and path stay. FileError as ListSaver::Save.
    void saveCopy(const QString& path, const Progress& progress = {});

    // Names met by the scan and imports: count them and remember first-field offsets.
    EntryId noteName(QByteArrayView name);
    void noteFirstField(EntryId id, qint64 offset);

signals:
    // The list's path, its flags or whether a working copy is open changed: what a
    // window's title shows.
    void stateChanged();
    // Changes can no longer be recorded for recovery after a crash (said once per list).
    void journalFailed(const QString& file, const QString& reason);
    // A change by storeEntry, removeRows, renameEntry or appendRows was made (not by
    // undo or redo): lastChange() tells it.
    void changeMade();

private:
    // Gives the map's pages back as a reading that goes forward through them passes them.
    ReadUpTo giveBackAsRead();
    void resetEntries();
    // The working copy of the list at listPath made from the file source; see OpenList.
    bool openCopy(const QString& source, const QString& listPath, const CopyProgress& goOn);
    struct ReadEntries;
    // The entries read as the working copy was made, until Scan gives them their rows.
    std::unique_ptr<ReadEntries> readWhileCopied_;
    // A new journal for the working copy as it is now.
    void startJournal();
    // Makes a change given as a journal record, and records it. apply does the work
    // for both the live change and its replay at recovery; it returns false, changing
    // nothing, for a record that does not fit the list (damage).
    void change(ChangeJournal::Kind kind, const QByteArray& payload);
    bool apply(ChangeJournal::Kind kind, const QByteArray& payload);
    void record(ChangeJournal::Kind kind, const QByteArray& payload);
    void reportJournalFailure();
    void scanBase(const ChangeJournal::Header& header);
    // Deletes the working copy unless it is the file `keep`, and gives up its lock.
    void releaseWorkingCopy(const QString& keep = {}) noexcept;
    // The working copy's path for a list file name: "<name>.rev", or "<name>.<n>.rev"
    // while live programs hold the names before it. A lock taken goes to `lock`; none is
    // taken when the path is this document's own working copy.
    QString claimWorkPath(const QString& listName, std::unique_ptr<QLockFile>& lock);
    // The first "NewFile<n>.nrq" whose list and working copy are both free, with the
    // working copy's lock taken into `lock`.
    QString claimNewFilePath(std::unique_ptr<QLockFile>& lock);

    QString programDir_;
    QString currentPath_;
    QString workPath_;
    QByteArray identifier_;
    qint64 entryCount_ = 0;
    unsigned cellsRead_ = 0; // through the map, counted to give its pages back now and then
    std::vector<qint64> entryOffsets_; // by entry number; element 0 belongs to none
    bool edited_ = false;
    bool untitled_ = false;
    QFileDevice::Permissions listPermissions_;
    WorkingCopy::FileFactory files_;

    FileStamp listStamp_;
    QString stampedPath_;
    std::unique_ptr<QLockFile> workLock_;

    WorkingCopy work_;
    EntryTable entries_;
    EntryListModel entryList_;
    EntryListModel resultList_;
    EditOverlay overlay_;

    ChangeJournal journal_;
    bool journalFailureSaid_ = false;
    bool replaying_ = false;
    QTimer syncTimer_;
    ListChange lastChange_;
    BackupSettings backupSettings_;
};
