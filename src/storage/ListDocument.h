#pragma once

#include "entries/EditOverlay.h"
#include "entries/EntryListModel.h"
#include "entries/EntryTable.h"
#include "entries/ReadUpTo.h"
#include "format/LockedFile.h"
#include "format/SafeFile.h"
#include "storage/ChangeLog.h"
#include "storage/ChangeRecord.h"
#include "storage/FileStamp.h"
#include "storage/ListBackups.h"
#include "storage/ListChange.h"
#include "storage/ListFields.h"
#include "storage/WorkingCopySlot.h"

#include <QObject>
#include <QString>

#include <functional>
#include <limits>
#include <memory>
#include <vector>

// The open list: its path, the entries met so far, the rows of the entry list and the
// result list, the edit overlay, the edit operations with their undo, and the document
// flags. Its working copy stands in a WorkingCopySlot; writers append to it only through
// EntryAppender, the document's append transaction. The document also remembers the list
// file as it was when opened or last saved, so that a save can tell whether someone else
// changed it meanwhile.
//
// Every change to the list goes through the document (storeEntry, removeRows, renameEntry,
// EntryAppender, undo, redo, restoreBackup, the sorts of the entry list): it is made as a
// ChangeRecord and applied, as a restore (ListRecovery) applies the records it reads back,
// and then kept in the journal (ChangeLog), on the disk within a second. A journal that
// cannot be written does not stop the editing: the document says so once (journalFailed)
// and records nothing more. Only the document changes whether the list is edited: its
// changes make it edited, a save or an undo back to the saved state (markSaved) not.
class ListDocument : public QObject
{
    Q_OBJECT
public:
    explicit ListDocument(QString programDir, WorkingCopy::FileFactory files = {},
                          QObject* parent = nullptr);
    ~ListDocument() override;

    // Makes a fresh working copy, readable by its owner only, of the regular file at path
    // and reads its identifier. Returns whether the identifier is right; the rows are still
    // empty then. When no entries are held, the entries are read as the copy is made
    // (EntryCount counts them). A file with another identifier is no list: its working copy
    // goes and no list is open afterwards. A copy that fails (FileError naming the file) or
    // that progress cancels (false) leaves the open list as it was.
    bool OpenList(const QString& path, const Progress& progress = {});
    // Opens a locked list (an OpenPGP message, LockedFile): its plain text is decrypted
    // into memory, which is the working copy; nothing of it reaches the disk in clear: its
    // changes go to a sealed journal (SealedJournal), whose key is locked as the list is. ask gives
    // the passphrase (PassphraseSource) and is kept for the saves, which write the list locked
    // again the same way. Returns whether the plain text is a list (as OpenList). A file that
    // cannot be opened (LockError, a FileError: wrong passphrase, damage, no key) leaves the open
    // list as it was.
    bool OpenLocked(const QString& path, PassphraseSource& ask);
    // How the list's file is locked, and who gives its passphrase; not locked for a plain
    // list. Every save, a copy's too, writes the list locked so (ListSaver).
    struct Locking
    {
        Lock lock;
        PassphraseSource* passphrases = nullptr;
        bool isLocked() const { return lock.isLocked(); }
    };
    const Locking& locking() const { return locking_; }
    // Locks the open list as given from now on: every save writes it so. The save under
    // its own path that first does makes the change whole (SealedJournal::afterSave): a
    // plain list's working copy moves into memory, its journal and working copy on the disk
    // go, and a sealed journal records from then on; a locked list's journal is made anew
    // for the new lock; with a plain lock ({}) the working copy moves onto the disk beside a
    // plain journal. Until that save, the journal kept so far records, so a kill in between
    // restores the list as it was before the change. Never throws.
    void setLocking(Locking locking);
    // Lets go of a locked list's plain text while it stays the list of the window (locked
    // when left alone), when its file holds all of it (nothing unsaved; SealedJournal::
    // setAside keeps unsaved changes): the working copy in memory, its journal, the
    // entries, the rows, the overlay and the last change go; the path and the lock stay,
    // and OpenLocked of the same path opens it again. FileOpen is false afterwards. Never
    // throws.
    void closeForLock() noexcept;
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

    const QString& ProgramDir() const { return slot_.programDir(); }
    const QString& CurrentPath() const { return currentPath_; }
    void setCurrentPath(const QString& path);
    const QString& WorkPath() const { return slot_.workPath(); }
    const QByteArray& Identifier() const { return identifier_; }
    qint64 EntryCount() const { return entryCount_; }

    bool FileOpen() const { return slot_.copy().isOpen(); }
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
    // The list is what its file holds: it was just saved there, or its changes were all
    // undone. Recorded, so that a restore after a crash knows the changes before are saved.
    void markSaved();
    // The list counts as edited without a change (Del that met no row, as it always has).
    void markEdited();
    bool Untitled() const { return untitled_; }
    void setUntitled(bool untitled);

    // The working copy, to read from; appends go through EntryAppender.
    const WorkingCopy& work() const { return slot_.copy(); }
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
    std::vector<EntryId> findInAllFields(const std::vector<EntryId>& rows, QByteArrayView text)
    {
        return fields_.findInAllFields(rows, text);
    }

