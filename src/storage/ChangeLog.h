#pragma once

#include "storage/ChangeJournal.h"
#include "storage/ChangeRecord.h"

#include <QLockFile>
#include <QObject>
#include <QString>
#include <QTimer>

#include <future>
#include <memory>

class SealingKey;
class WorkingCopy;

// The open list's journal as the document keeps it: the records of its changes go to a
// ChangeJournal as they are made and reach the disk within a second, after the working
// copy's appended bytes they refer to. A journal that cannot be made or written does not
// stop the editing: it is said once (failed) and nothing more is recorded until the next
// journal starts. Records go in only through add() and come back only through
// ChangeJournal::read, the two places that turn records into bytes on the disk and back.
class ChangeLog : public QObject
{
    Q_OBJECT
public:
    // work is the working copy the records refer to; it is synced before them.
    explicit ChangeLog(WorkingCopy& work, QObject* parent = nullptr);

    // A new journal beside the working copy at workPath, replacing any, with its header.
    void start(const QString& workPath, const ChangeJournal::Header& header) noexcept;
    // Goes on writing the journal at path, of that format version, after its first
    // soundBytes bytes.
    void resume(const QString& path, qint64 soundBytes, quint16 version) noexcept;

    // A locked list's journal, sealed with key: its place in the state folder and the lock
    // that marks it in use (held until it is closed or removed), so no other program
    // offers it meanwhile.
    struct Sealing
    {
        QString path;
        std::shared_ptr<QLockFile> lock;
        std::shared_ptr<const SealingKey> key;
        QString baseFile;             // the locked file holding the list it began on; empty
                                      // once the journal holds that list itself
        ChangeJournal::Header header; // as started (set by startSealed)
        bool stale = false;           // the list's lock changed since the key was locked
    };
    // Starts a new sealed journal with its header; see start().
    void startSealed(Sealing sealing, const ChangeJournal::Header& header) noexcept;
    // The same with the header's key message and hash still being made on another thread:
    // the journal starts once they are there, before anything is written to it (the first
    // record waits for them); header holds what is known already.
    void startSealedLater(Sealing sealing, const ChangeJournal::Header& header,
                          std::future<ChangeJournal::Header> made) noexcept;
    // Starts the sealed journal whose header was being made, waiting for it if need be.
    void settle() noexcept;
    // Goes on writing a sealed journal after its first soundBytes bytes.
    void resumeSealed(Sealing sealing, qint64 soundBytes, quint16 version) noexcept;
    // A sealed journal could not be started (its key cannot be locked): said as a failed
    // journal is, and nothing is recorded until the next one starts.
    void startFailed(const QString& file, const QString& reason) noexcept;
    bool isSealed() const { return made_.valid() || journal_.isSealed(); }
    // Puts the list the sealed journal began on into it, so that a restore needs no file for
    // it (the file it came from is about to be replaced, or there was none): its bytes from
    // offset on.
    void keepBase(QByteArrayView bytes, qint64 offset = 0) noexcept;
    // The journal holds its list now: no file is needed for it.
    void baseKept() { sealing_.baseFile.clear(); }
    void sealingStale() { sealing_.stale = true; }
    const Sealing& sealing() const { return sealing_; }
    // The lock of the sealed journal, taken out of it: it stays held by the caller after the
    // journal is closed.
    std::shared_ptr<QLockFile> takeLock() { return std::move(sealing_.lock); }
    bool hasFailed() const { return journal_.failed(); }
    // Keeps a change; nothing while no journal is open. entries: how many entries the
    // list has met, this change's included (a sealed journal keeps it with an append, so
    // that the entries after an append damage took keep their numbers).
    void add(const ChangeRecord& record, quint32 entries = 0) noexcept;
    // Puts the working copy's appended bytes and the records kept on the disk now.
    void sync() noexcept;
    bool syncPending() const { return journal_.syncPending(); }
    bool isOpen() const { return journal_.isOpen(); }
    QString path() const { return journal_.path(); }
    // Closes the journal, synced; it stays on the disk.
    void close() noexcept;
    // Closes and deletes the journal.
    void remove() noexcept;
    // Closes the journal, synced, and lets go of it: it stays on the disk for a restore,
    // however this log ends (a document's end removes its journal otherwise).
    void letGo() noexcept;

signals:
    // Changes can no longer be recorded for recovery after a crash (once per journal).
    void failed(const QString& file, const QString& reason);

private:
    void reportFailure();
    void dropSealing() noexcept;
    // Ends the journal written so far and takes sealing for the next.
    void takeSealing(Sealing&& sealing) noexcept;
    // Waits for a header being made and lets it go: no journal is started.
    void dropPending() noexcept;

    WorkingCopy& work_;
    Sealing sealing_;
    std::future<ChangeJournal::Header> made_;
    ChangeJournal journal_;
    QTimer syncTimer_;
    bool failureSaid_ = false;
};
