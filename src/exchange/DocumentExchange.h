#pragma once

#include "exchange/ColumnMap.h"
#include "exchange/CsvDialect.h"
#include "exchange/EntryWriter.h"
#include "exchange/GarbledText.h"
#include "exchange/ImportNotes.h"
#include "exchange/ImportRequest.h"
#include "storage/ListDocument.h"

#include <QString>

#include <optional>

// The open list and the open formats: what Export and Import of the window do.
namespace DocumentExchange {

// Writes the entry list's rows in their shown order: applied fields where the entry
// panel stored them, every other entry with its fields from the working copy (an entry
// read without fields has empty ones). The file is written to a temporary file beside it
// and replaces `path` only when complete. progress gets the share of rows written now and
// then. The file is its owner's only while it is written; a replaced file keeps its
// permissions and a new one gets the usual ones, no wider than the open list's. A CSV
// starts with a UTF-8 byte-order mark. Throws FileError naming the file and the reason;
// `path` is then as it was.
void exportRows(ListDocument& doc, const QString& path, EntryWriter::Format format,
                const Progress& progress = {});

// The same written locked (LockedExport): the plain export made in memory only, then
// locked into path as `lock` says, a passphrase lock asking `ask`. Throws FileError or
// LockError naming path; path is then as it was.
void exportRowsLocked(ListDocument& doc, const QString& path, EntryWriter::Format format,
                      const Lock& lock, PassphraseSource& ask, const Progress& progress = {});

struct ImportResult
{
    qint64 added = 0; // entries appended
    qint64 total = 0; // EntryCount afterwards
    // Entries taken with text that looks garbled, and the first of them: text garbled before
    // it reached a file that could not have misread it, or taken with Garbled::Accept.
    qint64 garbled = 0;
    std::optional<GarbledText::Finding> firstGarbled;
    ImportNotes notes; // what the reader said beside the entries
};

using Garbled = ImportRequest::Garbled;

// Appends every entry of a file read as `request` says (EntryReader::read) to the working
// copy with its four fields and any further ones, numbers it like an imported list's
// entries and adds its row at the end of the entry list (unsorted); sets Edited. The file
// is read once, as a stream. Throws ExchangeError for text a list cannot hold and, unless
// the request's garbled is Accept, for garbled text in a file that may have misread it
// (EntryReader::mayMisread; GarbledText::Refused, with its place); garbled text of any
// other file is taken and counted. Throws FileError when a file operation fails; the
// working copy, the numbering and the rows are then as they were.
ImportResult importTable(ListDocument& doc, const QString& path, const ImportRequest& request,
                         const Progress& progress = {});

// The same for a CSV, JSON or XLSX file whose columns are told from its start
// (ImportRequest::Columns::Told).
ImportResult importEntries(ListDocument& doc, const QString& path, EntryWriter::Format format,
                           const Progress& progress = {}, Garbled garbled = Garbled::Refuse);

// The same for a CSV file read in `dialect` through `map`; refused when the map has no
// Program column.
ImportResult importCsv(ListDocument& doc, const QString& path, const CsvDialect& dialect,
                       const ColumnMap& map, const Progress& progress = {},
                       Garbled garbled = Garbled::Refuse);

// What an import of the file would take, found without writing anything: its number of
// entries and the first garbled text that the import would refuse, if any, with its
// place. A caller asks the user about the garbled text and then imports with
// Garbled::Accept or not at all.
struct Inspection
{
    qint64 entries = 0;
    std::optional<GarbledText::Finding> garbled;
};
// Reads the whole file as `request` says, checking all of its text as an import would.
// Throws as importTable does, garbled text aside.
Inspection inspect(const QString& path, const ImportRequest& request);
// The same for a file whose columns are told from its start.
Inspection inspect(const QString& path, EntryWriter::Format format);

} // namespace DocumentExchange
