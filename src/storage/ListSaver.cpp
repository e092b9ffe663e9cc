#include "storage/ListSaver.h"

#include "format/Cp1252.h"
#include "format/FileError.h"
#include "format/ListFormat.h"
#include "format/ListPieces.h"
#include "format/LockedFile.h"
#include "format/MemoryFile.h"
#include "format/SafeFile.h"
#include "storage/RowBatch.h"
#include "storage/SealedJournal.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <array>
#include <exception>
#include <future>
#include <memory>
#include <optional>

namespace {
constexpr qsizetype BlockSize = 1 << 20;
// Rows in a piece: a couple of megabytes of list, its buffer made once per save.
constexpr std::size_t PieceRows = std::size_t(1) << 15;

} // namespace

ListSaver::ListSaver(ListDocument& doc) : doc_(doc) {}

void ListSaver::Save(const QString& path, const Progress& progress, Backup backup)
{
    // The version kept is copied and synced while the new one is written (the one waits on
    // the disk, the other on the processor); the new one takes the list's place only once
    // the version is complete.
    std::future<QString> keeping;
    if (backup == Backup::Keep)
        keeping = std::async(std::launch::async, [path, settings = doc_.backupSettings()] {
            return ListBackups::keep(path, settings);
        });
    QString kept;
    const auto backupDone = [&] {
        if (keeping.valid())
            kept = keeping.get(); // a BackupError stops the save here, before the list is replaced
    };
    bool replaced = false;
    try {
        write(path, progress, backupDone, replaced);
    } catch (...) {
        if (replaced) {
            // Only the folder's sync failed: the version kept is one of the past now.
            if (!kept.isEmpty())
                ListBackups::seal(kept);
            throw;
        }
        // The file was not replaced: it is still the list, no version of the past.
        std::exception_ptr failure = std::current_exception();
        if (keeping.valid()) {
            try {
                kept = keeping.get();
            } catch (const BackupError&) {
                // Without its backup the save stops anyway: that is the cause to report
                // (a full disk fails both, the backup first in the user's eyes).
                failure = std::current_exception();
            }
        }
        if (!kept.isEmpty())
            QFile::remove(kept);
        std::rethrow_exception(failure);
    }
    if (!kept.isEmpty())
        ListBackups::seal(kept);
}

namespace {
// Appends one row as the list file has it: its name, then its applied record or its stored
// fields (from the field separator before the first on, byte for byte; empty when the row
// has none where its tag points). Throws FileError naming path when it cannot be saved.
void appendRow(QByteArray& block, QByteArrayView name, const EntryRecord* record, qint64 tag,
               QByteArrayView stored, const QString& workPath, const QString& path)
{
    const auto fail = [&](const QString& reason) { throw FileError(path, reason); };
    // Such a byte would split the entry, or end the list there, when it is read again.
    if (ListFormat::holdsSeparator(name))
        fail(ListFormat::separatorRefusal(
            QCoreApplication::translate("ListSaver", "The name \"%1\"").arg(Cp1252::decode(name))));
    ListPieces::appendName(block, name);
    if (record) {
        if (record->fieldHoldingSeparator() >= 0)
            fail(ListFormat::separatorRefusal(
                QCoreApplication::translate("ListSaver", "A field of \"%1\"")
                    .arg(Cp1252::decode(name))));
        record->appendTo(block);
        return;
    }
    // An entry read without fields is saved without fields.
    if (tag == 0)
        return;
    if (stored.isEmpty() || stored.front() != ListFormat::FieldSeparator)
        fail(QCoreApplication::translate("ListSaver",
                                         "The working copy %1 does not hold the fields of \"%2\"")
                 .arg(workPath, Cp1252::decode(name)));
    block.append(stored);
}

// Appends the rows [begin, end), read through the working copy's map. Reads only, so two of
// these may run at once. Returns the number of rows up to the last one copied from the
// working copy (0: none was).
std::size_t appendRows(const ListDocument& doc, QByteArrayView work, const QString& workPath,
                       const QString& path, std::size_t begin, std::size_t end, QByteArray& block)
{
    std::size_t copiedUpTo = 0;
    const EntryTable& entries = doc.entries();
    const EditOverlay& overlay = doc.overlay();
    const std::vector<EntryId>& rows = doc.entryList().rows();

    RowBatch batch;
    for (std::size_t base = begin; base < end; base += RowBatch::Size) {
        batch.load(entries, rows, base, std::min(RowBatch::Size, end - base), work);
        for (std::size_t k = 0; k < batch.count; ++k) {
            const EntryId id = rows[base + k];
            if (id == NoEntry)
                continue;
            const EntryRecord* record = overlay.isEmpty() ? nullptr : overlay.find(id);
            const qint64 tag = batch.tags[k];
            QByteArrayView stored;
            if (!record && tag != 0 && batch.heads[k] == ListFormat::FieldSeparator)
                stored = work.sliced(tag - 1, WorkingCopy::entryEnd(work, tag) - tag + 1);
            appendRow(block, batch.names[k], record, tag, stored, workPath, path);
            if (!record)
                copiedUpTo = base + k + 1;
        }
    }
    return copiedUpTo;
}
} // namespace

