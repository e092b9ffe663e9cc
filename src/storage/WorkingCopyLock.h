#pragma once

#include <QLockFile>
#include <QString>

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

} // namespace WorkingCopyLock
