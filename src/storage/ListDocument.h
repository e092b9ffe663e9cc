#pragma once

#include "entries/EditOverlay.h"
#include "entries/EntryListModel.h"
#include "entries/EntryTable.h"
#include "format/SafeFile.h"
#include "storage/FileStamp.h"
#include "storage/WorkingCopy.h"

#include <QLockFile>
#include <QObject>
#include <QString>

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
    // and reads its identifier. Returns whether the identifier is right; the rows are
    // still empty then. A file with another identifier is no list: its working copy goes
    // and no list is open afterwards. A copy that fails (FileError naming the file) or
    // that goOn cancels (false) leaves the open list as it was.
    bool OpenList(const QString& path, const CopyProgress& goOn = {});
    // Reads every name of the working copy into the entry list, in file order.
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

    // Names met by the scan and imports: count them and remember first-field offsets.
    EntryId noteName(QByteArrayView name);
    void noteFirstField(EntryId id, qint64 offset);

signals:
    // The list's path, its flags or whether a working copy is open changed: what a
    // window's title shows.
    void stateChanged();

private:
    void resetEntries();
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
};
