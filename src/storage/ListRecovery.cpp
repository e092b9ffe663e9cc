#include "storage/ListRecovery.h"

#include "format/FileError.h"
#include "format/FilePaths.h"
#include "format/ListFormat.h"
#include "format/LockedFile.h"
#include "format/MemoryFile.h"
#include "format/RegularFile.h"
#include "format/SealingKey.h"
#include "storage/ChangeJournal.h"
#include "storage/ListDocument.h"
#include "storage/WorkingCopyLock.h"

#include <QDataStream>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <optional>
#include <set>

#include <unistd.h>

ListRecovery::Recoverable ListRecovery::describe(const QString& journalPath,
                                                 const ChangeJournal::Summary& summary)
{
    Recoverable copy;
    copy.journalPath = journalPath;
    copy.sealed = summary.sealed;
    copy.listPath = summary.listPath;
    copy.untitled = summary.untitled;
    copy.changes = summary.unsavedChanges;
    copy.lastChange = summary.lastChange;
    copy.readable = summary.readable;
    copy.foreign = summary.foreign;
    copy.lost = summary.lost;
    copy.problem = summary.problem;
    return copy;
}

namespace {
// Beside a sealed journal: its list was closed locked (keepForNextStart). Empty.
QString closedMarkOf(const QString& journal)
{
    return journal + QStringLiteral(".closed");
}

// The journal at path, whose lock is that of `held` (its working copy, or the sealed
// journal itself), if no live program holds it and it keeps unsaved work.
std::optional<ListRecovery::Recoverable> waiting(const QString& journal, const QString& held)
{
    // A copy a live program holds is that program's; the lock is given back below.
    const WorkingCopyLock::Result lock = WorkingCopyLock::take(held);
    if (lock.outcome != WorkingCopyLock::Outcome::Taken)
        return std::nullopt;
    const ChangeJournal::Summary summary = ChangeJournal::summarize(journal);
    // Damage keeps a journal too: what it held is for the user to let go.
    if (!summary.foreign && !summary.damaged && summary.unsavedChanges == 0)
        return std::nullopt;
    return ListRecovery::describe(journal, summary);
}
} // namespace

std::vector<ListRecovery::Recoverable> ListRecovery::find(const QString& folder) noexcept
{
    std::vector<Recoverable> found;
    try {
        const QFileInfoList journals =
            QDir(folder).entryInfoList({QStringLiteral("*.journal")}, QDir::Files | QDir::Hidden);
        for (const QFileInfo& info : journals) {
            const QString journal = info.absoluteFilePath();
            const QString work = journal.chopped(int(QStringLiteral(".journal").size()));
            if (!work.endsWith(QLatin1String(".rev"), Qt::CaseInsensitive) ||
                !FilePaths::namesFile(work))
                continue;
            if (std::optional<Recoverable> copy = waiting(journal, work)) {
                copy->workPath = work;
                copy->sealed = false;
                found.push_back(*copy);
            }
        }
        // A locked list's journal stands alone: its working copy was in memory.
        const QFileInfoList sealed = QDir(folder).entryInfoList(
            {QLatin1Char('*') + ChangeJournal::SealedSuffix}, QDir::Files | QDir::Hidden);
        for (const QFileInfo& info : sealed) {
            const QString journal = info.absoluteFilePath();
            if (std::optional<Recoverable> copy = waiting(journal, journal)) {
                copy->sealed = true;
                copy->closedLocked = QFileInfo::exists(closedMarkOf(journal));
                found.push_back(*copy);
            }
        }
        std::stable_sort(
            found.begin(), found.end(),
            [](const Recoverable& a, const Recoverable& b) { return a.lastChange < b.lastChange; });
    } catch (...) {
        // Out of memory while listing: nothing is offered, nothing is lost.
    }
    return found;
}

void ListRecovery::discard(const Recoverable& copy) noexcept
{
    const WorkingCopyLock::Result lock =
        WorkingCopyLock::take(copy.sealed ? copy.journalPath : copy.workPath);
    if (lock.outcome != WorkingCopyLock::Outcome::Taken && !copy.heldLock)
        return;
    QFile::remove(copy.journalPath);
    QFile::remove(closedMarkOf(copy.journalPath));
    if (FilePaths::namesFile(copy.workPath))
        QFile::remove(copy.workPath);
}

