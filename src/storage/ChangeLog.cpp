/*
 * Feeds the open list's changes to journal_ and gets them onto the disk in batches. While a
 * journal is open, add() hands it each record and arms a timer that runs sync(). A sealed journal
 * may have to wait for the header promised in made_; settle() starts it then, which is why add(),
 * sync() and keepBase() call settle() before they look at the journal. Beginning a journal first
 * clears the timer, failure flag and sealing of the last one.
 */
#include "storage/ChangeLog.h"

#include "format/FileError.h"
#include "format/SealingKey.h"
#include "storage/WorkingCopy.h"

#include <QCoreApplication>
#include <QDataStream>

namespace {
// Changes are on the disk within a second of being made: syncing each one would cost
// more than a change may.
constexpr int SyncDelayMs = 500;
// The list a sealed journal began on goes into it in pieces of this size, so that damage
// costs a piece, not the list.
constexpr qsizetype BasePieceBytes = 4 << 20;
} // namespace

ChangeLog::ChangeLog(WorkingCopy& work, QObject* parent) : QObject(parent), work_(work)
{
    syncTimer_.setSingleShot(true);
    syncTimer_.setInterval(SyncDelayMs);
    connect(&syncTimer_, &QTimer::timeout, this, &ChangeLog::sync);
}

void ChangeLog::start(const QString& workPath, const ChangeJournal::Header& header) noexcept
{
    // A header still promised in made_ must go too, or a later settle() would start the sealed
    // journal in place of this one.
    syncTimer_.stop();
    failureSaid_ = false;
    dropSealing();
    journal_.start(ChangeJournal::pathFor(workPath), header);
    reportFailure();
}

void ChangeLog::resume(const QString& path, qint64 soundBytes, quint16 version) noexcept
{
    syncTimer_.stop();
    failureSaid_ = false;
    dropSealing();
    journal_.resume(path, soundBytes, version);
    reportFailure();
}

void ChangeLog::takeSealing(Sealing&& sealing) noexcept
{
    syncTimer_.stop();
    failureSaid_ = false;
    // The journal was given a bare pointer to the key that sealing_ holds, so it is closed before
    // dropSealing() lets go of that key.
    journal_.close();
    dropSealing();
    sealing_ = std::move(sealing);
}

void ChangeLog::startSealed(Sealing sealing, const ChangeJournal::Header& header) noexcept
{
    takeSealing(std::move(sealing));
    sealing_.header = header;
    // By now sealing has been moved from, so the path and key are taken from sealing_.
    journal_.start(sealing_.path, header, sealing_.key.get());
    reportFailure();
}

void ChangeLog::resumeSealed(Sealing sealing, qint64 soundBytes, quint16 version) noexcept
{
    takeSealing(std::move(sealing));
    journal_.resume(sealing_.path, soundBytes, version, sealing_.key.get());
    reportFailure();
}

void ChangeLog::startSealedLater(Sealing sealing, const ChangeJournal::Header& header,
                                 std::future<ChangeJournal::Header> made) noexcept
{
    takeSealing(std::move(sealing));
    sealing_.header = header;
    made_ = std::move(made);
}

void ChangeLog::settle() noexcept
{
    if (!made_.valid())
        return;
    try {
        // get() empties made_, so further calls of settle() return at once, and it rethrows here
        // what the other thread threw.
        const ChangeJournal::Header header = made_.get();
        sealing_.header = header;
        journal_.start(sealing_.path, header, sealing_.key.get());
        reportFailure();
    } catch (const FileError& e) {
        startFailed(e.file(), e.reason());
    } catch (const std::exception&) {
        startFailed(sealing_.path,
                    QCoreApplication::translate("ChangeJournal", "Cannot record the change"));
    }
}

void ChangeLog::dropPending() noexcept
{
    // Lets the other thread finish before the key and lock are dropped. Unlike get(), wait() does
    // not throw what that thread threw, so the outcome goes unseen.
    if (made_.valid())
        made_.wait();
    made_ = {};
}

void ChangeLog::startFailed(const QString& file, const QString& reason) noexcept
{
    remove();
    // Keeps reportFailure() quiet until the next journal clears the flag.
    failureSaid_ = true;
    emit failed(file, reason);
}

void ChangeLog::keepBase(QByteArrayView base, qint64 offset) noexcept
{
    settle();
    if (!journal_.isOpen() || !journal_.isSealed())
        return;
    try {
        // Each piece carries its own place in the list. With offset 0, a base of 10 MiB goes in at
        // 0, 4194304 and 8388608, the last piece holding 2097152 bytes; an empty base adds none.
        for (qsizetype at = 0; at < base.size(); at += BasePieceBytes) {
            QByteArray payload;
            QDataStream s(&payload, QIODevice::WriteOnly);
            s << qint64(offset + at);
            journal_.add(ChangeJournal::Kind::Base, payload,
                         base.sliced(at, std::min(BasePieceBytes, base.size() - at)));
        }
    } catch (const std::exception&) {
        startFailed(journal_.path(),
                    QCoreApplication::translate("ChangeJournal", "Cannot record the change"));
        return;
    }
    reportFailure();
    if (journal_.syncPending() && !syncTimer_.isActive())
        syncTimer_.start();
}

void ChangeLog::dropSealing() noexcept
{
    // The key goes after the journal it seals; the lock after the file it marks.
    dropPending();
    sealing_ = Sealing();
}

void ChangeLog::add(const ChangeRecord& record, quint32 entries) noexcept
{
    settle();
    if (!journal_.isOpen())
        return;
    QByteArray extra;
    if (journal_.isSealed() && record.kind == ChangeJournal::Kind::Append)
        if (const auto change = record.decode()) {
            // A locked list's working copy lives in memory only: its appended bytes ride
            // with their record.
            const auto& append = std::get<ChangeRecord::Append>(*change);
            const QByteArrayView bytes = work_.bytes();
            // decode() has already refused a negative from and a to not beyond it, so this test
            // completes the bounds of the slice: 100 to 140 takes 40 bytes. If the copy ends
            // before to, the record goes in without its bytes.
            if (append.to <= bytes.size())
                extra = ChangeRecord::AppendedBytes{entries, bytes.sliced(append.from,
                                                                          append.to - append.from)}
                            .extra();
        }
    journal_.add(record.kind, record.payload, extra);
    reportFailure();
    // A running timer is left alone: restarting it at each change would let steady editing put the
    // sync off without end.
    if (journal_.syncPending() && !syncTimer_.isActive())
        syncTimer_.start();
}

void ChangeLog::sync() noexcept
{
    settle();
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
    // A journal still waiting for its header is given up here, not started just to be closed.
    dropPending();
    syncTimer_.stop();
    journal_.close();
    dropSealing();
}

void ChangeLog::letGo() noexcept
{
    syncTimer_.stop();
    journal_.forget();
    dropSealing();
}

void ChangeLog::remove() noexcept
{
    dropPending();
    syncTimer_.stop();
    journal_.remove();
    dropSealing();
}

void ChangeLog::reportFailure()
{
    if (!journal_.failed() || failureSaid_)
        return;
    failureSaid_ = true;
    emit failed(journal_.path(), journal_.error());
}
