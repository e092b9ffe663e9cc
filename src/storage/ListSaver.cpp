#include "storage/ListSaver.h"

#include "format/Cp1252.h"
#include "format/FileError.h"
#include "format/ListFormat.h"
#include "format/ListPieces.h"
#include "format/SafeFile.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <array>

namespace {
constexpr int ProgressIntervalMs = 30;
constexpr qsizetype BlockSize = 1 << 20;
constexpr std::size_t Batch = 64;

} // namespace

ListSaver::ListSaver(ListDocument& doc) : doc_(doc) {}

void ListSaver::Save(const QString& path, const ListDocument::Progress& progress, Backup backup)
{
    const QString kept =
        backup == Backup::Keep ? ListBackups::keep(path, doc_.backupSettings()) : QString();
    try {
        write(path, progress);
    } catch (...) {
        // The file was not replaced: it is still the list, no version of the past.
        if (!kept.isEmpty())
            QFile::remove(kept);
        throw;
    }
}

void ListSaver::write(const QString& path, const ListDocument::Progress& progress)
{
    WorkingCopy& workingCopy = doc_.work();
    const QByteArrayView work = workingCopy.bytes();
    const qint64 workSize = work.size();
    const EntryTable& entries = doc_.entries();
    const EditOverlay& overlay = doc_.overlay();
    const std::vector<EntryId>& rows = doc_.entryList().rows();

    // Until commit the target is untouched; an unfinished file is dropped on the way out.
    // A new file is no more open than the list it was opened from.
    SafeFile file(path, doc_.newFilePermissionLimit(), SafeFile::Kind::List);
    const auto fail = [&](const QString& reason) { file.fail(reason); };

    QByteArray block;
    block.reserve(BlockSize + BlockSize / 4);
    const auto writeBlock = [&] {
        file.write(block);
        block.clear();
    };

    ListPieces::appendStart(block);
    const std::size_t n = rows.size();
    int copiedPercent = -1; // share of rows up to the last one copied from the working copy
    QElapsedTimer clock;
    clock.start();
    // Sorted rows lie scattered over the entry table and the working copy, so nearly every
    // row waits for memory twice. A batch of rows is first only looked up, in loops whose
    // reads do not wait for each other, and then written from what is now at hand.
    std::array<QByteArrayView, Batch> names;
    std::array<qint64, Batch> tags;
    std::array<char, Batch> heads; // the byte before the first field: its separator
    for (std::size_t base = 0; base < n; base += Batch) {
        const std::size_t count = std::min(Batch, n - base);
        for (std::size_t k = 0; k < count; ++k) {
            const EntryId id = rows[base + k];
            names[k] = id == NoEntry ? QByteArrayView() : entries.name(id);
            tags[k] = id == NoEntry ? 0 : entries.tag(id);
        }
        for (std::size_t k = 0; k < count; ++k) {
            const qint64 head = tags[k] - 1;
            if (head < 0 || head >= workSize) {
                heads[k] = '\0';
                continue;
            }
            heads[k] = work[head];
            // An entry mostly spans two cache lines.
            if (head + 64 < workSize)
                __builtin_prefetch(work.data() + head + 64);
        }

        for (std::size_t k = 0; k < count; ++k) {
            const std::size_t i = base + k;
            const EntryId id = rows[i];
            if (id == NoEntry)
                continue;
            if (block.size() >= BlockSize)
                writeBlock();
            const QByteArrayView name = names[k];
            // Such a byte would split the entry, or end the list there, when it is read again.
            if (ListFormat::findSeparator(name.begin(), name.end()) != name.end())
                fail(QCoreApplication::translate(
                         "ListSaver", "The name \"%1\" holds \"^\", \"~\" or \"\u00A8\", which "
                                      "separate names and fields")
                         .arg(Cp1252::decode(name)));
            ListPieces::appendName(block, name);

            if (const EntryRecord* record = overlay.isEmpty() ? nullptr : overlay.find(id)) {
                if (record->fieldHoldingSeparator() >= 0)
                    fail(QCoreApplication::translate(
                             "ListSaver", "The fields of \"%1\" hold \"^\", \"~\" or \"\u00A8\", "
                                          "which separate names and fields")
                             .arg(Cp1252::decode(name)));
                record->appendTo(block);
                continue;
            }

            // An entry read without fields is saved without fields.
            if (const qint64 tag = tags[k]; tag != 0) {
                if (heads[k] != ListFormat::FieldSeparator)
                    fail(QCoreApplication::translate(
                             "ListSaver", "The working copy %1 does not hold the fields of \"%2\"")
                             .arg(workingCopy.path(), Cp1252::decode(name)));
                // From the first field separator on: every field, however many, byte for byte.
                const qint64 end = workingCopy.entryEnd(tag);
                block.append(work.sliced(tag - 1, end - tag + 1));
            }
            copiedPercent = int(double(i + 1) / double(n) * 100.0);
            if (progress && (i & 0xFFF) == 0 && clock.elapsed() >= ProgressIntervalMs) {
                progress(copiedPercent);
                clock.restart();
            }
        }
    }
    ListPieces::appendEnd(block);
    writeBlock();
    if (progress && copiedPercent >= 0)
        progress(copiedPercent);

    file.commit();
    // The copy read the whole working copy through its map; that memory is not needed now.
    workingCopy.releaseMap();
}