void ListSaver::write(const QString& path, const Progress& progress,
                      const std::function<void()>& beforeReplacing, bool& replaced)
{
    const WorkingCopy& workingCopy = doc_.work();
    const QByteArrayView work = workingCopy.bytes();
    const QString workPath = workingCopy.path();
    const std::size_t n = doc_.entryList().rows().size();

    // Until commit the target is untouched; an unfinished file is dropped on the way out.
    // A new file is no more open than the list it was opened from. A locked list goes to
    // GnuPG as it is made, which encrypts the rows while the next are copied (LockedFile,
    // through the same safe writer), and the whole plain text is never copied at once.
    const ListDocument::Locking& locking = doc_.locking();
    std::optional<SafeFile> safe;
    std::optional<LockedFile::Writer> locked;
    if (locking.isLocked())
        locked.emplace(path, locking.lock, *locking.passphrases, doc_.newFilePermissionLimit());
    else
        safe.emplace(path, doc_.newFilePermissionLimit(), SafeFile::Kind::List);
    struct Out
    {
        std::optional<SafeFile>& safe;
        std::optional<LockedFile::Writer>& locked;
        void write(QByteArrayView bytes)
        {
            if (locked)
                locked->write(bytes);
            else
                safe->write(bytes);
        }
    } file{safe, locked};

    // Room for a piece from the start: growing a buffer of megabytes copies it each time.
    const qsizetype pieceBytes =
        qsizetype(std::min<double>(double(work.size()), double(work.size()) /
                                                            double(std::max<std::size_t>(1, n)) *
                                                            double(PieceRows) * 1.25)) +
        BlockSize / 16;
    QByteArray block;
    block.reserve(pieceBytes);
    ListPieces::appendStart(block);
    // Rows go in pieces, two at a time: this thread makes the first piece's bytes while
    // another makes the second's, then both are written in order. Copying the rows is
    // most of a save's work, and it waits on memory rather than on the disk.
    QByteArray second;
    if (n > PieceRows)
        second.reserve(pieceBytes);
    std::size_t copiedUpTo = 0; // rows up to the last one copied from the working copy
    for (std::size_t begin = 0; begin < n; begin += 2 * PieceRows) {
        const std::size_t middle = std::min(n, begin + PieceRows);
        const std::size_t end = std::min(n, middle + PieceRows);
        std::future<std::size_t> other;
        if (middle < end)
            other = std::async(std::launch::async, [&, middle, end] {
                second.resize(0);
                return appendRows(doc_, work, workPath, path, middle, end, second);
            });
        try {
            copiedUpTo =
                std::max(copiedUpTo, appendRows(doc_, work, workPath, path, begin, middle, block));
        } catch (...) {
            if (other.valid())
                other.wait(); // it reads what this frame holds
            throw;
        }
        file.write(block);
        block.resize(0); // keeps its memory: fresh memory costs a page fault a page
        if (other.valid()) {
            copiedUpTo = std::max(copiedUpTo, other.get());
            file.write(second);
        }
        if (copiedUpTo > 0 && end < n)
            progress.step(qint64(copiedUpTo), qint64(n));
    }
    ListPieces::appendEnd(block);
    file.write(block);
    if (copiedUpTo > 0)
        progress.tell(qint64(copiedUpTo), qint64(n));

    beforeReplacing();
    std::unique_ptr<MemoryFile> plain;
    if (locked) {
        plain = SealedJournal::intoMemory(doc_, path);
        SealedJournal::beforeReplacing(doc_, path);
        locked->commit();
    } else {
        try {
            safe->commit();
        } catch (const FileError&) {
            replaced = safe->replaced();
            throw;
        }
    }
    SealedJournal::afterSave(doc_, path, std::move(plain));
    // The copy read the whole working copy through its map; that memory is not needed now.
    workingCopy.releaseMap();
}
