#pragma once

#include "format/MemoryFile.h"
#include "format/Progress.h"
#include "storage/WorkingCopy.h"

#include <QLockFile>
#include <QString>

#include <functional>
#include <memory>

// Where the open list's working copy stands in the program folder, and the copy itself.
//
// Several programs may share one program folder. The working copy is held with its lock
// (WorkingCopyLock) from its creation until it is deleted; a list whose working copy
// another live program holds gets a working copy of its own, "<name>.<n>.rev", and so
// does one whose copy waits, with unsaved changes left by a crash, for the user's answer.
// A new working copy is claimed and made in full beside the place it takes (staged)
// before the copy held so far is let go, so that one that fails leaves that one as it was.
class WorkingCopySlot
{
public:
    explicit WorkingCopySlot(QString programDir, WorkingCopy::FileFactory files = {});
    ~WorkingCopySlot();
    WorkingCopySlot(const WorkingCopySlot&) = delete;
    WorkingCopySlot& operator=(const WorkingCopySlot&) = delete;

    // The program folder, with a closing "/".
    const QString& programDir() const { return programDir_; }
    const QString& workPath() const { return workPath_; }
    WorkingCopy& copy() { return work_; }
    const WorkingCopy& copy() const { return work_; }

    // A place taken for a working copy, not yet the slot's: its path and its lock (none
    // when the place is the slot's own copy, whose lock stays, or when no lock can be
    // made there: the copy itself then fails and says why).
    struct Claim
    {
        QString workPath;
        std::unique_ptr<QLockFile> lock;
    };
    // The place of the working copy of the list file named listName: "<name>.rev", or
    // "<name>.<n>.rev" while live programs hold the ones before it or they hold unsaved work.
    Claim claimFor(const QString& listName);
    // Copies the file at source, readable by its owner only, beside claim's place
    // (RegularFile::copyPrivately, with progress and sawBlock). Returns false when
    // progress cancelled it. FileError names the working copy; nothing is left behind then.
    bool stage(const Claim& claim, const QString& source, const Progress& progress,
               const std::function<void(QByteArrayView block)>& sawBlock);
    // Makes the staged copy of source the slot's working copy, opened, in place of the one
    // held so far (which is closed and deleted unless it is source itself). FileError when
    // it cannot be put in place; the staged copy is gone then and no working copy is open.
    void installStaged(Claim&& claim, const QString& source);
    // The place for the working copy of a new list: that of the first "NewFile<n>.nrq"
    // whose list and working copy are both free.
    Claim claimNew();
    // Makes the working copy at claim's place, holding content. FileError when it cannot be
    // made; nothing is left there then, and the slot is as it was.
    void create(const Claim& claim, QByteArrayView content);
    // Makes the working copy standing at claim's place the slot's, opened, in place of the
    // one held so far (which is closed and deleted unless it is that same file).
    void adopt(Claim&& claim);
    // Makes plain (a locked list's plain text, in memory) the slot's working copy, opened,
    // in place of the one held so far (closed and deleted). It never reaches the disk and
    // needs no lock: no other program can see it. It goes with release() or the next copy.
    void adoptMemory(std::unique_ptr<MemoryFile> plain);
    // Whether the working copy is in memory only.
    bool inMemory() const { return memory_ != nullptr; }
    // Closes and deletes the working copy and gives up its lock. Never throws.
    void release() noexcept;

private:
    // Lets go of the copy held so far (deleted unless it is keep) for claim's place.
    void moveTo(Claim&& claim, const QString& keep) noexcept;

    QString programDir_;
    WorkingCopy::FileFactory files_;
    WorkingCopy work_;
    QString workPath_;
    std::unique_ptr<QLockFile> lock_;
    std::unique_ptr<MemoryFile> memory_; // the working copy, when it is in memory
};