void ListRecovery::keepForNextStart(const Recoverable& copy) noexcept
{
    if (!copy.sealed || !QFileInfo::exists(copy.journalPath))
        return;
    QFile mark(closedMarkOf(copy.journalPath));
    if (mark.open(QIODevice::WriteOnly | QIODevice::Truncate))
        mark.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
}

// The records of a journal made on the list again, in order, past any damage.
struct ListRecovery::Replay
{
    using Kind = ChangeJournal::Kind;

    ListDocument& doc;
    bool sealed = false;    // a locked list's: appended bytes ride with their records
    qint64 accountedTo = 0; // the working copy's bytes that the records account for
    char lastByte = '\0';   // the last of them as it stood before any later append
    int changes = 0;
    int lost = 0;
    // Entries of sealed appends damage took: their numbers are kept, but their bytes are
    // gone, so no row may show them.
    std::set<EntryId> bytesLost;

    Replay(ListDocument& d, const ChangeJournal::Header& header) : doc(d)
    {
        doc.scanBase(header.baseSize, header.baseLastByte);
        if (doc.work().WorkSize() < header.baseSize)
            ++lost; // the working copy lost bytes the journal relies on
        accountedTo = std::min(header.baseSize, doc.work().WorkSize());
        lastByte = header.baseLastByte;
    }

    // Where the next append began: on the end byte, else after the last byte.
    qint64 nextFrom() const
    {
        return accountedTo > 0 && lastByte == ListFormat::EndByte ? accountedTo - 1 : accountedTo;
    }

    bool apply(const ChangeRecord& record)
    {
        std::optional<ChangeRecord::Append> append;
        if (record.kind == Kind::Append)
            if (const auto change = record.decode()) {
                append = std::get<ChangeRecord::Append>(*change);
                // Every append begins where the bytes accounted for end: one that begins
                // before is a record met twice, and its entries are there already.
                if (append->from < nextFrom())
                    return false;
                // One that begins after it follows appends whose records are gone without
                // a trace of damage: their bytes come first, so entries keep their numbers
                // (a sealed append placed its own bytes and kept their numbers free).
                if (!sealed && append->from > nextFrom() && recoverUpTo(append->from + 1))
                    ++changes;
            }
        if (!doc.apply(record))
            return false;
        if (append) {
            accountedTo = append->to;
            lastByte = ListFormat::EndByte;
        }
        return true;
    }

    // The bytes after those accounted for, up to the end byte at to - 1 that a later append
    // overwrote, made again as one append; false when there are none or they do not fit.
    bool recoverUpTo(qint64 to)
    {
        const qint64 from = nextFrom();
        if (to - 1 <= from || to > doc.work().bytes().size())
            return false;
        const ChangeRecord::Append found{
            from, to, true, false,
            ChangeJournal::checksumOf(doc.work().bytes().sliced(from, to - from - 1))};
        return apply(ChangeRecord::of(found));
    }

    void record(const ChangeJournal::Contents& contents, std::size_t i)
    {
        const ChangeJournal::Record& r = contents.records[i];
        if (r.lostBefore > 0) {
            lost += r.lostBefore;
            if (!sealed)
                recoverAppends(contents, i);
        }
        if (r.kind == Kind::Base)
            return; // read before the replay
        if ((sealed && r.kind == Kind::Append && (metAgain(r) || !placeBytes(r))) ||
            showsBytesLost(r) || !apply({r.kind, r.payload})) {
            ++lost; // a record that does not fit the list: damage the checksum missed
            return;
        }
        if (r.kind == Kind::Saved) {
            changes = 0;
            lost = 0;
        } else if (ChangeJournal::isChange(r.kind)) {
            ++changes;
        }
    }

