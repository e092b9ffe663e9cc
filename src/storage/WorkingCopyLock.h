#pragma once

#include <QLockFile>
#include <QString>

#include <functional>
#include <memory>

// The mark of a working copy in use: the lock file "<working copy>.lock" beside it,
// held by the window that works on the copy for as long as the copy exists. Taking
// it over from a program that has ended (a crashed window) is allowed: its process
// is gone. A live holder is never taken over, however old its lock is.
namespace WorkingCopyLock {

enum class Outcome {
    Taken,       // the lock is ours now
    HeldByOther, // a live program holds it
    Unavailable, // no lock file can be made there (a folder that cannot be written)
};

struct Result
{
    Outcome outcome = Outcome::Unavailable;
    std::unique_ptr<QLockFile> lock; // set when Taken; releasing it removes the lock file
};

QString lockPathFor(const QString& workPath);
// The working copy a lock file belongs to, or an empty text when the name is none of
// a working copy's lock.
QString workPathOfLock(const QString& lockPath);
Result take(const QString& workPath);

struct Place
{
    QString path;
    std::unique_ptr<QLockFile> lock; // none for the caller's own place, or where none can be
};
// The first of "<stem><suffix>", "<stem>.2<suffix>" ... that holds no unsaved work (as
// holdsWork says) and that no live program holds, its lock taken: a crash's work waits
// there for the user's answer. `ours` is the caller's own place, chosen as it stands since
// the caller holds its lock. Where no lock file can be made (a folder that cannot be
// written) the place comes without a lock, and its use fails and says why.
Place claimFree(const QString& stem, const QString& suffix,
                const std::function<bool(const QString&)>& holdsWork,
                const QString& ours = QString());

} // namespace WorkingCopyLock
