/*
 * Holds one open working copy and swaps it for another without giving up the old one early. A list
 * from disk goes through claimFor(), stage() and installStaged(); a new list goes through
 * claimNew(), create() and adopt(). The claim carries path and lock between these steps, and the
 * slot's own members change only in the last one. Replacements, adoptMemory() included, pass
 * through moveTo(), which closes and drops the old copy before the new path is opened.
 */
#include "storage/WorkingCopySlot.h"

#include "format/FileError.h"
#include "format/FilePaths.h"
#include "format/RegularFile.h"
#include "storage/ChangeJournal.h"
#include "storage/WorkingCopyLock.h"

#include <QFile>
#include <QFileInfo>

namespace {
void removeIfFile(const QString& path)
{
    if (FilePaths::namesFile(path))
        QFile::remove(path);
}

// The staged file stands in the same folder as its place, so a plain rename puts it there:
// "a.nrq.rev" is staged as "a.nrq.rev.part".
QString stagingOf(const QString& workPath)
{
    return workPath + QStringLiteral(".part");
}
} // namespace

// files_ must be declared before work_: it copies the parameter, which work_ then moves from.
// create() needs that copy for its own WorkingCopy.
WorkingCopySlot::WorkingCopySlot(QString programDir, WorkingCopy::FileFactory files)
    : programDir_(std::move(programDir)), files_(files), work_(std::move(files))
{
    if (!programDir_.endsWith('/'))
        programDir_ += '/';
}

WorkingCopySlot::~WorkingCopySlot()
{
    // Nobody else can use the working copy: it goes with its slot.
    release();
}

WorkingCopySlot::Claim WorkingCopySlot::claimFor(const QString& listName)
{
    // This slot's own copy is replaced: its lock stays.
    WorkingCopyLock::Place place = WorkingCopyLock::claimFree(
        programDir_ + listName, QStringLiteral(".rev"),
        [](const QString& work) {
            // A journal alone does not block a place; the working copy must stand there too.
            return QFileInfo::exists(work) &&
                   ChangeJournal::holdsUnsavedWork(ChangeJournal::pathFor(work));
        },
        lock_ ? workPath_ : QString());
    return {std::move(place.path), std::move(place.lock)};
}

WorkingCopySlot::Claim WorkingCopySlot::claimNew()
{
    Claim claim;
    for (int n = 1; n <= 100; ++n) {
        const QString list = programDir_ + QStringLiteral("NewFile%1.nrq").arg(n);
        claim.workPath = list + QStringLiteral(".rev");
        if (QFileInfo::exists(list) || QFileInfo::exists(claim.workPath))
            continue;
        WorkingCopyLock::Result taken = WorkingCopyLock::take(claim.workPath);
        if (taken.outcome == WorkingCopyLock::Outcome::HeldByOther)
            continue; // another program is just making it
        // Where no lock file can be made, the claim goes out with a null lock instead of trying
        // the next number.
        claim.lock = std::move(taken.lock);
        return claim;
    }
    claim.workPath = programDir_ + QStringLiteral("NewFile101.nrq.rev");
    claim.lock = std::move(WorkingCopyLock::take(claim.workPath).lock);
    return claim;
}

bool WorkingCopySlot::stage(const Claim& claim, const QString& source, const Progress& progress,
                            const std::function<void(QByteArrayView block)>& sawBlock)
{
    const QString staging = stagingOf(claim.workPath);
    try {
        if (!RegularFile::copyPrivately(source, staging, progress, sawBlock))
            return false;
    } catch (const FileError& e) {
        // An error about the ".part" file is told under the working copy's name; an error about
        // the source passes unchanged.
        if (e.file() == staging)
            throw FileError(claim.workPath, e.reason());
        throw;
    }
    // A folder here would make the later rename fail. It is looked for now, while the old copy is
    // still held.
    if (QFileInfo(claim.workPath).isDir()) {
        QFile::remove(staging);
        throw FileError(claim.workPath,
                        QStringLiteral("Cannot make the working copy of %1: a folder stands "
                                       "in its place")
                            .arg(source));
    }
    return true;
}

void WorkingCopySlot::installStaged(Claim&& claim, const QString& source)
{
    // Worked out first, because moveTo() moves the path out of claim.
    const QString staging = stagingOf(claim.workPath);
    // The old working copy goes, unless it is the very file being opened.
    moveTo(std::move(claim), source);
    // remove() also returns false when there was no file, so only a file that still exists is an
    // error. The place must be empty, since QFile::rename() does not overwrite.
    if (!QFile::remove(workPath_) && QFileInfo::exists(workPath_)) {
        QFile::remove(staging);
        throw FileError(workPath_,
                        QStringLiteral("Cannot replace the old working copy of %1").arg(source));
    }
    if (!QFile::rename(staging, workPath_)) {
        QFile::remove(staging);
        throw FileError(workPath_,
                        QStringLiteral("Cannot make the working copy of %1").arg(source));
    }
    work_.Open(workPath_);
}

void WorkingCopySlot::create(const Claim& claim, QByteArrayView content)
{
    // A separate WorkingCopy writes the new file, so work_ stays open on the old one until
    // adopt().
    WorkingCopy fresh(files_);
    try {
        fresh.Create(claim.workPath, content);
    } catch (const FileError&) {
        // Closed before the removal, since some platforms do not delete an open file.
        fresh.Close();
        removeIfFile(claim.workPath);
        throw;
    }
}

void WorkingCopySlot::adopt(Claim&& claim)
{
    // Passed as keep, so that a copy already standing at this place is not deleted when it is
    // adopted.
    const QString path = claim.workPath;
    moveTo(std::move(claim), path);
    work_.Open(workPath_);
}

void WorkingCopySlot::adoptMemory(std::unique_ptr<MemoryFile> plain)
{
    Claim claim;
    claim.workPath = plain->path();
    moveTo(std::move(claim), QString());
    // Set only after moveTo(), which resets memory_ and would destroy the new copy with the old.
    memory_ = std::move(plain);
    work_.Open(workPath_);
}

void WorkingCopySlot::moveTo(Claim&& claim, const QString& keep) noexcept
{
    work_.Close();
    // A copy in memory is no file to delete: its pages go with it.
    if (memory_)
        memory_.reset();
    else if (!FilePaths::sameFile(workPath_, keep))
        removeIfFile(workPath_);
    // Its lock goes after it, unless the new copy takes its place.
    if (claim.lock || workPath_ != claim.workPath)
        lock_ = std::move(claim.lock);
    // Changed last: the deletion and the lock test above both need the old path.
    workPath_ = std::move(claim.workPath);
}

void WorkingCopySlot::release() noexcept
{
    work_.Close();
    // The copy goes before its lock, so that no other program meets it unheld.
    if (memory_)
        memory_.reset();
    else
        removeIfFile(workPath_);
    lock_.reset();
}