    // Rows put back for an entry whose bytes damage took (a record met again after the
    // append that made it was lost).
    bool showsBytesLost(const ChangeJournal::Record& r) const
    {
        if (bytesLost.empty() || r.kind != Kind::InsertRows)
            return false;
        const auto change = ChangeRecord{r.kind, r.payload}.decode();
        if (!change)
            return false;
        const auto& rows = std::get<ChangeRecord::InsertRows>(*change).rows;
        return std::any_of(rows.begin(), rows.end(),
                           [this](const auto& row) { return bytesLost.count(row.second) > 0; });
    }

    // An append that begins before the bytes accounted for end: a record met twice.
    bool metAgain(const ChangeJournal::Record& r) const
    {
        const auto change = ChangeRecord{r.kind, r.payload}.decode();
        return change && std::get<ChangeRecord::Append>(*change).from < nextFrom();
    }

    // A sealed append's bytes go into the working copy in memory where they stood. Bytes of
    // appends damage took before it are filled with end bytes, which no entry reads into,
    // and their entries' numbers are kept free, so that later records name the right ones.
    bool placeBytes(const ChangeJournal::Record& r)
    {
        const auto bytes = ChangeRecord::AppendedBytes::of(r.extra);
        const auto change = ChangeRecord{r.kind, r.payload}.decode();
        if (!bytes || !change)
            return false;
        const auto& append = std::get<ChangeRecord::Append>(*change);
        if (bytes->bytes.size() != append.to - append.from)
            return false;
        WorkingCopy& work = doc.slot_.copy();
        const qint64 size = work.WorkSize();
        if (append.from > size) {
            work.SeekAppend(size);
            work.WriteText(QByteArray(append.from - size, ListFormat::EndByte));
        } else if (append.from + 1 < size) {
            work.RollBack(append.from + 1, ListFormat::EndByte);
        }
        work.SeekAppend(append.from);
        work.WriteText(bytes->bytes);
        work.Flush();
        const auto names = std::size_t(bytes->bytes.count(ListFormat::NameSeparator));
        while (doc.entries_.size() + names < bytes->entries)
            bytesLost.insert(doc.entries_.add(QByteArrayView(), 0));
        return true;
    }

    // Appends whose records damage took: their bytes stand in the working copy up to the
    // next recorded append, whose first byte overwrote their end byte. Made again as one,
    // before the records after the damage, which may name their entries.
    void recoverAppends(const ChangeJournal::Contents& contents, std::size_t i)
    {
        for (std::size_t k = i; k < contents.records.size(); ++k) {
            const ChangeRecord next{contents.records[k].kind, contents.records[k].payload};
            if (next.kind != Kind::Append)
                continue;
            const auto change = next.decode();
            if (change && recoverUpTo(std::get<ChangeRecord::Append>(*change).from + 1)) {
                ++changes;
                lost = std::max(0, lost - 1);
            }
            return;
        }
    }

    void end(int lostAtEnd)
    {
        lost += lostAtEnd;
        // Bytes after the last recorded append were never a change the list took (an
        // import killed part-way): they go, and the byte they overwrote comes back.
        if (accountedTo > 0 && doc.work().WorkSize() > accountedTo)
            doc.slot_.copy().RollBack(accountedTo, lastByte);
    }
};

namespace {
QString noteOf(const QString& listPath, const ListRecovery::Result& result, bool nameLost)
{
    QString note = QCoreApplication::translate("ListDocument",
                                               "%1 was not closed properly and its record of "
                                               "changes is damaged: %n change(s) restored,",
                                               nullptr, result.changes)
                       .arg(listPath) +
                   QLatin1Char(' ') +
                   QCoreApplication::translate("ListDocument", "%n lost.", nullptr, result.lost);
    if (nameLost)
        note += QLatin1Char(' ') +
                QCoreApplication::translate("ListDocument",
                                            "The list's name could not be read: save it under "
                                            "a name of your choice.");
    return note;
}
} // namespace

