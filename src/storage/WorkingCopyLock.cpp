#include "storage/WorkingCopyLock.h"

#include <QFileInfo>

namespace WorkingCopyLock {

namespace {
const QLatin1String LockSuffix(".lock");
const QLatin1String WorkSuffix(".rev");
} // namespace

QString lockPathFor(const QString& workPath)
{
    return workPath + LockSuffix;
}

QString workPathOfLock(const QString& lockPath)
{
    if (!lockPath.endsWith(LockSuffix))
        return {};
    const QString work = lockPath.chopped(LockSuffix.size());
    return work.endsWith(WorkSuffix, Qt::CaseInsensitive) ? work : QString();
}

Result take(const QString& workPath)
{
    Result result;
    auto lock = std::make_unique<QLockFile>(lockPathFor(workPath));
    // Only a holder whose process has ended counts as gone: a window may keep its list
    // open for days.
    lock->setStaleLockTime(0);
    if (lock->tryLock(0)) {
        result.outcome = Outcome::Taken;
        result.lock = std::move(lock);
    } else {
        // A lock that could not be taken but stands there is a live program's; none at
        // all means none can be made. (The lock's own error code is not told reliably.)
        result.outcome =
            QFileInfo::exists(lockPathFor(workPath)) ? Outcome::HeldByOther : Outcome::Unavailable;
    }
    return result;
}

Place claimFree(const QString& stem, const QString& suffix,
                const std::function<bool(const QString&)>& holdsWork, const QString& ours)
{
    constexpr int MostPlaces = 1000;
    Place place;
    for (int n = 1; n <= MostPlaces; ++n) {
        place.path = stem + (n == 1 ? QString() : QLatin1Char('.') + QString::number(n)) + suffix;
        if (!ours.isEmpty() && place.path == ours)
            break;
        if (holdsWork(place.path))
            continue;
        Result taken = take(place.path);
        if (taken.outcome == Outcome::HeldByOther)
            continue;
        place.lock = std::move(taken.lock);
        break;
    }
    return place;
}

} // namespace WorkingCopyLock
