#include "storage/ChangeLog.h"

#include "storage/WorkingCopy.h"

namespace {
// Changes are on the disk within a second of being made: syncing each one would cost
// more than a change may.
constexpr int SyncDelayMs = 500;
} // namespace

ChangeLog::ChangeLog(WorkingCopy& work, QObject* parent) : QObject(parent), work_(work)
{
    syncTimer_.setSingleShot(true);
    syncTimer_.setInterval(SyncDelayMs);
    connect(&syncTimer_, &QTimer::timeout, this, &ChangeLog::sync);
}

void ChangeLog::start(const QString& workPath, const ChangeJournal::Header& header) noexcept
{
    syncTimer_.stop();
    failureSaid_ = false;
    journal_.start(ChangeJournal::pathFor(workPath), header);
    reportFailure();
}

void ChangeLog::resume(const QString& path, qint64 soundBytes, quint16 version) noexcept
{
    syncTimer_.stop();
    failureSaid_ = false;
    journal_.resume(path, soundBytes, version);
    reportFailure();
}

void ChangeLog::add(const ChangeRecord& record) noexcept
{
    if (!journal_.isOpen())
        return;
    journal_.add(record.kind, record.payload);
    reportFailure();
    if (journal_.syncPending() && !syncTimer_.isActive())
        syncTimer_.start();
}

void ChangeLog::sync() noexcept
{
    syncTimer_.stop();
    if (!journal_.syncPending())
        return;
    // The appended bytes first: the records after them refer to them.
    work_.Sync();
    journal_.sync();
    reportFailure();
}

void ChangeLog::close() noexcept
{
    syncTimer_.stop();
    journal_.close();
}

void ChangeLog::remove() noexcept
{
    syncTimer_.stop();
    journal_.remove();
}

void ChangeLog::reportFailure()
{
    if (!journal_.failed() || failureSaid_)
        return;
    failureSaid_ = true;
    emit failed(journal_.path(), journal_.error());
}