ListRecovery::Result ListRecovery::restore(ListDocument& doc, const Recoverable& copy)
{
    if (copy.sealed)
        throw LockError(copy.listPath, LockError::Reason::Cancelled);
    WorkingCopyLock::Result lock = WorkingCopyLock::take(copy.workPath);
    if (lock.outcome == WorkingCopyLock::Outcome::HeldByOther)
        throw FileError(
            copy.workPath,
            QCoreApplication::translate("ListDocument", "Another window is working on this copy"));
    ChangeJournal::Contents contents = ChangeJournal::read(copy.journalPath);
    if (!contents.readable)
        throw FileError(copy.journalPath, QCoreApplication::translate(
                                              "ListDocument", "The changes cannot be restored: %1")
                                              .arg(contents.problem));
    {
        // Checked before the open list is let go.
        QFile probe(copy.workPath);
        RegularFile::openForReading(probe);
    }

    doc.CloseWorkingCopy();
    if (!FilePaths::sameFile(doc.WorkPath(), copy.workPath))
        doc.log_.remove();
    doc.slot_.adopt({copy.workPath, std::move(lock.lock)});
    const Result result = replay(doc, copy, contents);
    doc.edited_ = true;
    doc.log_.resume(copy.journalPath, contents.soundBytes, contents.version);
    emit doc.stateChanged();
    return result;
}

ListRecovery::Result ListRecovery::replay(ListDocument& doc, const Recoverable& copy,
                                          ChangeJournal::Contents& contents)
{
    doc.resetEntries();
    const ChangeJournal::Header& header = contents.header;
    doc.currentPath_ = header.listPath;
    doc.untitled_ = header.untitled;
    doc.identifier_ = ListFormat::Identifier.toByteArray();

    Replay replay(doc, header);
    replay.sealed = copy.sealed;
    doc.replaying_ = true;
    for (std::size_t i = 0; i < contents.records.size(); ++i)
        replay.record(contents, i);
    replay.end(contents.lostAtEnd);
    doc.replaying_ = false;

    Result result;
    result.changes = replay.changes;
    result.lost = replay.lost;
    result.complete = replay.lost == 0 && !contents.headerRecovered && !contents.startDamaged;
    if (!result.complete)
        result.note = noteOf(doc.currentPath_, result, contents.headerRecovered);
    doc.listPermissions_ = QFileInfo::exists(doc.currentPath_)
                               ? QFileInfo(doc.currentPath_).permissions()
                               : QFileDevice::Permissions();
    doc.rememberListFile();
    return result;
}

// What a sealed journal needs before its records can be replayed.
struct ListRecovery::Sealed
{
    // The journal read, and its lock unless this program holds it already.
    struct Taken
    {
        std::unique_ptr<QLockFile> lock;
        ChangeJournal::Contents contents;
    };

    static Taken take(const Recoverable& copy)
    {
        Taken taken;
        if (!copy.heldLock) {
            WorkingCopyLock::Result lock = WorkingCopyLock::take(copy.journalPath);
            if (lock.outcome == WorkingCopyLock::Outcome::HeldByOther)
                throw FileError(copy.journalPath,
                                QCoreApplication::translate(
                                    "ListDocument", "Another window is working on this copy"));
            taken.lock = std::move(lock.lock);
        }
        taken.contents = ChangeJournal::read(copy.journalPath);
        if (!taken.contents.readable || !taken.contents.sealed)
            throw FileError(
                copy.journalPath,
                QCoreApplication::translate("ListDocument", "The changes cannot be restored: %1")
                    .arg(taken.contents.problem));
        return taken;
    }

    static FileError noneOpens(const Recoverable& copy)
    {
        return FileError(
            copy.journalPath,
            QCoreApplication::translate("ListDocument", "The changes cannot be restored: %1")
                .arg(QCoreApplication::translate(
                    "ChangeJournal", "The record of changes is damaged and none could be read")));
    }