    // The fields of an entry: those Apply stored for it, else those at its tag in the
    // working copy, every one however many (none for an entry read without fields), each
    // read from the working copy cut to at most `limit` bytes (`cut` tells whether any
    // was): a field of gigabytes costs no more than the limit to show. Reads through the
    // map: no read or write position moves. Throws FileError when the working copy cannot
    // be read.
    EntryRecord readEntry(EntryId id, qsizetype limit = std::numeric_limits<qsizetype>::max(),
                          bool* cut = nullptr)
    {
        return fields_.readEntry(id, limit, cut);
    }
    // Apply: keeps the fields for the entry until the list is saved; the list is edited.
    void storeEntry(EntryId id, EntryRecord record);
    // Del: removes the given rows of the entry list (any order, duplicates and rows out
    // of range ignored); the entries stay for undo. Returns how many rows went; the list is
    // edited when any did.
    std::size_t removeRows(std::vector<int> rows);
    // Renames the entry; the name must hold no separator byte (FileError otherwise, and
    // nothing changes). The list is edited. Renaming in a row's editor comes here too.
    void renameEntry(EntryId id, const QByteArray& name);
    // The last change made by one of the operations above (or by undo and redo): what an
    // undo command keeps.
    const ListChange& lastChange() const { return lastChange_; }
    // Takes a change back, or makes it again, exactly: rows, names and fields. Both are
    // recorded like any change and leave the list edited; the caller knows when the list
    // is as saved again (markSaved).
    void undo(const ListChange& change);
    void redo(const ListChange& change);

    // Puts the recorded changes, and the working copy's appended bytes before them, on
    // the disk now; the document does it itself within a second of a change.
    void syncChanges() noexcept { log_.sync(); }
    bool changesWaitingForDisk() const { return log_.syncPending(); }
    QString journalPath() const { return log_.path(); }

    // The window sorts the entry list by name after each append: recorded with the append,
    // so that a restore whose journal lost that sort still shows the rows as they were seen.
    void setSortedAfterAppends(bool sorted) { sortsAfterAppends_ = sorted; }

    // Where and how many versions a save keeps.
    const BackupSettings& backupSettings() const { return backupSettings_; }
    void setBackupSettings(BackupSettings settings) { backupSettings_ = std::move(settings); }
    // Opens the backup (a list file) as the open list in place of the list at CurrentPath,
    // which keeps its path: edited, so that Save puts that version back. A locked list's
    // version is a copy of its locked file: it opens as OpenLocked opens (ask gives its
    // passphrase), in memory only, and stays locked as it was. Returns false, and changes
    // nothing, when the file is no list or progress cancels; FileError as OpenList, or
    // LockError as OpenLocked, also for a locked version of a plain list and the other way
    // round, the open list as it was.
    bool restoreBackup(const QString& backupPath, const Progress& progress = {},
                       PassphraseSource* ask = nullptr);
    // Writes the list as it stands to path, which does not become the open list's file;
    // flags and path stay. FileError as ListSaver::Save.
    void saveCopy(const QString& path, const Progress& progress = {});

signals:
    // The list's path, its flags or whether a working copy is open changed: what a
    // window's title shows.
    void stateChanged();
    // Changes can no longer be recorded for recovery after a crash (said once per list).
    void journalFailed(const QString& file, const QString& reason);
    // A change by storeEntry, removeRows, renameEntry or EntryAppender was made (not by
    // undo or redo): lastChange() tells it.
    void changeMade();

private:
    friend class ChangeApplier;
    friend class EntryAppender;
    friend class ListRecovery;
    friend class SealedJournal;

    // The append transaction's end: the bytes between from and to are in the working copy,
    // holding the entries in names, each with its tag `shift` bytes before where the working
    // copy holds its first field (0: none). Records the append and applies it with those
    // names; returns the entries.
    std::vector<EntryId> appended(ChangeRecord::Append append, EntryTable& names, qint64 shift);

    void resetEntries();
    // The working copy of the list at listPath made from the file source; see OpenList.
    bool openCopy(const QString& source, const QString& listPath, const Progress& progress);
    // Lets the open list go for the list at listPath, whose working copy `install` puts in
    // the slot, and reads its identifier: false, and no list open, when it is no list's.
    bool takeOver(const QString& listPath, QFileDevice::Permissions permissions,
                  const std::function<void()>& install);
    struct ReadEntries;
    // The entries read as the working copy was made, until Scan gives them their rows.
    std::unique_ptr<ReadEntries> readWhileCopied_;
    // A new journal for the working copy as it is now.
    void startJournal();
    // A live change: its record is applied as a restore applies it, then kept.
    void change(const ChangeRecord::Change& change);
    // Makes the change a record holds; false, changing nothing, for a record that does not
    // fit the list (damage). An append's names are those given (see appended), else they
    // are read from its bytes.
    bool apply(const ChangeRecord& record, EntryTable* names = nullptr, qint64 shift = 0);
    // Keeps a record in the journal, unless it is being replayed.
    void keep(const ChangeRecord& record);
    // The entries of the list as it was when the journal began, with their rows.
    void scanBase(qint64 baseSize, char baseLastByte);
    // A name met by the scan or an import, counted in EntryCount.
    EntryId noteName(QByteArrayView name, qint64 tag);
    void markChanged(ListChange&& done);
    // Makes the change again, or (again false) takes it back.
    void takeChange(const ListChange& done, bool again);

    QString currentPath_;
    QByteArray identifier_;
    qint64 entryCount_ = 0;
    bool edited_ = false;
    bool untitled_ = false;
    QFileDevice::Permissions listPermissions_;

    FileStamp listStamp_;
    QString stampedPath_;

    WorkingCopySlot slot_;
    Locking locking_;
    EntryTable entries_;
    EntryListModel entryList_;
    EntryListModel resultList_;
    EditOverlay overlay_;
    ListFields fields_{slot_, entries_, overlay_};

    ChangeLog log_;
    bool replaying_ = false;
    bool sortsAfterAppends_ = false;
    ListChange lastChange_;
    BackupSettings backupSettings_;
};
