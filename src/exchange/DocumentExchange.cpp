#include "exchange/DocumentExchange.h"

#include "exchange/ColumnMap.h"
#include "exchange/CsvDialect.h"
#include "exchange/EntryReader.h"
#include "exchange/ExchangeError.h"
#include "exchange/LockedExport.h"
#include "exchange/ReadAhead.h"
#include "format/FileError.h"
#include "format/RegularFile.h"
#include "format/SafeFile.h"
#include "storage/EntryAppender.h"
#include "storage/RowEntryReader.h"

#include <QCoreApplication>
#include <QFile>

#include <algorithm>
#include <functional>
#include <vector>

namespace {
// Writes the rows of the entry list to sink, in their shown order.
void writeRows(ListDocument& doc, EntrySink& writer, const Progress& progress)
{
    const WorkingCopy& workingCopy = doc.work();
    const EntryTable& entries = doc.entries();
    const EditOverlay& overlay = doc.overlay();
    const std::vector<EntryId>& rows = doc.entryList().rows();
    std::vector<QByteArrayView> fields;
    const auto applied = [&overlay](EntryId id) {
        return overlay.isEmpty() ? nullptr : overlay.find(id);
    };
    RowEntryReader reader(workingCopy, entries, [&](EntryId id) { return applied(id) != nullptr; });
    reader.read(rows, [&](std::size_t i, EntryId id, QByteArrayView name, QByteArrayView stored) {
        if (const EntryRecord* record = applied(id))
            fields.assign(record->fields().cbegin(), record->fields().cend());
        else if (!stored.isEmpty())
            EntryRecord::splitInto(stored.sliced(1), fields);
        else
            fields.clear();
        writer.write(name, fields);
        // The clock is read every 4096 rows, not for each.
        if ((i & 0xFFF) == 0)
            progress.step(qint64(i + 1), qint64(rows.size()));
    });
    writer.finish();
}

} // namespace

namespace DocumentExchange {

void exportRows(ListDocument& doc, const QString& path, EntryWriter::Format format,
                const Progress& progress)
{
    const WorkingCopy& workingCopy = doc.work();
    // A new file is no more open than the list its serials come from.
    {
        SafeFile file(path, doc.newFilePermissionLimit());
        const auto writer = EntryWriter::create(format, file.device(), path);
        writeRows(doc, *writer, progress);
        file.commit();
    }
    workingCopy.releaseMap();
    progress.tell(100);
}

void exportRowsLocked(ListDocument& doc, const QString& path, EntryWriter::Format format,
                      const Lock& lock, PassphraseSource& ask, const Progress& progress)
{
    LockedExport::write(path, lock, ask, doc.newFilePermissionLimit(), [&](QIODevice& device) {
        const auto writer = EntryWriter::create(format, device, path);
        writeRows(doc, *writer, progress);
    });
    doc.work().releaseMap();
    progress.tell(100);
}

ImportResult importTable(ListDocument& doc, const QString& path, const ImportRequest& request,
                         const Progress& progress)
{
    // Only a regular file: a FIFO would hold the window, a folder is nothing to import.
    QFile file(path);
    RegularFile::openForReading(file);
    const bool refuseGarbled =
        request.garbled == Garbled::Refuse && EntryReader::mayMisread(file, path, request);
    ImportResult result;
    // Numbers and rows wait until every entry is in the working copy, so that a refused
    // file leaves nothing of them behind.
    const std::size_t added = EntryAppender(doc).Append([&](EntryAppender::Pieces& pieces) {
        // Read and packed on a second thread; checked, written and named here.
        ReadAhead::read(
            [&](const EntryReader::Sink& sink, const Progress& read) {
                EntryReader::read(file, path, request, sink, read, &result.notes);
            },
            [&](const ReadAhead::Batch& batch) {
                if (!refuseGarbled)
                    result.garbled += batch.countGarbled(result.firstGarbled);
                else if (const auto found = batch.garbled())
                    throw GarbledText::Refused(path, *found);
                const qint64 at = pieces.pos();
                pieces.write(batch.bytes);
                for (const ReadAhead::Batch::Entry& e : batch.entries)
                    pieces.names.add(batch.name(e), at + e.tag);
                progress.step(batch.percentRead);
            });
    });
    progress.tell(100);
    result.added = qint64(added);
    result.total = doc.EntryCount();
    return result;
}

ImportResult importEntries(ListDocument& doc, const QString& path, EntryWriter::Format format,
                           const Progress& progress, Garbled garbled)
{
    ImportRequest request;
    request.format = format;
    request.garbled = garbled;
    return importTable(doc, path, request, progress);
}

ImportResult importCsv(ListDocument& doc, const QString& path, const CsvDialect& dialect,
                       const ColumnMap& map, const Progress& progress, Garbled garbled)
{
    ImportRequest request = ImportRequest::chosen(EntryWriter::Format::Csv, dialect, map);
    request.garbled = garbled;
    return importTable(doc, path, request, progress);
}

Inspection inspect(const QString& path, const ImportRequest& request)
{
    // Only a regular file: a FIFO would hold the window, a folder is nothing to import.
    QFile file(path);
    RegularFile::openForReading(file);
    Inspection found;
    const bool misread = EntryReader::mayMisread(file, path, request);
    EntryReader::read(file, path, request, [&](const ExchangeEntry& e) {
        ++found.entries;
        if (misread && !found.garbled)
            found.garbled = GarbledText::inEntry(e);
    });
    return found;
}

Inspection inspect(const QString& path, EntryWriter::Format format)
{
    ImportRequest request;
    request.format = format;
    return inspect(path, request);
}

} // namespace DocumentExchange