    // The journal opened with its key, the list it began on read (asking `base` for a
    // locked file's passphrase) and the changes made on it again; the document keeps the
    // lock `how` with `passphrases` for its saves, and the journal goes on recording.
    static Result restore(ListDocument& doc, const Recoverable& copy, Taken& taken, SealingKey key,
                          const Lock& how, PassphraseSource& base, PassphraseSource& passphrases)
    {
        ChangeJournal::Contents& contents = taken.contents;
        if (!ChangeJournal::unseal(contents, key))
            throw noneOpens(copy);
        QString baseFile;
        std::unique_ptr<MemoryFile> plain = Sealed::base(contents, base, baseFile);

        doc.CloseWorkingCopy();
        if (doc.log_.path() != copy.journalPath)
            doc.log_.remove();
        doc.slot_.adoptMemory(std::move(plain));
        const Result result = replay(doc, copy, contents);
        doc.locking_ = {how, &passphrases};
        doc.edited_ = result.changes > 0;
        ChangeLog::Sealing sealing;
        sealing.path = copy.journalPath;
        sealing.lock =
            copy.heldLock ? copy.heldLock : std::shared_ptr<QLockFile>(std::move(taken.lock));
        sealing.key = std::make_shared<const SealingKey>(std::move(key));
        sealing.baseFile = baseFile;
        sealing.header = contents.header;
        doc.log_.resumeSealed(std::move(sealing), contents.soundBytes, contents.version);
        // This program writes the journal again: ended now, it was not closed locked.
        QFile::remove(closedMarkOf(copy.journalPath));
        emit doc.stateChanged();
        return result;
    }

    // The list the journal began on, in memory: from the journal when its pieces there
    // make it whole, else from the locked file, which must hold that very list.
    static std::unique_ptr<MemoryFile> base(const ChangeJournal::Contents& contents,
                                            PassphraseSource& passphrases, QString& baseFile)
    {
        const ChangeJournal::Header& header = contents.header;
        auto plain = std::make_unique<MemoryFile>(header.listPath);
        QByteArray kept;
        for (const ChangeJournal::Record& r : contents.records) {
            if (r.kind != ChangeJournal::Kind::Base)
                continue;
            QDataStream in(r.payload);
            qint64 at = -1;
            in >> at;
            if (in.status() != QDataStream::Ok || at != kept.size())
                break; // a piece damage took: the rest cannot be placed
            kept.append(r.extra);
        }
        if (kept.size() == header.baseSize && SealingKey::hashOf(kept) == header.baseHash) {
            plain->append(kept);
            baseFile.clear();
            return plain;
        }
        kept.clear();
        baseFile = header.baseFile;
        if (baseFile.isEmpty())
            throw FileError(
                contents.header.listPath,
                QCoreApplication::translate("ListDocument", "The changes cannot be restored: %1")
                    .arg(QCoreApplication::translate("ChangeJournal",
                                                     "The record of changes is damaged")));
        LockedFile::open(baseFile, plain->fd(), passphrases);
        QByteArray bytes(plain->size(), Qt::Uninitialized);
        const ssize_t n = ::pread(plain->fd(), bytes.data(), std::size_t(bytes.size()), 0);
        if (n != bytes.size() || SealingKey::hashOf(bytes) != header.baseHash)
            throw FileError(baseFile, QCoreApplication::translate(
                                          "ListDocument",
                                          "The locked file was changed after the unsaved changes "
                                          "were made: they cannot be restored onto it"));
        return plain;
    }
};

ListRecovery::Result ListRecovery::restore(ListDocument& doc, const Recoverable& copy,
                                           PassphraseSource& passphrases)
{
    if (!copy.sealed)
        return restore(doc, copy);
    Sealed::Taken taken = Sealed::take(copy);
    // One answer opens the key and the locked file.
    HeldPassphrase held(passphrases);
    Lock how;
    std::optional<SealingKey> key = SealingKey::of(LockedFile::openSecret(
        taken.contents.header.listPath, taken.contents.header.keyMessage, held, &how));
    if (!key)
        throw Sealed::noneOpens(copy);
    return Sealed::restore(doc, copy, taken, std::move(*key), how, held, passphrases);
}

ListRecovery::Result ListRecovery::restore(ListDocument& doc, const Recoverable& copy,
                                           SealingKey key, const Lock& how,
                                           PassphraseSource& passphrases)
{
    if (!copy.sealed)
        return restore(doc, copy);
    Sealed::Taken taken = Sealed::take(copy);
    return Sealed::restore(doc, copy, taken, std::move(key), how, passphrases, passphrases);
}
