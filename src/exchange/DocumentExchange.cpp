#include "exchange/DocumentExchange.h"

#include "exchange/EntryReader.h"
#include "format/FileError.h"
#include "format/ListFormat.h"
#include "format/RegularFile.h"
#include "storage/EntryAppender.h"
#include "storage/RowEntryReader.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <algorithm>
#include <vector>

namespace {
constexpr int ProgressIntervalMs = 30;

void readEntries(QFile& file, EntryWriter::Format format, const EntryReader::Sink& sink,
                 const EntryReader::Progress& progress)
{
    if (format == EntryWriter::Format::Csv)
        EntryReader::readCsv(file, file.fileName(), sink, progress);
    else
        EntryReader::readJson(file, file.fileName(), sink, progress);
}

} // namespace

namespace DocumentExchange {

void exportRows(ListDocument& doc, const QString& path, EntryWriter::Format format,
                const ListDocument::Progress& progress)
{
    WorkingCopy& workingCopy = doc.work();
    const EntryTable& entries = doc.entries();
    const EditOverlay& overlay = doc.overlay();
    const std::vector<EntryId>& rows = doc.entryList().rows();

    const bool targetExists = QFileInfo::exists(path);
    QSaveFile file(path);
    const auto fail = [&](const QString& what) {
        file.cancelWriting();
        throw FileError(path, what + QStringLiteral(" (") + file.errorString() + ')');
    };
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        fail(QCoreApplication::translate("DocumentExchange", "Cannot create the file"));
    // A replaced file keeps its permissions; a new one gets the usual ones, no wider than
    // those of the list its serials come from. While it is written it is the owner's only.
    const QFileDevice::Permissions finalPermissions =
        doc.permissionsForWritten(file.permissions(), targetExists);
    if (!file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner))
        fail(QCoreApplication::translate("DocumentExchange", "Cannot protect the new file"));

    try {
        const auto writer = EntryWriter::create(format, file, path);
        std::vector<QByteArrayView> fields;
        QElapsedTimer clock;
        clock.start();
        const auto applied = [&overlay](EntryId id) {
            return overlay.isEmpty() ? nullptr : overlay.find(id);
        };
        RowEntryReader reader(workingCopy, entries,
                              [&](EntryId id) { return applied(id) != nullptr; });
        reader.read(rows,
                    [&](std::size_t i, EntryId id, QByteArrayView name, QByteArrayView stored) {
                        if (const EntryRecord* record = applied(id))
                            fields.assign(record->fields().cbegin(), record->fields().cend());
                        else if (!stored.isEmpty())
                            EntryRecord::splitInto(stored.sliced(1), fields);
                        else
                            fields.clear();
                        writer->write(name, fields);
                        if (progress && (i & 0xFFF) == 0 && clock.elapsed() >= ProgressIntervalMs) {
                            progress(int(double(i + 1) / double(rows.size()) * 100.0));
                            clock.restart();
                        }
                    });
        writer->finish();
    } catch (...) {
        file.cancelWriting();
        throw;
    }
    if (!file.setPermissions(finalPermissions))
        fail(QCoreApplication::translate("DocumentExchange",
                                         "Cannot set the permissions of the new file"));
    if (!file.commit())
        fail(QCoreApplication::translate("DocumentExchange",
                                         "Cannot replace the file with its new content"));
    workingCopy.releaseMap();
    if (progress)
        progress(100);
}

ImportResult importEntries(ListDocument& doc, const QString& path, EntryWriter::Format format,
                           const ListDocument::Progress& progress)
{
    // Only a regular file: a FIFO would hold the window, a folder is nothing to import.
    QFile file(path);
    RegularFile::openForReading(file);
    const qint64 size = file.size();
    WorkingCopy& work = doc.work();
    // Numbers and rows wait until every entry is in the working copy, so that a refused
    // file leaves nothing of them behind.
    EntryTable names;
    QByteArray piece;
    QElapsedTimer clock;
    clock.start();
    EntryAppender(doc).Append([&] {
        const auto sink = [&](const ExchangeEntry& e) {
            piece.resize(0);
            piece.append(ListFormat::NameSeparator);
            piece.append(e.program);
            const qint64 tag = work.AppendPos() + piece.size() + 1;
            EntryRecord::appendFields(e.fields, piece);
            work.WriteText(piece);
            names.add(e.program, tag);
        };
        const auto read = [&](qint64 bytes) {
            if (progress && size > 0 && clock.elapsed() >= ProgressIntervalMs) {
                progress(int(double(bytes) / double(size) * 100.0));
                clock.restart();
            }
        };
        readEntries(file, format, sink, read);
    });

    std::vector<EntryId> ids;
    ids.reserve(names.size());
    for (EntryId i = 0; i < names.size(); ++i) {
        const EntryId id = doc.noteName(names.name(i));
        doc.noteFirstField(id, names.tag(i));
        ids.push_back(id);
    }
    doc.entryList().append(ids);
    doc.setEdited(true);
    if (progress)
        progress(100);
    return {qint64(names.size()), doc.EntryCount()};
}

qint64 countEntries(const QString& path, EntryWriter::Format format)
{
    // Only a regular file: a FIFO would hold the window, a folder is nothing to import.
    QFile file(path);
    RegularFile::openForReading(file);
    qint64 count = 0;
    readEntries(file, format, [&](const ExchangeEntry&) { ++count; }, {});
    return count;
}

} // namespace DocumentExchange
